// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

// A shared state holder of the root: it announces its changes to whoever listens. Listeners
// are dropped with it.
class ObservableHolder : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void cambiado();
};
