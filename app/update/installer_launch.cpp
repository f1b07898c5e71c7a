// SPDX-License-Identifier: MIT
#include "installer_launch.h"

#include "core/services.h"
#include "package_installer.h"
#include "update_exception.h"
#include "update_info.h"
#include "update_log.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <stdexcept>

// Gets a downloaded installer running and reports the result through a callback. A file whose name
// marks it as a package goes to the command that InstaladorPaquetes picks and runs as a watched
// child, whose exit status decides the result. Other files are started detached. Failures met
// before a start, and the success of a detached one, go through despues, so they reach the caller
// from the event loop.
Q_LOGGING_CATEGORY(lcActualizacion, "vecinara.update")

namespace InicioInstalador {

namespace {

void despues(QObject *contexto, Hecho hecho, std::exception_ptr fallo)
{
    // Qt drops this timer if contexto is destroyed before it fires.
    QTimer::singleShot(0, contexto, [hecho, fallo] { hecho(fallo); });
}

} // namespace

void iniciar(const QString &fichero, QObject *contexto, Hecho hecho)
{
    // apt-get takes an argument without a slash for a package name, so a bare file name would not
    // do.
    const QString ruta = QFileInfo(fichero).absoluteFilePath();
    ProcessLauncher *launcher = Services::processLauncher();
    if (!launcher)
        return despues(contexto, hecho, otroFallo(QStringLiteral("No process launcher")));

    if (UpdateInfo::esNombreDePaquete(ruta)) {
        const std::optional<InstaladorPaquetes::Orden> instalador
            = InstaladorPaquetes::orden(ruta, &InstaladorPaquetes::buscarInstalado);
        if (!instalador)
            return despues(contexto, hecho, otroFallo(QStringLiteral("No package installer")));
        // A child, not a detached start: pkexec serves only a live parent, and only a waiting
        // parent can tell the user that the installation failed or was cancelled.
        launcher->startWatched(instalador->programa, instalador->argumentos, contexto,
            [hecho, programa = instalador->programa](int status, const QString &error) {
                if (status == 0)
                    return hecho(nullptr);
                const QString linea = lineaDeError(error);
                qCWarning(lcActualizacion, "The package installer %s ended with status %d%s",
                    qUtf8Printable(programa), status,
                    qUtf8Printable(linea.isEmpty() ? QString() : QStringLiteral(": ") + linea));
                hecho(std::make_exception_ptr(InstalacionFallida(status)));
            });
        return;
    }

#ifndef Q_OS_WIN
    // The right is added to those the file already has.
    if (!QFile::setPermissions(ruta, QFile::permissions(ruta) | QFileDevice::ExeOwner))
        return despues(
            contexto, hecho, otroFallo(QStringLiteral("Cannot make the installer executable")));
#endif
    QString error;
    if (!launcher->startDetached(ruta, {}, &error))
        return despues(contexto, hecho, otroFallo(error));
    despues(contexto, hecho, nullptr);
}

QString lineaDeError(const QString &salida)
{
    const QStringList lineas = salida.split(QLatin1Char('\n'));
    QString ultima;
    // Read from the end, "E: a", "E: b", "note" gives "E: b"; without the "E: " lines it gives
    // "note".
    for (auto it = lineas.crbegin(); it != lineas.crend(); ++it) {
        const QString linea = it->trimmed();
        if (linea.startsWith(QLatin1String("E: ")))
            return linea;
        if (ultima.isEmpty() && !linea.isEmpty())
            ultima = linea;
    }
    return ultima;
}

} // namespace InicioInstalador
