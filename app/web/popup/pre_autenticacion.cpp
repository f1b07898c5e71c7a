// SPDX-License-Identifier: MIT
#include "pre_autenticacion.h"

#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {

const QString kRutaToken = QStringLiteral("/auth/token");
const QString kCookie = QStringLiteral("auth_token");

bool mismoServidor(const QUrl &a, const QUrl &b)
{
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == QLatin1String("http") ? 80 : 443)
        == b.port(b.scheme() == QLatin1String("http") ? 80 : 443);
}

} // namespace

void preAutenticarEditor(const QString &url, const QUrl &documentos, const FijarCookie &fijar,
                         std::function<void(QString destino)> listo,
                         std::chrono::milliseconds espera)
{
    const QUrl direccion(url, QUrl::StrictMode);
    if (!direccion.isValid() || direccion.host().isEmpty() || !mismoServidor(direccion, documentos)
        || direccion.path(QUrl::FullyEncoded) != kRutaToken) {
        listo(url);
        return;
    }
    const QUrlQuery consulta(direccion);
    const QString token = consulta.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    if (token.isEmpty() || !fijar) {
        listo(url);
        return;
    }
    const QString redirect = consulta.hasQueryItem(QStringLiteral("redirect"))
        ? consulta.queryItemValue(QStringLiteral("redirect"), QUrl::FullyDecoded)
        : QStringLiteral("/");
    const QString destino = direccion.resolved(QUrl(redirect)).toString(QUrl::FullyEncoded);

    // The store's answer and the deadline race; whichever comes first decides, once.
    struct Espera {
        std::function<void(QString)> listo;
        QPointer<QTimer> plazo;

        void responder(const QString &texto)
        {
            if (!listo)
                return;
            auto una = std::move(listo);
            listo = nullptr;
            if (plazo) {
                plazo->stop();
                plazo->deleteLater();
            }
            una(texto);
        }
    };
    auto estado = std::make_shared<Espera>();
    estado->listo = std::move(listo);
    const QUrl origen = documentos.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    fijar(origen, kCookie, token, [estado, url, destino](bool ok) { estado->responder(ok ? destino : url); });
    // A store that answered at once needs no deadline, and so no event loop either.
    if (!estado->listo)
        return;
    auto *plazo = new QTimer;
    plazo->setSingleShot(true);
    QObject::connect(plazo, &QTimer::timeout, plazo, [estado, url] { estado->responder(url); });
    estado->plazo = plazo;
    plazo->start(espera);
}
