// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// A D-Bus session bus of the test's own (never the user's), for as long as the object lives.
class BusPrivado {
public:
    // Starts the bus; answers whether it is up. Its address is then in `direccion`.
    bool iniciar()
    {
        m_proceso.setProgram(QStringLiteral("dbus-daemon"));
        m_proceso.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--print-address") });
        m_proceso.start();
        if (!m_proceso.waitForStarted(5000))
            return false;
        while (!m_proceso.canReadLine()) {
            if (!m_proceso.waitForReadyRead(10000))
                return false;
        }
        direccion = QString::fromUtf8(m_proceso.readLine().trimmed());
        return !direccion.isEmpty();
    }

    ~BusPrivado()
    {
        m_proceso.kill();
        m_proceso.waitForFinished(3000);
    }

    QString direccion;

private:
    QProcess m_proceso;
};
