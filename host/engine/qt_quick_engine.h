// SPDX-License-Identifier: MIT
#pragma once

#include "engine.h"

namespace engine {

// The UI engine on Qt Quick: loads the application's QML module from the data folder beside
// the program and shows its entry component in a QQuickWindow.
class QtQuickEngine final : public Engine {
public:
    // The module and entry component the host starts; the host knows nothing else about it.
    static constexpr const char *kModule = "Vecinara";
    static constexpr const char *kEntryComponent = "Main";

    [[nodiscard]] std::unique_ptr<ViewController>
    createViewController(int width, int height, const EngineProject &project) override;
    [[nodiscard]] unsigned monitorDpi(std::uintptr_t monitor) override;
};

} // namespace engine
