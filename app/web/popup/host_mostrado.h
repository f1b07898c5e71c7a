// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

// The site a page is from, as the program names it to the user (the pop-up's title bar, the
// title of a page's dialogs): honest about who it is. A host shows in Unicode only where none
// of its labels could pass for another name, as a browser's address bar decides, else in its
// ASCII (punycode) form; a long one is cut at its start, so that its registrable domain, the
// part a site's owner cannot choose freely, always shows.
namespace HostMostrado {

// A host shown, split where its registrable domain starts.
struct Partes {
    // The labels before the registrable domain, with their final dot; often empty.
    QString subdominio;
    // The registrable domain ("vecinara.com", "example.co.uk"); the whole host where it has
    // none (an address, "localhost", a public suffix itself).
    QString dominio;
    // ":8443" when the port is not the scheme's own, else empty.
    QString puerto;

    [[nodiscard]] QString host() const { return subdominio + dominio; }
    [[nodiscard]] QString sitio() const { return subdominio + dominio + puerto; }
};

// The host of `url` as shown, in parts; all empty when it has no host. An IPv6 address comes in
// brackets.
[[nodiscard]] Partes partes(const QUrl &url);
// The host as shown.
[[nodiscard]] QString host(const QUrl &url);
// The host as shown, with ":port" when the port is not the scheme's own.
[[nodiscard]] QString sitio(const QUrl &url);
// The site cut at its start to at most `maximo` characters, an ellipsis in place of what went;
// never into its registrable domain or its port, which show whole however long.
[[nodiscard]] QString sitioRecortado(const QUrl &url, qsizetype maximo);
// Whether one label, in Unicode, may be shown so: a single script or an allowed mix of them,
// nothing invisible, no mixed digits, and not made only of letters that look like ASCII ones
// (unless it is under a top-level domain of its own script). `tld` is the host's last label,
// in Unicode.
[[nodiscard]] bool unicodeSeguro(const QString &etiqueta, const QString &tld);

} // namespace HostMostrado
