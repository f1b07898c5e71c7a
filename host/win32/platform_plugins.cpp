// SPDX-License-Identifier: MIT
#include "platform_plugins.h"

#include "engine.h"

// Calls each plug-in's registerWith on the view, in span order; an empty span does nothing.
void RegisterPlatformPlugins(
    engine::ViewController &controller, std::span<const PlatformPlugin> plugins)
{
    for (const PlatformPlugin &plugin : plugins)
        plugin.registerWith(controller);
}
