// SPDX-License-Identifier: MIT
// The UI engine of the real Windows program: Qt Quick, with the application's QML module shown
// in a QQuickView whose native window becomes the main window's content.
#pragma once

#include "engine.h"

#include <memory>

class QGuiApplication;

class QtEngine final : public engine::Engine {
public:
    // Creates the application object; the browser component must have been initialised before.
    QtEngine();
    ~QtEngine() override;

    [[nodiscard]] std::unique_ptr<engine::ViewController> createViewController(
        int width, int height, const engine::EngineProject &project) override;
    [[nodiscard]] unsigned monitorDpi(std::uintptr_t monitor) override;

private:
    std::unique_ptr<QGuiApplication> m_application;
};
