// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include <QColor>
#include <QObject>
#include <QString>

// One complete theme as the views read it: colour scheme, type scale and the component
// styles the program's views use.
class VECINARA_CORE_EXPORT TemaVisual {
    Q_GADGET
    /// @brief Whether this is the dark theme.
    Q_PROPERTY(bool oscuro MEMBER oscuro CONSTANT)
    /// @brief Colour scheme roles.
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    /// @brief Text and icons on primary.
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    /// @brief Secondary accent.
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    /// @brief Text on secondary.
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    /// @brief Tertiary accent.
    Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
    /// @brief Error colour.
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    /// @brief Text on error.
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    /// @brief Surface colour.
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    /// @brief Text on surface.
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    /// @brief Background colour.
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    /// @brief Text on background.
    Q_PROPERTY(QColor onBackground MEMBER onBackground CONSTANT)
    /// @brief Background of every page.
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    /// @brief Card background.
    Q_PROPERTY(QColor cardBackground MEMBER cardBackground CONSTANT)
    /// @brief Card shadow.
    Q_PROPERTY(QColor cardShadow MEMBER cardShadow CONSTANT)
    /// @brief Transient notice background.
    Q_PROPERTY(QColor snackBackground MEMBER snackBackground CONSTANT)
    /// @brief Transient notice text.
    Q_PROPERTY(QColor snackText MEMBER snackText CONSTANT)
    /// @brief Transient notice corner radius.
    Q_PROPERTY(int snackRadius MEMBER snackRadius CONSTANT)
    /// @brief Divider colour.
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    /// @brief Input field fill.
    Q_PROPERTY(QColor inputFill MEMBER inputFill CONSTANT)
    /// @brief Input field outline when enabled.
    Q_PROPERTY(QColor inputOutline MEMBER inputOutline CONSTANT)
    /// @brief Dialog corner radius.
    Q_PROPERTY(int dialogRadius MEMBER dialogRadius CONSTANT)
    /// @brief Font family of all text.
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)

public:
    bool oscuro = false;
    QColor primary, onPrimary, secondary, onSecondary, tertiary, error, onError;
    QColor surface, onSurface, background, onBackground, pageBackground;
    QColor cardBackground, cardShadow, snackBackground, snackText, divider, inputFill, inputOutline;
    int snackRadius = 4;
    int dialogRadius = 24;
    QString fontFamily;
};

// The program's two themes.
class AppTheme {
public:
    [[nodiscard]] static TemaVisual lightTheme();
    [[nodiscard]] static TemaVisual darkTheme();
};

// The type scale, the same in both themes (sizes in logical points, weights 100 to 900).
namespace TypeScale {
struct Style {
    int size;
    int weight;
    double letterSpacing;
};
inline constexpr Style displayLarge{32, 700, -0.5};
inline constexpr Style displayMedium{28, 700, -0.5};
inline constexpr Style displaySmall{24, 600, 0};
inline constexpr Style headlineMedium{20, 600, 0};
inline constexpr Style titleLarge{18, 600, 0};
inline constexpr Style titleMedium{16, 600, 0};
inline constexpr Style bodyLarge{16, 400, 0};
inline constexpr Style bodyMedium{14, 400, 0};
inline constexpr Style labelLarge{14, 600, 0};
} // namespace TypeScale
