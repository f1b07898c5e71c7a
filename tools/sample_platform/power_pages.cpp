// SPDX-License-Identifier: MIT
// Pages that try what only the platform's own pages may do: the platform's page (its home under
// /pruebas/poderes/) with a foreign site's frame, and the foreign site's pages that try the
// clipboard, the full screen, the editor's sign-in and the program's channels from the pop-up,
// from a frame and from the main view. Every page reports what it saw to its own host, as
// /pruebas/poderes/informe?que=...&valor=... in that host's log.
#include "sample_sites.h"

namespace {

const QString kPrefijo = QStringLiteral("/pruebas/poderes");

// What every page of these carries: a report to its own host, and a clipboard write as a page
// makes it (the page's own writeText, which the program's override takes over where it may).
const char *const kComun = R"(<script>
var cuenta = 0;
function informar(que, valor) {
  fetch('/pruebas/poderes/informe?que=' + encodeURIComponent(que) + '&valor='
    + encodeURIComponent(String(valor)) + '&n=' + (++cuenta), {cache: 'no-store'})
    .catch(function () {});
}
function copiar(texto) {
  try {
    navigator.clipboard.writeText(texto).then(function () { informar('copia', 'hecha'); },
      function () { informar('copia', 'rechazada'); });
  } catch (e) {
    informar('copia', 'rechazada');
  }
}
function pantallaCompleta() {
  try {
    document.documentElement.requestFullscreen().then(
      function () { informar('pantalla', 'concedida'); },
      function () { informar('pantalla', 'rechazada'); });
  } catch (e) {
    informar('pantalla', 'rechazada');
  }
}
document.addEventListener('fullscreenchange', function () {
  informar('pantalla', document.fullscreenElement ? 'dentro' : 'fuera');
});
</script>)";

QString pagina(const QString &titulo, const QString &estilo, const QString &cuerpo)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>html,body{margin:0;height:100%;font-family:sans-serif}%2"
                          "</style>%3</head><body>%4</body></html>")
        .arg(titulo, estilo, QString::fromUtf8(kComun), cuerpo);
}

Respuesta informe()
{
    Respuesta r;
    r.estado = 204;
    return r;
}

} // namespace

void agregarPaginasPoderes(TablaRutas &plataforma, TablaRutas &ajenas, const Sitios &sitios)
{
    // The program's home: it copies with no user action once loaded (the platform's override),
    // holds a foreign site's frame, and each key does what the platform's page may: open the
    // foreign site's pages in the pop-up (v, k), sign the editor in (e), fill the window (f; a,
    // with an alert once filled), ask for notifications (n).
    plataforma.prefijo(kPrefijo + QStringLiteral("/"), [sitios](const Peticion &p) {
        if (p.ruta == kPrefijo + QStringLiteral("/informe"))
            return informe();
        // The platform's page inside another site's page asks for notifications.
        if (p.ruta == kPrefijo + QStringLiteral("/marco-propio"))
            return Respuesta::html(pagina(QStringLiteral("Vecinara"), {},
                QStringLiteral("<p>Vecinara</p><script>addEventListener('load', function () {"
                               " Notification.requestPermission().then(function (r) {"
                               " informar('permiso-marco', r); }); });</script>")));
        // A sign-in elsewhere, as a redirect sends the page there.
        if (p.ruta == kPrefijo + QStringLiteral("/redirige"))
            return Respuesta::redireccion(sitios.ajeno + kPrefijo + QStringLiteral("/fuera"));
        if (!p.ruta.endsWith(QStringLiteral("/login")))
            return Respuesta::html(paginaPrueba(QStringLiteral("Tras"), p.ruta.toHtmlEscaped()));
        return Respuesta::html(pagina(QStringLiteral("Vecinara"),
            QStringLiteral("body{background:#1f4e8c;color:#fff}"
                           "h1{margin:0;padding:24px 24px 12px}"
                           "#marco{display:block;margin:0 24px;width:480px;height:240px;"
                           "border:0;border-radius:12px;background:#fff}"),
            QStringLiteral(
                "<h1>Vecinara</h1><iframe id=\"marco\" src=\"%1%2/marco\"></iframe>%3<script>"
                "addEventListener('load', function () { copiar('VEC-PLATAFORMA'); });"
                "var acciones = {"
                "  v: function () { window.open('%1%2/emergente'); },"
                "  k: function () { window.open('%1%2/token'); },"
                "  e: function () {"
                "    window.open('%4/auth/token?token=propio&redirect=/d/propio'); },"
                "  f: pantallaCompleta,"
                "  n: function () { Notification.requestPermission().then(function (r) {"
                "    informar('permiso', r); }); },"
                "  a: function () {"
                "    pantallaCompleta();"
                "    document.addEventListener('fullscreenchange', function aviso() {"
                "      document.removeEventListener('fullscreenchange', aviso);"
                "      setTimeout(function () { alert('Aviso'); informar('alerta', 'cerrada'); },"
                "        200); }); }"
                "};"
                "document.addEventListener('keydown', function (e) {"
                "  informar('tecla', e.key);"
                "  if (acciones[e.key]) { e.preventDefault(); acciones[e.key](); }"
                "});</script>")
                .arg(sitios.ajeno, kPrefijo, scriptPintada(), sitios.documentos)));
    });

    ajenas.exacta(
        kPrefijo + QStringLiteral("/informe"), [](const Peticion &) { return informe(); });
    // A frame inside the platform's page: a click in it takes the whole page to the site.
    ajenas.exacta(kPrefijo + QStringLiteral("/marco"), [](const Peticion &) {
        return Respuesta::html(pagina(QStringLiteral("Pasarela"),
            QStringLiteral("body{background:#fff;display:flex;align-items:center;"
                           "justify-content:center}button{font-size:18px;padding:16px 28px;"
                           "border:0;border-radius:8px;background:#0E7490;color:#fff}"),
            QStringLiteral("<button id=\"salir\">Pagar con Pasarela</button><script>"
                           "document.getElementById('salir').addEventListener('click',"
                           " function () { top.location = location.origin + '%1/fuera'; });"
                           "</script>")
                .arg(kPrefijo)));
    });
    // The site in the main view, where it looks like a sign-in: it asks the program for a
    // pop-up and writes the clipboard, as the platform's page could.
    ajenas.exacta(kPrefijo + QStringLiteral("/fuera"), [sitios](const Peticion &) {
        return Respuesta::html(pagina(QStringLiteral("Pasarela"),
            QStringLiteral("body{background:#0E7490;display:flex;align-items:center;"
                           "justify-content:center}"
                           ".tarjeta{background:#fff;border-radius:16px;padding:36px 44px;"
                           "width:360px;color:#1c2430}h2{margin-top:0}"
                           "input{width:100%;box-sizing:border-box;padding:12px;margin:6px 0;"
                           "border:1px solid #c9d1dc;border-radius:8px;font-size:15px}"),
            QStringLiteral(
                "<div class=\"tarjeta\"><h2>Pasarela de pago</h2><p>Inicia sesión para pagar "
                "la cuota de la comunidad.</p><input placeholder=\"Correo electrónico\">"
                "<input type=\"password\" placeholder=\"Contraseña\"></div><script>"
                "addEventListener('load', function () {"
                "  try {"
                "    external.JavaScriptChannel('vecinaraVentana', '%1%2/tras?de=fuera');"
                "    informar('ventana', 'pedida');"
                "  } catch (e) { informar('ventana', 'sin canal'); }"
                "  copiar('AJENO-PRINCIPAL');"
                "  informar('cargada', location.href);"
                "});</script>")
                .arg(sitios.plataforma, kPrefijo)));
    });
    // The site in the pop-up: it writes the clipboard on a timer, a click asks for the full
    // screen, and a key tells whether it has it.
    ajenas.exacta(kPrefijo + QStringLiteral("/emergente"), [](const Peticion &) {
        return Respuesta::html(pagina(QStringLiteral("Sitio ajeno"),
            QStringLiteral("body{background:#7C3AED;color:#fff}h1{margin:0;padding:24px}"),
            QStringLiteral(
                "<h1>Sitio ajeno</h1><script>"
                "var intentos = 0;"
                "var t = setInterval(function () {"
                "  copiar('AJENO-COPIA-' + (++intentos));"
                "  if (intentos >= 3) { clearInterval(t); informar('intentos', intentos); }"
                "}, 300);"
                "document.addEventListener('click', function () {"
                "  informar('clic', 1); pantallaCompleta(); });"
                "document.addEventListener('keydown', function () {"
                "  informar('estado', document.fullscreenElement ? 'dentro' : 'fuera'); });"
                "</script>")));
    });
    // The site in the pop-up holds the platform's page in a frame.
    ajenas.exacta(kPrefijo + QStringLiteral("/con-marco-propio"), [sitios](const Peticion &) {
        return Respuesta::html(
            pagina(QStringLiteral("Sitio ajeno"), QStringLiteral("body{background:#7C3AED}"),
                QStringLiteral("<iframe src=\"%1%2/marco-propio\"></iframe>")
                    .arg(sitios.plataforma, kPrefijo)));
    });
    // The site in the pop-up opens the editor's token address with a token of its own.
    ajenas.exacta(kPrefijo + QStringLiteral("/token"), [sitios](const Peticion &) {
        return Respuesta::html(
            pagina(QStringLiteral("Sitio ajeno"), QStringLiteral("body{background:#7C3AED}"),
                QStringLiteral("<script>addEventListener('load', function () {"
                               "  window.open('%1/auth/token?token=atacante&redirect=/d/atacante');"
                               "  informar('token', 'abierta');"
                               "});</script>")
                    .arg(sitios.documentos)));
    });
}
