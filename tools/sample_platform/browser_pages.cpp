// SPDX-License-Identifier: MIT
// Pages that exercise what the embedded browser does around the pages: keys a page keeps for
// itself, windows opened from the pop-up's page, and cookies of both lifetimes.
#include "sample_sites.h"

QString paginaPrueba(const QString &titulo, const QString &cuerpo)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;margin:24px;color:#1c2430}"
                          "a,button{display:inline-block;margin:8px;padding:8px;font-size:16px}"
                          "</style></head><body>%2</body></html>")
        .arg(titulo, cuerpo);
}

void agregarPaginasNavegador(TablaRutas &rutas, const Sitios &)
{
    // A page that would keep F5 for itself (a spreadsheet-like screen refreshing its data): the
    // program's reload keys reach the program first all the same.
    rutas.exacta(QStringLiteral("/pruebas/teclas"), [](const Peticion &) {
        return Respuesta::html(paginaPrueba(QStringLiteral("Teclas"),
            QStringLiteral(
                "<h1>Teclas propias</h1><input id=\"campo\" autofocus><script>"
                "document.addEventListener('keydown', function (e) {"
                "  if (e.key === 'F5') { e.preventDefault(); fetch('/pruebas/teclas/f5-propia'); }"
                "});</script>")));
    });
    // What a page inside the pop-up opens: a link with a target and a window opening.
    rutas.exacta(QStringLiteral("/pruebas/abre-ventanas"), [](const Peticion &) {
        return Respuesta::html(paginaPrueba(QStringLiteral("Abre ventanas"),
            QStringLiteral(
                "<h1>Abre ventanas</h1>"
                "<a id=\"blanco\" href=\"/pruebas/destino?desde=blanco\" target=\"_blank\">nueva "
                "pestaña</a>"
                "<button id=\"abrir\" onclick=\"window.open('/pruebas/destino?desde=open')\">"
                "abrir ventana</button>")));
    });
}

void agregarPaginasCookies(TablaRutas &rutas, const Sitios &)
{
    // Any page below sets a session cookie and a persistent one, unless the browser already sent
    // one of them: a later visit shows which survived.
    rutas.prefijo(QStringLiteral("/pruebas/cookies/"), [](const Peticion &p) {
        Respuesta r = Respuesta::html(paginaPrueba(
            QStringLiteral("Cookies"), QStringLiteral("<h1 id=\"titulo\">Cookies</h1>")));
        const QByteArray enviadas = p.cabecera("cookie");
        if (!enviadas.contains("sesion=") && !enviadas.contains("persistente=")) {
            r.cabeceras.append(
                qMakePair(QByteArray("Set-Cookie"), QByteArray("sesion=abierta; Path=/")));
            r.cabeceras.append(qMakePair(QByteArray("Set-Cookie"),
                QByteArray("persistente=guardada; Path=/; Max-Age=86400")));
        }
        return r;
    });
}
