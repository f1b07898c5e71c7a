// SPDX-License-Identifier: MIT
#pragma once

#include <QTextStream>

namespace Services {

// Registers the services that only the embedded browser's views use (the print service and the
// documents editor's sign-in), each on its own like the platform services, keeping any that a
// test put in place. The browser's module runs it when an engine
// first imports it, so a start that never shows a page does not pay for them.
void registerWebServices(QTextStream &out);

} // namespace Services
