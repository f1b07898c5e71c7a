// SPDX-License-Identifier: MIT
// The signal a page sends once it is painted: a request, logged like every other, that the
// start-up benchmark waits for whatever program shows the page (the desktop program, a bare
// Qt WebEngine program, a browser).
#include "sample_sites.h"

QString scriptPintada()
{
    // Two animation frames after the load: the first frame with the page is then on screen.
    return QStringLiteral(
        "<script>addEventListener('load', function () {"
        " requestAnimationFrame(function () { requestAnimationFrame(function () {"
        " fetch('/pintada', {cache: 'no-store'}).catch(function () {}); }); }); });</script>");
}

void agregarPaginasSenales(TablaRutas &rutas, const Sitios &)
{
    rutas.exacta(QStringLiteral("/pintada"), [](const Peticion &) {
        Respuesta r;
        r.tipo = "text/plain; charset=utf-8";
        return r;
    });
}
