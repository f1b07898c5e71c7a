// SPDX-License-Identifier: MIT
// Where a downloaded installer is written. On Linux the shared temporary folder is everyone's:
// a name there can be taken or linked elsewhere by another account before the download comes.
// So each download gets a folder of its own that only this user can enter, on a file system
// that runs programs when the download is one. Windows keeps the user's own temporary folder.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace CarpetaInstalador {

// The folder of one download.
struct Destino {
    QString carpeta;
    // Made for this download alone: the file in it is created new, and a failed download takes
    // the folder with it.
    bool propia = false;
};

// The folder for one download, or nothing with the reason in `error`. `ejecutable`: the file
// will be started as a program.
[[nodiscard]] std::optional<Destino> preparar(bool ejecutable, QString *error);

// What a failed download leaves: its own folder, with whatever is in it. A shared folder
// stays as it is.
void retirar(const Destino &destino);

// A fresh folder, owner-only, below the first of `bases` that takes one; with `ejecutable`,
// bases whose file system runs no programs (`admiteEjecucion` false) are passed over.
[[nodiscard]] std::optional<QString> crearPropia(const QStringList &bases, bool ejecutable,
    const std::function<bool(const QString &)> &admiteEjecucion, QString *error);

// Whether programs can be started from the folder's file system (it is not mounted noexec).
[[nodiscard]] bool admiteEjecucion(const QString &carpeta);

} // namespace CarpetaInstalador
