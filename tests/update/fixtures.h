// SPDX-License-Identifier: MIT
// What the update tests put in place of the program's own version and folders.
#pragma once

#include "core/json_preferences_store.h"
#include "core/services.h"
#include "support/fakes.h"

#include <QCryptographicHash>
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

// The temporary folder redirected into the test's own folder.
class CarpetaTemporal final : public StandardFolders {
public:
    explicit CarpetaTemporal(std::optional<QString> dir) : m_dir(std::move(dir)) {}
    std::optional<QString> temporaryDirectory() override { return m_dir; }

private:
    std::optional<QString> m_dir;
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
        QDir().mkpath(tmp());
        Services::Slot<StandardFolders>::set(std::make_unique<CarpetaTemporal>(tmp()));
    }

    [[nodiscard]] QString tmp() const { return home.filePath(QStringLiteral("tmp")); }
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
