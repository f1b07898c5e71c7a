// SPDX-License-Identifier: MIT
// Signs a release as its publisher does (Ed25519 over the release's statement, as
// scripts/sign-release), so the sample platform and the tests publish signed releases.
#pragma once

#include <QByteArray>
#include <QString>

namespace FirmaPublicacion {

// The Base64 Ed25519 signature of `datos` with a private key in PEM; empty when the key does
// not load or is not an Ed25519 key.
[[nodiscard]] QString firmar(const QByteArray &datos, const QByteArray &clavePem);

// The statement a publisher signs for a release, as scripts/sign-release writes it: the
// installer's platform, build, size and SHA-256 digest (lower-case hexadecimal), a line each.
[[nodiscard]] QByteArray declaracion(
    const QString &plataforma, qint64 build, qint64 tamano, const QString &sha256);

// The manifest's "release_signature" of an installer for a platform and build.
[[nodiscard]] QString firmarPublicacion(const QString &plataforma, qint64 build,
    const QByteArray &instalador, const QByteArray &clavePem);

// The repository's TEST signing key (tests/update/keys/test-update-private.pem). Its private
// half is public: it signs demo and test releases, never a real one.
[[nodiscard]] QByteArray claveDePrueba();

} // namespace FirmaPublicacion
