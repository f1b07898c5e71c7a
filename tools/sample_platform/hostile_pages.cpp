// SPDX-License-Identifier: MIT
// Pages that misbehave on purpose, as a broken or hostile page could: addresses for other
// programs, prints asked for again and again, a page made in memory, a message too long.
#include "sample_sites.h"

void agregarPaginasHostiles(TablaRutas &rutas, const Sitios &)
{
    // A click anywhere hands a file share's address to the browser; the mail link is ordinary.
    rutas.exacta(QStringLiteral("/pruebas/hostil/esquemas"), [](const Peticion &) {
        return Respuesta::html(paginaPrueba(QStringLiteral("Esquemas"),
            QStringLiteral(
                "<h1>Esquemas</h1><button id=\"compartida\">abrir</button>"
                "<a id=\"correo\" href=\"mailto:admin@example.com\">correo</a><script>"
                "document.getElementById('compartida').addEventListener('click', function () {"
                "  location = 'smb://127.0.0.1/compartida/programa.exe';"
                "});</script>")));
    });
    // print() every 50 ms for `ms` milliseconds (10 s unless told), over a PDF when `pdf=1`;
    // window.__fin tells when the page has stopped asking.
    rutas.exacta(QStringLiteral("/pruebas/hostil/imprimir-sin-fin"), [](const Peticion &p) {
        const int ms = p.consulta.hasQueryItem(QStringLiteral("ms"))
            ? p.consulta.queryItemValue(QStringLiteral("ms")).toInt()
            : 10000;
        const bool pdf = p.consulta.queryItemValue(QStringLiteral("pdf")) == QLatin1String("1");
        return Respuesta::html(paginaPrueba(QStringLiteral("Imprimir sin fin"),
            QStringLiteral("<h1>Imprimir sin fin</h1>%1<script>"
                           "window.empezar = function () {"
                           "  var n = 0, inicio = Date.now();"
                           "  var t = setInterval(function () {"
                           "    if (Date.now() - inicio >= %2) {"
                           "      clearInterval(t); window.__pedidas = n; window.__fin = true;"
                           "      return;"
                           "    }"
                           "    n++; print();"
                           "  }, 50);"
                           "};</script>")
                .arg(pdf ? QStringLiteral("<embed id=\"pdf\" type=\"application/pdf\" "
                                          "src=\"/documentos/informe.pdf?mb=1\" "
                                          "style=\"width:90%;height:300px\">")
                         : QString())
                .arg(ms)));
    });
    // A page the server answers with its own error page: what a proxy or a moved page sends.
    rutas.exacta(QStringLiteral("/pruebas/hostil/no-existe"), [](const Peticion &) {
        Respuesta r = Respuesta::html(paginaPrueba(QStringLiteral("No existe"),
            QStringLiteral("<h1 id=\"titulo\">Esta página no existe</h1>")));
        r.estado = 404;
        return r;
    });
    // A page made in memory, shown as the top document: it is no PDF and has no address
    // another program could open.
    rutas.exacta(QStringLiteral("/pruebas/hostil/blob"), [](const Peticion &) {
        return Respuesta::html(paginaPrueba(QStringLiteral("Blob"),
            QStringLiteral("<h1>Blob</h1><script>window.irAlBlob = function () {"
                           "  location = URL.createObjectURL(new Blob("
                           "    ['<!doctype html><title>En memoria</title><h1>En memoria</h1>'],"
                           "    {type: 'text/html'}));"
                           "};</script>")));
    });
}
