// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include "desktop_settings.h"

#include <QObject>

#include <memory>

// Which of the two themes applies: the mode (following the system by default) and the
// brightness it resolves to.
class VECINARA_CORE_EXPORT ThemeProvider : public QObject {
    Q_OBJECT
    /// @brief Follow the system, or a fixed light or dark theme.
    Q_PROPERTY(ThemeMode themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)
    /// @brief Whether the dark theme is in force now.
    Q_PROPERTY(bool oscuro READ oscuro NOTIFY oscuroChanged)

public:
    enum class ThemeMode { Sistema, Claro, Oscuro };
    Q_ENUM(ThemeMode)

    // Takes the desktop's settings (the real ones when none are given).
    explicit ThemeProvider(std::unique_ptr<DesktopSettings> desktop = nullptr, QObject *parent = nullptr);

    [[nodiscard]] ThemeMode themeMode() const { return m_mode; }
    void setThemeMode(ThemeMode mode);
    [[nodiscard]] bool oscuro() const { return m_oscuro; }
    // The desktop's text scale, 1.0 when it reports none.
    [[nodiscard]] double escalaSistema() const { return m_escala; }

Q_SIGNALS:
    void themeModeChanged();
    void oscuroChanged();
    void escalaSistemaChanged();

private:
    void refresh();

    std::unique_ptr<DesktopSettings> m_desktop;
    ThemeMode m_mode = ThemeMode::Sistema;
    bool m_oscuro = false;
    double m_escala = 1.0;
};
