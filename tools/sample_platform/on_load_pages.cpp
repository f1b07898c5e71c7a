// SPDX-License-Identifier: MIT
// Platforms whose login page acts by itself as soon as it has loaded, so that what it does
// comes without anyone touching the page: one opens the documents in the pop-up window, once
// per tab (the reload that follows the pop-up's closing shows the page alone); one copies a
// code to the clipboard.
#include "sample_sites.h"

namespace {

QString paginaQueActua(const QString &accion)
{
    // The login page's blue over the whole view, as the tests look for it on screen.
    return paginaPrueba(QStringLiteral("Vecinara"),
        QStringLiteral("<style>body{background:#1f4e8c;color:#fff}</style>"
                       "<h1 id=\"titulo\">Vecinara</h1>%1"
                       "<script>addEventListener('load', function () { %2 });</script>")
            .arg(scriptPintada(), accion));
}

} // namespace

void agregarPaginasAlCargar(TablaRutas &rutas, const Sitios &sitios)
{
    // The program's home address under each prefix: <prefix><language>/login.
    rutas.prefijo(QStringLiteral("/pruebas/ventana-al-cargar/"), [sitios](const Peticion &) {
        return Respuesta::html(
            paginaQueActua(QStringLiteral("if (sessionStorage.getItem('ventanaAbierta')) return;"
                                          " sessionStorage.setItem('ventanaAbierta', '1');"
                                          " window.open('%1/documentos/acta');")
                               .arg(sitios.documentos)));
    });
    rutas.prefijo(QStringLiteral("/pruebas/copia-al-cargar/"), [](const Peticion &) {
        return Respuesta::html(paginaQueActua(QStringLiteral(
            "navigator.clipboard.writeText('VEC-2026-COPIA').then(function () {"
            " fetch('/pruebas/copia-hecha', {cache: 'no-store'}).catch(function () {}); });")));
    });
}
