// SPDX-License-Identifier: MIT
#include "manifest_check.h"

#include "core/build_settings.h"
#include "core/services.h"
#include "update_http_client.h"
#include "update_log.h"
#include "update_rules.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// Failures in which no server answered at all: the connection, the name, the route or the
// proxy could not be had. TLS failures and every HTTP answer are not among them.
bool sinRespuestaDeRed(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return true;
    default:
        return false;
    }
}

// The release, when it is newer than the running program.
std::optional<UpdateInfo> masNueva(std::optional<UpdateInfo> info)
{
    if (!info)
        return std::nullopt;
    const PackageInfo *package = Services::packageInfo();
    if (!package)
        return std::nullopt;
    bool ok = false;
    qint64 instalada = package->buildNumber().toLongLong(&ok, 10);
    if (!ok)
        instalada = 0;
    if (instalada >= info->build())
        return std::nullopt;
    return info;
}

// The body waits here; the network reads no more than this ahead of it.
constexpr qint64 kBufferRed = 64 * 1024;

struct Intercambio {
    QByteArray cuerpo;
    bool resuelto = false;
};

} // namespace

namespace ComprobacionManifiesto {

void comprobar(UpdateHttpClient &cliente, QObject *contexto, int limiteMs, const QByteArray &clave,
    Hecha hecha)
{
    const Clock *clock = Services::clock();
    const qint64 now
        = clock ? clock->now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    QUrl url(BuildSettings::platformHost() + QStringLiteral("/downloads/latest.json"));
    // A fresh query every time so no cache between here and the server answers for it.
    url.setQuery(QStringLiteral("t=") + QString::number(now));
    if (!ReglasActualizacion::manifiestoAdmitido(url, clave)) {
        qCWarning(lcActualizacion).noquote()
            << QStringLiteral("the update check failed: a program built with the test key "
                              "reads no manifest that %1 serves")
                   .arg(url.host());
        QTimer::singleShot(0, contexto, [hecha] { hecha({}); });
        return;
    }
    QNetworkReply *reply
        = cliente.get(url, { { QByteArray("Cache-Control"), QByteArray("no-cache") } });
    reply->setParent(contexto);
    reply->setReadBufferSize(kBufferRed);

    auto st = std::make_shared<Intercambio>();
    auto *limite = new QTimer(reply);
    limite->setSingleShot(true);
    // Ends the exchange once; whatever arrives later is ignored.
    const auto terminar = [reply, contexto, st, limite, hecha](Resultado resultado) {
        if (std::exchange(st->resuelto, true))
            return;
        limite->stop();
        soltar(reply, contexto);
        hecha(std::move(resultado));
    };
    const auto status
        = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute); };
    // Why the check failed, for the support log; once, as the check ends once.
    const auto registrar = [st](const QString &motivo) {
        if (!st->resuelto)
            qCWarning(lcActualizacion).noquote() << "the update check failed:" << motivo;
    };
    const QString demasiado = QStringLiteral("the manifest is over %1 bytes").arg(kCuerpoMaximo);
    // True once the body has grown past what a manifest may be; the check has then failed.
    const auto leerLlegado = [reply, st, terminar, registrar, demasiado] {
        if (st->resuelto)
            return true;
        st->cuerpo += reply->readAll();
        if (st->cuerpo.size() <= kCuerpoMaximo)
            return false;
        registrar(demasiado);
        terminar({});
        return true;
    };

    QObject::connect(limite, &QTimer::timeout, contexto, [status, terminar, registrar, limiteMs] {
        registrar(QStringLiteral("no whole answer within %1 ms").arg(limiteMs));
        terminar({ std::nullopt, !status().isValid() });
    });
    // A manifest that states a length past the limit is refused before its body.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, contexto,
        [reply, status, terminar, registrar, demasiado] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (status().toInt() == 200 && length.isValid()
                && length.toLongLong() > kCuerpoMaximo) {
                registrar(demasiado);
                terminar({});
            }
        });
    QObject::connect(reply, &QNetworkReply::readyRead, contexto, leerLlegado);
    QObject::connect(reply, &QNetworkReply::finished, contexto,
        [reply, st, status, terminar, leerLlegado, registrar, clave] {
            if (st->resuelto)
                return;
            if (reply->error() != QNetworkReply::NoError) {
                const bool sinRed = !status().isValid() && sinRespuestaDeRed(reply->error());
                registrar(reply->errorString());
                return terminar({ std::nullopt, sinRed });
            }
            if (leerLlegado())
                return;
            if (!ReglasActualizacion::manifiestoAdmitido(reply->url(), clave)) {
                registrar(QStringLiteral("a program built with the test key reads no manifest "
                                         "that %1 serves")
                              .arg(reply->url().host()));
                return terminar({});
            }
            if (status().toInt() != 200) {
                registrar(QStringLiteral("HTTP status %1").arg(status().toInt()));
                return terminar({});
            }
            std::optional<UpdateInfo> nueva;
            bool leido = false;
            try {
                std::optional<UpdateInfo> info
                    = UpdateInfo::fromManifest(st->cuerpo, reply->rawHeader("Content-Type"));
                leido = info.has_value();
                if (!leido)
                    registrar(QStringLiteral("the manifest holds no release this program reads"));
                nueva = masNueva(std::move(info));
            } catch (const std::exception &e) {
                registrar(
                    QStringLiteral("the manifest was refused: ") + QString::fromUtf8(e.what()));
                nueva.reset();
                leido = false;
            } catch (...) {
                registrar(QStringLiteral("the manifest was refused"));
                nueva.reset();
                leido = false;
            }
            terminar({ nueva, false, leido });
        });
    limite->start(limiteMs);
}

} // namespace ComprobacionManifiesto
