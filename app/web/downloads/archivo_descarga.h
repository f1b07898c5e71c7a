// SPDX-License-Identifier: MIT
// A download's file in the download folder: whether a name is taken (a link counts, whatever it
// points to), the finished file published under its name without ever replacing or writing
// through what is there, and the partial files a program that ended badly left behind.
#pragma once

#include <QString>

namespace ArchivoDescarga {

// Whether anything has that path: a file, a folder, or a link, also one that leads nowhere.
// Links are not followed; a path that cannot be looked at counts as taken.
[[nodiscard]] bool existe(const QString &ruta);

enum class Publicado {
    Hecho, // the file now has its name
    Ocupado, // the name is taken: nothing was changed
    Fallo, // it could not be done (the file has gone, the folder is read-only...)
};

// How the name is taken; the first that the file system offers is used.
enum class Metodo {
    Automatico,
    RenombrarSinReemplazar, // renameat2(RENAME_NOREPLACE)
    Enlazar, // link() and unlink(): a hard link is never made over an existing name
    Reservar, // the name created empty with O_EXCL, then renamed over by the file
};

// Gives `temporal` the path `destino` in one step that never replaces what has that name (nor
// follows a link there). `metodo` other than Automatico is for tests.
[[nodiscard]] Publicado publicar(
    const QString &temporal, const QString &destino, Metodo metodo = Metodo::Automatico);

// The hidden name the program writes a download under until it is complete: of this profile,
// this run and this download.
[[nodiscard]] QString nombreParcial(
    const QString &perfil, const QString &ejecucion, const QString &descarga);

// The mark of a browser profile in the names of its partial files: no two profiles share one, and
// one profile has one program at a time (the program's lock and the browser's own).
[[nodiscard]] QString marcaPerfil(const QString &carpetaPerfil);

// Removes from `carpeta` the partial files of the profile `perfil` left by earlier runs (those
// of the run `ejecucion` are being written), only plain files and never through a link; files of
// other profiles are another program's. Answers how many went.
int barrerParciales(const QString &carpeta, const QString &perfil, const QString &ejecucion);

} // namespace ArchivoDescarga
