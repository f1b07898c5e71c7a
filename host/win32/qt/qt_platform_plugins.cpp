// SPDX-License-Identifier: MIT
// Native plug-ins of the Qt engine. Every role the program needs natively (links, file
// dialogs, the web view, printing, the external browser, the embedded browser) is a QML module
// or a Qt class that the engine loads on import, and Qt WebEngine is initialised at process
// start; so no plug-in needs registering by the host. A native plug-in that does goes here,
// in the order links, file selector, cloud core, second web view, printing, external browser,
// embedded browser.
#include "platform_plugins.h"

std::span<const PlatformPlugin> PlatformPlugins()
{
    return {};
}
