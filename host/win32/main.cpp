// SPDX-License-Identifier: MIT
// Process entry of vecinara_app: browser hand-off, console, COM, the main window and its loop.
#include "engine.h"
#include "engine_window.h"
#include "host_parts.h"
#include "package_info.h"
#include "utils.h"

#include <windows.h>

#include <objbase.h>

namespace {
constexpr const wchar_t *kTitle = L"Vecinara - Gesti\u00f3n de comunidades";
constexpr Win32Window::Point kOrigin { 10, 10 };
constexpr Win32Window::Size kSize { 1280, 720 };
} // namespace

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE previous, wchar_t *commandLine, int showCommand)
{
    BrowserProcessHooks &browser = HostBrowserHooks();
    browser.ProcessStart(instance, previous, commandLine, showCommand);

    // A program started from a console writes to it; under a debugger it gets one of its own.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        OpenDebugConsole();

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    engine::EngineProject project = engine::makeProject(L"data");
    project.entryPointArguments = CollectArguments();
    // The build number the update check compares is the one the installer shipped.
    project.productVersion = ReadVersionString(L"ProductVersion");

    int exitCode = 0;
    {
        // The engine outlives the window object that drives it.
        const std::unique_ptr<engine::Engine> engine = CreateHostEngine();
        EngineWindow window(*engine, project);
        if (!window.OpenWindow(kTitle, kOrigin, kSize)) {
            exitCode = 1;
        } else {
            window.SetQuitWhenClosed(true);
            MSG message;
            // GetMessageW gives -1 on failure; looping on it would spin forever.
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
                browser.AfterDispatch(
                    message.hwnd, message.message, message.wParam, message.lParam);
            }
            CoUninitialize();
            exitCode = window.ExitCode();
        }
    }
    return exitCode;
}
