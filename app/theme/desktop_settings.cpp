// SPDX-License-Identifier: MIT
#include "desktop_settings.h"

namespace {
// Holds a replaceable factory; while it is empty, create() falls back to the platform's own
// implementation.
DesktopSettings::Factory &factory()
{
    static DesktopSettings::Factory f;
    return f;
}
} // namespace

std::unique_ptr<DesktopSettings> DesktopSettings::create()
{
    return factory() ? factory()() : createForPlatform();
}

void DesktopSettings::setFactory(Factory f)
{
    factory() = std::move(f);
}
