// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Reading a message of the pop-up channel, a page's text: no browser or event loop needed.
namespace MensajeVentana {

// The message with white space trimmed, then every double quote removed.
[[nodiscard]] QString limpio(const QString &mensaje);

// The cleaned address when a pop-up may open it (an absolute http or https address with a host,
// scheme in lower case), else an empty text.
[[nodiscard]] QString direccion(const QString &mensaje);

} // namespace MensajeVentana
