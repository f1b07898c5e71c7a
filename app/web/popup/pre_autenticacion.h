// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

// Sets a cookie for an origin's host in the cookie store that every browser shares and answers
// through `hecho` whether the store took it.
using FijarCookie = std::function<void(const QUrl &origen, const QString &nombre,
                                       const QString &valor, std::function<void(bool ok)> hecho)>;

// How long the cookie store may take before the editor is opened without signing in.
inline constexpr std::chrono::milliseconds kEsperaCookie{5000};

// Signs the documents editor in for a token address on `documentos` (path exactly
// "/auth/token" with a non-empty "token" that a cookie can carry as it is): the token goes into
// the host-only cookie "auth_token" and `listo` receives the "redirect" page resolved against the
// address ("/" when missing, or when it does not resolve to a valid http or https page). Every
// other address, and any failure, gives `listo` the address unchanged.
// `listo` runs exactly once, possibly later.
void preAutenticarEditor(const QString &url, const QUrl &documentos, const FijarCookie &fijar,
                         std::function<void(QString destino)> listo,
                         std::chrono::milliseconds espera = kEsperaCookie);

// Makes the main screen sign the editor in through the browser component before each pop-up.
void instalarPreAutenticador();
