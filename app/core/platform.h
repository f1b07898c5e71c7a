// SPDX-License-Identifier: MIT
// Small interfaces to the outside world. Each has one real implementation; tests put a fake in
// its place only where the real part cannot run here.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The running program's own version, as the host was built ("1.0.2+13").
class PackageInfo {
public:
    virtual ~PackageInfo() = default;
    // The full version text; split at "+" it gives the version and the build number.
    [[nodiscard]] virtual QString productVersion() const = 0;
    [[nodiscard]] QString version() const { return productVersion().section(QLatin1Char('+'), 0, 0); }
    // Text after the first "+", empty when there is none.
    [[nodiscard]] QString buildNumber() const
    {
        const QString v = productVersion();
        const qsizetype plus = v.indexOf(QLatin1Char('+'));
        return plus < 0 ? QString() : v.mid(plus + 1).section(QLatin1Char('+'), 0, 0);
    }
};

// Opens an address in the user's default browser; answers whether the system took it.
class ExternalBrowser {
public:
    virtual ~ExternalBrowser() = default;
    virtual bool open(const QUrl &url) = 0;
};

// Standard folders of the user.
class StandardFolders {
public:
    virtual ~StandardFolders() = default;
    // The temporary folder, created if missing; none when it cannot be had.
    [[nodiscard]] virtual std::optional<QString> temporaryDirectory() = 0;
    // The user's own folder for files of this session, which only they can enter
    // (XDG_RUNTIME_DIR); none where the system has none.
    [[nodiscard]] virtual std::optional<QString> runtimeDirectory() = 0;
    // The program's cache folder for this user, created if missing; none when it cannot be had.
    [[nodiscard]] virtual std::optional<QString> cacheDirectory() = 0;
};

// Wall-clock time and a monotonic counter (for intervals that must not jump with the clock).
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual QDateTime now() const = 0;
    [[nodiscard]] virtual qint64 monotonicMs() const = 0;
};

class QObject;

// Starts programs: ones that outlive this one, and ones whose end this one waits for.
class ProcessLauncher {
public:
    // How a watched program ended: its exit status (-1 when it could not start or crashed) and
    // the last lines it wrote on its standard error.
    using Ended = std::function<void(int status, const QString &errorTail)>;

    virtual ~ProcessLauncher() = default;
    // Starts the file as a new detached process with these arguments, no shell and no standard
    // streams. Answers whether it started; `error` says why not.
    virtual bool startDetached(const QString &program, const QStringList &arguments, QString *error)
        = 0;
    // Starts the file as a child of this process (no shell, no standard input or output) and
    // calls `ended` once when it has ended, never from inside the call and never once `context`
    // is gone.
    virtual void startWatched(
        const QString &program, const QStringList &arguments, QObject *context, Ended ended)
        = 0;
};
