// SPDX-License-Identifier: MIT
#include "core/services.h"
#include "installer_folder.h"

namespace CarpetaInstalador {

bool admiteEjecucion(const QString &)
{
    return true;
}

// The user's own temporary folder, which no other account can enter.
std::optional<Destino> preparar(bool, QString *error)
{
    StandardFolders *folders = Services::standardFolders();
    const std::optional<QString> dir = folders ? folders->temporaryDirectory() : std::nullopt;
    if (!dir) {
        if (error)
            *error = QStringLiteral("Unable to get temporary directory");
        return std::nullopt;
    }
    return Destino { *dir, false };
}

bool enUso(const QString &)
{
    return true;
}

// Downloads go to the user's own temporary folder, under their own names: nothing to sweep.
void barrerAntiguas() { }

} // namespace CarpetaInstalador
