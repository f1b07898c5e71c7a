// SPDX-License-Identifier: MIT
#include "servicio_notificaciones.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

// Shows, replaces and closes notifications through org.freedesktop.Notifications on the session
// bus, and passes the desktop's signals on to the alPulsar and alCerrar callbacks. Every request
// goes through conectar first, which subscribes to the signals and asks for the capabilities the
// first time the bus is connected. Titles and bodies are filtered, cut and escaped by textoPara
// before they are sent. An activation token waits in m_testigos until the click it belongs to, or
// the closing, takes it out.
Q_LOGGING_CATEGORY(lcNotificaciones, "vecinara.notifications")

namespace {

const QString kServicio = QStringLiteral("org.freedesktop.Notifications");
const QString kRuta = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterfaz = QStringLiteral("org.freedesktop.Notifications");
// The action a click on the notification's body invokes.
const QString kAccionPorDefecto = QStringLiteral("default");
// The desktop's own choice of how long a notification stays.
constexpr int kDuracionDelEscritorio = -1;

} // namespace

VECINARA_SERVICE_SLOT(ServicioNotificaciones)

NotificacionesDBus::NotificacionesDBus(QObject *parent)
    : QObject(parent)
{
}

bool NotificacionesDBus::conectar()
{
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    // Nothing is marked as done without a connection, so the subscription happens at the first
    // call that finds the bus connected.
    if (!m_bus->isConnected())
        return false;
    // The slots are matched by their text signatures: a renamed slot or a changed parameter type
    // still compiles, but its signal no longer arrives.
    if (!m_escuchando) {
        m_escuchando = true;
        m_bus->connect(kServicio, kRuta, kInterfaz, QStringLiteral("ActionInvoked"), this,
            SLOT(alAccion(quint32, QString)));
        m_bus->connect(kServicio, kRuta, kInterfaz, QStringLiteral("NotificationClosed"), this,
            SLOT(alCierre(quint32, quint32)));
        // Sent before the click's ActionInvoked by desktops that let the clicked program raise
        // its window (xdg-activation on Wayland).
        m_bus->connect(kServicio, kRuta, kInterfaz, QStringLiteral("ActivationToken"), this,
            SLOT(alTestigo(quint32, QString)));
        // Whether the body is read as markup decides how it is written; asked once.
        const QDBusMessage pregunta = QDBusMessage::createMethodCall(
            kServicio, kRuta, kInterfaz, QStringLiteral("GetCapabilities"));
        // Asked without waiting. Until a valid answer comes, and after a failed one, m_leeMarcas
        // stays true.
        auto *espera = new QDBusPendingCallWatcher(m_bus->asyncCall(pregunta), this);
        connect(espera, &QDBusPendingCallWatcher::finished, this, [this, espera] {
            const QDBusPendingReply<QStringList> r = *espera;
            if (r.isValid())
                m_leeMarcas = r.value().contains(QStringLiteral("body-markup"));
            espera->deleteLater();
        });
    }
    return true;
}

bool NotificacionesDBus::disponible()
{
    if (!conectar())
        return false;
    QDBusConnectionInterface *bus = m_bus->interface();
    if (!bus)
        return false;
    if (bus->isServiceRegistered(kServicio).value())
        return true;
    // A service that is not running still counts when the bus can start it, since the first Notify
    // call then does so.
    const QDBusReply<QStringList> activables = bus->activatableServiceNames();
    return activables.isValid() && activables.value().contains(kServicio);
}

QString NotificacionesDBus::textoPara(
    const QString &texto, bool leeMarcas, qsizetype limite, bool lineas)
{
    // Three steps whose order matters: filter, cut, escape. Cutting before escaping keeps an
    // entity from being split and makes the limit count the characters read, so the result can be
    // longer than the limit: 120 ampersands in a title leave as 600 characters.
    QString r;
    r.reserve(std::min(texto.size(), limite + 1));
    for (const QChar c : texto) {
        if (c == QLatin1Char('\n') && lineas) {
            r.append(c);
        } else if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // A carriage return and line feed become a space and a line break in the body, and two
            // spaces in the title.
            r.append(QLatin1Char(' '));
        } else if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format) {
            r.append(c);
        }
    }
    if (r.size() > limite) {
        // One place is kept for the ellipsis. With a limit of 120 and 130 characters, 119 stay, or
        // 118 when the last of them is the first half of a pair. The limit must be at least 2, or
        // there is no character to look at.
        qsizetype corte = limite - 1;
        // Never between the halves of a character outside the basic plane.
        if (r.at(corte - 1).isHighSurrogate())
            --corte;
        r.truncate(corte);
        r.append(QChar(0x2026));
    }
    if (leeMarcas) {
        // The ampersand goes first; later, it would escape the ampersands that the other two
        // replacements bring in.
        r.replace(QLatin1Char('&'), QLatin1String("&amp;"));
        r.replace(QLatin1Char('<'), QLatin1String("&lt;"));
        r.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    }
    return r;
}

void NotificacionesDBus::mostrar(const QString &titulo, const QString &cuerpo, quint32 reemplaza,
    std::function<void(quint32 id)> id)
{
    if (!conectar()) {
        // Here the callback runs before mostrar returns, otherwise later from the event loop; a
        // caller has to cope with both.
        id(0);
        return;
    }
    QDBusMessage m
        = QDBusMessage::createMethodCall(kServicio, kRuta, kInterfaz, QStringLiteral("Notify"));
    const QVariantMap pistas { { QStringLiteral("desktop-entry"), kIdEscritorio } };
    // The order and the types are those of the Notify call, and actions go in pairs of key and
    // label.
    m << kNombrePrograma << reemplaza << kIdEscritorio << tituloPara(titulo, m_leeMarcas)
      << cuerpoPara(cuerpo, m_leeMarcas) << QStringList { kAccionPorDefecto, kNombrePrograma }
      << pistas << kDuracionDelEscritorio;
    auto *espera = new QDBusPendingCallWatcher(m_bus->asyncCall(m), this);
    // With this object as context, the callback is never run if the object goes before the answer.
    connect(espera, &QDBusPendingCallWatcher::finished, this, [espera, id = std::move(id)] {
        const QDBusPendingReply<quint32> r = *espera;
        if (!r.isValid())
            qCWarning(lcNotificaciones)
                << "the desktop refused a notification:" << r.error().name();
        id(r.isValid() ? r.value() : 0);
        espera->deleteLater();
    });
}

void NotificacionesDBus::cerrar(quint32 id)
{
    if (id == 0 || !conectar())
        return;
    QDBusMessage m = QDBusMessage::createMethodCall(
        kServicio, kRuta, kInterfaz, QStringLiteral("CloseNotification"));
    m << id;
    m_bus->asyncCall(m);
}

void NotificacionesDBus::alAccion(quint32 id, const QString &accion)
{
    // Taken whatever the action, so a token serves one click only; without one the callback gets
    // an empty string.
    const QString testigo = m_testigos.take(id);
    if (accion == kAccionPorDefecto && alPulsar)
        alPulsar(id, testigo);
}

void NotificacionesDBus::alTestigo(quint32 id, const QString &testigo)
{
    m_testigos.insert(id, testigo);
}

void NotificacionesDBus::alCierre(quint32 id, quint32)
{
    // A notification closed without a click would otherwise leave its token behind.
    m_testigos.remove(id);
    if (alCerrar)
        alCerrar(id);
}
