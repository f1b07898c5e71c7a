// SPDX-License-Identifier: MIT
#include "json_preferences_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kFileName = QStringLiteral("preferences.json");
constexpr int kFormat = 1;
// Type tags of the stored entries: {"key": {"text": "..."}} and so on. Integers are stored as
// decimal text because JSON numbers lose precision past 2^53.
constexpr const char *kText = "text";
constexpr const char *kFlag = "flag";
constexpr const char *kInteger = "integer";

} // namespace

JsonPreferencesStore::JsonPreferencesStore(QString folder)
    : m_folder(std::move(folder))
{
    QFile file(filePath());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Cannot even read it: leave it alone and never overwrite it.
        m_writable = false;
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error == QJsonParseError::NoError && doc.isObject()
        && doc.object().value(QLatin1String("values")).isObject()) {
        m_values = doc.object().value(QLatin1String("values")).toObject();
        return;
    }
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
    m_setAside = filePath() + QStringLiteral(".unreadable-") + stamp;
    if (!QFile::rename(filePath(), m_setAside)) {
        m_setAside.clear();
        m_writable = false;
    }
}

QString JsonPreferencesStore::defaultFolder()
{
    const QByteArray fromEnv = qgetenv("VECINARA_CONFIG_DIR");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Vecinara");
}

QString JsonPreferencesStore::filePath() const
{
    return m_folder + QLatin1Char('/') + kFileName;
}

QJsonValue JsonPreferencesStore::entry(const QString &key, const char *type) const
{
    const QJsonValue stored = m_values.value(key);
    if (stored.isUndefined())
        return QJsonValue::Undefined;
    const QJsonValue typed = stored.toObject().value(QLatin1String(type));
    return typed.isUndefined() ? QJsonValue(QJsonValue::Null) : typed;
}

PrefRead<QString> JsonPreferencesStore::text(const QString &key) const
{
    const QJsonValue v = entry(key, kText);
    if (v.isUndefined())
        return PrefRead<QString>::absent();
    return v.isString() ? PrefRead<QString>::of(v.toString()) : PrefRead<QString>::mistyped();
}

PrefRead<bool> JsonPreferencesStore::flag(const QString &key) const
{
    const QJsonValue v = entry(key, kFlag);
    if (v.isUndefined())
        return PrefRead<bool>::absent();
    return v.isBool() ? PrefRead<bool>::of(v.toBool()) : PrefRead<bool>::mistyped();
}

PrefRead<qint64> JsonPreferencesStore::integer(const QString &key) const
{
    const QJsonValue v = entry(key, kInteger);
    if (v.isUndefined())
        return PrefRead<qint64>::absent();
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    return v.isString() && ok ? PrefRead<qint64>::of(n) : PrefRead<qint64>::mistyped();
}

QJsonObject JsonPreferencesStore::current() const
{
    // Another store of the same file (the program around the application keeps the window's
    // placement there) may have written since: a write changes its own key on what is there now.
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return m_values;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QJsonValue values = doc.object().value(QLatin1String("values"));
    return values.isObject() ? values.toObject() : m_values;
}

bool JsonPreferencesStore::put(const QString &key, const char *type, const QJsonValue &value)
{
    QJsonObject next = current();
    next.insert(key, QJsonObject{{QLatin1String(type), value}});
    return commit(next);
}

bool JsonPreferencesStore::setText(const QString &key, const QString &value)
{
    return put(key, kText, value);
}

bool JsonPreferencesStore::setFlag(const QString &key, bool value)
{
    return put(key, kFlag, value);
}

bool JsonPreferencesStore::setInteger(const QString &key, qint64 value)
{
    return put(key, kInteger, QString::number(value));
}

bool JsonPreferencesStore::remove(const QString &key)
{
    QJsonObject next = current();
    if (!next.contains(key)) {
        m_values = next;
        return true;
    }
    next.remove(key);
    return commit(next);
}

bool JsonPreferencesStore::commit(const QJsonObject &values)
{
    if (!m_writable || !QDir().mkpath(m_folder))
        return false;
    // QSaveFile writes a temporary file and renames it over the old one, so a crash mid-write
    // leaves either the old file or the new one, never half of one.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject doc{{QLatin1String("format"), kFormat}, {QLatin1String("values"), values}};
    file.write(QJsonDocument(doc).toJson(QJsonDocument::Indented));
    if (!file.commit())
        return false;
    m_values = values;
    return true;
}
