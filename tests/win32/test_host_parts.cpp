// SPDX-License-Identifier: MIT
// The parts of vecinara_app_test.exe: the real entry function with the test engine behind it.
// The settings come from the environment; what happened is written as "key=value" lines to the
// file named by VECINARA_TEST_REPORT when the engine goes, after the window object.
#include "host_parts.h"
#include "platform_plugins.h"
#include "test_engine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Supplies the plugins, browser hooks and engine that the entry function runs with, and records
// how it uses them. Hooks and plugins have no link to the engine, so they note their calls in
// these variables; ReportingEngine forwards to a TestEngine and writes everything out in its
// destructor. The report therefore shows the state at the moment the engine goes, and RunProgram
// in the entry tests reads it back.
bool engineCreated = false;
bool browserStartedFirst = false;
int dispatchedMessages = 0;
int mainWindowShows = 0;
std::vector<std::string> registeredPlugins;

class RecordingBrowserHooks final : public BrowserProcessHooks {
public:
    void ProcessStart(HINSTANCE, HINSTANCE previous, wchar_t *, int) override
    {
        // True only when this call comes before CreateHostEngine has set its flag, which is how
        // the report proves the order.
        browserStartedFirst = !engineCreated && previous == nullptr;
    }
    void AfterDispatch(HWND, UINT, WPARAM, LPARAM) override { ++dispatchedMessages; }
};

// Counts the main window becoming visible, however that happens.
LRESULT CALLBACK WatchShows(int code, WPARAM wparam, LPARAM lparam)
{
    // Hiding sends the same message with a zero wParam and is not counted. The class name is
    // compared so that other windows, such as the engine's view, do not add to the count.
    const auto *message = reinterpret_cast<const CWPSTRUCT *>(lparam);
    if (code == HC_ACTION && message->message == WM_SHOWWINDOW && message->wParam) {
        wchar_t name[64] = {};
        GetClassNameW(message->hwnd, name, 64);
        if (std::wstring(name) == L"ENGINE_RUNNER_WIN32_WINDOW")
            ++mainWindowShows;
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Unset and empty both come back as empty text, so callers treat them alike.
std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

class ReportingEngine final : public engine::Engine {
public:
    // The hook covers only the calling thread, so the engine has to be created on the thread that
    // owns the main window.
    explicit ReportingEngine(TestEngineSettings settings)
        : m_engine(settings)
        , m_hook(SetWindowsHookExW(WH_CALLWNDPROC, WatchShows, nullptr, GetCurrentThreadId()))
    {
    }

    // Runs while m_engine still exists, since members are destroyed after this body; its log can
    // be read here. Without a report path the program runs normally and writes nothing.
    ~ReportingEngine() override
    {
        if (m_hook)
            UnhookWindowsHookEx(m_hook);
        const std::string path = environment("VECINARA_TEST_REPORT");
        FILE *report = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
        if (!report)
            return;
        MSG quit;
        // Looks without removing: a quit message still queued here is one that no message loop
        // took.
        const bool quitPending = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
        std::fprintf(report, "browserStartedFirst=%d\n", browserStartedFirst);
        std::fprintf(report, "dispatched=%d\n", dispatchedMessages);
        std::fprintf(report, "shows=%d\n", mainWindowShows);
        std::fprintf(report, "frames=%d\n", m_engine.log.frames);
        std::fprintf(report, "quitPending=%d\n", quitPending);
        // Anything but 0 means that a view controller outlived the engine.
        std::fprintf(report, "controllersAlive=%d\n", m_engine.log.controllersAlive);
        std::fprintf(report, "library=%ls\n", m_engine.log.project.applicationLibrary.c_str());
        std::fprintf(report, "productVersion=%s\n", m_engine.log.project.productVersion.c_str());
        for (const std::string &plugin : registeredPlugins)
            std::fprintf(report, "plugin=%s\n", plugin.c_str());
        // One line per argument, in order. The reader splits at the first equals sign, so an
        // argument a=b is written as arg=a=b and comes back whole.
        for (const std::string &argument : m_engine.log.project.entryPointArguments)
            std::fprintf(report, "arg=%s\n", argument.c_str());
        std::fclose(report);
    }

    std::unique_ptr<engine::ViewController> createViewController(
        int width, int height, const engine::EngineProject &project) override
    {
        return m_engine.createViewController(width, height, project);
    }
    unsigned monitorDpi(std::uintptr_t monitor) override { return m_engine.monitorDpi(monitor); }

private:
    TestEngine m_engine;
    HHOOK m_hook;
};

// The two plugins only append their names, so the report shows the order in which they were
// registered.
void registerFirst(engine::ViewController &)
{
    registeredPlugins.push_back("first");
}
void registerSecond(engine::ViewController &)
{
    registeredPlugins.push_back("second");
}

const PlatformPlugin kPlugins[] = { { "first", registerFirst }, { "second", registerSecond } };

} // namespace

std::span<const PlatformPlugin> PlatformPlugins()
{
    return kPlugins;
}

// One static object serves every call, so a reference handed out earlier stays valid.
BrowserProcessHooks &HostBrowserHooks()
{
    static RecordingBrowserHooks hooks;
    return hooks;
}

std::unique_ptr<engine::Engine> CreateHostEngine()
{
    engineCreated = true;
    TestEngineSettings settings;
    // By default the window closes itself after one frame, so a run ends without a user.
    settings.closeAfterFirstFrame = true;
    const std::string failure = environment("VECINARA_TEST_FAIL");
    // Nobody closes the window: the application ends the program, as after an installer.
    if (const std::string status = environment("VECINARA_TEST_EXIT"); !status.empty()) {
        // Closing is switched off so that only the exit callback can end the run. With "3" the
        // first frame asks for status 3; "0" is not empty, so it asks for status 0.
        settings.closeAfterFirstFrame = false;
        settings.exitAfterFirstFrame = std::atoi(status.c_str());
    }
    // Any other text, the empty one included, leaves the failure at none.
    if (failure == "engine")
        settings.failure = TestEngineSettings::Failure::engine;
    else if (failure == "view")
        settings.failure = TestEngineSettings::Failure::view;
    return std::make_unique<ReportingEngine>(settings);
}
