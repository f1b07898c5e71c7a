// SPDX-License-Identifier: MIT
// Desktop appearance on Windows: the app-theme and text-size settings of the current user, read
// from the registry and followed while the program runs.
#include "desktop_settings.h"

#include <QObject>
#include <QWinEventNotifier>

#include <windows.h>

namespace {

// Reads the registry afresh on each request and keeps no copy. Two watchers, one per key, turn a
// change into an event that Qt's event loop picks up, and both lead to the same handler, which has
// to query again.
const wchar_t *const kPersonalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
const wchar_t *const kAccessibility = L"Software\\Microsoft\\Accessibility";

std::optional<DWORD> readDword(const wchar_t *key, const wchar_t *value)
{
    DWORD data = 0;
    DWORD size = sizeof(data);
    // A missing value, or one of another type than DWORD, fails here and becomes none.
    if (RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

// Signals when anything under a registry key changes; re-arms itself after each change.
class KeyWatcher {
public:
    KeyWatcher(const wchar_t *path, std::function<void()> changed)
        : m_changed(std::move(changed))
    {
        // Without the key the watcher stays inert: no notifier exists and nothing is armed.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_NOTIFY, &m_key) != ERROR_SUCCESS)
            return;
        m_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!m_event)
            return;
        m_notifier = std::make_unique<QWinEventNotifier>(m_event);
        QObject::connect(m_notifier.get(), &QWinEventNotifier::activated, m_notifier.get(), [this] {
            // A registration signals once. Arming again before the callback reads the values means
            // a change made meanwhile still raises the event.
            arm();
            if (m_changed)
                m_changed();
        });
        arm();
    }

    ~KeyWatcher()
    {
        // The notifier waits on the event handle, so it must go before that handle is closed.
        m_notifier.reset();
        if (m_event)
            CloseHandle(m_event);
        if (m_key)
            RegCloseKey(m_key);
    }

private:
    void arm()
    {
        // FALSE leaves subkeys out; TRUE makes the call return at once and signal the event later.
        RegNotifyChangeKeyValue(m_key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, m_event, TRUE);
    }

    std::function<void()> m_changed;
    HKEY m_key = nullptr;
    HANDLE m_event = nullptr;
    std::unique_ptr<QWinEventNotifier> m_notifier;
};

class WindowsDesktopSettings final : public DesktopSettings {
public:
    WindowsDesktopSettings()
        : m_theme(kPersonalize, [this] { notify(); })
        , m_text(kAccessibility, [this] { notify(); })
    {
    }

    std::optional<bool> prefersDark() override
    {
        const std::optional<DWORD> light = readDword(kPersonalize, L"AppsUseLightTheme");
        if (!light)
            return std::nullopt;
        // The stored value states light, so it is inverted: 0 gives true (dark).
        return *light == 0;
    }

    std::optional<double> textScale() override
    {
        // "Make text bigger": a percentage from 100 to 225.
        const std::optional<DWORD> percent = readDword(kAccessibility, L"TextScaleFactor");
        if (!percent || *percent == 0)
            return std::nullopt;
        // 150 becomes 1.5.
        return *percent / 100.0;
    }

    void setChangeHandler(std::function<void()> handler) override { m_handler = std::move(handler); }

private:
    void notify()
    {
        if (m_handler)
            m_handler();
    }

    // Declared before the watchers, so it is destroyed after them and outlives their callbacks.
    std::function<void()> m_handler;
    KeyWatcher m_theme;
    KeyWatcher m_text;
};

} // namespace

std::unique_ptr<DesktopSettings> DesktopSettings::createForPlatform()
{
    return std::make_unique<WindowsDesktopSettings>();
}
