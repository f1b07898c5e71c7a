// SPDX-License-Identifier: MIT
// Pages that print the way report and print libraries do: a window the page writes and prints,
// a hidden frame holding a PDF (made in memory or at its own address), a hidden frame with a
// part of the page; files the page's script makes and saves; a page that opens windows in a
// loop; and, on the foreign site, a page that prints by itself every two seconds.
#include "sample_sites.h"

#include <QUrlQuery>

namespace {

// The report's style sheet: on paper the note meant for the screen goes, and a long table's
// rows keep a fixed height, 14 of them to an A4 sheet (297 mm).
const char *const kHojaInforme = R"(body { font-family: sans-serif; margin: 0 }
table { border-collapse: collapse; width: 100% }
tr.fila { height: 20mm; break-inside: avoid }
td { padding: 0 4mm; border-bottom: 1px solid #999 }
@media print { .solo-pantalla { display: none } }
)";

// The page the real program is started at for the print cases: each key does what a page built
// on a report or print library does, and the page reports what it saw as requests the platform
// logs (/pruebas/impresion/resultado?que=...&valor=...).
const char *const kPaginaPrograma = R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>Panel</title>%1<style>body{margin:0;background:#FFFFFF;font-family:sans-serif}</style>
</head><body><h1>Panel de administración</h1><p>Resumen de la comunidad Alameda</p><script>
var cuenta = 0;
function informar(que, valor) {
  fetch('/pruebas/impresion/resultado?que=' + encodeURIComponent(que) + '&valor='
    + encodeURIComponent(String(valor)) + '&n=' + (++cuenta), {cache: 'no-store'});
}
var AJENA = '%2';
// The report a data-table library prints: a window with no address, written, printed a moment
// later (its styles have loaded), then closed.
function informe(filas, largas) {
  var cuerpo = '<h1>Informe de cuotas</h1><p class="solo-pantalla">Nota solo para la pantalla</p>'
    + '<table>';
  if (largas) {
    cuerpo = '<table>';
  }
  for (var i = 1; i <= filas; i++) {
    cuerpo += '<tr class="' + (largas ? 'fila' : '') + '"><td>Tesorería fila ' + i
      + '</td><td>Propietario ' + i + '</td><td>' + (100 + i) + ',50</td></tr>';
  }
  return cuerpo + '</table>';
}
function ventanaEscrita(filas, largas, alMomento) {
  var w = window.open('', '');
  informar('ventana', w ? 'si' : 'no');
  // Absolute, as such libraries write them: a window with no address has no base of its own.
  var estilos = '<title>Informe</title><link rel="stylesheet" href="'
    + location.origin + '/pruebas/impresion/informe.css">';
  // Some write the whole document and print it at once, in the same run of their script.
  if (alMomento) {
    w.document.write('<!DOCTYPE html><html><head>' + estilos + '</head><body>'
      + informe(filas, largas) + '</body></html>');
    w.document.close();
    w.print();
    w.close();
    return;
  }
  w.document.close();
  w.document.head.innerHTML = estilos;
  w.document.body.innerHTML = informe(filas, largas);
  w.setTimeout(function () {
    w.print();
    w.close();
  }, 1000);
}
// A print helper's hidden frame, printed from its load handler.
function marcoOculto() {
  var marco = document.createElement('iframe');
  marco.setAttribute('style', 'visibility:hidden;height:0;width:0;position:absolute;border:0');
  return marco;
}
function imprimirAlCargar(marco) {
  marco.onload = function () {
    marco.contentWindow.focus();
    marco.contentWindow.print();
    informar('marco', 'impreso');
  };
}
function pdfEnMarco(direccion) {
  var marco = marcoOculto();
  imprimirAlCargar(marco);
  marco.setAttribute('src', direccion);
  document.body.appendChild(marco);
}
var RECIBO = '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Recibo</title></head>'
  + '<body><h2>Recibo de cuota</h2><p>Comunidad Alameda, piso 3ºB</p>'
  + '<p>Importe: 120,50 euros</p></body></html>';
var acciones = {
  v: function () { ventanaEscrita(12, false); },
  w: function () { ventanaEscrita(12, false, true); },
  l: function () { ventanaEscrita(700, true); },
  f: function () {
    fetch('/documentos/informe.pdf?mb=1').then(function (r) { return r.blob(); })
      .then(function (b) { pdfEnMarco(URL.createObjectURL(b)); });
  },
  g: function () { pdfEnMarco('/descargas/recibo.pdf'); },
  m: function () {
    var marco = marcoOculto();
    imprimirAlCargar(marco);
    marco.srcdoc = RECIBO;
    document.body.appendChild(marco);
  },
  n: function () {
    var marco = marcoOculto();
    document.body.appendChild(marco);
    var doc = marco.contentWindow.document;
    doc.open();
    doc.write(RECIBO);
    doc.close();
    setTimeout(function () {
      marco.contentWindow.focus();
      marco.contentWindow.print();
      informar('marco', 'impreso');
    }, 300);
  },
  o: function () {
    var marco = marcoOculto();
    imprimirAlCargar(marco);
    marco.src = '/pruebas/impresion/recibo';
    document.body.appendChild(marco);
  },
  c: function () {
    var ventanas = [];
    for (var i = 0; i < 100; i++) {
      ventanas.push(window.open(''));
    }
    setTimeout(function () {
      informar('abiertas', ventanas.filter(function (w) { return w && !w.closed; }).length);
    }, 2000);
  },
  x: function () {
    var datos = new Blob(['Propietario;Cuota\nMar\u00eda N\u00fa\u00f1ez;120,50\n'],
      {type: 'text/csv'});
    var a = document.createElement('a');
    a.href = URL.createObjectURL(datos);
    a.download = 'cuotas.csv';
    document.body.appendChild(a);
    a.click();
    a.remove();
  },
  y: function () {
    var a = document.createElement('a');
    a.href = 'data:text/plain;charset=utf-8,' + encodeURIComponent('Saldo: 1.250,00\n');
    a.setAttribute('download', 'saldo.txt');
    document.body.appendChild(a);
    a.click();
    a.remove();
  },
  a: function () { window.open(AJENA + '/pruebas/imprime-cada-2s'); },
  r: function () { location = '/pruebas/impresion/informe-escrito?paginas=3'; }
};
document.addEventListener('keydown', function (e) {
  informar('tecla', e.key);
  if (acciones[e.key]) {
    e.preventDefault();
    acciones[e.key]();
  }
});
</script></body></html>)";

// The written report's own script: it tells the platform it is on screen, and Backspace takes
// it back to the page that wrote it.
const char *const kScriptInforme
    = "requestAnimationFrame(function () {"
      " requestAnimationFrame(function () { fetch(location.origin"
      " + \"/pruebas/impresion/resultado?que=informe&valor=listo\", {cache: \"no-store\"}); }); });"
      " addEventListener(\"keydown\", function (e) { if (e.key === \"Backspace\") {"
      " location.replace(location.origin + \"/pruebas/impresion/programa/es/login\"); } });";

// A report of `paginas` A4 sheets that the page writes and shows as its own document (made in
// memory, with no web address): what Control+P then prints is what the engine lays out. Its
// title and 14 rows to a sheet, less the title's row on the first.
QString informeEscrito(int paginas)
{
    return paginaPrueba(QStringLiteral("Informe escrito"),
        QStringLiteral(
            "<p>Preparando el informe…</p><script>"
            "var filas = '';"
            "for (var i = 1; i <= %1; i++) {"
            "  filas += '<tr class=\"fila\"><td>Tesorería fila ' + i + '</td><td>Propietario ' + i"
            "    + '</td><td>' + (100 + i) + ',50</td></tr>';"
            "}"
            "var html = '<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Informe</title>'"
            "  + '<style>' + %2 + '</style></head><body><h1>Informe de cuotas</h1><table>' + filas"
            "  + '</table><script>' + %3 + '</' + 'script></body></html>';"
            "location.replace(URL.createObjectURL(new Blob([html], {type: 'text/html'})));"
            "</script>")
            .arg(paginas * 14 - 1)
            .arg(QStringLiteral("'%1'").arg(
                QString::fromUtf8(kHojaInforme).replace(QLatin1Char('\n'), QLatin1Char(' '))))
            .arg(QStringLiteral("'%1'").arg(QString::fromUtf8(kScriptInforme))));
}

} // namespace

void agregarPaginasImpresion(TablaRutas &plataforma, TablaRutas &ajenas, const Sitios &sitios)
{
    plataforma.exacta(
        QStringLiteral("/pruebas/impresion/programa/es/login"), [sitios](const Peticion &) {
            return Respuesta::html(
                QString::fromUtf8(kPaginaPrograma).arg(scriptPintada(), sitios.ajeno));
        });
    plataforma.exacta(QStringLiteral("/pruebas/impresion/resultado"), [](const Peticion &) {
        Respuesta r;
        r.estado = 204;
        return r;
    });
    plataforma.exacta(QStringLiteral("/pruebas/impresion/informe.css"), [](const Peticion &) {
        Respuesta r;
        r.tipo = "text/css; charset=utf-8";
        r.cuerpo = kHojaInforme;
        return r;
    });
    // A receipt at an address of its own, for a hidden frame.
    plataforma.exacta(QStringLiteral("/pruebas/impresion/recibo"), [](const Peticion &) {
        return Respuesta::html(paginaPrueba(QStringLiteral("Recibo"),
            QStringLiteral("<h2>Recibo de cuota</h2><p>Comunidad Alameda, piso 3ºB</p>"
                           "<p>Importe: 120,50 euros</p>")));
    });
    // ?paginas=<n> (50 unless said) A4 sheets of a table, written by the page as its own
    // document.
    plataforma.exacta(QStringLiteral("/pruebas/impresion/informe-escrito"), [](const Peticion &p) {
        bool ok = false;
        int paginas = p.consulta.queryItemValue(QStringLiteral("paginas")).toInt(&ok);
        if (!ok || paginas <= 0 || paginas > 500)
            paginas = 50;
        return Respuesta::html(informeEscrito(paginas));
    });
    // A foreign page that asks to print every two seconds, on its own, for as long as it shows;
    // each request is logged as /pruebas/impresa?n=<count>.
    ajenas.exacta(QStringLiteral("/pruebas/imprime-cada-2s"), [](const Peticion &) {
        return Respuesta::html(paginaPrueba(QStringLiteral("Imprime sola"),
            QStringLiteral("<h1>Imprime sola</h1><script>var n = 0;"
                           "setInterval(function () {"
                           "  print();"
                           "  fetch('/pruebas/impresa?n=' + (++n), {cache: 'no-store'});"
                           "}, 2000);</script>")));
    });
}
