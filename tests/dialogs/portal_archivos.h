// SPDX-License-Identifier: MIT
// The desktop portal's file chooser, of the test's own on its private bus: it records what each
// request asks (title, several files or a folder, name filters) and answers it when the test
// says, with files or with a cancel, as the desktop's dialog would after a person chose.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

class PortalArchivos : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    // The interface's version: 3 and later choose folders too.
    Q_PROPERTY(uint version READ version CONSTANT)

public:
    struct Peticion {
        QString remitente, ruta, titulo;
        QVariantMap opciones;
        // The name filters as a dialog lists them: "name (pattern pattern)".
        QStringList filtros;
    };

    explicit PortalArchivos(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    bool registrar()
    {
        return m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
            && m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    // The portal goes from the bus, as on a desktop that has none.
    bool retirar()
    {
        return m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    [[nodiscard]] uint version() const { return 3; }

    // Answers request `i`: code 0 with the chosen files' addresses, 1 for a cancel. A person
    // answers long after the dialog opened; this answer waits until the program listens for it.
    bool responder(qsizetype i, uint codigo, const QStringList &uris = {})
    {
        const Peticion p = peticiones.value(i);
        if (p.ruta.isEmpty() || !QTest::qWaitFor([&] { return escucha(p); }, 30000))
            return false;
        QDBusMessage m = QDBusMessage::createTargetedSignal(p.remitente, p.ruta,
            QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        QVariantMap resultados;
        if (!uris.isEmpty())
            resultados.insert(QStringLiteral("uris"), uris);
        m << codigo << resultados;
        m_respondidas.insert(i);
        return m_bus.send(m);
    }

    // Cancels what is still open, so a test that failed half-way leaves no dialog to the next.
    void cancelarPendientes()
    {
        for (qsizetype i = 0; i < peticiones.size(); ++i) {
            if (!m_respondidas.contains(i))
                responder(i, 1);
        }
    }

    QList<Peticion> peticiones;

public Q_SLOTS:
    QDBusObjectPath OpenFile(
        const QString & /*ventana*/, const QString &titulo, const QVariantMap &opciones)
    {
        // The request's object path is the portal's rule: the caller's unique name without
        // its colon, dots as underscores, then the caller's token.
        const QString remitente = message().service();
        QString nombre = remitente.mid(1);
        nombre.replace(QLatin1Char('.'), QLatin1Char('_'));
        QString token = opciones.value(QStringLiteral("handle_token")).toString();
        if (token.isEmpty())
            token = QStringLiteral("t%1").arg(peticiones.size());
        const QString ruta
            = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(nombre, token);
        peticiones.append({ remitente, ruta, titulo, opciones,
            filtros(opciones.value(QStringLiteral("filters"))) });
        return QDBusObjectPath(ruta);
    }

private:
    // a(sa(us)): each filter's name and its conditions (0: a name pattern, 1: a MIME type).
    static QStringList filtros(const QVariant &valor)
    {
        QStringList r;
        if (!valor.canConvert<QDBusArgument>())
            return r;
        const QDBusArgument arg = valor.value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QString nombre;
            QStringList patrones;
            arg.beginStructure();
            arg >> nombre;
            arg.beginArray();
            while (!arg.atEnd()) {
                uint tipo = 0;
                QString patron;
                arg.beginStructure();
                arg >> tipo >> patron;
                arg.endStructure();
                patrones << patron;
            }
            arg.endArray();
            arg.endStructure();
            // Qt leaves the space before the patterns in the name; a dialog shows none.
            r << QStringLiteral("%1 (%2)").arg(nombre.trimmed(), patrones.join(QLatin1Char(' ')));
        }
        arg.endArray();
        return r;
    }

    // Whether the caller has asked the bus for the request's answer.
    bool escucha(const Peticion &p)
    {
        const QDBusMessage r = m_bus.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Debug.Stats"),
            QStringLiteral("GetAllMatchRules")));
        if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
            return false;
        // a{sas}: each connection's match rules.
        const QDBusArgument arg = r.arguments().constFirst().value<QDBusArgument>();
        bool hay = false;
        arg.beginMap();
        while (!arg.atEnd()) {
            QString conexion;
            QStringList reglas;
            arg.beginMapEntry();
            arg >> conexion >> reglas;
            arg.endMapEntry();
            hay = hay
                || (conexion == p.remitente
                    && std::any_of(reglas.begin(), reglas.end(),
                        [&](const QString &regla) { return regla.contains(p.ruta); }));
        }
        arg.endMap();
        return hay;
    }

    QDBusConnection m_bus;
    QSet<qsizetype> m_respondidas;
};
