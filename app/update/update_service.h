// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include "installer_folder.h"
#include "manifest_check.h"
#include "update_info.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class UpdateHttpClient;

// The self-update as the update dialog uses it: whether a release is due, snooze and skip,
// download with verification, and the start of the installer. Each step lives in a part of its
// own; this is the one door to them. One service serves one check and the download that may
// follow it.
class VECINARA_CORE_EXPORT UpdateService : public QObject {
    Q_OBJECT

public:
    // The release to offer, if any, and whether the check failed for want of a network.
    using CheckResult = ComprobacionManifiesto::Resultado;
    using CheckDone = std::function<void(CheckResult)>;
    using Progress = std::function<void(std::optional<double>)>;
    // The verified file, or the failure: UpdateException for what the user is told as it is,
    // any other exception for network and file errors.
    using DownloadDone = std::function<void(QString file, std::exception_ptr failure)>;
    // Nothing when the installer has started (a program) or installed (a package); else the
    // failure: InstalacionFallida for a package installer that ended otherwise, any other
    // exception when nothing could be started.
    using InstallDone = std::function<void(std::exception_ptr failure)>;

    static constexpr int kManifestLimitMs = 10000;
    static constexpr int kIdleLimitMs = 60000;
    static constexpr qint64 kSnoozeMs = 86400000;
    // The most a download may bring when the manifest gives no size: more than any installer.
    static constexpr qint64 kDownloadCap = qint64(1) << 30;

    // Over the network.
    explicit UpdateService(QObject *parent = nullptr);
    explicit UpdateService(std::unique_ptr<UpdateHttpClient> client, QObject *parent = nullptr);
    // Takes along the folder of an attempt that has not reached its installer.
    ~UpdateService() override;

    // Answers the release to offer, or nothing; never fails. Always answers later, never from
    // inside the call, and never once the service is gone. A snoozed, skipped or older release
    // is no failure of the network.
    void check(CheckDone done);
    // The same check asked for by the user: a snoozed or skipped release is offered too.
    void checkNow(CheckDone done);
    // Hides every release for 24 hours. Answers whether the point was stored.
    bool posponer();
    // Hides this build until a different one is published. Answers whether it was stored.
    bool omitir(const UpdateInfo &info);

    // Whether this program installs updates at all: only a build with the publisher's key does
    // (a program that checks no signature would run whatever the server hands it).
    [[nodiscard]] bool puedeInstalar() const;
    // Checks the release's signed statement (build, platform, size, digest) against the key,
    // then streams the installer into a folder of its own and verifies it from one reading,
    // which writes the copy that is handed over. Without a key, or with a statement that does
    // not hold, it fails at once with nothing requested. A failed attempt takes its own folder
    // with it.
    void descargar(const UpdateInfo &info, Progress onProgress, DownloadDone done);
    // Stops the running download or verification: its file and folder go, and `done` of
    // descargar reports a failure.
    void cancelarDescarga();
    // Starts the installer that the last download verified, and nothing else: a program
    // detached, a package by the system's package installer, waited for. On failure the
    // attempt's folder goes, and so it does once a package is installed; a started program
    // keeps it. `done` comes later, never from inside the call.
    void instalar(const QString &file, InstallDone done);

    // The whole manifest exchange must end within this time.
    void setManifestLimit(int ms) { m_manifestLimitMs = ms; }
    // A download that receives nothing for this long fails like a network error.
    void setIdleLimit(int ms) { m_idleLimitMs = ms; }
    // The most a download without a published size may bring (tests lower it).
    void setDownloadCap(qint64 bytes) { m_downloadCap = bytes; }
    // The raw Ed25519 key that must have signed every release; the build's own unless a test
    // sets another. Empty: no update is installed.
    void setUpdatePublicKey(const QByteArray &key) { m_updatePublicKey = key; }
    // The key every service of this process starts with, in place of the build's (the in-process
    // tests of the dialog, whose services the dialog makes); nothing: the build's.
    static void setClaveInicial(std::optional<QByteArray> key);

private:
    void comprobar(bool respetarEleccion, CheckDone done);
    // Why a release may not be fetched (no key, a statement that does not hold), or nothing.
    [[nodiscard]] std::exception_ptr rechazarPublicacion(const UpdateInfo &info) const;

    std::unique_ptr<UpdateHttpClient> m_client;
    int m_manifestLimitMs = kManifestLimitMs;
    int m_idleLimitMs = kIdleLimitMs;
    qint64 m_downloadCap = kDownloadCap;
    QByteArray m_updatePublicKey;
    // Stops the download in flight; empty when none is.
    std::function<void()> m_cancelar;
    bool m_cancelado = false;
    // Counts the attempts, so that a cancelled one's late verification is told apart.
    int m_intento = 0;
    // The folder of the downloaded installer, from the download's end until its start.
    std::optional<CarpetaInstalador::Destino> m_destino;
    // The installer the last download verified: the one instalar may start.
    QString m_verificado;
    bool m_instalando = false;
};
