// SPDX-License-Identifier: MIT
// The real program's parts: Qt WebEngine as the browser component and the Qt Quick engine.
#include "host_parts.h"
#include "qt_engine.h"

#include <QtWebEngineQuick/qtwebenginequickglobal.h>

namespace {

// Qt WebEngine's helper processes are a separate executable (QtWebEngineProcess.exe), so the
// start never diverts this process; it only has to initialise before the application object.
class QtWebEngineHooks final : public BrowserProcessHooks {
public:
    void ProcessStart(HINSTANCE, HINSTANCE, wchar_t *, int) override
    {
        QtWebEngineQuick::initialize();
    }
    // Qt WebEngine pumps through Qt's own dispatcher; it needs nothing per message.
    void AfterDispatch(HWND, UINT, WPARAM, LPARAM) override { }
};

} // namespace

BrowserProcessHooks &HostBrowserHooks()
{
    static QtWebEngineHooks hooks;
    return hooks;
}

std::unique_ptr<engine::Engine> CreateHostEngine()
{
    return std::make_unique<QtEngine>();
}
