// SPDX-License-Identifier: MIT
// A desktop notification service of the test's own, on the test's private bus: it records what
// it is asked and clicks or closes a notification when told.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

class ServicioGrabador : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Aviso {
        QString programa, icono, titulo, cuerpo;
        QStringList acciones;
        QVariantMap pistas;
        quint32 reemplaza = 0;
    };

    explicit ServicioGrabador(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    bool registrar()
    {
        return m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                   QDBusConnection::ExportAllSlots)
            && m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // A click, with the activation token a desktop sends just before it when given one.
    void pulsar(quint32 id, const QString &testigo = {})
    {
        if (!testigo.isEmpty())
            emitir(QStringLiteral("ActivationToken"), { id, testigo });
        emitir(QStringLiteral("ActionInvoked"), { id, QStringLiteral("default") });
    }
    void cerrar(quint32 id) { emitir(QStringLiteral("NotificationClosed"), { id, quint32(2) }); }

    QList<Aviso> avisos;
    QList<quint32> cerrados;

public Q_SLOTS:
    // Numbered from 41; one that replaces another keeps its number, as desktops do.
    quint32 Notify(const QString &programa, quint32 reemplaza, const QString &icono,
        const QString &titulo, const QString &cuerpo, const QStringList &acciones,
        const QVariantMap &pistas, int)
    {
        avisos.append({ programa, icono, titulo, cuerpo, acciones, pistas, reemplaza });
        return reemplaza != 0 ? reemplaza : quint32(avisos.size() + 40);
    }
    void CloseNotification(quint32 id) { cerrados.append(id); }
    QStringList GetCapabilities()
    {
        return { QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("actions") };
    }

private:
    void emitir(const QString &senal, const QVariantList &argumentos)
    {
        QDBusMessage m
            = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                QStringLiteral("org.freedesktop.Notifications"), senal);
        m.setArguments(argumentos);
        m_bus.send(m);
    }

    QDBusConnection m_bus;
};

// The desktop portal's appearance settings, answering "dark" or "light" as the test chose.
class PortalApariencia : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    PortalApariencia(QDBusConnection bus, bool oscuro)
        : m_bus(std::move(bus))
        , m_oscuro(oscuro)
    {
    }

    bool registrar()
    {
        return m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                   QDBusConnection::ExportAllSlots)
            && m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

public Q_SLOTS:
    QDBusVariant Read(const QString &espacio, const QString &clave)
    {
        if (espacio == QLatin1String("org.freedesktop.appearance")
            && clave == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(m_oscuro ? 1u : 2u));
        return QDBusVariant(QVariant::fromValue(1.0));
    }

private:
    QDBusConnection m_bus;
    bool m_oscuro;
};
