// SPDX-License-Identifier: MIT
#include "servicio_notificaciones.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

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
    if (!m_bus->isConnected())
        return false;
    if (!m_escuchando) {
        m_escuchando = true;
        m_bus->connect(kServicio, kRuta, kInterfaz, QStringLiteral("ActionInvoked"), this,
            SLOT(alAccion(quint32, QString)));
        m_bus->connect(kServicio, kRuta, kInterfaz, QStringLiteral("NotificationClosed"), this,
            SLOT(alCierre(quint32, quint32)));
        // Whether the body is read as markup decides how it is written; asked once.
        const QDBusMessage pregunta = QDBusMessage::createMethodCall(
            kServicio, kRuta, kInterfaz, QStringLiteral("GetCapabilities"));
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
    const QDBusReply<QStringList> activables = bus->activatableServiceNames();
    return activables.isValid() && activables.value().contains(kServicio);
}

QString NotificacionesDBus::cuerpoPara(const QString &cuerpo, bool leeMarcas)
{
    if (!leeMarcas)
        return cuerpo;
    QString r = cuerpo;
    r.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    r.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    r.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return r;
}

void NotificacionesDBus::mostrar(
    const QString &titulo, const QString &cuerpo, std::function<void(quint32 id)> id)
{
    if (!conectar()) {
        id(0);
        return;
    }
    QDBusMessage m
        = QDBusMessage::createMethodCall(kServicio, kRuta, kInterfaz, QStringLiteral("Notify"));
    const QVariantMap pistas { { QStringLiteral("desktop-entry"), kIdEscritorio } };
    m << kNombrePrograma << quint32(0) << kIdEscritorio << titulo << cuerpoPara(cuerpo, m_leeMarcas)
      << QStringList { kAccionPorDefecto, kNombrePrograma } << pistas << kDuracionDelEscritorio;
    auto *espera = new QDBusPendingCallWatcher(m_bus->asyncCall(m), this);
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
    if (accion == kAccionPorDefecto && alPulsar)
        alPulsar(id);
}

void NotificacionesDBus::alCierre(quint32 id, quint32)
{
    if (alCerrar)
        alCerrar(id);
}
