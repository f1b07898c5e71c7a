// SPDX-License-Identifier: MIT
#include "core/services.h"
#include "installer_folder.h"

#include <QFile>

#include <sys/statvfs.h>

namespace CarpetaInstalador {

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
    return Destino { *carpeta, true };
}

} // namespace CarpetaInstalador
