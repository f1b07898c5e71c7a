// SPDX-License-Identifier: MIT
// What each build of the host plugs into the entry function: the browser component's hooks and
// the UI engine. The Qt build and the test build each define both.
#pragma once

#include "browser_hooks.h"
#include "engine.h"

#include <memory>

BrowserProcessHooks &HostBrowserHooks();

// Made after the browser component's start, and kept until the main window object is gone.
std::unique_ptr<engine::Engine> CreateHostEngine();
