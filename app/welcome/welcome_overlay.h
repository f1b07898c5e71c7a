// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

// The first-run welcome: whether it is due, and recording that it was seen.
class WelcomeOverlay : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // True unless "welcome_shown" is stored as true.
    [[nodiscard]] static bool pendiente();
    // Stores true under "welcome_shown"; answers whether it reached the store.
    static bool marcarVista();
};
