// SPDX-License-Identifier: MIT
// Process entry of the program on Linux.
#include "engine/engine.h"
#include "engine/qt_quick_engine.h"
#include "json_preferences_store.h"
#include "linux/host_window.h"
#include "linux/launcher_entry.h"
#include "linux/wayland_session.h"
#include "linux/window_placement.h"
#include "single_instance.h"
#include "support_log.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScopeGuard>
#include <QStringList>

#include <cstdio>

namespace {

Q_LOGGING_CATEGORY(lcHost, "vecinara.host")

using namespace std::chrono_literals;

// The arguments after the program's path, as UTF-8 texts.
std::vector<std::string> CollectArguments()
{
    std::vector<std::string> result;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        result.push_back(arguments.at(i).toStdString());
    return result;
}

std::vector<std::string> toUtf8(const QStringList &arguments)
{
    std::vector<std::string> result;
    for (const QString &a : arguments)
        result.push_back(a.toStdString());
    return result;
}

// Where the window opens: where it was the last time, else as on a first start.
WindowPlacement openingPlacement(const PreferencesStore &prefs)
{
    std::optional<WindowPlacement> saved;
    if (const PrefRead<QString> text = prefs.text(PrefKeys::windowPlacement); text.present())
        saved = WindowPlacement::fromText(text.value);
    return Placement::place(saved, Placement::currentScreens(), QRect(10, 10, 1280, 720));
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
    // What goes wrong from here on is kept for support, to the very end of the run.
    SupportLog supportLog(SupportLog::defaultPath());
    SupportLog::install(supportLog);
    // The profile's lock is let go after the application object, which ends the engine's
    // processes with it.
    LocalSingleInstance instance(LocalSingleInstance::userPlaces());
    WaylandSession::avoidTextInputWithoutSeat();
    // A widget application: the system's print dialog is a widget.
    QApplication app(argc, argv);
    WaylandSession::restoreEnvironment();
    QApplication::setQuitOnLastWindowClosed(false);
    const auto stopListening = qScopeGuard([&instance] { instance.stopListening(); });

    // Before the engine starts or the profile is touched: a second start leaves the profile to
    // the program that has it, and brings that program's window forward instead, handing it
    // what it was started with (a platform link).
    instance.setArguments(QCoreApplication::arguments().mid(1));
    switch (instance.claim(5s)) {
    case SingleInstance::Role::Later:
        return 0;
    case SingleInstance::Role::Failed:
        std::fputs("Vecinara is already running for this user but does not answer; "
                   "close it, or end its process, and start it again.\n",
            stderr);
        return 1;
    case SingleInstance::Role::First:
        break;
    }
    if (instance.tookOverStaleLock())
        qCWarning(lcHost) << "took over the lock left by a program that ended without releasing"
                          << "it:" << instance.places().lockFile;
    IdentifyToDesktop();

    engine::EngineProject project = engine::makeProject("data");
    project.entryPointArguments = CollectArguments();

    // The window's placement lies with the user's other preferences, in the application's file.
    JsonPreferencesStore prefs(JsonPreferencesStore::defaultFolder());
    const WindowPlacement opening = openingPlacement(prefs);

    engine::QtQuickEngine uiEngine;
    EngineHostWindow window(uiEngine, project);
    // Reached on the session bus only once there is a count to show.
    std::optional<LauncherEntry> launcher;
    window.SetBadgeHandler([&launcher](std::int64_t badge) {
        if (!launcher && badge <= 0)
            return;
        if (!launcher)
            launcher.emplace();
        launcher->show(badge);
    });
    window.SetStartMaximized(opening.maximized);
    if (!window.OpenWindow(QStringLiteral("Vecinara - Gestión de comunidades"),
            opening.frame.topLeft(), opening.frame.size()))
        return 1;
    window.SetQuitWhenClosed(true);
    PlacementKeeper keeper(window, opening, [&prefs](const WindowPlacement &placement) {
        if (!prefs.setText(PrefKeys::windowPlacement, placement.toText()))
            qCWarning(lcHost) << "the window's placement could not be stored";
    });
    instance.setShowRequested([&window](const QStringList &arguments) {
        window.BringToFront();
        window.HandArguments(toUtf8(arguments));
    });
    const int status = QApplication::exec();
    // The count goes with the program.
    if (launcher)
        launcher->clear();
    return status;
}
