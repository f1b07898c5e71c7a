// SPDX-License-Identifier: MIT
// A page for the program's context menu, find bar and zoom: a link, text fields (one with a
// misspelt Spanish word), a word repeated in the text, and the page's width and pixel ratio.
#include "sample_sites.h"

void agregarPaginasMenus(TablaRutas &rutas, const Sitios &)
{
    rutas.exacta(QStringLiteral("/pruebas/menus"), [](const Peticion &) {
        return Respuesta::html(QStringLiteral(
            "<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"utf-8\"><title>Menús</title>"
            "<style>body{font-family:sans-serif;margin:24px;color:#1c2430}"
            "a,input,textarea{display:block;margin:12px 0;font-size:16px}</style></head><body>"
            "<h1>Comunidad Los Olivos</h1>"
            "<p id=\"texto\">La cuota de la comunidad se paga cada mes. La cuota incluye la "
            "limpieza; la cuota extraordinaria se vota en la junta.</p>"
            "<a id=\"enlace\" href=\"/pruebas/destino?desde=menu\">Ver las cuotas</a>"
            "<input id=\"campo\" type=\"text\" value=\"\" style=\"width:300px\">"
            "<textarea id=\"ortografia\" spellcheck=\"true\" lang=\"es\" rows=\"2\" cols=\"30\">"
            "</textarea>"
            "</body></html>"));
    });
}
