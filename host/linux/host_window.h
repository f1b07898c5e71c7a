// SPDX-License-Identifier: MIT
#pragma once

#include "engine/engine.h"

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QWindow>

#include <memory>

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
    // Shows the window in its normal state.
    bool Reveal();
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

    std::unique_ptr<FrameWindow> m_window;
    QWindow *m_content = nullptr;
    // Watches the content where it is the top-level window.
    std::unique_ptr<QObject> m_contentWatcher;
    QString m_title;
    bool m_open = false;
    QSize m_outerSize;
    bool m_quitWhenClosed = false;
    bool m_outerSizeFixed = false;
};

// The main window: runs the UI engine's view as its content, and is shown at once in the colour
// the view clears to.
class EngineHostWindow final : public HostWindow {
public:
    EngineHostWindow(engine::Engine &engine, engine::EngineProject project);
    ~EngineHostWindow() override;

protected:
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    engine::Engine &m_engine;
    engine::EngineProject m_project;
    std::unique_ptr<engine::ViewController> m_viewController;
};
