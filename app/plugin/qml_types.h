// SPDX-License-Identifier: MIT
// How the application's C++ classes appear in QML. The classes themselves stay free of QML
// registration so that the tests can link them without the module.
#pragma once

#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "main.h"
#include "root/my_app.h"
#include "root/notice_service.h"
#include "screens/desktop_webview_screen.h"
#include "theme/app_theme.h"
#include "theme/theme_provider.h"

#include <QQmlEngine>

// The root, one per engine, created by the application's start-up on first use.
struct AppForeign {
    Q_GADGET
    QML_FOREIGN(MyApp)
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON

public:
    static MyApp *create(QQmlEngine *engine, QJSEngine *)
    {
        MyApp *app = appMain(engine);
        QQmlEngine::setObjectOwnership(app, QQmlEngine::JavaScriptOwnership);
        return app;
    }
};

struct TraduccionesProviderForeign {
    Q_GADGET
    QML_FOREIGN(TraduccionesProvider)
    QML_NAMED_ELEMENT(TraduccionesProvider)
    QML_UNCREATABLE("Offered by App")
};

struct ThemeProviderForeign {
    Q_GADGET
    QML_FOREIGN(ThemeProvider)
    QML_NAMED_ELEMENT(ThemeProvider)
    QML_UNCREATABLE("Offered by App")
};

struct NoticeServiceForeign {
    Q_GADGET
    QML_FOREIGN(NoticeService)
    QML_NAMED_ELEMENT(NoticeService)
    QML_UNCREATABLE("Offered by App")
};

struct TemaVisualForeign {
    Q_GADGET
    QML_FOREIGN(TemaVisual)
    QML_VALUE_TYPE(temaVisual)
};

struct DesktopWebviewScreenForeign {
    Q_GADGET
    QML_FOREIGN(DesktopWebviewScreen)
    QML_NAMED_ELEMENT(PantallaEstado)
};
