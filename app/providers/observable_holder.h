// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include <QObject>

// A shared state holder of the root: it announces its changes to whoever listens. Listeners
// are dropped with it.
class VECINARA_CORE_EXPORT ObservableHolder : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void cambiado();
};
