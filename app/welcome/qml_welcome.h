// SPDX-License-Identifier: MIT
// How the welcome's C++ state appears in QML.
#pragma once

#include "welcome/entrada_bienvenida.h"
#include "welcome/welcome_overlay.h"

#include <QQmlEngine>

struct WelcomeOverlayForeign {
    Q_GADGET
    QML_FOREIGN(WelcomeOverlay)
    QML_NAMED_ELEMENT(EstadoBienvenida)
};

struct EntradaBienvenidaForeign {
    Q_GADGET
    QML_FOREIGN(EntradaBienvenida)
    QML_NAMED_ELEMENT(EntradaBienvenida)
};
