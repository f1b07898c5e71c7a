// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// What the pop-up window's title bar says about its address.
class TituloVentana : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The host name of `direccion` as HostMostrado shows it (Unicode only where it cannot pass
    // for another name); the whole text when it cannot be parsed as an address, and empty when
    // its host is empty. The title bar cuts a long one at its start.
    [[nodiscard]] Q_INVOKABLE static QString de(const QString &direccion);
    // The host name of the page the pop-up shows now, as HostMostrado shows it. Taken as the
    // address itself: its text form may not parse again (a space in its path), and the whole
    // text, cut at its start, would show whatever the page put at its end.
    [[nodiscard]] Q_INVOKABLE static QString dePagina(const QUrl &pagina);
};
