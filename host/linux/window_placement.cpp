// SPDX-License-Identifier: MIT
#include "window_placement.h"

#include "host_window.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

#include <algorithm>
#include <cmath>

// Turns a saved window placement into text and back, fits it to the screens present at start, and
// records it again while the window is open. Text read back goes to place with the list from
// currentScreens, and PlacementKeeper begins with the placement the window was opened at. Window
// changes restart its timer; the timeout or the observer's second callback runs keep, which
// compares current() with the last value handed over and calls the store only on a difference.
std::optional<WindowPlacement> WindowPlacement::fromText(const QString &text)
{
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    const auto whole = [&o](const char *key) -> std::optional<int> {
        const QJsonValue v = o.value(QLatin1String(key));
        // A missing key or a non-number reads as 0, a valid coordinate, so isDouble has to tell
        // them apart; 10.5 fails because int gives 10.
        const double d = v.toDouble();
        // Far beyond any screen: a value edited by hand, or no number at all.
        if (!v.isDouble() || d != double(int(d)) || std::abs(d) > 1'000'000)
            return std::nullopt;
        return int(d);
    };
    const auto x = whole("x"), y = whole("y"), width = whole("width"), height = whole("height");
    // Negative x and y are accepted, since a screen left of or above the primary one has such
    // coordinates.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return WindowPlacement { QRect(*x, *y, *width, *height),
        o.value(QLatin1String("maximized")).toBool(), o.value(QLatin1String("screen")).toString() };
}

QString WindowPlacement::toText() const
{
    const QJsonObject o { { QStringLiteral("x"), frame.x() }, { QStringLiteral("y"), frame.y() },
        { QStringLiteral("width"), frame.width() }, { QStringLiteral("height"), frame.height() },
        { QStringLiteral("maximized"), maximized }, { QStringLiteral("screen"), screen } };
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

namespace Placement {

namespace {

// Whether the user can reach the window's top on one of the screens, to move it.
bool reachable(const QRect &frame, const QList<ScreenArea> &screens)
{
    const QRect top(frame.topLeft(), QSize(frame.width(), kGrip.height()));
    const int wide = std::min(kGrip.width(), frame.width());
    // Each screen is judged alone: with 1920 pixels available from 0, a frame 800 wide at x 1850
    // shows 70 of the 100 needed and fails.
    return std::any_of(screens.cbegin(), screens.cend(), [&](const ScreenArea &s) {
        const QRect seen = top.intersected(s.available);
        return seen.width() >= wide && seen.height() >= kGrip.height();
    });
}

QSize fitted(QSize size, const QRect &area)
{
    // On an area of 1920x1080, 300x200 grows to 480x360 and 2560x1440 shrinks to 1920x1080.
    const QSize smallest = kMinimumSize.boundedTo(area.size());
    return size.expandedTo(smallest).boundedTo(area.size());
}

QRect inside(QRect frame, const QRect &area)
{
    // The frame must already fit the area, or clamp's bounds would cross. QRect's right() is left
    // + width - 1, hence the + 1: 1919 - 800 + 1 gives 1120 as the last left edge.
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
    return frame;
}

} // namespace

WindowPlacement place(const std::optional<WindowPlacement> &saved, const QList<ScreenArea> &screens,
    const QRect &firstStart)
{
    if (!saved)
        return { firstStart, false, {} };
    if (screens.isEmpty())
        return *saved;
    const auto primary = std::find_if(
        screens.cbegin(), screens.cend(), [](const ScreenArea &s) { return s.primary; });
    const ScreenArea &main = primary != screens.cend() ? *primary : screens.constFirst();
    // Kept without a screen's name (none was known): as if on the primary screen.
    const auto named = saved->screen.isEmpty()
        ? primary
        : std::find_if(screens.cbegin(), screens.cend(),
            [&saved](const ScreenArea &s) { return s.name == saved->screen; });
    // The saved position is dropped with its screen, but the maximised state is kept.
    if (named == screens.cend()) {
        const ScreenArea &screen = main;
        QRect frame(QPoint(), fitted(firstStart.size(), screen.available));
        frame.moveCenter(screen.available.center());
        return { frame, saved->maximized, screen.name };
    }
    QRect frame(saved->frame.topLeft(), fitted(saved->frame.size(), named->available));
    // Any screen will do, so a frame reaching onto a neighbour stays where it was.
    if (!reachable(frame, screens))
        frame = inside(frame, named->available);
    return { frame, saved->maximized, named->name };
}

QList<ScreenArea> currentScreens()
{
    QList<ScreenArea> result;
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *s : screens)
        result.append({ s->name(), s->availableGeometry(), s == primary });
    return result;
}

} // namespace Placement

PlacementKeeper::PlacementKeeper(
    HostWindow &window, WindowPlacement opened, std::function<void(const WindowPlacement &)> store)
    : m_window(window)
    , m_stored(opened)
    , m_normal(opened.frame)
    , m_store(std::move(store))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    QObject::connect(&m_settle, &QTimer::timeout, [this] { keep(); });
    m_window.SetPlacementObserver([this] { m_settle.start(); }, [this] { keep(); });
}

PlacementKeeper::~PlacementKeeper()
{
    // Both callbacks hold this, so the window must drop them before the keeper goes.
    m_window.SetPlacementObserver({}, {});
}

WindowPlacement PlacementKeeper::current()
{
    const std::optional<HostWindow::Shown> shown = m_window.CurrentlyShown();
    if (!shown)
        return m_stored;
    const bool maximized = shown->states & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (!maximized && !(shown->states & Qt::WindowMinimized) && shown->frame.isValid()) {
        // Where a program cannot learn its position (Wayland), the last one known stays.
        m_normal
            = shown->positionKnown ? shown->frame : QRect(m_normal.topLeft(), shown->frame.size());
    }
    return { m_normal, maximized, shown->screen.isEmpty() ? m_stored.screen : shown->screen };
}

void PlacementKeeper::keep()
{
    m_settle.stop();
    const WindowPlacement now = current();
    if (now == m_stored)
        return;
    // Set whatever the store's outcome: a failed write is not repeated until the placement changes
    // again.
    m_stored = now;
    m_store(now);
}
