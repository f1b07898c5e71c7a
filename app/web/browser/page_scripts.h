// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The program's page scripts, held as resources.
namespace PaginaScripts {

// Characters (UTF-16 code units, as the page counts) of the longest message the page channel
// sends whole; a longer one goes in pieces of this size, as does the print script's PDF. Small
// enough that the web channel's parsing of one piece stays a few megabytes, large enough that a
// 20 MB document takes few round trips.
inline constexpr int kTrozoCanal = 1 << 20;

// Defines external.JavaScriptChannel at document creation and forwards over the web channel.
[[nodiscard]] QString canal();
// Clipboard writing with a fallback through a hidden text field.
[[nodiscard]] QString portapapeles();
// Print interception: print function and Control/Command+P send a print message.
[[nodiscard]] QString scriptImpresionCef();
// Control+P caught by the view: the page's print function, else a page message.
[[nodiscard]] QString atajoImpresion();
// Link, window and frame interception, completed with the platform's own domain; with an origin,
// it installs itself only in that origin's documents.
[[nodiscard]] QString scriptCef(const QString &dominio, const QString &origen = {});
// A pop-up's page lets go of the page that opened it.
[[nodiscard]] QString sinOpener();

} // namespace PaginaScripts
