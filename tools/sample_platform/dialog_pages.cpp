// SPDX-License-Identifier: MIT
// Pages that ask the user things: alert, confirm and prompt (also in a loop, from an advert's
// frame of a foreign site), a page that asks before it is left, file inputs with a form upload
// whose files the host checks (and a "remove file" of the page's own), requests for desktop
// notifications from the platform and from a foreign site, a page that stops answering, and a
// pop-up at a long host made to look like the platform's. Each page acts on a key, as a person
// would press it, and reports what came back as a request the host logs.
#include "sample_sites.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrl>

namespace {

QString pagina(const QString &titulo, const QString &cuerpo, const QString &script)
{
    return QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
        "<style>body{font-family:sans-serif;margin:24px;background:#f4f6fa;color:#1c2430}"
        "kbd{border:1px solid #9aa3b0;border-radius:4px;padding:0 4px}"
        "li{margin:6px 0}</style>%4</head><body>%2<script>"
        "function informar(que, valor) {"
        "  return fetch('/pruebas/dialogos-resultado?que=' + encodeURIComponent(que)"
        "    + '&valor=' + encodeURIComponent(String(valor)), {cache: 'no-store'})"
        "    .catch(function () {});"
        "}"
        "%3</script></body></html>")
        .arg(titulo, cuerpo, script, scriptPintada());
}

// A host made to look like the platform's: it starts with the platform's name, and its
// registrable domain is somebody else's. Chromium resolves every name under "localhost" to this
// machine, where the platform's host answers it.
QString direccionLarga(const Sitios &s)
{
    const QUrl plataforma(s.plataforma);
    return QStringLiteral("http://vecinara.com.%1.%2.verificacion-de-cuenta-%3.localhost:%4"
                          "/pruebas/dialogos-salida")
        .arg(QString(60, QLatin1Char('a')), QString(60, QLatin1Char('b')),
            QString(30, QLatin1Char('c')))
        .arg(plataforma.port());
}

// The page of the platform: one key per question.
QString paginaPrincipal(const Sitios &s)
{
    return pagina(QStringLiteral("Diálogos"),
        QStringLiteral(
            "<h1>Preguntas de la página</h1><ul>"
            "<li><kbd>c</kbd> confirmar</li><li><kbd>p</kbd> preguntar</li>"
            "<li><kbd>a</kbd> avisar</li><li><kbd>b</kbd> un anuncio que avisa en bucle</li>"
            "<li><kbd>u</kbd> un archivo</li><li><kbd>m</kbd> varios archivos</li>"
            "<li><kbd>d</kbd> una carpeta</li><li><kbd>e</kbd> archivos elegidos</li>"
            "<li><kbd>s</kbd> enviar el formulario</li>"
            "<li><kbd>n</kbd> notificación</li>"
            "<li><kbd>v</kbd> ventana que pregunta al cerrarse</li>"
            "<li><kbd>w</kbd> página ajena que pide notificaciones</li>"
            "<li><kbd>g</kbd> pantalla completa</li>"
            "<li><kbd>r</kbd> quitar el archivo elegido</li>"
            "<li><kbd>h</kbd> dejar de responder</li>"
            "<li><kbd>x</kbd> ventana y, con ella abierta, una pregunta</li>"
            "<li><kbd>l</kbd> ventana en un sitio de nombre largo</li></ul>"
            "<div id=\"pantalla\" style=\"width:120px;height:40px;background:#7c3aed\"></div>"
            "<form id=\"formulario\" method=\"post\" enctype=\"multipart/form-data\">"
            "<input type=\"file\" id=\"uno\" name=\"archivo\" accept=\".bin,application/pdf\">"
            "<input type=\"file\" id=\"varios\" name=\"archivo\" multiple>"
            "<input type=\"file\" id=\"carpeta\" name=\"archivo\" webkitdirectory></form>"),
        QStringLiteral(
            "var ventanaSalida = %1, ventanaAjena = %2, anuncio = %3, ventanaLarga = %4;"
            "function subir(input) {"
            "  var datos = new FormData();"
            "  for (var i = 0; i < input.files.length; i++)"
            "    datos.append('archivo', input.files[i], input.files[i].name);"
            "  fetch('/pruebas/dialogos-subida', {method: 'POST', body: datos})"
            "    .then(function (r) { return r.text(); })"
            "    .then(function (t) { informar(input.id, t); });"
            "}"
            "['uno', 'varios', 'carpeta'].forEach(function (id) {"
            "  var input = document.getElementById(id);"
            "  input.addEventListener('change', function () { subir(input); });"
            "  input.addEventListener('cancel', function () { informar(id, 'cancelado'); });"
            "});"
            "document.addEventListener('keydown', function (e) {"
            "  switch (e.key) {"
            "  case 'c': informar('confirm', confirm('¿Eliminar este recibo?')); break;"
            "  case 'p': informar('prompt', prompt('Nombre del propietario', 'Ana')); break;"
            "  case 'a': var t0 = performance.now(); alert('La cuota de marzo vence mañana.');"
            "    informar('alert', Math.round(performance.now() - t0)); break;"
            "  case 'b': var marco = document.createElement('iframe');"
            "    marco.src = anuncio; marco.style.height = '40px';"
            "    marco.onload = function () { marco.contentWindow.postMessage('bucle', '*'); };"
            "    document.body.appendChild(marco); break;"
            "  case 'u': document.getElementById('uno').click(); break;"
            "  case 'm': document.getElementById('varios').click(); break;"
            "  case 'd': document.getElementById('carpeta').click(); break;"
            "  case 'e': informar('elegidos', ['uno', 'varios', 'carpeta'].map(function (id) {"
            "      return Array.prototype.map.call(document.getElementById(id).files,"
            "        function (f) { return f.name; }).join('+'); }).join('|')); break;"
            "  case 's': fetch('/pruebas/dialogos-subida', {method: 'POST',"
            "      body: new FormData(document.getElementById('formulario'))})"
            "    .then(function (r) { return r.text(); })"
            "    .then(function (t) { informar('formulario', t); }); break;"
            "  case 'n': Notification.requestPermission().then(function (p) {"
            "      informar('permiso', p);"
            "      if (p === 'granted') {"
            "        var n = new Notification('Recibo emitido',"
            "          {body: 'Cuota de marzo <b>pagada</b> & cerrada'});"
            "        n.onclick = function () { informar('notificacion', 'pulsada'); };"
            "      }"
            "    }); break;"
            "  case 'v': window.open(ventanaSalida); break;"
            "  case 'w': window.open(ventanaAjena); break;"
            "  case 'g': document.getElementById('pantalla').requestFullscreen()"
            "    .then(function () { informar('pantalla', 'completa'); }); break;"
            // The page's own "remove file": it empties the input and says it changed.
            "  case 'r': var u = document.getElementById('uno'); u.value = '';"
            "    u.dispatchEvent(new Event('input', {bubbles: true}));"
            "    u.dispatchEvent(new Event('change', {bubbles: true}));"
            "    informar('quitado', u.files.length); break;"
            // Once the host has heard it, the page's script never yields again.
            "  case 'h': informar('colgada', 'si').then(function () { while (true) {} }); break;"
            "  case 'x': window.open(ventanaSalida);"
            "    setTimeout(function () {"
            "      informar('confirmTrasVentana', confirm('¿Guardar el acta?')); }, 3000); break;"
            "  case 'l': window.open(ventanaLarga); break;"
            "  }"
            "});")
            .arg(QStringLiteral("'%1/pruebas/dialogos-salida'").arg(s.plataforma),
                QStringLiteral("'%1/pruebas/dialogos-ajena'").arg(s.ajeno),
                QStringLiteral("'%1/pruebas/dialogos-anuncio'").arg(s.ajeno),
                QStringLiteral("'%1'").arg(direccionLarga(s))));
}

// What the host received of each file of a form upload: "name:size:sha256", one per line.
QString resumenSubida(const Peticion &p)
{
    static const QRegularExpression limite(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto m = limite.match(QString::fromLatin1(p.cabecera("content-type")));
    if (!m.hasMatch())
        return QStringLiteral("sin-limite");
    const QByteArray separador = "--" + m.captured(1).toLatin1();
    QStringList r;
    qsizetype desde = p.cuerpo.indexOf(separador);
    while (desde >= 0) {
        const qsizetype inicio = desde + separador.size();
        if (p.cuerpo.mid(inicio, 2) == "--")
            break;
        const qsizetype cabeza = p.cuerpo.indexOf("\r\n\r\n", inicio);
        const qsizetype fin = p.cuerpo.indexOf("\r\n" + separador, inicio);
        if (cabeza < 0 || fin < 0 || cabeza > fin)
            return QStringLiteral("mal-formada");
        const QByteArray cabeceras = p.cuerpo.mid(inicio, cabeza - inicio);
        const QByteArray datos = p.cuerpo.mid(cabeza + 4, fin - cabeza - 4);
        static const QRegularExpression nombre(QStringLiteral("filename=\"([^\"]*)\""));
        const QString archivo = nombre.match(QString::fromUtf8(cabeceras)).captured(1);
        r << QStringLiteral("%1:%2:%3")
                 .arg(archivo)
                 .arg(datos.size())
                 .arg(QString::fromLatin1(
                     QCryptographicHash::hash(datos, QCryptographicHash::Sha256).toHex()));
        desde = fin + 2;
    }
    return r.join(QLatin1Char('\n'));
}

} // namespace

void agregarPaginasDialogos(TablaRutas &plataforma, TablaRutas &ajenas, const Sitios &sitios)
{
    plataforma.exacta(QStringLiteral("/pruebas/dialogos-subida"), [](const Peticion &p) {
        Respuesta r;
        r.tipo = "text/plain; charset=utf-8";
        r.cuerpo = resumenSubida(p).toUtf8();
        return r;
    });
    // A page with unsaved work: it asks before it is left.
    plataforma.exacta(QStringLiteral("/pruebas/dialogos-salida"), [](const Peticion &) {
        return Respuesta::html(pagina(QStringLiteral("Cambios sin guardar"),
            QStringLiteral("<h1>Acta sin guardar</h1><p><kbd>k</kbd> sigo aquí</p>"),
            QStringLiteral(
                "addEventListener('beforeunload', function (e) {"
                "  informar('salida', 'preguntada'); e.preventDefault(); e.returnValue = ''; });"
                "document.addEventListener('keydown', function (e) {"
                "  if (e.key === 'k') informar('salida', 'sigo'); });")));
    });
    // Every page below the prefix is the main one, so it can be the program's home page.
    const QString principal = paginaPrincipal(sitios);
    plataforma.prefijo(QStringLiteral("/pruebas/dialogos/"),
        [principal](const Peticion &) { return Respuesta::html(principal); });
    // An advert of another site, in a frame of the platform's page: asked, it alerts in a loop.
    // No painted signal: the platform's page is the one the tests wait for.
    ajenas.exacta(QStringLiteral("/pruebas/dialogos-anuncio"), [](const Peticion &) {
        return Respuesta::html(QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>Anuncio<script>"
            "addEventListener('message', function (e) {"
            "  if (e.data !== 'bucle') return;"
            "  var i = 0; for (; i < 300; i++) alert('Oferta ' + (i + 1));"
            "  fetch('/pruebas/dialogos-resultado?que=bucle&valor=' + i, {cache: 'no-store'});"
            "});</script></body></html>"));
    });
    ajenas.exacta(QStringLiteral("/pruebas/dialogos-ajena"), [](const Peticion &) {
        return Respuesta::html(
            pagina(QStringLiteral("Sitio ajeno"), QStringLiteral("<h1>Sitio ajeno</h1>"),
                QStringLiteral("document.addEventListener('keydown', function (e) {"
                               "  if (e.key === 'n') Notification.requestPermission().then("
                               "    function (p) { informar('permiso', p); }); });")));
    });
}
