// SPDX-License-Identifier: MIT
#include "installer_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace CarpetaInstalador {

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

void retirar(const Destino &destino)
{
    if (destino.propia && !destino.carpeta.isEmpty())
        QDir(destino.carpeta).removeRecursively();
}

} // namespace CarpetaInstalador
