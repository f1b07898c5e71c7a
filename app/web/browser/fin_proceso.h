// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// Ends one of the browser's own processes (the one that runs a page) at once, as the system's
// task manager would: a page stuck in its script cannot be asked to leave.
class FinProceso {
public:
    virtual ~FinProceso() = default;
    // Answers whether the system took the order.
    virtual bool terminar(qint64 pid) = 0;
};

// The system's own: SIGKILL, or TerminateProcess on Windows.
class FinProcesoSistema final : public FinProceso {
public:
    bool terminar(qint64 pid) override;
};
