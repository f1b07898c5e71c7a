// SPDX-License-Identifier: MIT
// Who installs a downloaded Debian package: the system's package installer, after the user has
// agreed in the system's privilege prompt (pkexec with a polkit agent to show it), or else the
// desktop's software installer, which asks on its own.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace InstaladorPaquetes {

// A program to start, with its arguments.
struct Orden {
    QString programa;
    QStringList argumentos;

    friend bool operator==(const Orden &, const Orden &) = default;
};

// Answers the full path of an installed program by its name, or the empty text.
using Buscador = std::function<QString(const QString &nombre)>;

// The programs that may show the privilege prompt in a desktop session: the agents of the
// desktops, and the desktop shells that carry one of their own.
[[nodiscard]] const QStringList &agentes();

// What installs `paquete` (a full path) by what is installed: `pkexec apt-get install -y`
// where pkexec, apt-get and a polkit agent are, else the desktop's software installer (GNOME
// Software, Discover, or whatever the desktop opens packages with); nothing when none is.
[[nodiscard]] std::optional<Orden> orden(const QString &paquete, const Buscador &buscar);

// The system's own folders of programs, below `raiz` ("" for the system itself): the programs
// first, then the folders where desktops keep their helpers.
[[nodiscard]] QStringList carpetasDelSistema(const QString &raiz);

// The real search: only the system's own folders, never the PATH, whose folders the user (or
// anything running as the user) can fill with programs that root would then run.
[[nodiscard]] QString buscarInstalado(const QString &nombre);

// The folder that stands for the system's root in the tests: the folder named by
// VECINARA_PRUEBA_RAIZ_SISTEMA, but only for a program that runs from its build folder (a
// CMakeCache.txt two folders above `carpetaBiblioteca`, the folder of its logic library). An
// installed program always looks in the system itself.
[[nodiscard]] QString raizSistema(const QString &carpetaBiblioteca);

} // namespace InstaladorPaquetes
