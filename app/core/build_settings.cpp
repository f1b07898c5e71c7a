// SPDX-License-Identifier: MIT
#include "build_settings.h"

#include <QByteArray>

namespace {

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

} // namespace BuildSettings
