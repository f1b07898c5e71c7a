// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

// What the pop-up window's title bar says about its address.
class TituloVentana : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The host name of `direccion` as HostMostrado shows it (Unicode only where it cannot pass
    // for another name); the whole text when it cannot be parsed as an address, and empty when
    // its host is empty. The title bar cuts a long one at its start.
    [[nodiscard]] Q_INVOKABLE static QString de(const QString &direccion);
};
