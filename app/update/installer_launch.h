// SPDX-License-Identifier: MIT
// Starts a verified installer as a program of its own, which outlives this one.
#pragma once

#include <QString>

namespace InicioInstalador {

// A Debian package goes to the system's package installer (see InstaladorPaquetes) with its
// full path; any other file is made executable for its owner (a download arrives without that
// right) and started detached, with no arguments. Answers true once it has started; throws
// when it cannot start.
bool iniciar(const QString &fichero);

} // namespace InicioInstalador
