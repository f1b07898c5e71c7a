// SPDX-License-Identifier: MIT
#include "core/services.h"
#include "installer_folder.h"

#include <QDir>
#include <QFile>

#include <sys/statvfs.h>

namespace CarpetaInstalador {

// Supplies the system's side of the installer folders: whether a mount runs programs, which bases
// to use and which processes hold a folder. A mount that cannot be queried counts as one that runs
// none. preparar() and barrerAntiguas() must list the same bases, or folders made in one would
// never be swept.
bool admiteEjecucion(const QString &carpeta)
{
    struct statvfs fs { };
    if (statvfs(QFile::encodeName(carpeta).constData(), &fs) != 0)
        return false;
    return (fs.f_flag & ST_NOEXEC) == 0;
}

std::optional<Destino> preparar(bool ejecutable, QString *error)
{
    StandardFolders *folders = Services::standardFolders();
    QStringList bases;
    for (const auto &base : { folders ? folders->runtimeDirectory() : std::nullopt,
             folders ? folders->cacheDirectory() : std::nullopt }) {
        if (base)
            bases.append(*base);
    }
    const std::optional<QString> carpeta
        = crearPropia(bases, ejecutable, &CarpetaInstalador::admiteEjecucion, error);
    if (!carpeta)
        return std::nullopt;
    // The true marks the folder as this download's own, which lets retirar() delete it.
    return Destino { *carpeta, true };
}

bool enUso(const QString &carpeta)
{
    // The closing slash keeps a folder ending in "-ab" from matching a path below one ending in
    // "-abc". The target gets one too, so a process working in the folder itself matches.
    const QString dentro = QDir::cleanPath(carpeta) + QLatin1Char('/');
    const auto apunta = [&dentro](const QString &enlace) {
        const QString destino = QFile::symLinkTarget(enlace);
        return !destino.isEmpty() && (destino + QLatin1Char('/')).startsWith(dentro);
    };
    // Other accounts' processes do not let themselves be read, and cannot use this user's
    // folder anyway.
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Processes are the numbered entries; /proc also holds others, such as "self" and "sys".
        if (!pid.front().isDigit())
            continue;
        const QString base = proc.filePath(pid);
        if (apunta(base + QStringLiteral("/exe")) || apunta(base + QStringLiteral("/cwd")))
            return true;
        const QDir fds(base + QStringLiteral("/fd"));
        for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            if (apunta(fds.filePath(fd)))
                return true;
        }
    }
    return false;
}

void barrerAntiguas()
{
    StandardFolders *folders = Services::standardFolders();
    if (!folders)
        return;
    QStringList bases;
    for (const auto &base : { folders->runtimeDirectory(), folders->cacheDirectory() }) {
        if (base)
            bases.append(*base);
    }
    const Clock *clock = Services::clock();
    const QDateTime ahora = clock ? clock->now() : QDateTime::currentDateTime();
    barrer(bases, ahora, kEdadBarridoMs, &CarpetaInstalador::enUso);
}

} // namespace CarpetaInstalador
