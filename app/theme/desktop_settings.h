// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>

// What the desktop says about appearance. Platform code lives behind this plain interface
// (desktop portal over D-Bus on Linux, the registry on Windows).
class DesktopSettings {
public:
    virtual ~DesktopSettings() = default;
    // True for dark, false for light, none when the desktop states no preference.
    [[nodiscard]] virtual std::optional<bool> prefersDark() = 0;
    // The desktop's text scale (1.0 for normal), none when the platform reports none.
    [[nodiscard]] virtual std::optional<double> textScale() = 0;
    // Called on the UI thread whenever either setting changes.
    virtual void setChangeHandler(std::function<void()> handler) = 0;

    // The implementation for this platform, or what a test put in its place.
    [[nodiscard]] static std::unique_ptr<DesktopSettings> create();
    using Factory = std::function<std::unique_ptr<DesktopSettings>()>;
    static void setFactory(Factory factory);

private:
    [[nodiscard]] static std::unique_ptr<DesktopSettings> createForPlatform();
};
