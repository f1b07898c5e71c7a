// SPDX-License-Identifier: MIT
#pragma once

#include "core/services.h"

#include <QString>

// Starts programs that outlive this one.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts the file as a new detached process with no arguments, no shell and no standard
    // streams. Answers whether it started; `error` says why not.
    virtual bool startDetached(const QString &program, QString *error) = 0;
};

// The real launcher, over QProcess.
class DetachedProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString &program, QString *error) override;
};

namespace Services {
inline ProcessLauncher *processLauncher() { return Slot<ProcessLauncher>::get(); }
} // namespace Services

VECINARA_DECLARE_SERVICE_SLOT(ProcessLauncher)
