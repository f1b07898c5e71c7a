// SPDX-License-Identifier: MIT
#include "pre_autenticacion.h"

#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace {

const QString kRutaToken = QStringLiteral("/auth/token");
const QString kCookie = QStringLiteral("auth_token");

// Same scheme, host and port: the token address must be the documents host's own page.
bool mismoServidor(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == QLatin1String("http") ? 80 : 443)
        == b.port(b.scheme() == QLatin1String("http") ? 80 : 443);
}

// Whether a text may stand as a cookie's value as it is (RFC 6265 cookie-octets): the cookie
// store reads "name=value" as a header line, so a ';' would let the token add attributes of its
// own (a domain, a lifetime) to the sign-in cookie.
bool valorDeCookie(const QString &valor)
{
    return std::all_of(valor.cbegin(), valor.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u > 0x20 && u < 0x7f && u != u'"' && u != u',' && u != u';' && u != u'\\';
    });
}

} // namespace

void preAutenticarEditor(const QString &url, const QUrl &documentos, const FijarCookie &fijar,
                         std::function<void(QString destino)> listo,
                         std::chrono::milliseconds espera)
{
    const QUrl direccion(url, QUrl::StrictMode);
    if (!direccion.isValid() || direccion.isRelative() || direccion.host().isEmpty()
        || !mismoServidor(direccion, documentos)
        || direccion.path(QUrl::FullyEncoded) != kRutaToken) {
        listo(url);
        return;
    }
    const QUrlQuery consulta(direccion);
    const QString token = consulta.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    if (token.isEmpty() || !valorDeCookie(token) || !fijar) {
        listo(url);
        return;
    }
    const QString redirect = consulta.hasQueryItem(QStringLiteral("redirect"))
        ? consulta.queryItemValue(QStringLiteral("redirect"), QUrl::FullyDecoded)
        : QStringLiteral("/");
    QUrl resuelta = direccion.resolved(QUrl(redirect));
    // Only a web page may follow the sign-in: a script, data, file or about address would run or
    // read something in the pop-up instead, so it counts as no redirect at all, and so does one
    // that resolves to no valid address.
    const QString esquema = resuelta.scheme();
    if (!resuelta.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")))
        resuelta = direccion.resolved(QUrl(QStringLiteral("/")));
    const QString destino = resuelta.toString(QUrl::FullyEncoded);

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
