// SPDX-License-Identifier: MIT
// What the update tests put in place of the program's own version and folders.
#pragma once

#include "core/json_preferences_store.h"
#include "core/services.h"
#include "support/fakes.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonDocument>
#include <QTemporaryDir>

// The running program's version as the test wants it.
class VersionFija final : public PackageInfo {
public:
    explicit VersionFija(QString v) : m_version(std::move(v)) {}
    [[nodiscard]] QString productVersion() const override { return m_version; }

private:
    QString m_version;
};

// The user's folders redirected into the test's own folder.
class CarpetaTemporal final : public StandardFolders {
public:
    explicit CarpetaTemporal(std::optional<QString> tmp, std::optional<QString> run = {},
        std::optional<QString> cache = {})
        : m_tmp(std::move(tmp))
        , m_run(std::move(run))
        , m_cache(std::move(cache))
    {
    }
    std::optional<QString> temporaryDirectory() override { return m_tmp; }
    std::optional<QString> runtimeDirectory() override { return m_run; }
    std::optional<QString> cacheDirectory() override { return m_cache; }

private:
    std::optional<QString> m_tmp;
    std::optional<QString> m_run;
    std::optional<QString> m_cache;
};

// Real preferences in a folder of the test, a clock it moves, the version and the folder.
struct EntornoActualizacion {
    QTemporaryDir home;
    JsonPreferencesStore *prefs = nullptr;
    ManualClock *clock = nullptr;

    explicit EntornoActualizacion(const QString &version = QStringLiteral("1.0.2+13"))
    {
        auto p = std::make_unique<JsonPreferencesStore>(home.filePath(QStringLiteral("config")));
        prefs = p.get();
        Services::Slot<PreferencesStore>::set(std::move(p));
        auto c = std::make_unique<ManualClock>();
        clock = c.get();
        Services::Slot<Clock>::set(std::move(c));
        Services::Slot<PackageInfo>::set(std::make_unique<VersionFija>(version));
        for (const QString &dir : { tmp(), run(), cache() })
            QDir().mkpath(dir);
        QFile::setPermissions(
            run(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Services::Slot<StandardFolders>::set(
            std::make_unique<CarpetaTemporal>(tmp(), run(), cache()));
    }

    [[nodiscard]] QString tmp() const { return home.filePath(QStringLiteral("tmp")); }
    [[nodiscard]] QString run() const { return home.filePath(QStringLiteral("run")); }
    [[nodiscard]] QString cache() const { return home.filePath(QStringLiteral("cache")); }

    // Every file below the user's folders, by path relative to the test's folder.
    [[nodiscard]] QStringList ficheros() const
    {
        QStringList found;
        QDirIterator it(home.path(),
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(home.path()).relativeFilePath(it.next());
            if (!path.startsWith(QLatin1String("config")))
                found.append(path);
        }
        found.sort();
        return found;
    }
};

// The digest a manifest gives for `data`: SHA-256 in lower-case hexadecimal.
inline QString hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

inline QByteArray json(const QVariantMap &m)
{
    return QJsonDocument::fromVariant(m).toJson(QJsonDocument::Compact);
}
