// SPDX-License-Identifier: MIT
#include "launcher_entry.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

const QString kPath = QStringLiteral("/com/vecinara/Desktop/LauncherEntry");
const QString kInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

} // namespace

LauncherEntry::LauncherEntry(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

LauncherEntry::~LauncherEntry()
{
    clear();
}

void LauncherEntry::show(std::int64_t badge)
{
    const std::int64_t count = std::max<std::int64_t>(badge, 0);
    if (m_shown == count || !m_bus.isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("Update"));
    const QVariantMap properties { { QStringLiteral("count"), qint64(count) },
        { QStringLiteral("count-visible"), count > 0 } };
    update << kApplication << properties;
    if (m_bus.send(update))
        m_shown = count;
}

void LauncherEntry::clear()
{
    if (m_shown == 0)
        return;
    show(0);
    // A call after the signal returns only once the bus has read the signal too: nothing is
    // left queued in the program when it ends.
    if (QDBusConnectionInterface *bus = m_bus.interface())
        (void)bus->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
}
