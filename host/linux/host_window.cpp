// SPDX-License-Identifier: MIT
#include "host_window.h"

#include "native_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QTimer>

FrameWindow::FrameWindow(HostWindow &owner)
    : m_owner(owner)
{
}

bool FrameWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close:
        m_owner.closed();
        return true;
    case QEvent::FocusIn:
        // Activating the window hands the keyboard to its content.
        if (m_owner.m_content)
            m_owner.m_content->requestActivate();
        break;
    default:
        break;
    }
    return QWindow::event(event);
}

void FrameWindow::resizeEvent(QResizeEvent *event)
{
    QWindow::resizeEvent(event);
    m_owner.resized();
}

void FrameWindow::exposeEvent(QExposeEvent *event)
{
    QWindow::exposeEvent(event);
    m_owner.exposed();
}

HostWindow::HostWindow() = default;

HostWindow::~HostWindow()
{
    DestroyNativeWindow();
}

bool HostWindow::OpenWindow(const QString &title, QPoint origin, QSize size)
{
    DestroyNativeWindow();
    m_window = std::make_unique<FrameWindow>(*this);
    m_window->setTitle(title);
    m_window->setFlags(Qt::Window);
    // Qt places windows by their frame and sizes them by their client area; the frame's size is
    // known once the window is on screen, when the outer size is made exact (see exposed()).
    m_window->setFramePosition(origin);
    m_window->resize(size);
    m_outerSize = size;
    m_outerSizeFixed = false;
    m_window->create();
    if (!m_window->handle())
        return false;
    return OnWindowCreated();
}

void HostWindow::DestroyNativeWindow()
{
    if (!m_window)
        return;
    OnWindowDestroyed();
    m_content = nullptr;
    m_window.reset();
}

void HostWindow::AttachContent(engine::NativeView child)
{
    for (QWindow *w : QGuiApplication::allWindows()) {
        if (static_cast<engine::NativeView>(w->winId()) == child && w != m_window.get()) {
            m_content = w;
            break;
        }
    }
    if (!m_content)
        return;
    m_content->setParent(m_window.get());
    m_content->setGeometry(ClientArea());
    m_content->show();
    m_content->requestActivate();
}

bool HostWindow::Reveal()
{
    const bool wasVisible = m_window && m_window->isVisible();
    if (m_window) {
        m_window->showNormal();
        // On screen now, not after whatever the event loop finds queued first.
        NativeWindow::flush();
    }
    return wasVisible;
}

void HostWindow::BringToFront()
{
    if (!m_window)
        return;
    const Qt::WindowStates states = m_window->windowStates();
    if (states & Qt::WindowMinimized)
        m_window->setWindowStates(states & ~Qt::WindowMinimized);
    if (!m_window->isVisible())
        m_window->show();
    m_window->raise();
    m_window->requestActivate();
    NativeWindow::activate(*m_window, m_content);
}

void HostWindow::SetBackground(QRgb colour)
{
    // Both windows: the content shows the colour until its first frame, the frame wherever the
    // content does not reach yet (before the first resize has caught up).
    if (m_window)
        NativeWindow::setBackground(*m_window, colour);
    if (m_content)
        NativeWindow::setBackground(*m_content, colour);
}

QRect HostWindow::ClientArea() const
{
    return m_window ? QRect(QPoint(0, 0), m_window->size()) : QRect();
}

void HostWindow::closed()
{
    // The engine goes before the loop is asked to end.
    const bool quit = m_quitWhenClosed;
    DestroyNativeWindow();
    if (quit)
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void HostWindow::resized()
{
    if (m_content)
        m_content->setGeometry(ClientArea());
}

void HostWindow::exposed()
{
    if (m_outerSizeFixed || !m_window || !m_window->isExposed())
        return;
    m_outerSizeFixed = true;
    const QMargins frame = m_window->frameMargins();
    if (!frame.isNull()) {
        m_window->resize(m_outerSize.width() - frame.left() - frame.right(),
                         m_outerSize.height() - frame.top() - frame.bottom());
    }
}

EngineHostWindow::EngineHostWindow(engine::Engine &engine, engine::EngineProject project)
    : m_engine(engine)
    , m_project(std::move(project))
{
}

EngineHostWindow::~EngineHostWindow()
{
    DestroyNativeWindow();
}

bool EngineHostWindow::OnWindowCreated()
{
    const QRect client = ClientArea();
    m_viewController = m_engine.createViewController(client.width(), client.height(), m_project);
    if (!m_viewController || !m_viewController->hasEngine() || !m_viewController->hasView())
        return false;
    AttachContent(m_viewController->nativeView());
    // The window goes on screen at once, in the colour the application's screens are drawn on,
    // and the engine draws into it as soon as it can: no other colour ever shows, and nothing
    // is drawn twice. (The Windows host keeps its window hidden until the first frame instead,
    // since the system would paint it white meanwhile.)
    m_viewController->setBackgroundCallback(
        [this](std::uint32_t rgb) { SetBackground(QRgb(rgb)); });
    Reveal();
    m_viewController->forceRedraw();
    return true;
}

void EngineHostWindow::OnWindowDestroyed()
{
    if (m_viewController) {
        auto controller = std::move(m_viewController);
        controller.reset();
    }
}
