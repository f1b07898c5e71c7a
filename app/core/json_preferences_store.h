// SPDX-License-Identifier: MIT
#pragma once

#include "preferences_store.h"

#include <QJsonObject>

// Preferences kept in one JSON file, each value tagged with its type so that it reads back as
// what was written. Every write replaces the file atomically, with its one change made on the
// file as it is then: two stores of one file keep each other's keys.
class JsonPreferencesStore final : public PreferencesStore {
public:
    // Opens (or starts) the store in the given folder. A file that cannot be parsed is set
    // aside under another name and the store starts empty.
    explicit JsonPreferencesStore(QString folder);

    // The per-user settings folder, or VECINARA_CONFIG_DIR when set.
    [[nodiscard]] static QString defaultFolder();

    [[nodiscard]] QString filePath() const;
    // The name an unreadable file was moved to, if one was found at opening.
    [[nodiscard]] QString setAsidePath() const { return m_setAside; }

    [[nodiscard]] PrefRead<QString> text(const QString &key) const override;
    [[nodiscard]] PrefRead<bool> flag(const QString &key) const override;
    [[nodiscard]] PrefRead<qint64> integer(const QString &key) const override;
    bool setText(const QString &key, const QString &value) override;
    bool setFlag(const QString &key, bool value) override;
    bool setInteger(const QString &key, qint64 value) override;
    bool remove(const QString &key) override;

private:
    bool commit(const QJsonObject &values);
    [[nodiscard]] QJsonObject current() const;
    [[nodiscard]] QJsonValue entry(const QString &key, const char *type) const;
    bool put(const QString &key, const char *type, const QJsonValue &value);

    QString m_folder;
    QString m_setAside;
    QJsonObject m_values;
    bool m_writable = true;
};
