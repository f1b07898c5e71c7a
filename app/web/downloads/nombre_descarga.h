// SPDX-License-Identifier: MIT
// Names of downloaded files: what a server or a page proposes, made safe to create in the user's
// download folder, and the free name beside the files already there.
#pragma once

#include <QString>

#include <functional>

namespace NombreDescarga {

// Which file system's rules a name must also follow.
enum class Reglas {
    Unix,
    Windows, // no reserved device names, none of <>:"|?*, no trailing dot or space
#ifdef Q_OS_WIN
    DelSistema = Windows,
#else
    DelSistema = Unix,
#endif
};

// The proposed name made safe: only its last component (no folder parts), no control or
// invisible formatting characters, no leading dot, dash or space, within `limiteBytes` of UTF-8
// (the extension kept), and under Windows rules none of what Windows refuses. A name that comes
// out empty becomes "descarga" with the extension of `tipoMime` (none for an unknown type).
[[nodiscard]] QString seguro(const QString &propuesto, const QString &tipoMime,
    int limiteBytes = 255, Reglas reglas = Reglas::DelSistema);

// The name with " (n)" before its extension ("informe (2).csv"); `n` 0 is the name itself. Still
// within `limiteBytes`, shortening the part before the extension.
[[nodiscard]] QString numerado(const QString &nombre, int n, int limiteBytes = 255);

// The first of nombre, "nombre (1)", "nombre (2)"... for which `ocupado` answers no.
[[nodiscard]] QString libre(const QString &nombre,
    const std::function<bool(const QString &)> &ocupado, int limiteBytes = 255);

// Whether the file is a program or a script that opening it would run: an executable bit, a
// known extension of programs, scripts, installers or launchers, or contents of such a type.
[[nodiscard]] bool esPrograma(const QString &ruta);

} // namespace NombreDescarga
