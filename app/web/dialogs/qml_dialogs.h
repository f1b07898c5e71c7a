// SPDX-License-Identifier: MIT
// The page's questions and requests as the browser views see them.
#pragma once

#include "web/browser/browser_component.h"
#include "web/dialogs/archivos_pagina.h"
#include "web/dialogs/dialogos_script.h"
#include "web/dialogs/permisos_pagina.h"

#include <QQmlEngine>

struct DialogosScriptForeign {
    Q_GADGET
    QML_FOREIGN(DialogosScript)
    QML_NAMED_ELEMENT(DialogosScript)
};

struct ArchivosPaginaForeign {
    Q_GADGET
    QML_FOREIGN(ArchivosPagina)
    QML_NAMED_ELEMENT(ArchivosPagina)
};

// One for all views: the browser profile they share shows its notifications through it.
struct PermisosPaginaForeign {
    Q_GADGET
    QML_FOREIGN(PermisosPagina)
    QML_NAMED_ELEMENT(PermisosPagina)
    QML_SINGLETON

public:
    static PermisosPagina *create(QQmlEngine *, QJSEngine *)
    {
        BrowserComponent *componente = BrowserComponent::instance();
        auto *permisos = new PermisosPagina(componente);
        QQmlEngine::setObjectOwnership(permisos, QQmlEngine::CppOwnership);
        permisos->presentarDe(componente->profile());
        QObject::connect(componente, &BrowserComponent::perfilChanged, permisos,
            [permisos, componente] { permisos->presentarDe(componente->profile()); });
        return permisos;
    }
};
