// SPDX-License-Identifier: MIT
// A site outside the platform (maps, videos): embedded in place.
#include "sample_sites.h"

void agregarPaginasAjenas(TablaRutas &rutas, const Sitios &)
{
    rutas.prefijo(QStringLiteral("/"), [](const Peticion &p) {
        return Respuesta::html(QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sitio ajeno</title></head>"
            "<body><h1 id=\"titulo\">Sitio ajeno</h1><p id=\"ruta\">%1</p></body></html>")
                                   .arg(p.ruta.toHtmlEscaped()));
    });
}
