// SPDX-License-Identifier: MIT
// Holds a downloaded installer against the publisher's Ed25519 signature, made with a key that
// never sits on the web server: the digest proves that the download is whole, this proves who
// made it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QObject;

namespace FirmaInstalador {

// Size of a raw Ed25519 public key and of a signature, in bytes.
constexpr qsizetype kTamanoClave = 32;
constexpr qsizetype kTamanoFirma = 64;

enum class Veredicto {
    Valida, // made by the key's owner over exactly these bytes
    Invalida, // missing, malformed, over other bytes or by another key
    SinComprobar, // the check itself could not run (no usable libcrypto, unreadable file)
};

// The raw public key in a Base64 text (RFC 4648, with padding); nothing unless it is exactly
// kTamanoClave bytes.
[[nodiscard]] std::optional<QByteArray> claveDeBase64(const QString &base64);

// Checks a Base64 signature over `datos` with a raw public key.
[[nodiscard]] Veredicto comprobar(
    QByteArrayView datos, const std::optional<QString> &firma, const QByteArray &clave);

// Nothing when the file may be started; else the failure: UpdateException for an installer
// that is not signed by the key, any other exception when the check could not run.
using Hecho = std::function<void(std::exception_ptr fallo)>;

// With no key (a build without one) every file passes, as a signature is then not required.
// Otherwise the file is read back from disk away from the UI thread and checked; a file that
// is not the publisher's is removed. Always answers later, never from inside the call, and
// never once `contexto` is gone.
void verificar(QObject *contexto, const QString &fichero, const std::optional<QString> &firma,
    const QByteArray &clave, Hecho hecho);

} // namespace FirmaInstalador
