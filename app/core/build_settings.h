// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where the platform lives. Values come from the build and can be overridden at run time by
// environment variables of the same names (demo, tests).
namespace BuildSettings {

// Origin of the web platform, e.g. "https://app.vecinara.com" (no trailing slash).
[[nodiscard]] QString platformHost();
// Origin of the documents editor.
[[nodiscard]] QString documentsHost();
// Domain under which the platform and the documents editor lie.
[[nodiscard]] QString platformDomain();
// The raw Ed25519 public key that must have signed every update's installer; empty in a build
// without one. Only the build sets it: no environment variable may loosen the check.
[[nodiscard]] QByteArray updatePublicKey();
// The repository's test key, whose private half is public: a program built with it takes
// manifests from this computer only.
[[nodiscard]] QByteArray testUpdatePublicKey();
// The program's version "1.0.2+13" as built.
[[nodiscard]] QString versionFull();
// The folder of the program's logic library, the data folder, where the libraries the program
// loads on demand lie; empty where the system cannot tell.
[[nodiscard]] QString libraryFolder();
// Whether the logic library runs from its build folder (a CMake cache two folders above it).
// Settings meant for tests are heeded only there, never by an installed program: whoever can
// write beside a program in its build folder can replace the program itself.
[[nodiscard]] bool enCarpetaDeCompilacion();
// The same for a library in the given folder.
[[nodiscard]] bool enCarpetaDeCompilacion(const QString &carpetaBiblioteca);

} // namespace BuildSettings
