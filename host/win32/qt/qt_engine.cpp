// SPDX-License-Identifier: MIT
#include "qt_engine.h"

#include "application_link.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>
#include <QStringList>
#include <QTimer>

#include <windows.h>

#include <shellscalingapi.h>

namespace {

// The view's native window and the engine running the application's QML module in it.
class QtViewController final : public engine::ViewController {
public:
    QtViewController(int width, int height, const engine::EngineProject &project)
        : m_view(std::make_unique<QQuickView>())
    {
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setFlags(Qt::FramelessWindowHint);
        // The host hands physical pixels; Qt sizes windows in device-independent ones.
        const qreal ratio = m_view->devicePixelRatio();
        m_view->resize(qRound(width / ratio), qRound(height / ratio));

        QQmlEngine *qml = m_view->engine();
        // Qt.quit() and Qt.exit() from the application (the update ends the program so once its
        // installer runs) go to the host, which closes the main window and so ends its message
        // loop; Qt's own loop never runs in this program, so QCoreApplication::exit cannot.
        QObject::connect(qml, &QQmlEngine::quit, m_view.get(), [this] { ended(0); });
        QObject::connect(
            qml, &QQmlEngine::exit, m_view.get(), [this](int status) { ended(status); });

        m_hasEngine = load(project);
        // Creating the native window now gives the host its handle before anything is shown.
        m_view->create();
        m_hasView = m_view->handle() != nullptr && m_view->rootObject() != nullptr;
        // The view must be visible to render; as a hidden child of the still hidden main
        // window it shows nothing until the host reveals the main window.
        QObject::connect(
            m_view.get(), &QQuickWindow::frameSwapped, m_view.get(), [this] { frameDrawn(); });
    }

    ~QtViewController() override
    {
        // Keep a late frame from reaching a host window that is going away.
        m_nextFrame = nullptr;
    }

    bool hasEngine() const override { return m_hasEngine; }
    bool hasView() const override { return m_hasView; }
    engine::NativeView nativeView() const override
    {
        return static_cast<engine::NativeView>(m_view->winId());
    }

    void setNextFrameCallback(std::function<void()> callback) override
    {
        m_nextFrame = std::move(callback);
        // Qt Quick draws only exposed windows, and the host shows its window only after a
        // frame. A view that is not on screen yet renders its frame off screen instead, so that
        // the window is revealed with its content already drawn.
        QTimer::singleShot(0, m_view.get(), [this] {
            if (m_nextFrame && !m_view->isExposed()) {
                (void)m_view->grabWindow();
                frameDrawn();
            }
        });
    }

    void forceRedraw() override
    {
        if (!m_view->isVisible())
            m_view->show(); // a child window by now; hidden until the main window is shown
        m_view->update();
    }

    void setExitCallback(std::function<void(int status)> callback) override
    {
        m_exit = std::move(callback);
    }

    void setBadgeCallback(std::function<void(std::int64_t)> callback) override
    {
        m_link.setBadgeCallback(std::move(callback));
    }

    void reloadSystemFonts() override
    {
        // The main window gets the font broadcast, not Qt's own windows: hand it on to the view
        // so that Qt's Windows font database hears of it, then apply the application font again
        // so that every text lays itself out with what is installed now.
        SendMessageW(reinterpret_cast<HWND>(m_view->winId()), WM_FONTCHANGE, 0, 0);
        QGuiApplication::setFont(QGuiApplication::font());
        m_view->update();
    }

    std::optional<engine::MessageResult> handleTopLevelMessage(
        engine::NativeView, unsigned, std::uintptr_t, std::intptr_t) override
    {
        // Qt handles its own windows' messages; the main window's are the host's.
        return std::nullopt;
    }

private:
    bool load(const engine::EngineProject &project)
    {
        const QDir programFolder(QCoreApplication::applicationDirPath());
        const QFileInfo library(
            programFolder.filePath(QString::fromStdWString(project.applicationLibrary)));
        if (!library.isDir())
            return false;

        // The application takes the version the host states as its own.
        if (!project.productVersion.empty())
            QCoreApplication::setApplicationVersion(QString::fromStdString(project.productVersion));
        QQmlEngine *qml = m_view->engine();
        // The module folder's parent is the data root, where "import Vecinara" finds it.
        qml->addImportPath(library.absolutePath());

        const QString module = library.fileName();
        const QString entry = project.entryPoint.empty()
            ? QStringLiteral("Main")
            : QString::fromStdString(project.entryPoint);
        auto *component = new QQmlComponent(qml, m_view.get());
        // Qt 6.4 has no loadFromModule: a one-line document that imports the module does it.
        const QUrl document
            = QUrl::fromLocalFile(library.absolutePath() + QStringLiteral("/entry.qml"));
        component->setData(
            QStringLiteral("import %1\n%2 {}\n").arg(module, entry).toUtf8(), document);
        if (!component->isReady()) {
            for (const QQmlError &error : component->errors())
                qWarning("%s", qPrintable(error.toString()));
            return false;
        }

        QStringList arguments;
        for (const std::string &argument : project.entryPointArguments)
            arguments.append(QString::fromStdString(argument));
        QObject *root = m_link.createRoot(*component, qml->rootContext(), arguments);
        if (!qobject_cast<QQuickItem *>(root)) {
            delete root;
            return false;
        }
        m_view->setContent(document, component, root);
        return true;
    }

    void frameDrawn()
    {
        if (!m_nextFrame)
            return;
        auto callback = std::move(m_nextFrame);
        m_nextFrame = nullptr;
        callback();
    }

    void ended(int status)
    {
        if (m_exit)
            return m_exit(status);
        closeTopLevel();
    }

    void closeTopLevel()
    {
        const HWND top = GetAncestor(reinterpret_cast<HWND>(m_view->winId()), GA_ROOT);
        if (top)
            PostMessageW(top, WM_CLOSE, 0, 0);
    }

    // What the application asks of the host; it outlives the view that holds the application.
    engine::ApplicationLink m_link;
    std::unique_ptr<QQuickView> m_view;
    std::function<void()> m_nextFrame;
    std::function<void(int status)> m_exit;
    bool m_hasEngine = false;
    bool m_hasView = false;
};

} // namespace

QtEngine::QtEngine()
{
    // Qt keeps references to these for the application's life; on Windows it reads the real
    // command line itself, so only the program name matters here.
    static int argc = 1;
    static char programName[] = "vecinara_app";
    static char *argv[] = { programName, nullptr };
    // A widget application: the system's print dialog is a widget.
    m_application = std::make_unique<QApplication>(argc, argv);
}

QtEngine::~QtEngine() = default;

std::unique_ptr<engine::ViewController> QtEngine::createViewController(
    int width, int height, const engine::EngineProject &project)
{
    return std::make_unique<QtViewController>(width, height, project);
}

unsigned QtEngine::monitorDpi(std::uintptr_t monitor)
{
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (FAILED(
            GetDpiForMonitor(reinterpret_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return 96;
    return dpiX;
}
