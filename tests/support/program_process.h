// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// The real program as the end-to-end tests start it.
inline QString programPath()
{
    return qEnvironmentVariable("VECINARA_BIN_DIR") + QStringLiteral("/vecinara_app");
}

// The test's environment with the program's per-user folders in `home` (a fresh user) and the
// platform at `platformHost`.
inline QProcessEnvironment programEnvironment(const QTemporaryDir &home, const QString &platformHost)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VECINARA_CONFIG_DIR"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("VECINARA_DATA_DIR"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    // Whatever else the program or Qt keeps per user stays in `home` too, not in the tester's.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("xdg-data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("xdg-cache")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("xdg-state")));
    env.insert(QStringLiteral("VECINARA_PLATFORM_HOST"), platformHost);
    return env;
}

// Stores in `home` that the welcome was seen, so the program shows the platform at once.
inline bool storeWelcomeSeen(const QTemporaryDir &home)
{
    QDir().mkpath(home.filePath(QStringLiteral("config")));
    QFile prefs(home.filePath(QStringLiteral("config/preferences.json")));
    return prefs.open(QIODevice::WriteOnly)
        && prefs.write("{\"format\": 1, \"values\": {\"welcome_shown\": {\"flag\": true}}}") > 0;
}

// The program's support log when started with programEnvironment(home, ...).
inline QString supportLogPath(const QTemporaryDir &home)
{
    return home.filePath(QStringLiteral("xdg-state/Vecinara/vecinara.log"));
}
