// SPDX-License-Identifier: MIT
#include "build_settings.h"

#include <QByteArray>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

namespace {

// Supplies the platform's addresses, the version and the update keys, and finds the folder of the
// logic library. The addresses are looked up on each call, an environment variable first and the
// built-in value when that is unset or empty; the version and the keys come from the build alone.
// The build folder check rests on libraryFolder.
QString setting(const char *name, const char *builtIn)
{
    const QByteArray fromEnv = qgetenv(name);
    QString value = fromEnv.isEmpty() ? QString::fromUtf8(builtIn) : QString::fromUtf8(fromEnv);
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

} // namespace

namespace BuildSettings {

QString platformHost() { return setting("VECINARA_PLATFORM_HOST", VECINARA_PLATFORM_HOST); }
QString documentsHost() { return setting("VECINARA_DOCUMENTS_HOST", VECINARA_DOCUMENTS_HOST); }
QString platformDomain() { return setting("VECINARA_PLATFORM_DOMAIN", VECINARA_PLATFORM_DOMAIN); }
QString versionFull() { return QStringLiteral(VECINARA_VERSION_FULL); }

QByteArray updatePublicKey()
{
    // The build checks that the setting is the Base64 of 32 bytes.
    return QByteArray::fromBase64(QByteArrayLiteral(VECINARA_UPDATE_PUBLIC_KEY));
}

QByteArray testUpdatePublicKey()
{
    return QByteArray::fromBase64(QByteArrayLiteral(VECINARA_TEST_UPDATE_PUBLIC_KEY));
}

QString libraryFolder()
{
#if defined(Q_OS_UNIX)
    // This function's own library, wherever the program or a test loaded it from.
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return {};
}

bool enCarpetaDeCompilacion()
{
    return enCarpetaDeCompilacion(libraryFolder());
}

bool enCarpetaDeCompilacion(const QString &carpetaBiblioteca)
{
    // A library in /p/build/app/core looks for /p/build/CMakeCache.txt. An empty folder is ruled
    // out first, as the path would otherwise start at the root of the file system.
    return !carpetaBiblioteca.isEmpty()
        && QFileInfo::exists(carpetaBiblioteca + QStringLiteral("/../../CMakeCache.txt"));
}

} // namespace BuildSettings
