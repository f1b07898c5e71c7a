// SPDX-License-Identifier: MIT
// Platforms whose login page acts by itself as soon as it has loaded, so that what it does
// comes without anyone touching the page: one opens the documents in the pop-up window, once
// per tab (the reload that follows the pop-up's closing shows the page alone); one copies a
// code to the clipboard; one sets the badge on the program's icon and shows a notification.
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
    // A platform that announces an incident: the badge at 3, then a notification replaced by
    // one with the same tag, whose click the page reports; the page then changes its address
    // and offers a download, neither of which leaves the document. Any other page below the
    // prefix is a plain page.
    rutas.prefijo(QStringLiteral("/pruebas/escritorio/"), [](const Peticion &p) {
        if (!p.ruta.endsWith(QLatin1String("/login")))
            return Respuesta::html(paginaQueActua(QString()));
        return Respuesta::html(paginaQueActua(QStringLiteral(
            "function informar(que, valor) {"
            "  fetch('/pruebas/escritorio-informe?que=' + que + '&valor=' + valor,"
            "    {cache: 'no-store'}).catch(function () {}); }"
            " navigator.setAppBadge(-1).catch(function (e) { informar('insignia', e.name); });"
            " navigator.setAppBadge(3).then(function () { informar('insignia', 'puesta'); });"
            " Notification.requestPermission().then(function (permiso) {"
            "  informar('permiso', permiso);"
            "  var primera = new Notification('Incidencia 42', {body: 'Ascensor averiado',"
            "    tag: 'incidencia-42'});"
            "  primera.onshow = function () {"
            "    var segunda = new Notification('Incidencia 42', {body: 'T\u00e9cnico en camino',"
            "      tag: 'incidencia-42'});"
            "    segunda.onshow = function () {"
            "      history.pushState({}, '', location.pathname + '?estado=visto');"
            "      location.assign('/descargas/cuotas.csv');"
            "      informar('notificacion', 'mostrada'); };"
            "    segunda.onclick = function () { informar('notificacion', 'pulsada'); };"
            "  };"
            " });")));
    });
    rutas.prefijo(QStringLiteral("/pruebas/copia-al-cargar/"), [](const Peticion &) {
        return Respuesta::html(paginaQueActua(QStringLiteral(
            "navigator.clipboard.writeText('VEC-2026-COPIA').then(function () {"
            " fetch('/pruebas/copia-hecha', {cache: 'no-store'}).catch(function () {}); });")));
    });
}
