// SPDX-License-Identifier: MIT
// What the program settles with a Wayland display server before Qt connects to it.
#pragma once

namespace WaylandSession {

// Where Qt is to run on a Wayland display server that offers no seat (no keyboard and no
// pointer: a kiosk or a headless session), keeps Qt from setting up its text input there, which
// fails without a seat. Call before the application object; a user's own choice of input method
// stands.
void avoidTextInputWithoutSeat();

// After the application object: the processes the program starts get the environment it was
// started with.
void restoreEnvironment();

} // namespace WaylandSession
