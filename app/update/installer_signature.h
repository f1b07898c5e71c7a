// SPDX-License-Identifier: MIT
// Holds a release against the publisher's Ed25519 signature, made with a key that never sits on
// the web server: the digest proves that the download is whole, this proves who made it, and
// for which build and platform.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class UpdateInfo;

namespace FirmaInstalador {

// Size of a raw Ed25519 public key and of a signature, in bytes.
constexpr qsizetype kTamanoClave = 32;
constexpr qsizetype kTamanoFirma = 64;

enum class Veredicto {
    Valida, // made by the key's owner over exactly these bytes
    Invalida, // missing, malformed, over other bytes or by another key
    SinComprobar, // the check itself could not run (no usable libcrypto)
};

// The raw public key in a Base64 text (RFC 4648, with padding); nothing unless it is exactly
// kTamanoClave bytes.
[[nodiscard]] std::optional<QByteArray> claveDeBase64(const QString &base64);

// Checks a Base64 signature over `datos` with a raw public key.
[[nodiscard]] Veredicto comprobar(
    QByteArrayView datos, const std::optional<QString> &firma, const QByteArray &clave);

// Whether the release is the one its publisher signed: its statement (UpdateInfo::declaracion:
// digest, size, platform and build) under the manifest's "release_signature". A release without
// a statement or a signature, or one whose fields were changed since, is Invalida. The digest
// in it then holds the installer to the bytes the publisher signed.
[[nodiscard]] Veredicto comprobarPublicacion(const UpdateInfo &info, const QByteArray &clave);

} // namespace FirmaInstalador
