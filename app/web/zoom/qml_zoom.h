// SPDX-License-Identifier: MIT
// How a view's zoom appears in QML.
#pragma once

#include "web/zoom/zoom_vista.h"

#include <QQmlEngine>

struct ZoomVistaForeign {
    Q_GADGET
    QML_FOREIGN(ZoomVista)
    QML_NAMED_ELEMENT(ZoomVista)
};
