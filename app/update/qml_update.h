// SPDX-License-Identifier: MIT
// How the update dialog's state appears in QML.
#pragma once

#include "update/update_dialog.h"

#include <QQmlEngine>

struct UpdateDialogControllerForeign {
    Q_GADGET
    QML_FOREIGN(UpdateDialogController)
    QML_NAMED_ELEMENT(UpdateDialogController)
    QML_UNCREATABLE("Made by ComprobadorActualizaciones")
};

struct ComprobadorActualizacionesForeign {
    Q_GADGET
    QML_FOREIGN(ComprobadorActualizaciones)
    QML_NAMED_ELEMENT(ComprobadorActualizaciones)
};
