// SPDX-License-Identifier: MIT
// The embedded browser component's two places in the process: its start, before anything else,
// and a look at every message that the main loop dispatches.
#pragma once

#include <windows.h>

class BrowserProcessHooks {
public:
    virtual ~BrowserProcessHooks() = default;
    // Called first, with the entry function's arguments unchanged.
    virtual void ProcessStart(
        HINSTANCE instance, HINSTANCE previous, wchar_t *commandLine, int showCommand)
        = 0;
    // Called after every dispatched message, whichever window it was for.
    virtual void AfterDispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
};

// For builds whose browser component needs neither step.
class NoBrowserProcessHooks final : public BrowserProcessHooks {
public:
    void ProcessStart(HINSTANCE, HINSTANCE, wchar_t *, int) override { }
    void AfterDispatch(HWND, UINT, WPARAM, LPARAM) override { }
};
