// SPDX-License-Identifier: MIT
// The documents host: the token address and the editor's pages.
#include "sample_sites.h"

void agregarPaginasDocumentos(TablaRutas &rutas, const Sitios &)
{
    rutas.exacta(QStringLiteral("/auth/token"), [](const Peticion &p) {
        // The real host signs the editor in; here the page only shows where it would go.
        const QString destino = p.consulta.queryItemValue(QStringLiteral("redirect"),
                                                          QUrl::FullyDecoded);
        return Respuesta::html(QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Acceso</title></head>"
            "<body><h1 id=\"titulo\">Acceso al editor</h1><p id=\"destino\">%1</p></body></html>")
                                   .arg(destino.toHtmlEscaped()));
    });
    rutas.prefijo(QStringLiteral("/"), [](const Peticion &p) {
        const bool conSesion = p.cabecera("cookie").contains("auth_token=");
        return Respuesta::html(QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Editor</title></head>"
            "<body><h1 id=\"titulo\">Editor de documentos</h1><p id=\"ruta\">%1</p>"
            "<p id=\"sesion\">%2</p></body></html>")
                                   .arg(p.ruta.toHtmlEscaped(),
                                        conSesion ? QStringLiteral("con sesión")
                                                  : QStringLiteral("sin sesión")));
    });
}
