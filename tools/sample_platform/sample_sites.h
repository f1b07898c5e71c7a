// SPDX-License-Identifier: MIT
#pragma once

#include "http_server.h"

// Addresses of the three sample hosts, as pages link to them.
struct Sitios {
    QString plataforma; // e.g. http://127.0.0.1:8470
    QString documentos; // e.g. http://docs.localhost:8471
    QString ajeno;      // e.g. http://127.0.0.2:8472
};

// A plain test page: the title, then the body's markup as it stands.
QString paginaPrueba(const QString &titulo, const QString &cuerpo);

// Each host's pages come from one registration function; a new group of routes (for example
// the update manifest) adds a function of its own in a source file of its own.
void agregarPaginasPlataforma(TablaRutas &rutas, const Sitios &sitios);
void agregarPaginasDocumentos(TablaRutas &rutas, const Sitios &sitios);
void agregarPaginasAjenas(TablaRutas &rutas, const Sitios &sitios);
// How the sample platform publishes its demo release.
struct Publicacion {
    // The build the manifest offers; none when it is 0.
    qint64 build = 0;
    // The build the publisher signed the release for; 0: the offered one. Another one is an
    // older signed release relabelled as a newer build (a server broken into).
    qint64 firmadaPara = 0;
    // The release's installer replaced by another program, with its own digest in the manifest
    // beside the genuine signature (a server broken into).
    bool instaladorSustituido = false;
};
// The update manifest and its demo installer.
void agregarPaginasActualizacion(TablaRutas &rutas, const Sitios &sitios, const Publicacion &p);
// Pages for the embedded browser's own behaviour (platform host) and for cookie lifetimes
// (documents host, which logs the cookies it receives).
void agregarPaginasNavegador(TablaRutas &rutas, const Sitios &sitios);
void agregarPaginasCookies(TablaRutas &rutas, const Sitios &sitios);
// Pages that misbehave on purpose (platform host): other programs' addresses, endless prints.
void agregarPaginasHostiles(TablaRutas &rutas, const Sitios &sitios);
// The painted signal: a script for a page's head that requests /pintada two animation frames
// after the page has loaded, and the route that answers it.
QString scriptPintada();
void agregarPaginasSenales(TablaRutas &rutas, const Sitios &sitios);
// Pages that ask the user things (script dialogs, files, notifications), on the platform host
// and, for a foreign origin's requests, on the foreign site.
void agregarPaginasDialogos(TablaRutas &plataforma, TablaRutas &ajenas, const Sitios &sitios);
// Files offered for download: an attachment, a receipt, hostile names, a body that breaks off,
// a slow one, a large one, and one made by the page's script.
void agregarPaginasDescargas(TablaRutas &rutas, const Sitios &sitios);
// Pages that print as report and print libraries do (written windows, hidden frames), save
// what their script makes, and open windows in a loop (platform host); a page that prints by
// itself every two seconds (foreign site).
void agregarPaginasImpresion(TablaRutas &plataforma, TablaRutas &ajenas, const Sitios &sitios);
// A page for the context menu, find bar and zoom of the browser views (platform host).
void agregarPaginasMenus(TablaRutas &rutas, const Sitios &sitios);
// Pages that try what only the platform's pages may do (platform host, under /pruebas/poderes/,
// and the foreign site): the clipboard, the full screen, the editor's sign-in, the channels.
void agregarPaginasPoderes(TablaRutas &plataforma, TablaRutas &ajenas, const Sitios &sitios);
// Login pages that act by themselves once loaded (platform host): one opens the documents in
// the pop-up window (/pruebas/ventana-al-cargar/), one copies a code (/pruebas/copia-al-cargar/).
void agregarPaginasAlCargar(TablaRutas &rutas, const Sitios &sitios);
