// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include <QObject>

// The easing curves of the welcome's motion, as plain functions of progress 0..1.
namespace Curvas {
// The CSS-style cubic Bézier from (0,0) to (1,1) with control points (x1,y1) and (x2,y2).
[[nodiscard]] double bezier(double x1, double y1, double x2, double y2, double t);
// Cubic Bézier (0.215, 0.61, 0.355, 1.0).
[[nodiscard]] double easeOutCubic(double t);
// Cubic Bézier (0.42, 0, 0.58, 1).
[[nodiscard]] double easeInOut(double t);
// 2^(-10t) * sin((t - 0.1) * 2pi / 0.4) + 1, exactly 0 and 1 at the ends.
[[nodiscard]] double elasticOut(double t);
} // namespace Curvas

// The welcome's entrance timeline: two progresses that QML animates (`x`, the 1400 ms entrance,
// linear; `h`, the 2200 ms heartbeat, back and forth) and what each piece shows at them.
class VECINARA_CORE_EXPORT EntradaBienvenida : public QObject {
    Q_OBJECT
    /// @brief Progress of the entrance, 0 to 1 over the entrance duration.
    Q_PROPERTY(double x READ x WRITE setX NOTIFY xChanged)
    /// @brief Progress of the heartbeat, 0 to 1 and back.
    Q_PROPERTY(double h READ h WRITE setH NOTIFY hChanged)
    /// @brief Duration of the entrance in milliseconds.
    Q_PROPERTY(int duracionEntrada READ duracionEntrada CONSTANT)
    /// @brief Duration of one heartbeat half (growing or shrinking) in milliseconds.
    Q_PROPERTY(int duracionLatido READ duracionLatido CONSTANT)
    /// @brief Scale of the badge: spring-in times the heartbeat.
    Q_PROPERTY(double escalaInsignia READ escalaInsignia NOTIFY escalaInsigniaChanged)
    /// @brief How far the title has appeared.
    Q_PROPERTY(double titulo READ titulo NOTIFY xChanged)
    /// @brief How far the subtitle has appeared.
    Q_PROPERTY(double subtitulo READ subtitulo NOTIFY xChanged)
    /// @brief How far the first benefit row has appeared.
    Q_PROPERTY(double punto1 READ punto1 NOTIFY xChanged)
    /// @brief How far the second benefit row has appeared.
    Q_PROPERTY(double punto2 READ punto2 NOTIFY xChanged)
    /// @brief How far the third benefit row has appeared.
    Q_PROPERTY(double punto3 READ punto3 NOTIFY xChanged)
    /// @brief How far the start button has appeared.
    Q_PROPERTY(double boton READ boton NOTIFY xChanged)

public:
    static constexpr int kDuracionEntrada = 1400;
    static constexpr int kDuracionLatido = 2200;

    // Slices of the entrance, as fractions of it.
    struct Tramo {
        double desde;
        double hasta;
    };
    static constexpr Tramo kInsignia{0.00, 0.45};
    static constexpr Tramo kTitulo{0.15, 0.55};
    static constexpr Tramo kSubtitulo{0.25, 0.65};
    static constexpr Tramo kBoton{0.70, 1.00};
    // Benefit i (from 0) appears over 0.35 + 0.12 i to 0.75 + 0.12 i.
    [[nodiscard]] static constexpr Tramo tramoPunto(int i) { return {0.35 + 0.12 * i, 0.75 + 0.12 * i}; }

    using QObject::QObject;

    // Linear progress through [a, b]: 0 before, 1 after.
    [[nodiscard]] static double progreso(double a, double b, double x);
    // The slice [a, b] of the entrance with ease-out cubic: 0 before a, 1 after b.
    [[nodiscard]] static double tramo(double a, double b, double x);
    // The badge's scale at entrance x and heartbeat h: e * (1 + 0.04 * c).
    [[nodiscard]] static double escalaInsignia(double x, double h);

    [[nodiscard]] double x() const { return m_x; }
    [[nodiscard]] double h() const { return m_h; }
    void setX(double x);
    void setH(double h);
    [[nodiscard]] int duracionEntrada() const { return kDuracionEntrada; }
    [[nodiscard]] int duracionLatido() const { return kDuracionLatido; }

    [[nodiscard]] double escalaInsignia() const { return escalaInsignia(m_x, m_h); }
    [[nodiscard]] double titulo() const { return en(kTitulo); }
    [[nodiscard]] double subtitulo() const { return en(kSubtitulo); }
    [[nodiscard]] double punto1() const { return en(tramoPunto(0)); }
    [[nodiscard]] double punto2() const { return en(tramoPunto(1)); }
    [[nodiscard]] double punto3() const { return en(tramoPunto(2)); }
    [[nodiscard]] double boton() const { return en(kBoton); }

Q_SIGNALS:
    void xChanged();
    void hChanged();
    void escalaInsigniaChanged();

private:
    [[nodiscard]] double en(Tramo t) const { return tramo(t.desde, t.hasta, m_x); }

    double m_x = 0.0;
    double m_h = 0.0;
};
