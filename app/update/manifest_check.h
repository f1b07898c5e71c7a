// SPDX-License-Identifier: MIT
// Reads the platform's update manifest and tells whether it describes a release newer than the
// running program: one request that asks past every cache, within a time limit, its body read
// by its declared type.
#pragma once

#include "update_info.h"

#include <functional>
#include <optional>

class QObject;
class UpdateHttpClient;

namespace ComprobacionManifiesto {

using Hecha = std::function<void(std::optional<UpdateInfo> nueva)>;

// Answers the newer release, or nothing for no manifest, a bad one, an older or equal build, or
// an exchange that outlasts `limiteMs` (whatever arrives after that is ignored). Always answers
// later, never from inside the call, and never once `contexto` is gone; the request is a child
// of `contexto`.
void comprobar(UpdateHttpClient &cliente, QObject *contexto, int limiteMs, Hecha hecha);

} // namespace ComprobacionManifiesto
