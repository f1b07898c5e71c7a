// SPDX-License-Identifier: MIT
// Process entry of the program on Linux.
#include "engine/engine.h"
#include "engine/qt_quick_engine.h"
#include "linux/host_window.h"
#include "linux/wayland_session.h"

#include <QApplication>
#include <QIcon>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStringList>

namespace {

// The arguments after the program's path, as UTF-8 texts.
std::vector<std::string> CollectArguments()
{
    std::vector<std::string> result;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        result.push_back(arguments.at(i).toStdString());
    return result;
}

// What the desktop matches with the menu entry: the window's class (WM_CLASS) is the application
// name, named by the entry's StartupWMClass; the Wayland app id is the entry's file name.
void IdentifyToDesktop()
{
    QCoreApplication::setApplicationName(QStringLiteral("Vecinara"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vecinara.Desktop"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/vecinara/com.vecinara.Desktop.svg")));
}

} // namespace

int main(int argc, char *argv[])
{
    // The browser component starts first: it must be set up before the application object. The
    // embedded Chromium asks for exactly these two settings when it is loaded later, from the
    // application module; linking it into the program instead would cost every start its load.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
    WaylandSession::avoidTextInputWithoutSeat();
    // A widget application: the system's print dialog is a widget.
    QApplication app(argc, argv);
    WaylandSession::restoreEnvironment();
    QApplication::setQuitOnLastWindowClosed(false);
    IdentifyToDesktop();

    engine::EngineProject project = engine::makeProject("data");
    project.entryPointArguments = CollectArguments();

    engine::QtQuickEngine uiEngine;
    EngineHostWindow window(uiEngine, project);
    if (!window.OpenWindow(QStringLiteral("Vecinara - Gestión de comunidades"), {10, 10}, {1280, 720}))
        return 1;
    window.SetQuitWhenClosed(true);
    return QApplication::exec();
}
