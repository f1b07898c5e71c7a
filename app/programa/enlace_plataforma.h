// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include <QString>
#include <QUrl>

// A platform link the program was started with, or handed by a later start: a `vecinara:` link
// ("vecinara:/es/incidencias/42", a path and a query on the platform host, nothing else) or an
// address on the platform host itself. Anything else opens nothing.
namespace EnlacePlataforma {

// What an argument of the program is.
struct Lectura {
    // The address to open on the platform; empty when there is none.
    QUrl direccion;
    // Why an argument that looks like an address opens nothing; empty when it opens or is no
    // address at all (an option of the program or of Qt).
    QString motivo;
};

// The longest link taken, in characters.
inline constexpr qsizetype kLimite = 8 * 1024;

[[nodiscard]] VECINARA_CORE_EXPORT Lectura leer(const QString &argumento);

} // namespace EnlacePlataforma
