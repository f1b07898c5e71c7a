// SPDX-License-Identifier: MIT
// Where the main window opens: the placement kept from the last run on the screens there are
// now, put back in view when it would be off every screen or too small; and how it is kept.
#include "linux/window_placement.h"

#include <QTest>

// Feeds rows of a kept placement, a list of screen areas and an expected result through
// Placement::place, and rows of text through WindowPlacement::fromText. Both run on plain values,
// so no window or display is involved. Each test function takes its rows from the _data function
// beside it, and the rows share the fixed screens and first-start frame below. A new rule for
// placing or reading a window needs a row there, not a new test body.
Q_DECLARE_METATYPE(WindowPlacement)
Q_DECLARE_METATYPE(ScreenArea)
Q_DECLARE_METATYPE(std::optional<WindowPlacement>)

namespace {

// The default frame handed to place in each row. Its size also decides the result when the kept
// screen is gone.
const QRect kFirstStart(10, 10, 1280, 720);
// Two screens side by side, the right one primary with a panel on its top.
const ScreenArea kLeft { QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1080), false };
// The area starts at y 32, below the panel, and spans x 1920 to 3286 and y 32 to 768. The
// corrected frames expected below are computed from these edges.
const ScreenArea kRight { QStringLiteral("eDP-1"), QRect(1920, 32, 1366, 736), true };

WindowPlacement on(const QString &screen, QRect frame, bool maximized = false)
{
    return { frame, maximized, screen };
}

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void place_data()
    {
        QTest::addColumn<std::optional<WindowPlacement>>("saved");
        QTest::addColumn<QList<ScreenArea>>("screens");
        QTest::addColumn<WindowPlacement>("expected");
        const QList<ScreenArea> both { kLeft, kRight };
        const QString left = kLeft.name, right = kRight.name;

        // With nothing kept, the default frame comes back as it is and the screen name stays
        // empty.
        QTest::newRow("first start") << std::optional<WindowPlacement>() << both
                                     << WindowPlacement { kFirstStart, false, {} };
        QTest::newRow("where it was") << std::optional(on(left, QRect(200, 100, 900, 700))) << both
                                      << on(left, QRect(200, 100, 900, 700));
        QTest::newRow("maximised on the second screen")
            << std::optional(on(right, QRect(2000, 100, 900, 500), true)) << both
            << on(right, QRect(2000, 100, 900, 500), true);
        // The frame runs from x 1500 to 2500, past the left screen's edge at 1920. It is left
        // alone, and so is its screen name.
        QTest::newRow("across both screens, its top reachable") << std::optional(
            on(left, QRect(1500, 100, 1000, 600))) << both << on(left, QRect(1500, 100, 1000, 600));
        // Its screen unplugged: centred on the primary screen at the first start's size, fitted.
        QTest::newRow("screen gone")
            << std::optional(on(QStringLiteral("DP-3"), QRect(4000, 100, 900, 600), true)) << both
            << on(right, QRect(1920, 32, 1280, 720).translated(43, 8), true);
        QTest::newRow("screen gone, small primary")
            << std::optional(on(QStringLiteral("DP-3"), QRect(4000, 100, 900, 600)))
            << QList<ScreenArea> { { right, QRect(0, 0, 1024, 600), true } }
            << on(right, QRect(0, 0, 1024, 600));
        // The point (2000, 100) lies in the right screen's area, so the result gains that screen's
        // name while the frame stays the same.
        QTest::newRow("no screen's name kept")
            << std::optional(on(QString(), QRect(2000, 100, 900, 500))) << both
            << on(right, QRect(2000, 100, 900, 500));
        // Off every screen: back inside its own screen, keeping its size.
        QTest::newRow("far to the right") << std::optional(on(left, QRect(5000, 300, 800, 600)))
                                          << both << on(left, QRect(1120, 300, 800, 600));
        // The top moves down to 32, the upper edge of the area below the panel, not to 0.
        QTest::newRow("above the screens") << std::optional(on(right, QRect(2100, -400, 800, 600)))
                                           << both << on(right, QRect(2100, 32, 800, 600));
        QTest::newRow("title bar under the panel")
            << std::optional(on(right, QRect(2100, 10, 800, 600))) << both
            << on(right, QRect(2100, 32, 800, 600));
        // From x -750 a width of 800 leaves 50 pixels in view. That is too little to keep, so x
        // becomes 0.
        QTest::newRow("only a sliver on screen")
            << std::optional(on(left, QRect(-750, 200, 800, 600))) << both
            << on(left, QRect(0, 200, 800, 600));
        // The lowest y that still shows the whole height is 1080 - 600 = 480.
        QTest::newRow("below the bottom") << std::optional(on(left, QRect(100, 1070, 800, 600)))
                                          << both << on(left, QRect(100, 480, 800, 600));
        // Too small to use, or larger than its screen is now.
        QTest::newRow("too small") << std::optional(on(left, QRect(300, 300, 120, 40))) << both
                                   << on(left, QRect(300, 300, 480, 360));
        // The size is cut to the area's own 1366x736, so the frame ends up covering it exactly.
        QTest::newRow("larger than its screen")
            << std::optional(on(right, QRect(1920, 32, 2500, 1400))) << both
            << on(right, QRect(1920, 32, 1366, 736));
        // Without screens there is nothing to correct against: even a frame under the least size
        // of 480x360 is returned unchanged.
        QTest::newRow("no screens known")
            << std::optional(on(left, QRect(5000, 5000, 100, 100))) << QList<ScreenArea> {}
            << on(left, QRect(5000, 5000, 100, 100));
    }

    void place()
    {
        QFETCH(std::optional<WindowPlacement>, saved);
        QFETCH(QList<ScreenArea>, screens);
        QFETCH(WindowPlacement, expected);
        const WindowPlacement got = Placement::place(saved, screens, kFirstStart);
        // Compared field by field, so that a failure names the part of the placement that differs.
        QCOMPARE(got.frame, expected.frame);
        QCOMPARE(got.maximized, expected.maximized);
        QCOMPARE(got.screen, expected.screen);
    }

    void asText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        // A full round trip through toText, with a negative x to show that a frame partly off the
        // left edge is still valid text.
        QTest::newRow("written") << on(kLeft.name, QRect(-20, 30, 900, 700), true).toText() << true;
        QTest::newRow("not JSON") << QStringLiteral("1280x720") << false;
        QTest::newRow("no size") << QStringLiteral(R"({"x": 1, "y": 2, "maximized": true})")
                                 << false;
        QTest::newRow("empty size")
            << QStringLiteral(R"({"x": 1, "y": 2, "width": 0, "height": 700})") << false;
        // A fraction rejects the whole text; it is not rounded to a usable position.
        QTest::newRow("fractions")
            << QStringLiteral(R"({"x": 1.5, "y": 2, "width": 900, "height": 700})") << false;
        // 1e12 does not fit in an int, so it has to be refused before it is converted to a
        // coordinate.
        QTest::newRow("beyond any screen")
            << QStringLiteral(R"({"x": 1e12, "y": 2, "width": 900, "height": 700})") << false;
        QTest::newRow("text for a number")
            << QStringLiteral(R"({"x": "1", "y": 2, "width": 900, "height": 700})") << false;
    }

    void asText()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        const std::optional<WindowPlacement> p = WindowPlacement::fromText(text);
        QCOMPARE(p.has_value(), read);
        // QCOMPARE leaves the function on a mismatch, so p holds a value here just for the row
        // marked as read, and that row's placement is the one compared.
        if (p)
            QCOMPARE(*p, on(kLeft.name, QRect(-20, 30, 900, 700), true));
    }
};

// The guiless main makes a QCoreApplication, which is enough because QRect and JSON belong to Qt
// Core.
QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
