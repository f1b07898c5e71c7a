// SPDX-License-Identifier: MIT
#include "pre_autenticacion.h"

#include "core/build_settings.h"
#include "screens/desktop_webview_screen.h"
#include "web/browser/browser_component.h"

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
    QUrl resuelta = direccion.resolved(QUrl(redirect));
    // Only a web page may follow the sign-in: a script, data, file or about address would run or
    // read something in the pop-up instead, so it counts as no redirect at all.
    const QString esquema = resuelta.scheme();
    if (esquema != QLatin1String("http") && esquema != QLatin1String("https"))
        resuelta = direccion.resolved(QUrl(QStringLiteral("/")));
    const QString destino = resuelta.toString(QUrl::FullyEncoded);

    // The store's answer and the deadline race; whichever comes first decides, once.
    auto respuesta = std::make_shared<std::function<void(QString)>>(std::move(listo));
    auto responder = [respuesta](const QString &texto) {
        if (!*respuesta)
            return;
        auto una = std::move(*respuesta);
        *respuesta = nullptr;
        una(texto);
    };
    auto *plazo = new QTimer;
    plazo->setSingleShot(true);
    QObject::connect(plazo, &QTimer::timeout, plazo, [plazo, responder, url] {
        plazo->deleteLater();
        responder(url);
    });
    plazo->start(espera);
    QPointer<QTimer> vigilante(plazo);
    QUrl origen = documentos.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    fijar(origen, kCookie, token, [vigilante, responder, url, destino](bool ok) {
        if (vigilante) {
            vigilante->stop();
            vigilante->deleteLater();
        }
        responder(ok ? destino : url);
    });
}

void instalarPreAutenticador()
{
    DesktopWebviewScreen::setPreAutenticador([](const QString &url, std::function<void(QString)> listo) {
        const FijarCookie fijar = [](const QUrl &origen, const QString &nombre, const QString &valor,
                                     std::function<void(bool)> hecho) {
            BrowserComponent::instance()->setCookie(origen, nombre, valor, std::move(hecho));
        };
        preAutenticarEditor(url, QUrl(BuildSettings::documentsHost()), fijar, std::move(listo));
    });
}
