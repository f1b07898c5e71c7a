// SPDX-License-Identifier: MIT
// What the user has put aside in the update dialog, as the preferences keep it: every offer for
// a day ("not now"), or one build ("skip this version").
#pragma once

#include "update_info.h"

class PreferencesStore;
class QUrl;

namespace ReglasActualizacion {

// How long "not now" hides every offer.
inline constexpr qint64 kPosponerMs = 86'400'000;

// Whether "not now" still hides every offer, a mandatory one too. A stored point that is not
// an integer, or lies more than a day ahead, is treated as absent and removed.
[[nodiscard]] bool pospuesta(PreferencesStore &preferences);
// Whether the user skipped this release's build; a mandatory release is never skipped. A
// stored build that is not an integer is treated as absent and removed.
[[nodiscard]] bool omitida(PreferencesStore &preferences, const UpdateInfo &info);

// Hides every offer for the next 24 hours. Answers whether the point was stored.
bool posponer();
// Hides this build until a different one is published. Answers whether it was stored.
bool omitir(const UpdateInfo &info);

// Whether an address names this computer: the host is "localhost", an IPv4 address in
// 127.0.0.0/8 or the IPv6 address ::1. Names that merely resolve there do not count.
[[nodiscard]] bool direccionLocal(const QUrl &url);

// Whether a program that checks releases with `clave` may read a manifest at `url`. A program
// built with the repository's test key, whose private half anyone can read, reads manifests
// from this computer only: the demo's and the tests' platforms.
[[nodiscard]] bool manifiestoAdmitido(const QUrl &url, const QByteArray &clave);

} // namespace ReglasActualizacion
