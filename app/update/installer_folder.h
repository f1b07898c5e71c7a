// SPDX-License-Identifier: MIT
// Where a downloaded installer is written. On Linux the shared temporary folder is everyone's:
// a name there can be taken or linked elsewhere by another account before the download comes.
// So each download gets a folder of its own that only this user can enter, on a file system
// that runs programs when the download is one. Windows keeps the user's own temporary folder.
#pragma once

#include <QDateTime>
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

// How old a download's folder must be before a later start takes it away.
inline constexpr qint64 kEdadBarridoMs = 86'400'000;

// Removes the folders that earlier runs left (a program closed or ended mid-attempt, an
// installer started from one): `vecinara-update-*` right below each of `bases`, this user's
// own and not a link, whose newest entry is older than `edadMs` before `ahora`, and not
// `enUso`. Answers the folders removed.
QStringList barrer(const QStringList &bases, const QDateTime &ahora, qint64 edadMs,
    const std::function<bool(const QString &carpeta)> &enUso);

// Whether a running process of this user starts from the folder, works in it or holds one
// of its files open.
[[nodiscard]] bool enUso(const QString &carpeta);

// The sweep of this start: the runtime and cache folders, a day, folders in use kept.
void barrerAntiguas();

} // namespace CarpetaInstalador
