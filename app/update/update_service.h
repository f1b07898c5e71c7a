// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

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

    static constexpr int kManifestLimitMs = 10000;
    static constexpr int kIdleLimitMs = 60000;
    static constexpr qint64 kSnoozeMs = 86400000;

    // Over the network.
    explicit UpdateService(QObject *parent = nullptr);
    explicit UpdateService(std::unique_ptr<UpdateHttpClient> client, QObject *parent = nullptr);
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

    // Streams the installer into the temporary folder and verifies its digest.
    void descargar(const UpdateInfo &info, Progress onProgress, DownloadDone done);
    // Starts the verified installer detached. Throws when it cannot be started.
    bool instalar(const QString &file);

    // The whole manifest exchange must end within this time.
    void setManifestLimit(int ms) { m_manifestLimitMs = ms; }
    // A download that receives nothing for this long fails like a network error.
    void setIdleLimit(int ms) { m_idleLimitMs = ms; }

private:
    void comprobar(bool respetarEleccion, CheckDone done);

    std::unique_ptr<UpdateHttpClient> m_client;
    int m_manifestLimitMs = kManifestLimitMs;
    int m_idleLimitMs = kIdleLimitMs;
};
