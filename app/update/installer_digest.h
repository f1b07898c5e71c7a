// SPDX-License-Identifier: MIT
// Holds a downloaded installer against the SHA-256 digest and the size that the manifest
// publishes for it, and makes the copy that is started: the bytes checked are the bytes run.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QObject;

namespace DigestInstalador {

// The verified copy, or the failure: UpdateException for a file that is not the published one
// (another digest, another size) or has no digest to match, any other exception when a file
// cannot be read or written or the digest cannot be computed.
using Hecho = std::function<void(QString copia, std::exception_ptr fallo)>;

// Reads the download through one open handle, block by block, letting the event loop run in
// between, and writes each block to `copia` as it goes into the digest: no second reading, so
// what is checked is what the copy holds, whatever happens to the download meanwhile. `copia`
// is made here (`nueva`: a new file, never one found there; else one found there is replaced)
// and nothing else writes to it. It is handed over only when the bytes read are exactly
// `tamano` (when given) and their digest is `esperado` (either letter case); it is then left
// readable by its owner only, unwritable. The download is removed in every case, and the copy
// too when the check fails. Nothing is reported once `contexto` is gone.
void verificar(QObject *contexto, const QString &descarga, const std::optional<QString> &esperado,
    std::optional<qint64> tamano, const QString &copia, bool nueva, Hecho hecho);

} // namespace DigestInstalador
