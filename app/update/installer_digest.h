// SPDX-License-Identifier: MIT
// Holds a downloaded installer against the SHA-256 digest that the manifest publishes for it.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QObject;

namespace DigestInstalador {

// Nothing when the file is the one published; else the failure: UpdateException for a file
// that does not match or has no digest to match, any other exception when the file cannot be
// read or the digest cannot be computed.
using Hecho = std::function<void(std::exception_ptr fallo)>;

// Reads the file back block by block, letting the event loop run in between, and compares its
// digest without regard to case. An installer that cannot be verified is never kept: a file
// that does not match, or has no digest to match, is removed. Nothing is reported once
// `contexto` is gone.
void verificar(
    QObject *contexto, const QString &fichero, const std::optional<QString> &esperado, Hecho hecho);

} // namespace DigestInstalador
