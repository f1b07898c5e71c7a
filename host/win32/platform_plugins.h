// SPDX-License-Identifier: MIT
// The native plug-ins the host registers with the engine once its view exists.
#pragma once

#include <span>

namespace engine {
class ViewController;
}

// One native plug-in: the name the engine knows it by and its registration with that engine.
struct PlatformPlugin {
    const char *registrarName;
    void (*registerWith)(engine::ViewController &controller);
};

// The plug-ins this build's engine needs, in registration order.
std::span<const PlatformPlugin> PlatformPlugins();

// Registers each plug-in in order.
void RegisterPlatformPlugins(
    engine::ViewController &controller, std::span<const PlatformPlugin> plugins);
