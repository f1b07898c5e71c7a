// SPDX-License-Identifier: MIT
#include "fin_proceso.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/types.h>
#endif

bool FinProcesoSistema::terminar(qint64 pid)
{
    // Never this process, nor a process group or every process the user has.
    if (pid <= 0 || pid == qint64(QCoreApplication::applicationPid()))
        return false;
#ifdef Q_OS_WIN
    HANDLE proceso = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!proceso)
        return false;
    const bool hecho = TerminateProcess(proceso, 1) != 0;
    CloseHandle(proceso);
    return hecho;
#else
    return ::kill(pid_t(pid), SIGKILL) == 0;
#endif
}
