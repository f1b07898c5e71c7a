// SPDX-License-Identifier: MIT
// The accessibility bus (AT-SPI) of a test's own, on its private session bus: a Qt program
// started there publishes its controls, and the test finds one by its accessible name and
// presses it as a screen reader would, with no synthetic input and so no race with the focus.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

// Stands for the desktop's accessibility launcher (org.a11y.Bus): the accessibility bus it
// names is the private session bus itself, so no other bus or registry is started.
class LanzadorAccesibilidad : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")

public:
    explicit LanzadorAccesibilidad(QString direccion)
        : m_direccion(std::move(direccion))
    {
    }

public Q_SLOTS:
    QString GetAddress() const { return m_direccion; }

private:
    QString m_direccion;
};

class AccesibilidadPrivada {
public:
    // One accessible object of a program: its connection and its path there.
    struct Objeto {
        QString servicio;
        QString ruta;
    };

    // Listens on the private bus at `direccion`; answers whether the launcher is registered.
    bool iniciar(const QString &direccion)
    {
        m_bus = QDBusConnection::connectToBus(direccion, QStringLiteral("accesibilidad-prueba"));
        m_lanzador = std::make_unique<LanzadorAccesibilidad>(direccion);
        return m_bus.isConnected()
            && m_bus.registerObject(
                QStringLiteral("/org/a11y/bus"), m_lanzador.get(), QDBusConnection::ExportAllSlots)
            && m_bus.registerService(QStringLiteral("org.a11y.Bus"));
    }

    ~AccesibilidadPrivada()
    {
        if (m_bus.isConnected())
            QDBusConnection::disconnectFromBus(m_bus.name());
    }

    // A program started with this environment publishes its controls on the private bus.
    void anadirEntorno(QProcessEnvironment &env, const QString &direccion) const
    {
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), direccion);
        // Qt publishes only while an assistive technology is said to run; none is asked here.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    }

    // The button with this accessible name that a program on the bus shows now, if any. The
    // pages' own trees are left out: only the program's controls are looked at.
    std::optional<Objeto> boton(const QString &nombre)
    {
        const QStringList nombres = m_bus.interface()->registeredServiceNames().value();
        for (const QString &servicio : nombres) {
            if (!servicio.startsWith(QLatin1Char(':')) || servicio == m_bus.baseService())
                continue;
            if (auto hallado = buscar({ servicio, kRaiz }, nombre, 0))
                return hallado;
        }
        return std::nullopt;
    }

    // Runs the button's press action; answers whether the program accepted it.
    bool pulsar(const Objeto &boton)
    {
        const QDBusMessage acciones = llamar(boton, kAccion, QStringLiteral("GetActions"));
        if (acciones.type() != QDBusMessage::ReplyMessage || acciones.arguments().isEmpty())
            return false;
        const QDBusArgument lista = acciones.arguments().constFirst().value<QDBusArgument>();
        int indice = -1;
        lista.beginArray();
        for (int i = 0; !lista.atEnd(); ++i) {
            QString accion, descripcion, teclas;
            lista.beginStructure();
            lista >> accion >> descripcion >> teclas;
            lista.endStructure();
            if (accion == QLatin1String("Press") && indice < 0)
                indice = i;
        }
        lista.endArray();
        if (indice < 0)
            return false;
        const QDBusMessage r = llamar(boton, kAccion, QStringLiteral("DoAction"), { indice });
        return r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty()
            && r.arguments().constFirst().toBool();
    }

private:
    static inline const QString kRaiz = QStringLiteral("/org/a11y/atspi/accessible/root");
    static inline const QString kAccesible = QStringLiteral("org.a11y.atspi.Accessible");
    static inline const QString kAccion = QStringLiteral("org.a11y.atspi.Action");
    // AT-SPI roles: a push button, a toggle button; a page's document, whose tree is the page's,
    // not ours.
    static constexpr uint kRolBoton = 43;
    static constexpr uint kRolBotonConmutable = 62;
    static constexpr uint kRolMarcoDocumento = 82;
    static constexpr uint kRolDocumentoWeb = 95;
    // AT-SPI state: showing on screen.
    static constexpr uint kEstadoVisible = 25;

    QDBusMessage llamar(const Objeto &o, const QString &interfaz, const QString &metodo,
        const QVariantList &argumentos = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(o.servicio, o.ruta, interfaz, metodo);
        m.setArguments(argumentos);
        return m_bus.call(m, QDBus::Block, 5000);
    }

    // Whether the object shows on screen: a hidden control stays in the tree.
    bool visible(const Objeto &o)
    {
        const QDBusMessage estado = llamar(o, kAccesible, QStringLiteral("GetState"));
        if (estado.type() != QDBusMessage::ReplyMessage || estado.arguments().isEmpty())
            return false;
        QList<uint> bits;
        estado.arguments().constFirst().value<QDBusArgument>() >> bits;
        return !bits.isEmpty() && (bits.constFirst() & (1u << kEstadoVisible));
    }

    std::optional<Objeto> buscar(const Objeto &o, const QString &nombre, int profundidad)
    {
        if (profundidad > 64)
            return std::nullopt;
        const QDBusMessage rol = llamar(o, kAccesible, QStringLiteral("GetRole"));
        if (rol.type() != QDBusMessage::ReplyMessage || rol.arguments().isEmpty())
            return std::nullopt;
        const uint r = rol.arguments().constFirst().toUInt();
        if (r == kRolMarcoDocumento || r == kRolDocumentoWeb)
            return std::nullopt;
        if (r == kRolBoton || r == kRolBotonConmutable) {
            const QDBusMessage n = llamar(o, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Get"), { kAccesible, QStringLiteral("Name") });
            if (n.type() == QDBusMessage::ReplyMessage && !n.arguments().isEmpty()
                && n.arguments().constFirst().value<QDBusVariant>().variant().toString() == nombre
                && visible(o))
                return o;
        }
        const QDBusMessage hijos = llamar(o, kAccesible, QStringLiteral("GetChildren"));
        if (hijos.type() != QDBusMessage::ReplyMessage || hijos.arguments().isEmpty())
            return std::nullopt;
        QList<Objeto> lista;
        const QDBusArgument arg = hijos.arguments().constFirst().value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            Objeto hijo;
            QDBusObjectPath ruta;
            arg.beginStructure();
            arg >> hijo.servicio >> ruta;
            arg.endStructure();
            hijo.ruta = ruta.path();
            lista << hijo;
        }
        arg.endArray();
        for (const Objeto &hijo : lista) {
            if (auto hallado = buscar(hijo, nombre, profundidad + 1))
                return hallado;
        }
        return std::nullopt;
    }

    QDBusConnection m_bus { QString() };
    std::unique_ptr<LanzadorAccesibilidad> m_lanzador;
};
