// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include <QObject>

// Requests of the program's own menu items to the screen that carries them out: the menu lives
// with the browser views, the update check with the main screen.
class VECINARA_CORE_EXPORT AccionesPrograma : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Asks for an update check now, with its answer shown whatever it is.
    Q_INVOKABLE void buscarActualizaciones() { Q_EMIT buscarActualizacionesPedido(); }

Q_SIGNALS:
    void buscarActualizacionesPedido();
};
