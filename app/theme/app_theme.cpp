// SPDX-License-Identifier: MIT
#include "app_theme.h"

namespace {

// Builds the two themes as plain values: each starts from the shared accents and font, then sets
// its own flag, colours and radii. Each call returns a fresh value, so changing one copy leaves
// the others alone.
QColor withAlpha(QRgb rgb, int alpha)
{
    // Building from a QRgb ignores its alpha byte and gives an opaque colour, so the alpha has to
    // be set afterwards.
    QColor c(rgb);
    c.setAlpha(alpha);
    return c;
}

// Holds just what both themes share. onError differs between them, so each builder sets it; a
// colour that neither place sets stays an invalid QColor.
TemaVisual common()
{
    TemaVisual t;
    t.primary = QColor(QRgb(0x2563EB));
    t.onPrimary = QColor(QRgb(0xFFFFFF));
    t.secondary = QColor(QRgb(0x10B981));
    t.onSecondary = QColor(QRgb(0xFFFFFF));
    t.tertiary = QColor(QRgb(0x8B5CF6));
    t.error = QColor(QRgb(0xEF4444));
    t.fontFamily = QStringLiteral("SF Pro Display");
    return t;
}

} // namespace

TemaVisual AppTheme::lightTheme()
{
    TemaVisual t = common();
    t.oscuro = false;
    t.onError = QColor(QRgb(0xFFFFFF));
    t.surface = QColor(QRgb(0xF1F5F9));
    t.onSurface = withAlpha(0x000000, 221);
    t.background = QColor(QRgb(0xFFFFFF));
    t.onBackground = QColor(QRgb(0x000000));
    t.pageBackground = QColor(QRgb(0xF8FAFC));
    t.cardBackground = QColor(QRgb(0xFFFFFF));
    t.cardShadow = withAlpha(0x000000, qRound(0.13 * 255));
    // 0.87 * 255 = 221.85 rounds to 222, one step above onSurface's 221.
    t.snackBackground = withAlpha(0x000000, qRound(0.87 * 255));
    t.snackText = QColor(QRgb(0xFFFFFF));
    t.snackRadius = 12;
    t.divider = QColor(QRgb(0xEEEEEE));
    t.inputFill = QColor(QRgb(0xF1F5F9));
    t.inputOutline = QColor(QRgb(0xE0E0E0));
    t.dialogRadius = 24;
    return t;
}

TemaVisual AppTheme::darkTheme()
{
    TemaVisual t = common();
    t.oscuro = true;
    t.onError = QColor(QRgb(0x000000));
    t.surface = QColor(QRgb(0x1E293B));
    t.onSurface = QColor(QRgb(0xFFFFFF));
    t.background = QColor(QRgb(0x121212));
    t.onBackground = QColor(QRgb(0xFFFFFF));
    t.pageBackground = QColor(QRgb(0x0F172A));
    t.cardBackground = QColor(QRgb(0x1E293B));
    // 51 of 255 is 20% opacity, against the light theme's 33 (13%).
    t.cardShadow = withAlpha(0x000000, 51);
    // The toolkit's own notice look for dark themes: a light inverse surface, small radius.
    t.snackBackground = QColor(QRgb(0xE2E8F0));
    t.snackText = QColor(QRgb(0x1E293B));
    t.snackRadius = 4;
    t.divider = QColor(QRgb(0x424242));
    t.inputFill = QColor(QRgb(0x1E293B));
    t.inputOutline = QColor(QRgb(0x424242));
    t.dialogRadius = 28;
    return t;
}
