// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

// What the application asks of the program around it and hears from it, one for the process:
// the window in front (a click on a notification), the count on the program's icon, and the
// platform links the program was started with or handed by later starts.
class VECINARA_CORE_EXPORT Programa : public QObject {
    Q_OBJECT
    /// @brief What the program's icon shows: a count, 0 for nothing, kMarca for a mark.
    Q_PROPERTY(qint64 insignia READ insignia NOTIFY insigniaChanged)

public:
    // A badge without a number.
    static constexpr qint64 kMarca = -1;

    [[nodiscard]] static Programa *instancia();

    [[nodiscard]] qint64 insignia() const { return m_insignia; }
    void setInsignia(qint64 insignia);

    // Asks for the program's window in front of the others, with the desktop's activation token
    // where it gave one.
    void traerAlFrente(const QString &testigo = {});

    // Arguments the program was started with, or a later start was: each platform link among
    // them is opened; any other address is refused and logged.
    Q_INVOKABLE void recibirArgumentos(const QStringList &argumentos);

Q_SIGNALS:
    void insigniaChanged();
    void alFrentePedido(const QString &testigo);
    // A platform page to show in the main view.
    void enlaceRecibido(const QUrl &direccion);

private:
    using QObject::QObject;

    qint64 m_insignia = 0;
};
