// SPDX-License-Identifier: MIT
#pragma once

#include "platform.h"

// The real process launcher, over QProcess.
class DetachedProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(
        const QString &program, const QStringList &arguments, QString *error) override;
    void startWatched(const QString &program, const QStringList &arguments, QObject *context,
        Ended ended) override;
};
