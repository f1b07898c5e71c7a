// SPDX-License-Identifier: MIT
// How the context menu, the browser's language and the about dialog appear in QML.
#pragma once

#include "web/menus/acerca_de.h"
#include "web/menus/idioma_vista.h"
#include "web/menus/menu_contextual.h"

#include <QQmlEngine>

struct MenuContextualLogicaForeign {
    Q_GADGET
    QML_FOREIGN(MenuContextualLogica)
    QML_NAMED_ELEMENT(MenuContextualLogica)
};

struct IdiomaVistaForeign {
    Q_GADGET
    QML_FOREIGN(IdiomaVista)
    QML_NAMED_ELEMENT(IdiomaVista)
};

struct AcercaDeForeign {
    Q_GADGET
    QML_FOREIGN(AcercaDe)
    QML_NAMED_ELEMENT(AcercaDe)
};
