// SPDX-License-Identifier: MIT
// Where the main window was when the program ended, and where it opens the next time.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class HostWindow;

// The window as it is kept between runs: its outer rectangle in its normal state (frame
// included, logical pixels), whether it was maximised, and the screen it was on.
struct WindowPlacement {
    QRect frame;
    bool maximized = false;
    QString screen;

    // As the preferences keep it: a compact JSON object. None for a text that is not one.
    [[nodiscard]] static std::optional<WindowPlacement> fromText(const QString &text);
    [[nodiscard]] QString toText() const;
    friend bool operator==(const WindowPlacement &, const WindowPlacement &) = default;
};

// A screen as the window may use it: without the desktop's panels.
struct ScreenArea {
    QString name;
    QRect available;
    bool primary = false;
};

namespace Placement {

// The smallest window put back on a screen: anything smaller could not be used.
inline constexpr QSize kMinimumSize { 480, 360 };
// How much of the window's top (where the title bar is) must lie on a screen for the user to
// reach it, wide and high.
inline constexpr QSize kGrip { 100, 30 };

// Where the window opens: the saved placement on the screens there are now, put back in view
// when it would be off every screen or too small; on a screen that is gone, centred on the
// primary screen at the size of a first start. Without a saved placement, `firstStart`.
[[nodiscard]] WindowPlacement place(const std::optional<WindowPlacement> &saved,
    const QList<ScreenArea> &screens, const QRect &firstStart);

// The screens of the running display, the primary one marked.
[[nodiscard]] QList<ScreenArea> currentScreens();

} // namespace Placement

// Keeps the main window's placement: once a move, a resize or a change of state has settled
// for a moment, and when the window closes, hands it to `store` if it changed. So a crash loses
// at most the last move.
class PlacementKeeper final {
public:
    static constexpr int kSettleMs = 1000;

    PlacementKeeper(HostWindow &window, WindowPlacement opened,
        std::function<void(const WindowPlacement &)> store);
    ~PlacementKeeper();
    PlacementKeeper(const PlacementKeeper &) = delete;
    PlacementKeeper &operator=(const PlacementKeeper &) = delete;

    // The window as it is now: its normal rectangle is the last one seen in the normal state
    // (a maximised window's own rectangle is the screen's).
    [[nodiscard]] WindowPlacement current();
    // Stores the placement now when it changed.
    void keep();

private:
    HostWindow &m_window;
    WindowPlacement m_stored;
    QRect m_normal;
    std::function<void(const WindowPlacement &)> m_store;
    QTimer m_settle;
};
