// SPDX-License-Identifier: MIT
#include "installer_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace CarpetaInstalador {

// Makes, removes and sweeps the folders that downloads are written to. crearPropia() tries the
// bases in order and returns the first folder it manages to make, which then belongs to the
// caller. retirar() deletes such a folder after a failure, and barrer() finds leftovers by the
// name prefix used here, so the two patterns must change together.
std::optional<QString> crearPropia(const QStringList &bases, bool ejecutable,
    const std::function<bool(const QString &)> &admiteEjecucion, QString *error)
{
    QString motivo = QStringLiteral("No folder for the download");
    for (const QString &base : bases) {
        if (ejecutable && !admiteEjecucion(base)) {
            motivo = QStringLiteral("No folder that can run the installer");
            continue;
        }
        // A name nobody can foresee, made in one step with only the owner's rights (mkdtemp).
        QTemporaryDir dir(base + QStringLiteral("/vecinara-update-XXXXXX"));
        if (!dir.isValid()) {
            motivo = dir.errorString();
            continue;
        }
        // The folder has to outlive this object, so from here on a failure must remove it by hand.
        dir.setAutoRemove(false);
        // Already so where mkdtemp is; said again for any system where it is not.
        if (!QFile::setPermissions(dir.path(),
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            QDir(dir.path()).removeRecursively();
            continue;
        }
        return dir.path();
    }
    if (error)
        *error = motivo;
    return std::nullopt;
}

QStringList barrer(const QStringList &bases, const QDateTime &ahora, qint64 edadMs,
    const std::function<bool(const QString &carpeta)> &enUso)
{
    QStringList retiradas;
    const QDateTime limite = ahora.addMSecs(-edadMs);
    for (const QString &base : bases) {
        const QFileInfoList carpetas = QDir(base).entryInfoList(
            { QStringLiteral("vecinara-update-*") }, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
        for (const QFileInfo &carpeta : carpetas) {
#ifdef Q_OS_UNIX
            if (carpeta.ownerId() != ::getuid())
                continue;
#endif
            // The newest of the folder and what it holds: a download writes to its file.
            QDateTime reciente = carpeta.lastModified();
            const QFileInfoList dentro = QDir(carpeta.filePath())
                                             .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                 | QDir::Hidden | QDir::System);
            // Writing to an existing file leaves its folder's date alone, so the folder's date by
            // itself would make a running download look old.
            for (const QFileInfo &f : dentro)
                reciente = std::max(reciente, f.lastModified());
            // An entry dated exactly at the limit is kept. Age is tested first, so enUso() is
            // asked about old folders only.
            if (reciente >= limite || enUso(carpeta.absoluteFilePath()))
                continue;
            if (QDir(carpeta.absoluteFilePath()).removeRecursively())
                retiradas.append(carpeta.absoluteFilePath());
        }
    }
    return retiradas;
}

void retirar(const Destino &destino)
{
    // QDir takes an empty path for the current directory, which would otherwise be deleted here.
    if (destino.propia && !destino.carpeta.isEmpty())
        QDir(destino.carpeta).removeRecursively();
}

} // namespace CarpetaInstalador
