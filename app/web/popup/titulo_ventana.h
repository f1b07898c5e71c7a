// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

// What the pop-up window's title bar says about its address.
class TituloVentana : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The host name of `direccion`; the whole text when it cannot be parsed as an address, and
    // empty when its host is empty.
    [[nodiscard]] Q_INVOKABLE static QString de(const QString &direccion);
};
