// SPDX-License-Identifier: MIT
#include "installer_launch.h"

#include "core/services.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace InicioInstalador {

bool iniciar(const QString &fichero)
{
#ifndef Q_OS_WIN
    if (!QFile::setPermissions(fichero, QFile::permissions(fichero) | QFileDevice::ExeOwner))
        throw std::runtime_error("Cannot make the installer executable");
#endif
    ProcessLauncher *launcher = Services::processLauncher();
    if (!launcher)
        throw std::runtime_error("No process launcher");
    QString error;
    if (!launcher->startDetached(QFileInfo(fichero).absoluteFilePath(), &error))
        throw std::runtime_error(error.toStdString());
    return true;
}

} // namespace InicioInstalador
