// SPDX-License-Identifier: MIT
#include "qt_quick_engine.h"

#include "application_link.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

namespace engine {

namespace {

// Wide text on Windows; elsewhere the bytes are read as UTF-8.
QString fromNative(const NativeString &s)
{
#ifdef _WIN32
    return QString::fromStdWString(s);
#else
    return QString::fromStdString(s);
#endif
}

// The constructor does all the loading, and a failure shows only in which members are left null,
// so the methods below check the window or the link before using it.
class QtQuickViewController final : public ViewController {
public:
    // Three outcomes: without the module folder or a root there is no engine; with a root that is
    // not an item there is an engine but no view; otherwise there are both.
    QtQuickViewController(int width, int height, const EngineProject &project)
    {
        const QDir base(QCoreApplication::applicationDirPath());
        // Resolved against the program's folder, not the working directory: "data/Vecinara" has
        // its import path in the "data" folder beside the program.
        const QFileInfo module(base.filePath(fromNative(project.applicationLibrary)));
        if (!module.isDir() || !QFileInfo::exists(module.filePath() + QStringLiteral("/qmldir")))
            return;

        // Set before the root is created, so that the application already finds it while starting.
        if (!project.productVersion.empty())
            QCoreApplication::setApplicationVersion(QString::fromStdString(project.productVersion));
        m_engine = std::make_unique<QQmlEngine>();
        // The module folder's parent (the data root) is where the engine finds the module.
        m_engine->addImportPath(module.absolutePath());

        QStringList arguments;
        for (const std::string &a : project.entryPointArguments)
            arguments.append(QString::fromStdString(a));

        const QString entry = project.entryPoint.empty() ? QString::fromLatin1(QtQuickEngine::kEntryComponent)
                                                         : QString::fromStdString(project.entryPoint);
        // With the default entry the document reads "import Vecinara", then "Main {}". Its text
        // comes from memory; the URL serves as its base address and names it in error messages.
        QQmlComponent component(m_engine.get());
        // Qt 6.4 has no loadFromModule: a one-line document that imports the module does it.
        component.setData(QStringLiteral("import %1\n%2 {}\n").arg(QLatin1String(QtQuickEngine::kModule), entry).toUtf8(),
                          QUrl::fromLocalFile(module.absolutePath() + QStringLiteral("/entry.qml")));
        // Must exist before the root, which may receive it as a property and call it while being
        // created.
        m_link = std::make_unique<ApplicationLink>();
        QObject *root = component.isReady()
            ? m_link->createRoot(component, m_engine->rootContext(), arguments)
            : nullptr;
        if (!root) {
            // Covers both a document that did not load and a root that could not be created.
            const auto errors = component.errors();
            for (const QQmlError &e : errors)
                qWarning("%s", qPrintable(e.toString()));
            m_engine.reset();
            return;
        }
        // The cast gives null for a root that is not an item, such as a window; m_root then holds
        // nothing, so the object is deleted by hand.
        m_root.reset(qobject_cast<QQuickItem *>(root));
        if (!m_root) {
            delete root;
            return;
        }
        m_window = std::make_unique<QQuickWindow>();
        // No colour of its own: the application sets the one its screens are drawn on.
        m_window->setColor(Qt::transparent);
        m_window->resize(width, height);
        // The application learns its window here (and may set the window's colour).
        m_root->setParentItem(m_window->contentItem());
        // A plain QQuickWindow does not size the items put into it, so the root follows each
        // dimension through the connections below. They have the root as context and end with it.
        m_root->setSize(m_window->size());
        QObject::connect(m_window.get(), &QQuickWindow::widthChanged, m_root.get(),
                         [this](int w) { m_root->setWidth(w); });
        QObject::connect(m_window.get(), &QQuickWindow::heightChanged, m_root.get(),
                         [this](int h) { m_root->setHeight(h); });
    }

    // Left to themselves the members would go in reverse order of declaration, the window before
    // the scene, hence the explicit resets.
    ~QtQuickViewController() override
    {
        // The scene goes before its window, the window before the engine; the link the
        // application holds goes last.
        m_root.reset();
        m_window.reset();
        m_engine.reset();
        m_link.reset();
    }

    [[nodiscard]] bool hasEngine() const override { return m_engine != nullptr; }
    [[nodiscard]] bool hasView() const override { return m_window != nullptr; }
    [[nodiscard]] NativeView nativeView() const override
    {
        // winId() creates the platform window if there is none yet.
        return m_window ? static_cast<NativeView>(m_window->winId()) : 0;
    }

    void setNextFrameCallback(std::function<void()> callback) override
    {
        // Qt Quick draws only a window that is on screen: the host shows it before this comes.
        if (m_window) {
            // The signal may come from the render thread; with the window as context the callback
            // is queued to the window's own thread. The connection ends after one call.
            QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, m_window.get(),
                std::move(callback), Qt::SingleShotConnection);
        }
    }

    void setBackgroundCallback(std::function<void(std::uint32_t)> callback) override
    {
        if (!m_window)
            return;
        m_background = std::move(callback);
        // The window starts transparent, which counts as no colour yet and is not reported. The
        // mask drops the alpha byte: 0xFF203040 is reported as 0x203040.
        const auto report = [this](const QColor &colour) {
            if (m_background && colour.alpha() > 0)
                m_background(colour.rgb() & 0xFFFFFFu);
        };
        QObject::connect(m_window.get(), &QQuickWindow::colorChanged, m_window.get(), report);
        // The application may have set its colour during construction, before this connection
        // existed.
        report(m_window->color());
    }

    void forceRedraw() override
    {
        if (m_window)
            m_window->update();
    }

    void reloadSystemFonts() override
    {
        // Qt's font database follows the system by itself; applying the font again makes every
        // text lay itself out with what is installed now.
        QGuiApplication::setFont(QGuiApplication::font());
        forceRedraw();
    }

    std::optional<MessageResult> handleTopLevelMessage(NativeView, unsigned, std::uintptr_t,
                                                       std::intptr_t) override
    {
        // No value means not handled, so the message is left to the host.
        return std::nullopt;
    }

    void setRaiseCallback(std::function<void(const std::string &)> callback) override
    {
        if (m_link)
            m_link->setRaiseCallback(std::move(callback));
    }

    void setBadgeCallback(std::function<void(std::int64_t)> callback) override
    {
        // May run the callback before returning, when the application asked for a badge while
        // starting.
        if (m_link)
            m_link->setBadgeCallback(std::move(callback));
    }

    void handArguments(const std::vector<std::string> &arguments) override
    {
        if (m_link)
            m_link->handArguments(arguments);
    }

    [[nodiscard]] QQuickWindow *window() const { return m_window.get(); }

private:
    std::unique_ptr<ApplicationLink> m_link;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickItem> m_root;
    std::unique_ptr<QQuickWindow> m_window;
    std::function<void(std::uint32_t)> m_background;
};

} // namespace

std::unique_ptr<ViewController> QtQuickEngine::createViewController(int width, int height,
                                                                    const EngineProject &project)
{
    return std::make_unique<QtQuickViewController>(width, height, project);
}

unsigned QtQuickEngine::monitorDpi(std::uintptr_t)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Scales from the primary screen whichever monitor is passed: a ratio of 1.25 gives 120, and
    // no screen gives 96.
    return screen ? static_cast<unsigned>(qRound(96 * screen->devicePixelRatio())) : 96;
}

} // namespace engine
