// SPDX-License-Identifier: MIT
#include "test_engine.h"

namespace {

// Plays the engine with a plain window and a log. TestEngine makes a TestViewController; its
// forceRedraw posts kFrameMessage to the view, and ViewProcedure finds the controller through the
// window's user data and calls frameDrawn, which answers the waiting callback and may then end the
// run. Controllers write to the log through a reference, so the TestEngine must outlive them.
// Frames arrive only while the thread pumps messages, as PumpUntil does.
constexpr UINT kFrameMessage = WM_APP + 1;
constexpr const wchar_t *kViewClass = L"VECINARA_TEST_ENGINE_VIEW";

class TestViewController;

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

class TestViewController final : public engine::ViewController {
public:
    // An engine failure leaves neither engine nor view, a view failure leaves the engine alone.
    // The alive count rises in both cases, because the destructor lowers it in both.
    TestViewController(TestEngine &engine, int width, int height)
        : m_engine(engine)
    {
        ++m_engine.log.controllersAlive;
        m_engine.log.viewWidth = width;
        m_engine.log.viewHeight = height;
        const auto failure = m_engine.settings.failure;
        m_hasEngine = failure != TestEngineSettings::Failure::engine;
        if (!m_hasEngine || failure == TestEngineSettings::Failure::view)
            return;

        // The static runs the registration once per process; later controllers reuse the class.
        static const ATOM viewClass = [] {
            WNDCLASSEXW windowClass {};
            windowClass.cbSize = sizeof(windowClass);
            windowClass.lpfnWndProc = ViewProcedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = kViewClass;
            return RegisterClassExW(&windowClass);
        }();
        (void)viewClass;
        // Made as a hidden top-level window, as an engine does before the host adopts it.
        m_view = CreateWindowExW(0, kViewClass, L"view", WS_POPUP, 0, 0, width, height, nullptr,
            nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(m_view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }

    // The user data is cleared before the window goes, so a message sent during destruction cannot
    // reach a controller that is being torn down.
    ~TestViewController() override
    {
        m_engine.log.events.push_back("release");
        --m_engine.log.controllersAlive;
        if (m_view) {
            SetWindowLongPtrW(m_view, GWLP_USERDATA, 0);
            DestroyWindow(m_view);
        }
    }

    bool hasEngine() const override { return m_hasEngine; }
    bool hasView() const override { return m_view != nullptr; }
    engine::NativeView nativeView() const override
    {
        return reinterpret_cast<engine::NativeView>(m_view);
    }
    void setNextFrameCallback(std::function<void()> callback) override
    {
        m_engine.log.events.push_back("frame callback");
        m_nextFrame = std::move(callback);
    }
    // Posted, not sent: the frame is drawn later, from the message loop, and not inside this call.
    void forceRedraw() override
    {
        m_engine.log.events.push_back("redraw");
        PostMessageW(m_view, kFrameMessage, 0, 0);
    }
    void reloadSystemFonts() override { ++m_engine.log.fontReloads; }
    std::optional<engine::MessageResult> handleTopLevelMessage(
        engine::NativeView, unsigned message, std::uintptr_t, std::intptr_t) override
    {
        m_engine.log.offeredMessages.push_back(message);
        // An unset handledMessage equals no message, so by default nothing is claimed.
        if (m_engine.settings.handledMessage == message)
            return engine::MessageResult { m_engine.settings.handledResult };
        return std::nullopt;
    }

    // The engine has drawn: answer the waiting callback once.
    void frameDrawn()
    {
        ++m_engine.log.frames;
        // Once the view has been adopted the root is the host's window; before that it is the view
        // itself. Visibility is sampled before the callback, which may change it.
        const HWND root = GetAncestor(m_view, GA_ROOT);
        m_engine.log.rootVisibleAtFrame = IsWindowVisible(root) != FALSE;
        if (m_nextFrame) {
            // Moved out and cleared before the call, so a callback that sets another one does not
            // have it wiped afterwards.
            auto callback = std::move(m_nextFrame);
            m_nextFrame = nullptr;
            callback();
        }
        // Only the first frame closes the window; the message is posted, so closing starts after
        // this frame has returned.
        if (m_engine.settings.closeAfterFirstFrame && m_engine.log.frames == 1)
            PostMessageW(root, WM_CLOSE, 0, 0);
        // Status 0 counts as a request too, since the optional is tested for being set and not for
        // its value.
        if (m_engine.settings.exitAfterFirstFrame && m_engine.log.frames == 1 && m_exit)
            m_exit(*m_engine.settings.exitAfterFirstFrame);
    }

    void setExitCallback(std::function<void(int status)> callback) override
    {
        m_engine.log.exitCallbackSet = bool(callback);
        m_exit = std::move(callback);
    }

    // Kept on the engine and not on the controller, where a test can reach it.
    void setBadgeCallback(std::function<void(std::int64_t badge)> callback) override
    {
        m_engine.badge = std::move(callback);
    }

private:
    TestEngine &m_engine;
    bool m_hasEngine = false;
    HWND m_view = nullptr;
    std::function<void()> m_nextFrame;
    std::function<void(int status)> m_exit;
};

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == kFrameMessage) {
        // The pointer is null until the constructor has stored it and after the destructor clears
        // it; such a frame is dropped.
        if (auto *controller
            = reinterpret_cast<TestViewController *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            controller->frameDrawn();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

TestEngine::TestEngine(TestEngineSettings engineSettings)
    : settings(engineSettings)
{
}

TestEngine::~TestEngine() = default;

std::unique_ptr<engine::ViewController> TestEngine::createViewController(
    int width, int height, const engine::EngineProject &project)
{
    log.events.push_back("create");
    log.project = project;
    return std::make_unique<TestViewController>(*this, width, height);
}

unsigned TestEngine::monitorDpi(std::uintptr_t monitor)
{
    log.dpiQueries.push_back(monitor);
    return settings.dpi;
}

bool PumpUntil(const std::function<bool()> &done, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() > deadline)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Leave it for the caller to see.
                PostQuitMessage(static_cast<int>(message.wParam));
                // Returning at once matters: another turn of the loop would take the reposted quit
                // message again.
                return done();
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Wakes on input or after 10 ms, so a condition that changes without a message is still
        // noticed. The deadline is checked only between these rounds, so a slow handler can
        // overrun it.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}
