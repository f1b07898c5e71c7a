// SPDX-License-Identifier: MIT
#pragma once

#include "engine/engine.h"

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class HostWindow;

// The native top-level window: hands its events to its owner.
class FrameWindow final : public QWindow {
public:
    explicit FrameWindow(HostWindow &owner);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;

private:
    HostWindow &m_owner;
};

// A plain top-level window with one child window as its content, shown only on request. Where
// the display server shows only windows that draw (Wayland), the content is the top-level
// window itself: there the frame, which never draws, would never be shown, nor its content.
class HostWindow {
public:
    HostWindow();
    virtual ~HostWindow();
    HostWindow(const HostWindow &) = delete;
    HostWindow &operator=(const HostWindow &) = delete;

    // Creates the window hidden at `origin` with the outer (frame included) `size`, in logical
    // pixels. Answers false when the window or its content cannot be created.
    bool OpenWindow(const QString &title, QPoint origin, QSize size);
    void DestroyNativeWindow();
    void AttachContent(engine::NativeView child);
    void SetQuitWhenClosed(bool value) { m_quitWhenClosed = value; }
    // Whether the window is shown maximised; asked for before it opens.
    void SetStartMaximized(bool value) { m_startMaximized = value; }
    // Shows the window in its normal state, or maximised when that was asked for.
    bool Reveal();
    // Puts the window in front of the others and gives it the keyboard, as when the user picks
    // it: shown, restored when minimised (a maximised or full-screen window stays so), raised
    // and activated. `token`: the desktop's activation token for the request, where it gave one
    // (Wayland's xdg-activation).
    void BringToFront(const std::string &token = {});

    // The window on screen now: its outer rectangle (frame included; the position only where
    // the display server tells it), its state and its screen's name.
    struct Shown {
        QRect frame;
        Qt::WindowStates states;
        QString screen;
        bool positionKnown = false;
    };
    [[nodiscard]] std::optional<Shown> CurrentlyShown() const;
    // `changed` at every move, resize or change of state of the window on screen; `closing`
    // when the user closes it, before it goes.
    void SetPlacementObserver(std::function<void()> changed, std::function<void()> closing);
    // The colour the window and its content show wherever nothing has been drawn yet.
    void SetBackground(QRgb colour);
    [[nodiscard]] QRect ClientArea() const;
    // The window on screen: the frame, or the content where it stands on its own.
    [[nodiscard]] QWindow *nativeWindow() const;
    // Whether windows on this display server are shown only once they draw, so that the
    // content must stand on its own: decided by the running platform.
    [[nodiscard]] static bool contentIsTopLevel();

protected:
    virtual bool OnWindowCreated() { return true; }
    virtual void OnWindowDestroyed() {}

private:
    friend class FrameWindow;
    friend class TopLevelContent;
    void closed();
    void resized();
    void exposed();
    void watchPlacement(QWindow &window);

    std::unique_ptr<FrameWindow> m_window;
    QWindow *m_content = nullptr;
    // Watches the content where it is the top-level window.
    std::unique_ptr<QObject> m_contentWatcher;
    QString m_title;
    bool m_open = false;
    QSize m_outerSize;
    bool m_quitWhenClosed = false;
    bool m_outerSizeFixed = false;
    bool m_startMaximized = false;
    std::function<void()> m_placementChanged;
    std::function<void()> m_closing;
};

// The main window: runs the UI engine's view as its content, and is shown at once in the colour
// the view clears to.
class EngineHostWindow final : public HostWindow {
public:
    EngineHostWindow(engine::Engine &engine, engine::EngineProject project);
    ~EngineHostWindow() override;

    // Hands the application the arguments a later start of the program was given.
    void HandArguments(const std::vector<std::string> &arguments);
    // Where the badge the application asks for goes; set before the window opens.
    void SetBadgeHandler(std::function<void(std::int64_t)> handler)
    {
        m_badge = std::move(handler);
    }

protected:
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    std::function<void(std::int64_t)> m_badge;
    engine::Engine &m_engine;
    engine::EngineProject m_project;
    std::unique_ptr<engine::ViewController> m_viewController;
};
