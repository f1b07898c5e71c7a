// SPDX-License-Identifier: MIT
// Starts a verified installer: a program runs on its own and outlives this one; a Debian
// package is installed by the system's package installer while this program waits for it.
#pragma once

#include <QString>

#include <exception>
#include <functional>

class QObject;

namespace InicioInstalador {

// Nothing when the program has started or the package is installed; else the failure:
// InstalacionFallida when the package installer ended with another status, any other
// exception when nothing could be started.
using Hecho = std::function<void(std::exception_ptr fallo)>;

// A Debian package goes to the system's package installer (see InstaladorPaquetes) with its
// full path, as a child of this program, and `hecho` comes when it has ended; its last error
// line goes to the log. Any other file is made executable for its owner (a download arrives
// without that right) and started detached, with no arguments. `hecho` always comes later,
// never from inside the call, and never once `contexto` is gone.
void iniciar(const QString &fichero, QObject *contexto, Hecho hecho);

// The line of a package installer's error output that says what went wrong: apt's last error
// ("E: ..."), else the last line that is not blank; empty when there is none.
[[nodiscard]] QString lineaDeError(const QString &salida);

} // namespace InicioInstalador
