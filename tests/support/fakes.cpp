// SPDX-License-Identifier: MIT
#include "fakes.h"

namespace {

// Keeps preferences in one hash of variants: reads go through typed(), which tells a missing key
// from a value of another type, and writes are counted or, when told to fail, refused.
template<typename T>
PrefRead<T> typed(const QHash<QString, QVariant> &values, const QString &key, QMetaType::Type type)
{
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return PrefRead<T>::absent();
    // The type must match exactly, with no conversion: an int 5 put straight into `values` reads
    // as mistyped through integer(), which wants a LongLong.
    return it->metaType().id() == type ? PrefRead<T>::of(it->value<T>()) : PrefRead<T>::mistyped();
}

} // namespace

PrefRead<QString> MemoryPreferences::text(const QString &key) const
{
    return typed<QString>(values, key, QMetaType::QString);
}

PrefRead<bool> MemoryPreferences::flag(const QString &key) const
{
    return typed<bool>(values, key, QMetaType::Bool);
}

PrefRead<qint64> MemoryPreferences::integer(const QString &key) const
{
    return typed<qint64>(values, key, QMetaType::LongLong);
}

bool MemoryPreferences::remove(const QString &key)
{
    if (failWrites)
        return false;
    ++writes;
    // Removing an absent key still counts as a write and succeeds.
    values.remove(key);
    return true;
}

bool MemoryPreferences::put(const QString &key, const QVariant &value)
{
    if (failWrites)
        return false;
    ++writes;
    values.insert(key, value);
    return true;
}

void useFixedDesktopSettings(FixedDesktopSettings **made)
{
    DesktopSettings::setFactory([made] {
        auto d = std::make_unique<FixedDesktopSettings>();
        d->dark = false;
        *made = d.get();
        return d;
    });
}
