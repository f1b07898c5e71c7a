// SPDX-License-Identifier: MIT
// What the display server itself does for the program's windows, before and beside Qt.
#pragma once

#include <QRgb>

class QWindow;

namespace NativeWindow {

// Gives the window an opaque background that the display server paints on every exposure,
// before and without any drawing of the program: from the moment the window is mapped it
// shows this colour. Answers false where the display server has no such background.
bool setBackground(QWindow &window, QRgb colour);

// Gives the window the keyboard now, on the user's behalf (another start of the program asked
// for it): through the window manager where there is one, which would otherwise refuse a request
// that no input of this program prompted; else by setting the input focus itself. Answers false
// where the display server is not X11. Without a window manager the keyboard goes straight to
// `inner` (the window's content) when given.
bool activate(QWindow &window, QWindow *inner = nullptr);

// Sends the requests waiting for the display server now, instead of when the event loop next
// waits.
void flush();

} // namespace NativeWindow
