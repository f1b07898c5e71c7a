// SPDX-License-Identifier: MIT
#include "theme_provider.h"

// Resolves the chosen mode and the desktop's settings into a dark flag and a text scale.
// Construction, a mode change and the desktop's change handler all end in refresh(), which reads
// the desktop anew. It signals just the values that differ.
ThemeProvider::ThemeProvider(std::unique_ptr<DesktopSettings> desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop ? std::move(desktop) : DesktopSettings::create())
{
    m_desktop->setChangeHandler([this] { refresh(); });
    refresh();
}

void ThemeProvider::setThemeMode(ThemeMode mode)
{
    if (m_mode == mode)
        return;
    // Stored before the signal, so a slot that reads themeMode() already gets the new mode.
    m_mode = mode;
    Q_EMIT themeModeChanged();
    refresh();
}

void ThemeProvider::refresh()
{
    bool dark = false;
    switch (m_mode) {
    case ThemeMode::Sistema:
        dark = m_desktop->prefersDark().value_or(false);
        break;
    case ThemeMode::Claro:
        dark = false;
        break;
    case ThemeMode::Oscuro:
        dark = true;
        break;
    }
    if (dark != m_oscuro) {
        m_oscuro = dark;
        Q_EMIT oscuroChanged();
    }
    const double scale = m_desktop->textScale().value_or(1.0);
    if (!qFuzzyCompare(scale, m_escala)) {
        m_escala = scale;
        Q_EMIT escalaSistemaChanged();
    }
}
