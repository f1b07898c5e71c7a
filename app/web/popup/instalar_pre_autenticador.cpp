// SPDX-License-Identifier: MIT
// The editor's sign-in wired to the browser component's cookie store, apart from the reading of
// token addresses so that reading needs no browser.
#include "pre_autenticacion.h"

#include "core/build_settings.h"
#include "screens/desktop_webview_screen.h"
#include "web/browser/browser_component.h"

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
