// SPDX-License-Identifier: MIT
#include "installer_launch.h"

#include "core/services.h"
#include "package_installer.h"
#include "update_info.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace InicioInstalador {

bool iniciar(const QString &fichero)
{
    const QString ruta = QFileInfo(fichero).absoluteFilePath();
    InstaladorPaquetes::Orden orden { ruta, {} };
    if (UpdateInfo::esNombreDePaquete(ruta)) {
        const std::optional<InstaladorPaquetes::Orden> instalador
            = InstaladorPaquetes::orden(ruta, &InstaladorPaquetes::buscarInstalado);
        if (!instalador)
            throw std::runtime_error("No package installer");
        orden = *instalador;
    } else {
#ifndef Q_OS_WIN
        if (!QFile::setPermissions(ruta, QFile::permissions(ruta) | QFileDevice::ExeOwner))
            throw std::runtime_error("Cannot make the installer executable");
#endif
    }
    ProcessLauncher *launcher = Services::processLauncher();
    if (!launcher)
        throw std::runtime_error("No process launcher");
    QString error;
    if (!launcher->startDetached(orden.programa, orden.argumentos, &error))
        throw std::runtime_error(error.toStdString());
    return true;
}

} // namespace InicioInstalador
