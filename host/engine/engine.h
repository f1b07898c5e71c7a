// SPDX-License-Identifier: MIT
// The UI engine as the host sees it: plain C++, no Qt, so that every host (the Linux one and
// the Win32 one, which cross-builds without Qt) drives the same view through the same calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

#ifdef _WIN32
using NativeString = std::wstring;
#else
using NativeString = std::string;
#endif

// What the engine runs: the application library and its data, all relative to the folder that
// holds the host program (the engine resolves them).
struct EngineProject {
    NativeString assetFolder;                   // "data" + separator + asset folder name
    NativeString icuDataFile;                   // "data" + separator + "icudtl.dat"
    NativeString applicationLibrary;            // "data" + separator + the application module
    std::string entryPoint;                     // UTF-8; empty means the library's default entry
    std::vector<std::string> entryPointArguments; // UTF-8 texts handed to the application
    // UTF-8: the version the program's executable states ("1.0.2+13", the Windows version
    // block's ProductVersion), handed to the application as its own; empty: the application
    // goes by the version it was built as.
    std::string productVersion;
};

// Builds the project for a data root such as "data" (the three paths of the engine).
EngineProject makeProject(const NativeString &root);

// A native window handle: an HWND on Windows, the platform window id elsewhere.
using NativeView = std::uintptr_t;

// The badge on the program's icon when the application asks for a mark without a number.
inline constexpr std::int64_t kBadgeMark = -1;

// Result of offering a top-level window message to the engine.
struct MessageResult {
    std::intptr_t result = 0;
};

// Owns an engine running the application library and its view. Destroying it releases both.
class ViewController {
public:
    virtual ~ViewController() = default;

    [[nodiscard]] virtual bool hasEngine() const = 0;
    [[nodiscard]] virtual bool hasView() const = 0;
    // The native window of the view, to be made a child of the host's window.
    [[nodiscard]] virtual NativeView nativeView() const = 0;
    // Called once, on the main thread, after the engine's next frame.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    // Makes the engine draw a frame soon, even when nothing changed.
    virtual void forceRedraw() = 0;
    // Calls `callback` with the colour the view clears to (0xRRGGBB), now and at every change; a
    // view that has none yet calls it once it has one. A host that shows its window before the
    // view's first frame paints the window in this colour meanwhile. Views that a host shows
    // only after their first frame need not report it.
    virtual void setBackgroundCallback(std::function<void(std::uint32_t rgb)> callback)
    {
        (void)callback;
    }
    // Calls `callback` when the application asks the program to end (as it does once an
    // installer has started), with the exit status it asks for. A host that runs its own
    // message loop, which the application's toolkit cannot end, ends it then.
    virtual void setExitCallback(std::function<void(int status)> callback) { (void)callback; }
    // Calls `callback` when the application asks for the program's window in front of the
    // others, as a click on one of its notifications does, with the activation token the desktop
    // gave for it (UTF-8; empty when it gave none).
    virtual void setRaiseCallback(std::function<void(const std::string &token)> callback)
    {
        (void)callback;
    }
    // Calls `callback` with what the application shows on the program's icon, now and at every
    // change: a count, 0 for nothing, kBadgeMark for a mark without a number.
    virtual void setBadgeCallback(std::function<void(std::int64_t badge)> callback)
    {
        (void)callback;
    }
    // Hands the application the arguments a later start of the program was given (UTF-8).
    virtual void handArguments(const std::vector<std::string> &arguments) { (void)arguments; }
    // Takes up fonts installed or removed since the engine started.
    virtual void reloadSystemFonts() = 0;
    // Offers a top-level message (Win32 hosts); a value when the engine handled it.
    virtual std::optional<MessageResult> handleTopLevelMessage(NativeView window, unsigned message,
                                                               std::uintptr_t wparam,
                                                               std::intptr_t lparam) = 0;
};

// The engine itself: creates view controllers and answers what the host asks of the display.
class Engine {
public:
    virtual ~Engine() = default;
    // Never null; on failure the controller lacks its engine or its view.
    [[nodiscard]] virtual std::unique_ptr<ViewController>
    createViewController(int width, int height, const EngineProject &project) = 0;
    // Dots per inch of a monitor (96 for 100 %).
    [[nodiscard]] virtual unsigned monitorDpi(std::uintptr_t monitor) = 0;
};

} // namespace engine
