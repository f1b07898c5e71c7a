// SPDX-License-Identifier: MIT
// The printing bridge as the browser views see it: one per engine, speaking the language of
// that engine's root.
#pragma once

#include "root/my_app.h"
#include "web/printing/puente_impresion.h"
#include "web/printing/ventanas_ocultas.h"

#include <QQmlEngine>

struct PuenteImpresionForeign {
    Q_GADGET
    QML_FOREIGN(PuenteImpresion)
    QML_NAMED_ELEMENT(PuenteImpresion)
    QML_SINGLETON

public:
    static PuenteImpresion *create(QQmlEngine *engine, QJSEngine *)
    {
        const int app = qmlTypeId("Vecinara", 1, 0, "App");
        auto *raiz = engine->singletonInstance<MyApp *>(app);
        auto *puente = new PuenteImpresion(raiz ? raiz->traducciones() : nullptr);
        QQmlEngine::setObjectOwnership(puente, QQmlEngine::JavaScriptOwnership);
        return puente;
    }
};

struct VentanasOcultasForeign {
    Q_GADGET
    QML_FOREIGN(VentanasOcultas)
    QML_NAMED_ELEMENT(VentanasOcultas)
    QML_UNCREATABLE("Owned by its browser view")
};
