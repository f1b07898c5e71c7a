// SPDX-License-Identifier: MIT
// A stand-in UI engine for the Wine tests: its view is a plain Win32 window that "draws" a frame
// when asked to redraw, and it records what the host asks of it.
#pragma once

#include "engine.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TestEngineSettings {
    enum class Failure { none, engine, view };

    unsigned dpi = 96;
    Failure failure = Failure::none;
    // A top-level message that the engine claims, answering handledResult.
    std::optional<unsigned> handledMessage;
    std::intptr_t handledResult = 42;
    // Close the main window after the first frame, as a user would.
    bool closeAfterFirstFrame = false;
    // After the first frame, the application asks the program to end with this status, as
    // the update does once its installer runs.
    std::optional<int> exitAfterFirstFrame;
};

// What the host did with the engine, in the order it happened where that matters.
struct TestEngineLog {
    std::vector<std::string> events;
    std::vector<std::uintptr_t> dpiQueries;
    engine::EngineProject project;
    int viewWidth = 0;
    int viewHeight = 0;
    int controllersAlive = 0;
    int frames = 0;
    bool rootVisibleAtFrame = false;
    int fontReloads = 0;
    bool exitCallbackSet = false;
    std::vector<unsigned> offeredMessages;
};

class TestEngine final : public engine::Engine {
public:
    explicit TestEngine(TestEngineSettings settings = {});
    ~TestEngine() override;

    [[nodiscard]] std::unique_ptr<engine::ViewController> createViewController(
        int width, int height, const engine::EngineProject &project) override;
    [[nodiscard]] unsigned monitorDpi(std::uintptr_t monitor) override;

    TestEngineSettings settings;
    TestEngineLog log;
    // The host's badge callback, for a test to play the application asking for a badge.
    std::function<void(std::int64_t)> badge;
};

// Runs the calling thread's message loop until done() holds or the time is up; false then.
bool PumpUntil(const std::function<bool()> &done, DWORD timeoutMs = 5000);
