// SPDX-License-Identifier: MIT
// The count on the program's icon in the desktop's dock or task bar.
#pragma once

#include <QDBusConnection>
#include <QString>

#include <cstdint>

// The launcher entry of the menu entry (com.canonical.Unity.LauncherEntry, which the GNOME dock
// and the Plasma task manager show): a signal on the session bus at every change.
class LauncherEntry final {
public:
    // The desktop entry's id, as the docks match the signal to the program's icon.
    static inline const QString kApplication
        = QStringLiteral("application://com.vecinara.Desktop.desktop");

    explicit LauncherEntry(QDBusConnection bus = QDBusConnection::sessionBus());
    ~LauncherEntry();
    LauncherEntry(const LauncherEntry &) = delete;
    LauncherEntry &operator=(const LauncherEntry &) = delete;

    // A count (shown), 0 (nothing) or a mark without a number (engine::kBadgeMark), which
    // the docks cannot show: nothing is shown for it.
    void show(std::int64_t badge);
    // Takes the count away if one was shown, and waits until the bus has it: the program is
    // about to end.
    void clear();

private:
    QDBusConnection m_bus;
    // What the docks show now: nothing until a count comes.
    std::int64_t m_shown = 0;
};
