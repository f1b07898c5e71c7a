// SPDX-License-Identifier: MIT
// Starts a verified installer as a program of its own, which outlives this one.
#pragma once

#include <QString>

namespace InicioInstalador {

// Makes the file executable for its owner (a download arrives without that right) and starts it
// detached, with no arguments. Answers true once it has started; throws when it cannot start.
bool iniciar(const QString &fichero);

} // namespace InicioInstalador
