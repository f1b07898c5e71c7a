// SPDX-License-Identifier: MIT
// Names of downloaded files: what a server or a page proposes, made safe to create in the user's
// download folder, and the free name beside the files already there.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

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

// The names this run's downloads take in one folder. A name asked for again goes on from the
// last " (n)" handed out for it, so the thousandth download of "informe.csv" costs what the
// second did.
class NombresLibres {
public:
    // The first of nombre, "nombre (n)"... that no other download holds and for which `existe`
    // answers no, held until it is let go; empty when there is none.
    [[nodiscard]] QString reservar(const QString &nombre,
        const std::function<bool(const QString &)> &existe, int limiteBytes = 255);
    // The name is no longer held: its file is saved under it, or given up.
    void soltar(const QString &nombre);

private:
    // In lower case: on some file systems names that differ in case are one.
    QSet<QString> m_reservados;
    QHash<QString, int> m_ultimo; // by the name asked for
};

// The extensions (".exe", lower case) of programs, scripts, installers, launchers and disk images
// that the desktop of those rules runs or mounts when the file is opened.
[[nodiscard]] const QStringList &extensionesPrograma(Reglas reglas = Reglas::DelSistema);

// Whether the file is a program or a script that opening it would run: an executable bit, one of
// extensionesPrograma, or contents of such a type.
[[nodiscard]] bool esPrograma(const QString &ruta, Reglas reglas = Reglas::DelSistema);

} // namespace NombreDescarga
