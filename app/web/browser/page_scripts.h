// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The program's page scripts, held as resources.
namespace PaginaScripts {

// Defines external.JavaScriptChannel at document creation and forwards over the web channel.
[[nodiscard]] QString canal();
// Clipboard writing with a fallback through a hidden text field.
[[nodiscard]] QString portapapeles();
// Print interception: print function and Control/Command+P send a print message.
[[nodiscard]] QString scriptImpresionCef();
// Control+P caught by the view: the page's print function, else a page message.
[[nodiscard]] QString atajoImpresion();
// Link, window and frame interception, completed with the platform's own domain.
[[nodiscard]] QString scriptCef(const QString &dominio);

} // namespace PaginaScripts
