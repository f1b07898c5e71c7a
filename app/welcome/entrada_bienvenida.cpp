// SPDX-License-Identifier: MIT
#include "entrada_bienvenida.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Curvas {

// Computes what each piece of the welcome shows from two progress values, the entrance and the
// heartbeat. A setter clamps its value and emits the change signals; the getters then work out the
// result afresh, cutting a slice out of the entrance with progreso and shaping it with a curve.
// The named cubic curves all go through bezier, which solves x(u) = t and returns y(u).
double bezier(double x1, double y1, double x2, double y2, double t)
{
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    // Polynomial coefficients of one coordinate of the curve through 0, p1, p2, 1.
    const auto coord = [](double p1, double p2, double u) {
        const double c = 3.0 * p1;
        const double b = 3.0 * (p2 - p1) - c;
        const double a = 1.0 - c - b;
        return ((a * u + b) * u + c) * u;
    };
    const auto slope = [](double p1, double p2, double u) {
        const double c = 3.0 * p1;
        const double b = 3.0 * (p2 - p1) - c;
        const double a = 1.0 - c - b;
        return (3.0 * a * u + 2.0 * b) * u + c;
    };
    // Find u with x(u) = t: Newton first, bisection where the slope is too flat to trust.
    double u = t;
    for (int i = 0; i < 8; ++i) {
        const double err = coord(x1, x2, u) - t;
        if (std::abs(err) < 1e-9)
            return coord(y1, y2, u);
        const double d = slope(x1, x2, u);
        // Dividing by a slope near zero would throw u far off, so the bisection below takes over.
        if (std::abs(d) < 1e-6)
            break;
        u -= err / d;
    }
    // Bisection starts again from t and needs x(u) to rise throughout, which holds while x1 and x2
    // lie in 0..1.
    double lo = 0.0;
    double hi = 1.0;
    u = t;
    for (int i = 0; i < 60; ++i) {
        const double v = coord(x1, x2, u);
        if (std::abs(v - t) < 1e-12)
            break;
        (v < t ? lo : hi) = u;
        u = (lo + hi) / 2.0;
    }
    return coord(y1, y2, u);
}

double easeOutCubic(double t)
{
    return bezier(0.215, 0.61, 0.355, 1.0, t);
}

double easeInOut(double t)
{
    return bezier(0.42, 0.0, 0.58, 1.0, t);
}

double elasticOut(double t)
{
    // The formula lands at 1.00098 at t = 1; the ends are pinned so the piece rests exactly.
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    constexpr double periodo = 0.4;
    // The sine makes it overshoot before settling: t = 0.1 gives 1.0, and t = 0.2 gives 0.25 * 1 +
    // 1 = 1.25.
    return std::pow(2.0, -10.0 * t) * std::sin((t - 0.1) * 2.0 * std::numbers::pi / periodo) + 1.0;
}

} // namespace Curvas

double EntradaBienvenida::progreso(double a, double b, double x)
{
    if (x <= a)
        return 0.0;
    if (x >= b)
        return 1.0;
    // Reached only with a < x < b, so the divisor is never zero, even for an empty slice.
    return (x - a) / (b - a);
}

double EntradaBienvenida::tramo(double a, double b, double x)
{
    return Curvas::easeOutCubic(progreso(a, b, x));
}

double EntradaBienvenida::escalaInsignia(double x, double h)
{
    const double e = Curvas::elasticOut(progreso(kInsignia.desde, kInsignia.hasta, x));
    const double c = Curvas::easeInOut(std::clamp(h, 0.0, 1.0));
    // At rest (e = 1) the heartbeat moves the scale between 1.0 and 1.04; h = 0.5 gives 1.02.
    return e * (1.0 + 0.04 * c);
}

void EntradaBienvenida::setX(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    if (x == m_x)
        return;
    m_x = x;
    Q_EMIT xChanged();
    // The badge's scale depends on both progresses, so setH emits this signal too.
    Q_EMIT escalaInsigniaChanged();
}

void EntradaBienvenida::setH(double h)
{
    h = std::clamp(h, 0.0, 1.0);
    if (h == m_h)
        return;
    m_h = h;
    Q_EMIT hChanged();
    Q_EMIT escalaInsigniaChanged();
}
