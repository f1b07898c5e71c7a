// SPDX-License-Identifier: MIT
#include "installer_download.h"

#include "installer_folder.h"
#include "update_exception.h"
#include "update_http_client.h"

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// How much of the body waits in memory before the network pauses.
constexpr qint64 kBufferLectura = 2 * 1024 * 1024;

struct Descarga {
    std::optional<CarpetaInstalador::Destino> destino;
    QFile file;
    qint64 recibidos = 0;
    std::optional<qint64> total;
    // The most the body may bring: the manifest's size, else the cap.
    qint64 tope = 0;
    bool resuelta = false;

    Descarga() = default;
    Descarga(const Descarga &) = delete;
    Descarga &operator=(const Descarga &) = delete;
    // Gone before it was handed over (the program closed, the request went with its owner):
    // what it wrote goes with it.
    ~Descarga()
    {
        if (resuelta || !destino)
            return;
        file.close();
        CarpetaInstalador::retirar(*destino);
    }
};

bool esDeLaWeb(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

} // namespace

namespace DescargaInstalador {

QString nombreParcial(const UpdateInfo &info)
{
    const QString nombre = QStringLiteral(".descarga");
    return info.nombreFichero() == nombre ? nombre + QStringLiteral("-1") : nombre;
}

Cancelar descargar(UpdateHttpClient &cliente, QObject *contexto, const UpdateInfo &info,
    int inactividadMs, qint64 tope, Progreso alProgresar, Hecha hecha)
{
    // Only the web: the client would as well read a file: or data: address, or a resource of
    // this program, and hand it over as the installer.
    const QUrl direccion(info.url());
    if (!esDeLaWeb(direccion)) {
        QTimer::singleShot(0, contexto, [hecha] {
            hecha(
                {}, {}, otroFallo(QStringLiteral("The installer's address is not http or https")));
        });
        return [] {};
    }
    // A manifest's size is no licence to fill the disk, or the memory where the folder is the
    // session's runtime folder: the cap holds whatever the manifest says.
    if (info.size() && *info.size() > tope) {
        QTimer::singleShot(0, contexto, [hecha, size = *info.size(), tope] {
            hecha({}, {},
                otroFallo(QStringLiteral("The release's size, %1 bytes, is past the most a "
                                         "download may bring, %2")
                              .arg(size)
                              .arg(tope)));
        });
        return [] {};
    }
    QNetworkReply *reply = cliente.get(direccion);
    reply->setParent(contexto);
    reply->setReadBufferSize(kBufferLectura);
    auto st = std::make_shared<Descarga>();
    st->tope = info.size().value_or(tope);
    auto *inactividad = new QTimer(reply);
    inactividad->setSingleShot(true);
    inactividad->setInterval(inactividadMs);

    const auto fallar = [contexto, reply, st, hecha](std::exception_ptr failure) {
        if (st->resuelta)
            return;
        st->resuelta = true;
        if (st->file.isOpen())
            st->file.close();
        // A folder of its own goes with what it holds; in a shared one a partial file stays,
        // and the next attempt truncates it.
        if (st->destino)
            CarpetaInstalador::retirar(*st->destino);
        soltar(reply, contexto);
        hecha({}, {}, failure);
    };

    // Opens the file once the final status is known. False while there is nothing to decide
    // yet or after a failure.
    const auto abrir = [reply, st, info, fallar]() -> bool {
        if (st->file.isOpen())
            return true;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return false;
        if (status.toInt() != 200) {
            if (status.toInt() / 100 == 3 && !reply->isFinished())
                return false; // the client follows the redirection
            fallar(std::make_exception_ptr(
                UpdateException(QStringLiteral("Descarga fallida (HTTP %1)").arg(status.toInt()))));
            return false;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A length other than the published size is another file; one past the cap is more
        // than any installer: neither is worth a byte of the user's disk, nor a folder.
        if (length.isValid()
            && (info.size() ? length.toLongLong() != *info.size()
                            : length.toLongLong() > st->tope)) {
            fallar(otroFallo(QStringLiteral("The server announced %1 bytes, not %2")
                                 .arg(length.toLongLong())
                                 .arg(info.size() ? *info.size() : st->tope)));
            return false;
        }
        st->total = length.isValid() ? std::optional<qint64>(length.toLongLong()) : info.size();
        QString problema;
        st->destino = CarpetaInstalador::preparar(!info.esPaqueteDebian(), &problema);
        if (!st->destino) {
            fallar(otroFallo(problema));
            return false;
        }
        st->file.setFileName(st->destino->carpeta + QLatin1Char('/') + nombreParcial(info));
        // In a folder of its own the file is new, or something is wrong: never one found there.
        const QIODevice::OpenMode modo = QIODevice::WriteOnly
            | (st->destino->propia ? QIODevice::NewOnly : QIODevice::Truncate);
        if (!st->file.open(modo)) {
            fallar(otroFallo(st->file.errorString()));
            return false;
        }
        return true;
    };

    const auto escribir = [reply, st, alProgresar, fallar]() -> bool {
        while (reply->bytesAvailable() > 0) {
            const QByteArray trozo = reply->read(kBufferLectura);
            if (trozo.isEmpty())
                break;
            if (trozo.size() > st->tope - st->recibidos) {
                fallar(otroFallo(QStringLiteral("The download went past %1 bytes").arg(st->tope)));
                return false;
            }
            if (st->file.write(trozo) != trozo.size()) {
                fallar(otroFallo(st->file.errorString()));
                return false;
            }
            st->recibidos += trozo.size();
            std::optional<double> fraccion;
            if (st->total && *st->total >= 1)
                fraccion = std::clamp(double(st->recibidos) / double(*st->total), 0.0, 1.0);
            alProgresar(fraccion);
            if (st->resuelta)
                return false;
        }
        return true;
    };

    QObject::connect(inactividad, &QTimer::timeout, contexto, [fallar] {
        fallar(otroFallo(QStringLiteral("The download received no data for too long")));
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, contexto, [st, abrir, inactividad] {
        if (st->resuelta)
            return;
        inactividad->start();
        abrir();
    });
    QObject::connect(
        reply, &QNetworkReply::readyRead, contexto, [st, abrir, escribir, inactividad] {
            if (st->resuelta)
                return;
            inactividad->start();
            if (abrir())
                escribir();
        });
    QObject::connect(reply, &QNetworkReply::finished, contexto,
        [reply, st, abrir, escribir, fallar, hecha, inactividad] {
            if (st->resuelta)
                return;
            inactividad->stop();
            if (!st->file.isOpen()) {
                const bool statusKnown
                    = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
                if (!statusKnown)
                    return fallar(otroFallo(reply->errorString()));
                if (!abrir())
                    return;
            }
            if (!escribir())
                return;
            if (reply->error() != QNetworkReply::NoError)
                return fallar(otroFallo(reply->errorString()));
            st->resuelta = true;
            reply->deleteLater();
            const bool flushed = st->file.flush();
            const QString path = st->file.fileName();
            const QString problema = st->file.errorString();
            st->file.close();
            if (!flushed) {
                CarpetaInstalador::retirar(*st->destino);
                return hecha({}, {}, otroFallo(problema));
            }
            hecha(path, *st->destino, nullptr);
        });
    inactividad->start();
    // Cancelling aborts the request, whose end then fails the attempt like a broken one. Weak:
    // a canceller kept after the end holds nothing.
    return [reply = QPointer<QNetworkReply>(reply), debil = std::weak_ptr<Descarga>(st)] {
        const std::shared_ptr<Descarga> st = debil.lock();
        if (reply && st && !st->resuelta)
            reply->abort();
    };
}

} // namespace DescargaInstalador
