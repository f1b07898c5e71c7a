// SPDX-License-Identifier: MIT
#include "package_installer.h"

#include "core/build_settings.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace InstaladorPaquetes {

// Chooses the command that installs a Debian package from the programs present on the system.
// orden asks a search function for each candidate and returns the first that can be used, so its
// choice depends only on the answers of that function. buscarInstalado is the search over the
// system's folders, which carpetasDelSistema lists below the prefix that raizSistema gives.
const QStringList &agentes()
{
    static const QStringList nombres {
        QStringLiteral("gnome-shell"),
        QStringLiteral("cinnamon"),
        QStringLiteral("polkit-gnome-authentication-agent-1"),
        QStringLiteral("polkit-kde-authentication-agent-1"),
        QStringLiteral("polkit-mate-authentication-agent-1"),
        QStringLiteral("lxpolkit"),
        QStringLiteral("lxqt-policykit-agent"),
        QStringLiteral("xfce-polkit"),
        QStringLiteral("budgie-polkit-dialog"),
    };
    return nombres;
}

std::optional<Orden> orden(const QString &paquete, const Buscador &buscar)
{
    const QString pkexec = buscar(QStringLiteral("pkexec"));
    const QString aptGet = buscar(QStringLiteral("apt-get"));
    // One agent found is enough. With pkexec and apt-get but no agent, the choice falls to the
    // desktop installers below.
    const bool hayAgente = std::any_of(agentes().cbegin(), agentes().cend(),
        [&](const QString &agente) { return !buscar(agente).isEmpty(); });
    // apt-get by its full path: pkexec asks for that program, and no PATH of ours picks it.
    if (!pkexec.isEmpty() && !aptGet.isEmpty() && hayAgente)
        return Orden { pkexec,
            { aptGet, QStringLiteral("install"), QStringLiteral("-y"), paquete } };

    const QString gnomeSoftware = buscar(QStringLiteral("gnome-software"));
    if (!gnomeSoftware.isEmpty())
        return Orden { gnomeSoftware, { QStringLiteral("--local-filename=") + paquete } };
    const QString discover = buscar(QStringLiteral("plasma-discover"));
    if (!discover.isEmpty())
        return Orden { discover, { QStringLiteral("--local-filename"), paquete } };
    const QString xdgOpen = buscar(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty())
        return Orden { xdgOpen, { paquete } };
    return std::nullopt;
}

QStringList carpetasDelSistema(const QString &raiz)
{
    QStringList carpetas { QStringLiteral("/usr/bin"), QStringLiteral("/usr/libexec"),
        QStringLiteral("/usr/lib/policykit-1-gnome"), QStringLiteral("/usr/lib/mate-polkit"),
        QStringLiteral("/usr/lib/xfce-polkit") };
    // The architecture's own helpers folder, as in /usr/lib/x86_64-linux-gnu/libexec.
    const QDir lib(raiz + QStringLiteral("/usr/lib"));
    // entryList gives bare names, so raiz is left out here and the loop below adds it once to
    // every folder: "/tmp/r" leads to "/tmp/r/usr/lib/x86_64-linux-gnu/libexec".
    for (const QString &arq : lib.entryList({ QStringLiteral("*-linux-*") }, QDir::Dirs))
        carpetas.append(QStringLiteral("/usr/lib/") + arq + QStringLiteral("/libexec"));
    for (QString &carpeta : carpetas)
        carpeta.prepend(raiz);
    return carpetas;
}

QString buscarInstalado(const QString &nombre)
{
    const QString raiz = raizSistema(BuildSettings::libraryFolder());
    // With explicit folders the search never looks at the PATH.
    return QStandardPaths::findExecutable(nombre, carpetasDelSistema(raiz));
}

QString raizSistema(const QString &carpetaBiblioteca)
{
    const QString raiz = qEnvironmentVariable("VECINARA_PRUEBA_RAIZ_SISTEMA");
    // Both conditions must hold; otherwise the empty prefix leaves the folders as they are.
    if (raiz.isEmpty() || !BuildSettings::enCarpetaDeCompilacion(carpetaBiblioteca))
        return {};
    const QString limpia = QDir::cleanPath(QDir(raiz).absolutePath());
    // A root of "/" would turn "/usr/bin" into "//usr/bin", so it becomes the empty prefix.
    return limpia == QLatin1String("/") ? QString() : limpia;
}

} // namespace InstaladorPaquetes
