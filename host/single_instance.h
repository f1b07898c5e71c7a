// SPDX-License-Identifier: MIT
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

// One program per browser profile (so, with the usual folders, one per user): the engine does
// not support one profile in two processes. The first start owns the profile; a later start
// hands its request to the first and ends without touching the profile.
class SingleInstance {
public:
    enum class Role {
        First, // this start owns the profile and goes on
        Later, // another program owns it and was asked to show its window
        Failed // another program owns it but could not be reached
    };

    virtual ~SingleInstance() = default;
    // Decides this start's role, waiting at most `patience` for a program that is still
    // starting.
    virtual Role claim(std::chrono::milliseconds patience) = 0;
    // Called, for the first program, on every later start's request to show the window, with
    // the arguments that start was given.
    virtual void setShowRequested(std::function<void(const QStringList &arguments)> show) = 0;
    // Whether the first program found a lock left by a program that ended without releasing it.
    [[nodiscard]] virtual bool tookOverStaleLock() const = 0;
};

// On Qt's classes: a lock file (QLockFile, which tells a lock whose program has died) and a
// local socket beside it, both in the session's runtime folder, named after the profile's folder,
// else in the profile's folder itself.
class LocalSingleInstance final : public SingleInstance {
public:
    struct Places {
        QString lockFile;
        QString serverName; // a full path: the socket's file
    };

    // Where the lock and socket of the profile in `profileFolder` lie: in `runtimeFolder` when
    // it is given, else in the profile's folder.
    [[nodiscard]] static Places placesFor(
        const QString &profileFolder, const QString &runtimeFolder);
    // The places of this user's profile: VECINARA_DATA_DIR or ~/.local/share/Vecinara (as the
    // browser component keeps it), and XDG_RUNTIME_DIR when it is a private folder.
    [[nodiscard]] static Places userPlaces();
    // Whether `folder` is an absolute path to a folder of this user's alone: owned by them, with
    // mode 0700 (the runtime folder as the system makes it).
    [[nodiscard]] static bool isPrivateFolder(const QString &folder);

    explicit LocalSingleInstance(Places places);
    ~LocalSingleInstance() override;

    // What this start hands to the first program when it is a later one.
    void setArguments(QStringList arguments) { m_arguments = std::move(arguments); }
    Role claim(std::chrono::milliseconds patience) override;
    void setShowRequested(std::function<void(const QStringList &arguments)> show) override;
    [[nodiscard]] bool tookOverStaleLock() const override { return m_tookOver; }
    // Later starts are no longer heard (before the application object goes); the lock is kept
    // until this object goes.
    void stopListening();
    [[nodiscard]] const Places &places() const { return m_places; }

private:
    bool listen();
    bool askFirst();
    void accept();

    Places m_places;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void(const QStringList &)> m_show;
    QStringList m_arguments;
    bool m_tookOver = false;
};
