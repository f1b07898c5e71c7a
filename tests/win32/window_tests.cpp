// SPDX-License-Identifier: MIT
// The main window classes against the test engine: opening hidden, showing at the first frame,
// DPI scaling, closing, failure, the window class's lifetime, content layout, messages offered
// to the engine, and the title bar theme.
#include "engine_window.h"
#include "harness.h"
#include "test_engine.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Takes a pending quit message off the queue; its exit code, or -1 when there was none.
int TakeQuitMessage()
{
    MSG message;
    // PeekMessageW returns at once, so an empty queue gives -1 instead of a wait, and the filter
    // from WM_QUIT to WM_QUIT leaves other posted messages queued. -1 keeps "no quit" apart from
    // the exit code 0.
    if (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        return static_cast<int>(message.wParam);
    return -1;
}

// Looks the class up under the executable's own module handle, so it reports whether the
// registration exists at this moment, whichever window object made it.
bool ClassRegistered()
{
    WNDCLASSEXW info {};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), Win32Window::kWindowClassName, &info);
}

// The plug-ins of a test, recording the order and whether the content was attached yet.
std::vector<std::string> *pluginLog = nullptr;
// Logs a different text once the view has a parent, so comparing the log with "links, browser"
// also proves that plug-ins ran before the content was attached.
void registerLinks(engine::ViewController &view)
{
    const bool attached = GetParent(reinterpret_cast<HWND>(view.nativeView())) != nullptr;
    pluginLog->push_back(attached ? "links after attach" : "links");
}
void registerBrowser(engine::ViewController &)
{
    pluginLog->push_back("browser");
}
const PlatformPlugin kRecordingPlugins[]
    = { { "links", registerLinks }, { "browser", registerBrowser } };

// A main window opened as the entry function opens it, on the test engine.
struct MainWindow {
    explicit MainWindow(TestEngineSettings settings = {})
        : engine(settings)
        , window(std::make_unique<EngineWindow>(
              engine, engine::makeProject(L"data"), kRecordingPlugins))
    {
        // Drops a quit message left over from earlier, so a later TakeQuitMessage reports only
        // what happened since this window was opened.
        TakeQuitMessage();
        // The plug-in functions carry no context argument and write through this global pointer,
        // so it has to point at this object's list before OpenWindow is called.
        pluginLog = &plugins;
        opened = window->OpenWindow(L"Vecinara", { 10, 10 }, { 1280, 720 });
    }
    ~MainWindow() { TakeQuitMessage(); }

    bool waitForFrame()
    {
        // Waits on the engine's own frame count, not on the window's visibility, so tests can
        // check separately that the first frame is what shows the window.
        return PumpUntil([this] { return engine.log.frames > 0; });
    }
    [[nodiscard]] HWND top() const { return window->windowHandle(); }
    [[nodiscard]] HWND content() const { return window->contentHandle(); }

    std::vector<std::string> plugins;
    // Declared before the window, which is constructed with it: members are built in this order
    // and destroyed in reverse, so the engine outlives the window.
    TestEngine engine;
    std::unique_ptr<EngineWindow> window;
    bool opened = false;
};

RECT OuterRect(HWND window)
{
    RECT rect {};
    GetWindowRect(window, &rect);
    return rect;
}

// The content's rectangle in its parent's client coordinates.
RECT ContentRect(HWND content)
{
    RECT rect = OuterRect(content);
    // MapWindowPoints takes the RECT as two POINTs, its top left and bottom right corners, hence
    // the count of 2.
    MapWindowPoints(HWND_DESKTOP, GetParent(content), reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

std::string Join(const std::vector<std::string> &texts)
{
    std::string joined;
    for (const std::string &text : texts)
        joined += (joined.empty() ? "" : ", ") + text;
    return joined;
}

// Writes a rectangle as "left,top widthxheight", so { 12, 12, 1612, 912 } becomes "12,12
// 1600x900". RECT has no comparison operator; equal texts stand for equal rectangles.
std::string Show(const RECT &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " "
        + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

} // namespace

TEST(window_opens_hidden_and_shows_in_normal_state_after_first_frame)
{
    MainWindow main;
    CHECK(main.opened);
    CHECK(!IsWindowVisible(main.top()));
    CHECK_EQ(main.engine.log.frames, 0);

    CHECK(main.waitForFrame());
    // The engine noted the root window's visibility when the frame came; together with the next
    // check this fixes the order, first the frame and then the showing.
    CHECK(!main.engine.log.rootVisibleAtFrame);
    CHECK(IsWindowVisible(main.top()));
    CHECK(!IsIconic(main.top()));
    CHECK(!IsZoomed(main.top()));

    // The engine's view is the content and was asked for a frame after the callback was set.
    CHECK_EQ(GetParent(main.content()), main.top());
    wchar_t contentClass[64] = {};
    GetClassNameW(main.content(), contentClass, 64);
    CHECK(std::wstring(contentClass) == L"VECINARA_TEST_ENGINE_VIEW");
    // Compares the whole event list, so an extra redraw, a release or a callback set after the
    // redraw request would fail here too.
    CHECK_EQ(Join(main.engine.log.events), std::string("create, frame callback, redraw"));
    CHECK_EQ(Join(main.plugins), std::string("links, browser"));
    CHECK(main.engine.log.project.applicationLibrary == L"data\\Vecinara");
}

TEST(view_is_created_with_the_client_area_size)
{
    MainWindow main;
    RECT client {};
    GetClientRect(main.top(), &client);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    CHECK_EQ(main.engine.log.viewWidth, client.right);
    CHECK_EQ(main.engine.log.viewHeight, client.bottom);
    CHECK_EQ(Show(ContentRect(main.content())), Show(client));
}

TEST(outer_size_and_position_follow_monitor_dpi)
{
    struct Row {
        unsigned dpi;
        RECT expected;
    };
    // Position and size are both scaled by dpi / 96 and fractions are dropped: at 120 the origin
    // 10 becomes 12.5 and then 12, at 168 it becomes 17.5 and then 17, while 1280x720 gives
    // exactly 2240x1260.
    const Row rows[] = {
        { 96, { 10, 10, 10 + 1280, 10 + 720 } },
        { 120, { 12, 12, 12 + 1600, 12 + 900 } },
        { 144, { 15, 15, 15 + 1920, 15 + 1080 } },
        { 168, { 17, 17, 17 + 2240, 17 + 1260 } },
        { 192, { 20, 20, 20 + 2560, 20 + 1440 } },
    };
    // The monitor is looked up from the unscaled origin, because the scale is not known until its
    // DPI has been asked for. The handle is turned into an integer to match the engine's log.
    const auto nearest = reinterpret_cast<std::uintptr_t>(
        MonitorFromPoint(POINT { 10, 10 }, MONITOR_DEFAULTTONEAREST));
    for (const Row &row : rows) {
        TestEngineSettings settings;
        settings.dpi = row.dpi;
        MainWindow main(settings);
        CHECK(main.opened);
        CHECK_EQ(Show(OuterRect(main.top())), Show(row.expected));
        CHECK_EQ(main.engine.log.dpiQueries.size(), 1u);
        // The emptiness test comes first so that element 0 is not read from an empty log.
        CHECK(!main.engine.log.dpiQueries.empty() && main.engine.log.dpiQueries[0] == nearest);
    }
}

TEST(closing_releases_engine_and_posts_quit_with_zero)
{
    MainWindow main;
    main.window->SetQuitWhenClosed(true);
    CHECK(main.waitForFrame());

    // SendMessageW returns only after the window procedure has handled the message, so the results
    // can be checked without pumping.
    SendMessageW(main.top(), WM_CLOSE, 0, 0);
    CHECK(main.window->windowHandle() == nullptr);
    CHECK_EQ(main.engine.log.controllersAlive, 0);
    CHECK_EQ(main.engine.log.events.back(), std::string("release"));
    CHECK_EQ(TakeQuitMessage(), 0);
}

TEST(closing_without_quit_when_closed_posts_nothing)
{
    MainWindow main;
    CHECK(main.waitForFrame());
    SendMessageW(main.top(), WM_CLOSE, 0, 0);
    CHECK_EQ(TakeQuitMessage(), -1);
}

TEST(failing_engine_leaves_window_unshown_and_posts_no_quit)
{
    for (const auto failure :
        { TestEngineSettings::Failure::engine, TestEngineSettings::Failure::view }) {
        TestEngineSettings settings;
        settings.failure = failure;
        {
            MainWindow main(settings);
            CHECK(!main.opened);
            CHECK(main.plugins.empty());
            CHECK(!IsWindowVisible(main.top()));
            // The condition never holds, so this pumps until the limit of 200 runs out and gives a
            // late frame or a delayed showing the chance to appear.
            PumpUntil([] { return false; }, 200);
            CHECK(!IsWindowVisible(main.top()));
            CHECK_EQ(main.engine.log.frames, 0);
            // Destroys the window while the engine is still alive, so its log can be read
            // afterwards for controllers left behind.
            main.window.reset();
            CHECK_EQ(main.engine.log.controllersAlive, 0);
            CHECK_EQ(TakeQuitMessage(), -1);
        }
        CHECK(!ClassRegistered());
    }
}

TEST(window_class_goes_with_the_last_window_object)
{
    TestEngine engine;
    // Counts are compared with this starting value, so the test does not depend on the total being
    // zero when it begins.
    const int before = Win32Window::liveWindowCount();
    auto first = std::make_unique<EngineWindow>(
        engine, engine::makeProject(L"data"), std::span<const PlatformPlugin> {});
    auto second = std::make_unique<EngineWindow>(
        engine, engine::makeProject(L"data"), std::span<const PlatformPlugin> {});
    CHECK_EQ(Win32Window::liveWindowCount(), before + 2);
    CHECK(first->OpenWindow(L"one", { 10, 10 }, { 400, 300 }));
    CHECK(second->OpenWindow(L"two", { 10, 10 }, { 400, 300 }));
    CHECK(ClassRegistered());

    first.reset();
    // The second object still exists, so destroying the first must not unregister the class they
    // share.
    CHECK(ClassRegistered());
    second.reset();
    CHECK_EQ(Win32Window::liveWindowCount(), before);
    CHECK(!ClassRegistered());

    // A later window registers the class again.
    EngineWindow third(engine, engine::makeProject(L"data"), {});
    CHECK(third.OpenWindow(L"three", { 10, 10 }, { 400, 300 }));
    CHECK(ClassRegistered());
}

TEST(resizing_moves_content_to_client_area_unless_engine_takes_the_message)
{
    for (const bool engineTakesSize : { false, true }) {
        TestEngineSettings settings;
        // Makes the test engine claim WM_SIZE; the window must then skip its own layout, and the
        // content keeps the rectangle it had before.
        if (engineTakesSize)
            settings.handledMessage = WM_SIZE;
        MainWindow main(settings);
        CHECK(main.waitForFrame());
        const RECT before = ContentRect(main.content());

        // SWP_NOMOVE makes the two zeros for the position ignored, so only the outer size changes.
        SetWindowPos(main.top(), nullptr, 0, 0, 900, 640, SWP_NOZORDER | SWP_NOMOVE);
        RECT client {};
        GetClientRect(main.top(), &client);
        CHECK_EQ(Show(ContentRect(main.content())), Show(engineTakesSize ? before : client));
    }
}

TEST(font_change_reloads_fonts_unless_engine_takes_the_message)
{
    struct Row {
        bool engineTakesFontChange;
        int reloads;
        LRESULT result;
    };
    // When the engine takes the message, its answer 42 must reach the sender and no reload may
    // follow; otherwise the fonts are reloaded once and the result is 0.
    for (const Row row : { Row { false, 1, 0 }, Row { true, 0, 42 } }) {
        TestEngineSettings settings;
        if (row.engineTakesFontChange)
            settings.handledMessage = WM_FONTCHANGE;
        MainWindow main(settings);
        CHECK_EQ(SendMessageW(main.top(), WM_FONTCHANGE, 0, 0), row.result);
        CHECK_EQ(main.engine.log.fontReloads, row.reloads);
        // Holds for both rows: the engine is offered the message even when it does not take it.
        CHECK(!main.engine.log.offeredMessages.empty()
            && main.engine.log.offeredMessages.back() == WM_FONTCHANGE);
    }
}

TEST(dpi_change_takes_the_suggested_rectangle)
{
    MainWindow main;
    RECT suggested { 40, 50, 40 + 1600, 50 + 900 };
    // The message carries a pointer to a local rectangle, which is valid here because SendMessageW
    // does not return before the message is handled.
    SendMessageW(
        main.top(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    CHECK_EQ(Show(OuterRect(main.top())), Show(suggested));
}

TEST(activation_gives_focus_to_content)
{
    MainWindow main;
    CHECK(main.waitForFrame());
    // Clears the focus first, so the final check cannot pass merely because the content already
    // had it from being shown.
    SetFocus(nullptr);
    SendMessageW(main.top(), WM_ACTIVATE, WA_ACTIVE, 0);
    CHECK(GetFocus() == main.content());
}

// --- Title bar theme ---------------------------------------------------------------------

namespace {

struct AttributeCall {
    HWND window;
    DWORD attribute;
    BOOL value;
    DWORD size;
};
std::vector<AttributeCall> attributeCalls;

// Stands in for the function that sets a window attribute. It copies the value out during the
// call, since the pointer need not stay valid after it returns.
HRESULT WINAPI RecordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    attributeCalls.push_back({ window, attribute, *static_cast<const BOOL *>(value), size });
    return S_OK;
}

constexpr const wchar_t *kPersonalize
    = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Sets "AppsUseLightTheme" in the current user's registry for one test, and puts the old value
// back afterwards (the Wine prefix is a throwaway, but tests should not leak into each other).
class LightThemeValue {
public:
    LightThemeValue()
    {
        // m_oldSize goes in as the buffer's capacity and comes back as the number of bytes read. A
        // missing value leaves m_had false, and the destructor then only deletes.
        m_had = RegGetValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", RRF_RT_ANY,
                    &m_type, m_old, &m_oldSize)
            == ERROR_SUCCESS;
    }
    ~LightThemeValue()
    {
        // Deleting first means that a value which did not exist before the test does not exist
        // after it either.
        remove();
        if (m_had)
            RegSetKeyValueW(
                HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", m_type, m_old, m_oldSize);
    }
    void setDword(DWORD value)
    {
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_DWORD, &value,
            sizeof(value));
    }
    void setText(const wchar_t *text)
    {
        // The size is in bytes and includes the terminator: the text "0" takes (1 + 1) * 2 = 4
        // bytes, as many as a DWORD, so only the type tells the two apart.
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_SZ, text,
            static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
    }
    void remove() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme"); }

private:
    bool m_had = false;
    DWORD m_type = 0;
    BYTE m_old[256] = {};
    DWORD m_oldSize = sizeof(m_old);
};

} // namespace

TEST(title_bar_follows_apps_use_light_theme)
{
    enum class Value { dword0, dword1, dword2, missing, text0 };
    struct Row {
        Value value;
        const char *name;
        int calls; // 0 or 1
        BOOL dark;
    };
    // Only a DWORD of 0 asks for a dark title bar and any other DWORD for a light one; a missing
    // value or one of type text leads to no call at all.
    const Row rows[] = {
        { Value::dword0, "0", 1, TRUE },
        { Value::dword1, "1", 1, FALSE },
        { Value::dword2, "2", 1, FALSE },
        { Value::missing, "missing", 0, FALSE },
        { Value::text0, "text \"0\"", 0, FALSE },
    };
    const auto previous = Win32Window::ReplaceSetWindowAttribute(&RecordAttribute);
    for (const Row &row : rows) {
        // Created anew for each row and before the window, so the window is destroyed first and
        // the old value is back before the next row starts.
        LightThemeValue setting;
        switch (row.value) {
        case Value::dword0:
            setting.setDword(0);
            break;
        case Value::dword1:
            setting.setDword(1);
            break;
        case Value::dword2:
            setting.setDword(2);
            break;
        case Value::missing:
            setting.remove();
            break;
        case Value::text0:
            setting.setText(L"0");
            break;
        }
        attributeCalls.clear();
        MainWindow main;
        const std::string label = std::string("AppsUseLightTheme ") + row.name;
        // The label is put on both sides so that the compared texts name the row they belong to.
        CHECK_EQ(label + " calls " + std::to_string(attributeCalls.size()),
            label + " calls " + std::to_string(row.calls));
        if (row.calls == 1 && attributeCalls.size() == 1) {
            const AttributeCall &call = attributeCalls[0];
            CHECK(call.window == main.top());
            CHECK_EQ(call.attribute, 20ul);
            CHECK_EQ(call.size, 4ul);
            CHECK_EQ(label + " dark " + std::to_string(call.value),
                label + " dark " + std::to_string(row.dark));
        }
    }
    Win32Window::ReplaceSetWindowAttribute(previous);
}

TEST(colorization_change_applies_theme_again)
{
    const auto previous = Win32Window::ReplaceSetWindowAttribute(&RecordAttribute);
    {
        LightThemeValue setting;
        setting.setDword(1);
        MainWindow main;
        setting.setDword(0);
        // Forgets the call made while the window opened with the light setting, so the count below
        // covers only the colorization message.
        attributeCalls.clear();
        SendMessageW(main.top(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        CHECK_EQ(attributeCalls.size(), 1u);
        CHECK(!attributeCalls.empty() && attributeCalls[0].value == TRUE);
    }
    // The inner scope has already destroyed the window and restored the registry value, so the
    // recorder stayed in place for the window's whole life.
    Win32Window::ReplaceSetWindowAttribute(previous);
}
