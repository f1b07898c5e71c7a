// SPDX-License-Identifier: MIT
// The pop-up window's helpers as its view sees them.
#pragma once

#include "web/popup/titulo_ventana.h"

#include <QQmlEngine>

struct TituloVentanaForeign {
    Q_GADGET
    QML_FOREIGN(TituloVentana)
    QML_NAMED_ELEMENT(TituloVentana)
    QML_SINGLETON

public:
    static TituloVentana *create(QQmlEngine *, QJSEngine *) { return new TituloVentana; }
};
