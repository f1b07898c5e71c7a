// SPDX-License-Identifier: MIT
// The downloads as the views see them: the one list of the process, speaking the language of the
// engine's root.
#pragma once

#include "i18n/traducciones_provider.h"
#include "root/my_app.h"
#include "web/downloads/descargas.h"

#include <QQmlEngine>

struct DescargasForeign {
    Q_GADGET
    QML_FOREIGN(Descargas)
    QML_NAMED_ELEMENT(Descargas)
    QML_SINGLETON

public:
    static Descargas *create(QQmlEngine *engine, QJSEngine *)
    {
        Descargas *descargas = Descargas::instance();
        const int app = qmlTypeId("Vecinara", 1, 0, "App");
        if (auto *raiz = engine->singletonInstance<MyApp *>(app))
            descargas->setTraducciones(raiz->traducciones());
        QQmlEngine::setObjectOwnership(descargas, QQmlEngine::CppOwnership);
        return descargas;
    }
};
