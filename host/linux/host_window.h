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

// A plain top-level window with one child window as its content, shown only on request.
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
    // Puts the window in front of the others and gives it the keyboard, as when the user picks
    // it: shown, restored when minimised (a maximised or full-screen window stays so), raised
    // and activated.
    void BringToFront();
    // The colour the window and its content show wherever nothing has been drawn yet.
    void SetBackground(QRgb colour);
    [[nodiscard]] QRect ClientArea() const;
    [[nodiscard]] QWindow *nativeWindow() const { return m_window.get(); }

protected:
    virtual bool OnWindowCreated() { return true; }
    virtual void OnWindowDestroyed() {}

private:
    friend class FrameWindow;
    void closed();
    void resized();
    void exposed();

    std::unique_ptr<FrameWindow> m_window;
    QWindow *m_content = nullptr;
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
