// SPDX-License-Identifier: MIT
// Pages that misbehave on purpose, as a broken or hostile page could: addresses for other
// programs, prints asked for again and again, a page made in memory, a message too long.
#include "sample_sites.h"

#include <QTcpSocket>

namespace {

// The page the real program is started at for the hostile cases: each key does what a broken or
// hostile page would, and the page reports what it saw as requests the platform logs
// (/pruebas/hostil/resultado?que=...&valor=...). The red square hands a file share's address to
// the browser when clicked; the square at the right blinks while a long message is sent, so a
// stalled window shows on screen.
const char *const kPaginaPrograma = R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>Pruebas</title>%1<style>
html,body{margin:0;height:100%;background:#FFFFFF}
#compartida{position:fixed;left:0;top:0;width:240px;height:160px;background:#DC2626;border:0}
#latido{position:fixed;right:0;top:0;width:160px;height:160px;background:#10B981}
embed{position:fixed;left:0;bottom:0;width:300px;height:200px}
</style></head><body><button id="compartida"></button><div id="latido"></div>
<form id="formulario" method="post" action="/pruebas/hostil/formulario" target="_blank">
<input type="hidden" name="asunto" value="Junta de marzo">
<input type="hidden" name="importe" value="1250"></form><script>
var cuenta = 0;
function informar(que, valor) {
  fetch('/pruebas/hostil/resultado?que=' + encodeURIComponent(que) + '&valor='
    + encodeURIComponent(String(valor)) + '&n=' + (++cuenta), {cache: 'no-store'});
}
document.getElementById('compartida').addEventListener('click', function (e) {
  e.stopPropagation();
  location = 'smb://127.0.0.1/compartida/programa.exe';
});
document.addEventListener('click', function () { informar('clic', 1); });
function conPdf(src) {
  var e = document.createElement('embed');
  e.type = 'application/pdf';
  e.src = src;
  document.body.appendChild(e);
}
function repetir(ms) {
  var n = 0, inicio = Date.now();
  var t = setInterval(function () {
    if (Date.now() - inicio >= ms) {
      clearInterval(t);
      informar('pedidas', n);
      // Behind every print message on the page's channel: once the pop-up opens, the program
      // has dealt with them all.
      external.JavaScriptChannel('vecinaraVentana',
        location.origin + '/pruebas/hostil/tras?de=fin');
      return;
    }
    n++;
    print();
  }, 50);
}
function latir(ms) {
  var l = document.getElementById('latido'), inicio = Date.now();
  var t = setInterval(function () {
    l.style.background = l.style.background === 'rgb(245, 158, 11)' ? '#10B981' : '#F59E0B';
    if (Date.now() - inicio >= ms) {
      clearInterval(t);
      l.style.background = '#10B981';
    }
  }, 100);
}
var enMemoria = '<!doctype html><title>En memoria</title><body style="background:#FFFFFF">'
  + '<h1>En memoria</h1><script>addEventListener("load", function () {'
  + ' setTimeout(function () { print(); }, 300); });'
  + ' addEventListener("keydown", function () {'
  + ' location.replace(location.origin + "/pruebas/hostil/programa/es/login"); });</'
  + 'script>';
var acciones = {
  m: function () { location = 'mailto:admin@example.com'; },
  d: function () { informar('donde', location.href); },
  p: function () { repetir(10000); },
  q: function () {
    conPdf('/documentos/informe.pdf?mb=1');
    repetir(3000);
  },
  i: function () {
    conPdf('/documentos/informe.pdf?mb=1');
    print();
  },
  l: function () {
    conPdf('/pruebas/hostil/pdf-lento');
    print();
    setTimeout(function () { window.open('/pruebas/hostil/tras?de=pdf'); }, 2000);
  },
  b: function () {
    location = URL.createObjectURL(new Blob([enMemoria], {type: 'text/html'}));
  },
  w: function () {
    latir(6000);
    setTimeout(function () {
      external.JavaScriptChannel('vecinaraVentana', location.origin + '/?'
        + 'x'.repeat(3000000));
      window.open('/pruebas/hostil/tras?de=enorme');
    }, 500);
  },
  f: function () { document.getElementById('formulario').submit(); }
};
document.addEventListener('keydown', function (e) {
  informar('tecla', e.key);
  if (acciones[e.key]) {
    e.preventDefault();
    acciones[e.key]();
  }
});
</script></body></html>)";

} // namespace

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

    rutas.exacta(QStringLiteral("/pruebas/hostil/programa/es/login"), [](const Peticion &) {
        return Respuesta::html(QString::fromUtf8(kPaginaPrograma).arg(scriptPintada()));
    });
    rutas.exacta(QStringLiteral("/pruebas/hostil/resultado"), [](const Peticion &) {
        Respuesta r;
        r.estado = 204;
        return r;
    });
    // Where a pop-up opened by the page goes.
    rutas.exacta(QStringLiteral("/pruebas/hostil/tras"), [](const Peticion &) {
        return Respuesta::html(
            paginaPrueba(QStringLiteral("Tras"), QStringLiteral("<h1>Tras</h1>")));
    });
    // A form sent here is answered with a page whose address carries the method and the body
    // received, so the log shows whether the body arrived.
    rutas.exacta(QStringLiteral("/pruebas/hostil/formulario"), [](const Peticion &p) {
        Respuesta r = Respuesta::redireccion(
            QStringLiteral("/pruebas/hostil/formulario-recibido?metodo=%1&cuerpo=%2")
                .arg(QString::fromLatin1(p.metodo),
                    QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(p.cuerpo)))));
        r.estado = 303;
        return r;
    });
    rutas.exacta(QStringLiteral("/pruebas/hostil/formulario-recibido"), [](const Peticion &) {
        return Respuesta::html(paginaPrueba(QStringLiteral("Recibido"),
            QStringLiteral("<h1>Formulario recibido</h1><script>"
                           "fetch('/pruebas/hostil/resultado?que=opener&valor='"
                           " + (window.opener === null ? 'ninguno' : 'presente'));</script>")));
    });
    // A PDF whose body stops after its first megabyte, with three more announced.
    rutas.exacta(QStringLiteral("/pruebas/hostil/pdf-lento"), [](const Peticion &) {
        Respuesta r;
        r.tipo = "application/pdf";
        r.longitud = qint64(4) << 20;
        r.flujo
            = [](QTcpSocket *socket) { socket->write("%PDF-1.4\n" + QByteArray(1 << 20, 'x')); };
        return r;
    });
    // Under this address the server answers only with its own error page, in a colour of its
    // own that fills the window.
    rutas.prefijo(QStringLiteral("/pruebas/hostil/ausente/"), [](const Peticion &) {
        Respuesta r = Respuesta::html(QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>No existe</title></head>"
            "<body style=\"margin:0;height:100vh;background:#7C3AED\"><h1>404</h1></body>"
            "</html>"));
        r.estado = 404;
        return r;
    });
}
