// SPDX-License-Identifier: MIT
#include "services.h"

#include "build_settings.h"
#include "json_preferences_store.h"
#include "process_launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <exception>
#include <stdexcept>

namespace {

// The version the host states for its executable (on Windows its version block), which it
// hands over as the application's version; else the version this library was built as.
class BuiltPackageInfo final : public PackageInfo {
public:
    [[nodiscard]] QString productVersion() const override
    {
        const QString stated = QCoreApplication::applicationVersion();
        return stated.isEmpty() ? BuildSettings::versionFull() : stated;
    }
};

class DesktopExternalBrowser final : public ExternalBrowser {
public:
    bool open(const QUrl &url) override
    {
        // End-to-end tests of the program see what it would open, one address a line, and
        // nothing reaches the tester's own programs.
        const QString registro = qEnvironmentVariable("VECINARA_PRUEBA_LANZADOR");
        if (!registro.isEmpty() && BuildSettings::enCarpetaDeCompilacion()) {
            QFile archivo(registro);
            return archivo.open(QIODevice::WriteOnly | QIODevice::Append)
                && archivo.write(url.toEncoded() + '\n') > 0;
        }
        return QDesktopServices::openUrl(url);
    }
};

class SystemStandardFolders final : public StandardFolders {
public:
    std::optional<QString> temporaryDirectory() override
    {
        return made(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    }
    std::optional<QString> runtimeDirectory() override
    {
        // Only the session's own: without it Qt would offer a folder it makes in the shared
        // temporary folder. Qt checks that it belongs to this user alone.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            return std::nullopt;
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        return dir.isEmpty() ? std::nullopt : std::optional<QString>(dir);
    }
    std::optional<QString> cacheDirectory() override
    {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        return base.isEmpty() ? std::nullopt : made(base + QStringLiteral("/Vecinara"));
    }

private:
    static std::optional<QString> made(const QString &dir)
    {
        if (dir.isEmpty() || !QDir().mkpath(dir))
            return std::nullopt;
        return dir;
    }
};

class SystemClock final : public Clock {
public:
    SystemClock() { m_started.start(); }
    [[nodiscard]] QDateTime now() const override { return QDateTime::currentDateTime(); }
    [[nodiscard]] qint64 monotonicMs() const override { return m_started.elapsed(); }

private:
    QElapsedTimer m_started;
};

} // namespace

VECINARA_SERVICE_SLOT(PreferencesStore)
VECINARA_SERVICE_SLOT(PackageInfo)
VECINARA_SERVICE_SLOT(ExternalBrowser)
VECINARA_SERVICE_SLOT(StandardFolders)
VECINARA_SERVICE_SLOT(Clock)
VECINARA_SERVICE_SLOT(ProcessLauncher)

namespace Services {

int registerEach(const std::vector<Registration> &registrations, QTextStream &out)
{
    int failed = 0;
    for (const Registration &r : registrations) {
        try {
            r.install();
        } catch (const std::exception &e) {
            ++failed;
            out << r.name << ": " << e.what() << Qt::endl;
        } catch (...) {
            ++failed;
            out << r.name << ": unknown error" << Qt::endl;
        }
    }
    return failed;
}

void registerPlatformServices()
{
    QTextStream out(stdout);
    registerEach(
        {
            {"package_info", [] { provide<PackageInfo>([] { return std::make_unique<BuiltPackageInfo>(); }); }},
            {"standard_folders",
             [] { provide<StandardFolders>([] { return std::make_unique<SystemStandardFolders>(); }); }},
            {"preferences",
             [] {
                 provide<PreferencesStore>([] {
                     return std::make_unique<JsonPreferencesStore>(JsonPreferencesStore::defaultFolder());
                 });
             }},
            {"external_browser",
             [] { provide<ExternalBrowser>([] { return std::make_unique<DesktopExternalBrowser>(); }); }},
            {"clock", [] { provide<Clock>([] { return std::make_unique<SystemClock>(); }); }},
            {"process_launcher",
             [] { provide<ProcessLauncher>([] { return std::make_unique<DetachedProcessLauncher>(); }); }},
        },
        out);
}

} // namespace Services
