// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The answer of a typed read: absent, a value, or a value stored with another type.
template<typename T>
struct PrefRead {
    enum class State { Absent, Present, WrongType };
    State state = State::Absent;
    T value{};

    [[nodiscard]] bool present() const { return state == State::Present; }
    [[nodiscard]] bool wrongType() const { return state == State::WrongType; }
    static PrefRead absent() { return {}; }
    static PrefRead of(T v) { return {State::Present, std::move(v)}; }
    static PrefRead mistyped() { return {State::WrongType, {}}; }
};

// Persistent typed key-value store for what the user chooses. Writes answer whether they
// reached the disk; a failed write leaves the stored value as it was.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    [[nodiscard]] virtual PrefRead<QString> text(const QString &key) const = 0;
    [[nodiscard]] virtual PrefRead<bool> flag(const QString &key) const = 0;
    [[nodiscard]] virtual PrefRead<qint64> integer(const QString &key) const = 0;

    virtual bool setText(const QString &key, const QString &value) = 0;
    virtual bool setFlag(const QString &key, bool value) = 0;
    virtual bool setInteger(const QString &key, qint64 value) = 0;
    virtual bool remove(const QString &key) = 0;
};

// Keys of the store.
namespace PrefKeys {
inline const QString selectedLanguage = QStringLiteral("selected_language");
inline const QString welcomeShown = QStringLiteral("welcome_shown");
inline const QString updateSnoozeUntil = QStringLiteral("update_snooze_until");
inline const QString updateSkippedBuild = QStringLiteral("update_skipped_build");
inline const QString authToken = QStringLiteral("auth_token");
// The main window's placement, kept by the program around the application.
inline const QString windowPlacement = QStringLiteral("window_placement");
} // namespace PrefKeys
