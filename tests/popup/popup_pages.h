// SPDX-License-Identifier: MIT
// Pages the loopback hosts serve to the pop-up tests.
#pragma once

#include <QByteArray>

const QByteArray kMainPage = R"(<!doctype html><html><head><style>
body { font-family: sans-serif; margin: 0; background: #f8fafc; color: #0f172a; }
header { background: #1d4ed8; color: white; padding: 18px 32px; font-size: 22px; }
main { padding: 32px; } .card { background: white; border-radius: 12px; padding: 24px;
margin-bottom: 16px; box-shadow: 0 1px 4px rgba(0,0,0,.15); }
</style></head><body><header>Vecinara · Comunidades</header><main>
<div class="card"><h2>Residencial Los Olivos</h2><p>24 viviendas · 3 incidencias abiertas</p></div>
<div class="card"><h2>Edificio Mirador</h2><p>12 viviendas · al día</p></div>
<div class="card"><h2>Convocatoria de junta</h2><p>Documento en el editor</p></div>
</main><script>
// Every key the page receives is reported to its host.
document.addEventListener('keydown', e => fetch('/tecla?k=' + encodeURIComponent(e.key)));
</script></body></html>)";

const QByteArray kDocument = R"(<!doctype html><html><head><style>
body { font-family: serif; margin: 48px; color: #111; } h1 { font-size: 26px; }
</style></head><body><h1>Convocatoria de junta ordinaria</h1>
<p>Se convoca a los propietarios a la junta ordinaria que se celebrará el día 20.</p>
<p>Orden del día: aprobación de cuentas, presupuesto y ruegos y preguntas.</p></body></html>)";

// Sends a small PDF on the print channel once the program has set the page up (its print
// script is in, so its channels are registered: a message before that is dropped).
const QByteArray kPrintPage = R"(<!doctype html><html><body><p>pdf</p><script>
const bytes = '%PDF-1.4\n' + String.fromCharCode(0, 255, 128, 10) + '%%EOF';
function send() {
  if (!(window.external && typeof window.external.JavaScriptChannel === 'function'
        && window.print && window.print.__vecinara))
    return setTimeout(send, 100);
  window.external.JavaScriptChannel('vecinaraImprimir',
      JSON.stringify({tipo: 'pdf', datos: btoa(bytes)}));
}
send();
</script></body></html>)";
