// SPDX-License-Identifier: MIT
// The welcome's entrance timeline: slices, curves and the badge's scale.
#include "welcome/entrada_bienvenida.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

// The curve of a cubic Bézier sampled densely from its parameter: for a given x, the y of the
// sample nearest to it. Independent of the solver under test.
double bezierMuestreada(double x1, double y1, double x2, double y2, double x)
{
    // One coordinate of a cubic Bézier whose ends are fixed at 0 and 1: the first end's term
    // vanishes and the last leaves u cubed. It serves x and y alike.
    const auto b = [](double p1, double p2, double u) {
        const double v = 1 - u;
        return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
    };
    double mejorY = 0;
    // Larger than any distance possible for inputs between 0 and 1, so the first sample always
    // replaces it.
    double mejorDist = 2;
    // Steps of 0.000005 in u keep the sampling error far below the 1e-4 the comparisons allow; a
    // much coarser grid would use up that margin.
    constexpr int n = 200000;
    for (int i = 0; i <= n; ++i) {
        const double u = double(i) / n;
        const double d = std::abs(b(x1, x2, u) - x);
        if (d < mejorDist) {
            mejorDist = d;
            mejorY = b(y1, y2, u);
        }
    }
    return mejorY;
}

// A decaying sine around 1. At 0.2 it gives 0.25 * sin(pi/2) + 1 = 1.25, at 0.5 the sine is zero
// and it gives 1, and at 1 it still stands about 0.001 above 1.
double elasticFormula(double t)
{
    return std::pow(2.0, -10 * t) * std::sin((t - 0.1) * 2 * std::numbers::pi / 0.4) + 1;
}

} // namespace

// No clock runs here: each test sets x, the entrance's progress from 0 to 1, and h, the
// heartbeat's, then reads the derived values at that instant.
class TestEntradaBienvenida : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tramoAtAndInsideItsBounds_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("esperado");
        QTest::newRow("before the slice") << 0.15 << 0.55 << 0.10 << 0.0;
        QTest::newRow("at its start") << 0.15 << 0.55 << 0.15 << 0.0;
        QTest::newRow("at its end") << 0.15 << 0.55 << 0.55 << 1.0;
        QTest::newRow("after it") << 0.15 << 0.55 << 0.80 << 1.0;
        // The slice is 0.40 long, so 0.25 lies (0.25 - 0.15) / 0.40 = 0.25 of the way in, and the
        // curve is sampled there.
        QTest::newRow("a quarter in") << 0.15 << 0.55 << 0.25
                                      << bezierMuestreada(0.215, 0.61, 0.355, 1.0, 0.25);
        QTest::newRow("half way") << 0.15 << 0.55 << 0.35
                                  << bezierMuestreada(0.215, 0.61, 0.355, 1.0, 0.5);
        // (0.97 - 0.70) / 0.30 = 0.9 of the button's slice.
        QTest::newRow("button, 90 %") << 0.70 << 1.00 << 0.97
                                      << bezierMuestreada(0.215, 0.61, 0.355, 1.0, 0.9);
        QTest::newRow("whole entrance at 0") << 0.0 << 1.0 << 0.0 << 0.0;
        QTest::newRow("whole entrance at 1") << 0.0 << 1.0 << 1.0 << 1.0;
    }

    void tramoAtAndInsideItsBounds()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, x);
        QFETCH(double, esperado);
        QVERIFY2(std::abs(EntradaBienvenida::tramo(a, b, x) - esperado) < 1e-4,
                 qPrintable(QString::number(EntradaBienvenida::tramo(a, b, x))));
    }

    void easeOutCubicRisesFastThenSettles()
    {
        // Ease-out: ahead of linear everywhere inside, and never decreasing.
        double antes = 0;
        // Both ends are left out because the curve meets the straight line there and the strict
        // comparison would fail.
        for (int i = 1; i < 100; ++i) {
            const double t = i / 100.0;
            const double v = Curvas::easeOutCubic(t);
            QVERIFY(v > t);
            QVERIFY(v >= antes);
            antes = v;
        }
    }

    void curvesMatchTheirFormulas()
    {
        for (int i = 0; i <= 40; ++i) {
            const double t = i / 40.0;
            QVERIFY2(std::abs(Curvas::easeInOut(t) - bezierMuestreada(0.42, 0, 0.58, 1, t)) < 1e-4,
                     qPrintable(QString::number(t)));
            // The ends are checked apart below: the bare formula misses 1 at t = 1 by about 0.001,
            // while the curve must land exactly.
            if (i > 0 && i < 40)
                QCOMPARE(Curvas::elasticOut(t), elasticFormula(t));
        }
        // Symmetric about the middle, as the heartbeat's grow and shrink halves must be.
        QVERIFY(std::abs(Curvas::easeInOut(0.5) - 0.5) < 1e-9);
        QVERIFY(std::abs(Curvas::easeInOut(0.2) + Curvas::easeInOut(0.8) - 1.0) < 1e-9);
        // The spring overshoots before it settles, and rests exactly at its ends.
        QVERIFY(Curvas::elasticOut(0.2) > 1.0);
        QCOMPARE(Curvas::elasticOut(0.0), 0.0);
        QCOMPARE(Curvas::elasticOut(1.0), 1.0);
    }

    void badgeScaleAtSomeInstants_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("esperado");
        QTest::newRow("start: nothing") << 0 << 0.0 << 0.0;
        // 126 ms is 0.2 of the badge's 630 ms: the spring's overshoot.
        QTest::newRow("126 ms, overshoot") << 126 << 0.0 << elasticFormula(0.2);
        // 315 of 630 ms is 0.5, where the spring's formula gives 1, so the expected scale is in
        // effect the beat's factor alone.
        QTest::newRow("315 ms, beat at 0.3")
            << 315 << 0.3 << elasticFormula(0.5) * (1 + 0.04 * bezierMuestreada(0.42, 0, 0.58, 1, 0.3));
        QTest::newRow("630 ms, landed") << 630 << 0.0 << 1.0;
        QTest::newRow("beat at its peak") << 1400 << 1.0 << 1.04;
        // The eased beat is 0.5 at its middle, hence 1 + 0.04 * 0.5 = 1.02.
        QTest::newRow("beat half way") << 1400 << 0.5 << 1.02;
    }

    void badgeScaleAtSomeInstants()
    {
        QFETCH(int, ms);
        QFETCH(double, h);
        QFETCH(double, esperado);
        EntradaBienvenida entrada;
        // Turns milliseconds into progress: with a 1400 ms entrance, 126 ms becomes x = 0.09.
        entrada.setX(double(ms) / entrada.duracionEntrada());
        entrada.setH(h);
        QVERIFY2(std::abs(entrada.escalaInsignia() - esperado) < 1e-4,
                 qPrintable(QString::number(entrada.escalaInsignia())));
    }

    void piecesFollowTheirSlices()
    {
        EntradaBienvenida entrada;
        // 490 ms: the title and subtitle are under way, the first benefit just starts.
        entrada.setX(490.0 / 1400.0);
        QVERIFY(entrada.titulo() > entrada.subtitulo());
        QVERIFY(entrada.subtitulo() > 0);
        // 490 / 1400 is 0.35, the slice's very start; the tolerance absorbs rounding in that
        // division.
        QVERIFY(std::abs(entrada.punto1()) < 1e-9);
        // QCOMPARE's relative tolerance vanishes at zero, so pieces that have not started must
        // give exactly 0.
        QCOMPARE(entrada.punto2(), 0.0);
        QCOMPARE(entrada.boton(), 0.0);
        // 1050 ms: the first benefit is in place, the second one is not yet.
        entrada.setX(1050.0 / 1400.0);
        QVERIFY(std::abs(entrada.punto1() - 1.0) < 1e-9);
        QVERIFY(entrada.punto2() < 1.0);
        QVERIFY(entrada.punto3() > 0.0);
    }

    void everythingIsFullyShownAt1400ms()
    {
        EntradaBienvenida entrada;
        QSignalSpy cambios(&entrada, &EntradaBienvenida::xChanged);
        entrada.setX(1.0);
        QCOMPARE(cambios.count(), 1);
        // h is never set here, so the badge reaches 1.0 only if the heartbeat starts at rest.
        for (double t : {entrada.titulo(), entrada.subtitulo(), entrada.punto1(), entrada.punto2(),
                         entrada.punto3(), entrada.boton(), entrada.escalaInsignia()})
            QCOMPARE(t, 1.0);
    }

    void theHeartbeatAloneMovesOnlyTheBadge()
    {
        EntradaBienvenida entrada;
        entrada.setX(1.0);
        // The spies are attached after setX, so its signals are not counted and the totals belong
        // to setH alone.
        QSignalSpy x(&entrada, &EntradaBienvenida::xChanged);
        QSignalSpy escala(&entrada, &EntradaBienvenida::escalaInsigniaChanged);
        entrada.setH(0.25);
        QCOMPARE(x.count(), 0);
        QCOMPARE(escala.count(), 1);
        // Easing puts a quarter of the beat at about 0.13, a scale near 1.005; the upper bound is
        // the half-way value.
        QVERIFY(entrada.escalaInsignia() > 1.0 && entrada.escalaInsignia() < 1.02);
    }
};

QTEST_APPLESS_MAIN(TestEntradaBienvenida)
#include "tst_entrada_bienvenida.moc"
