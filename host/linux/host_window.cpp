// SPDX-License-Identifier: MIT
#include "host_window.h"

#include "native_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

// Hands the events of a content that is its own top-level window to its owner.
class TopLevelContent final : public QObject {
public:
    TopLevelContent(HostWindow &owner, QWindow &content)
        : m_owner(owner)
    {
        content.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Close: {
            // The content goes with the engine, which must not happen inside its own event;
            // a window whose owner went meanwhile has nothing left to close.
            QPointer<QObject> self(this);
            HostWindow *owner = &m_owner;
            QTimer::singleShot(0, qApp, [self, owner] {
                if (self)
                    owner->closed();
            });
            return true;
        }
        case QEvent::Expose:
            // After the content's own handling: the outer size is made exact once it is shown.
            QTimer::singleShot(0, this, [this] { m_owner.exposed(); });
            break;
        default:
            break;
        }
        return false;
    }

private:
    HostWindow &m_owner;
};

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

bool HostWindow::contentIsTopLevel()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QWindow *HostWindow::nativeWindow() const
{
    return contentIsTopLevel() ? m_content : m_window.get();
}

bool HostWindow::OpenWindow(const QString &title, QPoint origin, QSize size)
{
    DestroyNativeWindow();
    m_title = title;
    m_outerSize = size;
    m_outerSizeFixed = false;
    if (contentIsTopLevel()) {
        // The content takes the title and the size when it is attached; the display server
        // places the window, since a program cannot.
        m_open = true;
        return OnWindowCreated();
    }
    m_window = std::make_unique<FrameWindow>(*this);
    m_window->setTitle(title);
    m_window->setFlags(Qt::Window);
    // Qt places windows by their frame and sizes them by their client area; the frame's size is
    // known once the window is on screen, when the outer size is made exact (see exposed()).
    m_window->setFramePosition(origin);
    m_window->resize(size);
    m_window->create();
    if (!m_window->handle())
        return false;
    watchPlacement(*m_window);
    m_open = true;
    return OnWindowCreated();
}

void HostWindow::DestroyNativeWindow()
{
    if (!m_window && !m_open)
        return;
    m_open = false;
    m_contentWatcher.reset();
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
    if (contentIsTopLevel()) {
        m_content->setTitle(m_title);
        m_content->setFlags(Qt::Window);
        m_content->resize(m_outerSize);
        m_contentWatcher = std::make_unique<TopLevelContent>(*this, *m_content);
        watchPlacement(*m_content);
        return;
    }
    m_content->setParent(m_window.get());
    m_content->setGeometry(ClientArea());
    m_content->show();
    m_content->requestActivate();
}

bool HostWindow::Reveal()
{
    QWindow *window = nativeWindow();
    const bool wasVisible = window && window->isVisible();
    if (window) {
        if (m_startMaximized)
            window->showMaximized();
        else
            window->showNormal();
        // On screen now, not after whatever the event loop finds queued first.
        if (!contentIsTopLevel())
            NativeWindow::flush();
    }
    return wasVisible;
}

void HostWindow::BringToFront(const std::string &token)
{
    QWindow *window = nativeWindow();
    if (!window)
        return;
    const Qt::WindowStates states = window->windowStates();
    if (states & Qt::WindowMinimized)
        window->setWindowStates(states & ~Qt::WindowMinimized);
    if (!window->isVisible())
        window->show();
    window->raise();
    // Qt's Wayland client activates with the token it finds here, once.
    if (contentIsTopLevel() && !token.empty())
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token));
    window->requestActivate();
    if (m_window)
        NativeWindow::activate(*m_window, m_content);
}

std::optional<HostWindow::Shown> HostWindow::CurrentlyShown() const
{
    const QWindow *window = nativeWindow();
    if (!window || !window->isVisible())
        return std::nullopt;
    return Shown { window->frameGeometry(), window->windowStates(),
        window->screen() ? window->screen()->name() : QString(), !contentIsTopLevel() };
}

void HostWindow::SetPlacementObserver(std::function<void()> changed, std::function<void()> closing)
{
    m_placementChanged = std::move(changed);
    m_closing = std::move(closing);
}

void HostWindow::watchPlacement(QWindow &window)
{
    const auto changed = [this] {
        if (m_placementChanged)
            m_placementChanged();
    };
    for (auto signal :
        { &QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged })
        QObject::connect(&window, signal, &window, changed);
    QObject::connect(&window, &QWindow::windowStateChanged, &window, changed);
}

void HostWindow::SetBackground(QRgb colour)
{
    // A content on its own is shown with its first frame, which the engine clears to this
    // colour: nothing else ever shows.
    if (contentIsTopLevel())
        return;
    // Both windows: the content shows the colour until its first frame, the frame wherever the
    // content does not reach yet (before the first resize has caught up).
    if (m_window)
        NativeWindow::setBackground(*m_window, colour);
    if (m_content)
        NativeWindow::setBackground(*m_content, colour);
}

QRect HostWindow::ClientArea() const
{
    if (const QWindow *window = nativeWindow())
        return QRect(QPoint(0, 0), window->size());
    return m_open ? QRect(QPoint(0, 0), m_outerSize) : QRect();
}

void HostWindow::closed()
{
    // Its placement is taken while it is still there.
    if (m_closing)
        m_closing();
    // The engine goes before the loop is asked to end.
    const bool quit = m_quitWhenClosed;
    DestroyNativeWindow();
    if (quit)
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void HostWindow::resized()
{
    if (m_content && !contentIsTopLevel())
        m_content->setGeometry(ClientArea());
}

void HostWindow::exposed()
{
    QWindow *window = nativeWindow();
    if (m_outerSizeFixed || !window || !window->isExposed())
        return;
    m_outerSizeFixed = true;
    // A window the display server has maximised or made full screen keeps the size it gave.
    if (m_startMaximized || window->windowStates() != Qt::WindowNoState)
        return;
    const QMargins frame = window->frameMargins();
    if (!frame.isNull()) {
        window->resize(m_outerSize.width() - frame.left() - frame.right(),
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
    // since the system would paint it white meanwhile; on Wayland the display server itself
    // shows a window with its first frame, which the engine clears to that colour.)
    m_viewController->setBackgroundCallback(
        [this](std::uint32_t rgb) { SetBackground(QRgb(rgb)); });
    m_viewController->setRaiseCallback([this](const std::string &token) { BringToFront(token); });
    if (m_badge)
        m_viewController->setBadgeCallback(m_badge);
    Reveal();
    m_viewController->forceRedraw();
    return true;
}

void EngineHostWindow::HandArguments(const std::vector<std::string> &arguments)
{
    if (m_viewController)
        m_viewController->handArguments(arguments);
}

void EngineHostWindow::OnWindowDestroyed()
{
    if (m_viewController) {
        auto controller = std::move(m_viewController);
        controller.reset();
    }
}
