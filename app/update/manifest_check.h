// SPDX-License-Identifier: MIT
// Reads the platform's update manifest and tells whether it describes a release newer than the
// running program: one request that asks past every cache, within a time limit, its body read
// by its declared type and never past a size no manifest needs.
#pragma once

#include "update_info.h"

#include <QByteArray>

#include <functional>
#include <optional>

class QObject;
class UpdateHttpClient;

namespace ComprobacionManifiesto {

// A larger body ends the check as failed; reading stops there.
inline constexpr qint64 kCuerpoMaximo = 1024 * 1024;

// How a check ended.
struct Resultado {
    // The newer release, when there is one.
    std::optional<UpdateInfo> nueva;
    // No answer came at all (no connection, no name, no route, no reply in time): the network
    // may have been down. False for every answer the server gave, good or bad.
    bool sinRed = false;
    // The manifest was read and understood, whether or not it offers a newer release.
    bool leido = false;
};

using Hecha = std::function<void(Resultado resultado)>;

// Answers the newer release, or nothing for no manifest, a bad or oversized one, an older or
// equal build, or an exchange that outlasts `limiteMs` (whatever arrives after that is ignored).
// A manifest that a program checking releases with `clave` may not read there (see
// ReglasActualizacion::manifiestoAdmitido) is not asked for, nor read where a redirection took
// the request. Always answers later, never from inside the call, and never once `contexto` is
// gone; the request is a child of `contexto`.
void comprobar(UpdateHttpClient &cliente, QObject *contexto, int limiteMs, const QByteArray &clave,
    Hecha hecha);

} // namespace ComprobacionManifiesto
