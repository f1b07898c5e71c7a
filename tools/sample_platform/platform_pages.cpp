// SPDX-License-Identifier: MIT
// The platform host: the login page in each language and pages that exercise every kind of
// link, window opening, frame, PDF, print and copy the desktop program treats.
#include "sample_pdf.h"
#include "sample_sites.h"

#include <QCache>
#include <QHash>

#include <chrono>
#include <memory>

namespace {

// The reports kept built, in megabytes, and how long a browser may keep one without asking.
constexpr int kMegasEnMemoria = 160;
constexpr std::chrono::seconds kVidaInforme { 3600 };

// Filled by position in textos(), so the order of these fields is the order of the strings there:
// swapping two here would move labels on the page without any compile error.
struct TextosLogin {
    QString titulo, subtitulo, correo, clave, entrar, ayuda, documentos, recordar, imprimir,
        copiar;
};

// Built on the first call and shared from then on. A new language needs its ten strings here, its
// code in the list of agregarPaginasPlataforma that makes the routes, and a link in login().
const QHash<QString, TextosLogin> &textos()
{
    static const QHash<QString, TextosLogin> t{
        {QStringLiteral("es"),
         {QStringLiteral("Iniciar sesión"), QStringLiteral("Gestión de comunidades de propietarios"),
          QStringLiteral("Correo electrónico"), QStringLiteral("Contraseña"),
          QStringLiteral("Entrar"), QStringLiteral("Ayuda"), QStringLiteral("Documentos"),
          QStringLiteral("¿Has olvidado la contraseña?"), QStringLiteral("Imprimir"),
          QStringLiteral("Copiar código")}},
        {QStringLiteral("en"),
         {QStringLiteral("Sign in"), QStringLiteral("Community property management"),
          QStringLiteral("Email"), QStringLiteral("Password"), QStringLiteral("Sign in"),
          QStringLiteral("Help"), QStringLiteral("Documents"),
          QStringLiteral("Forgot your password?"), QStringLiteral("Print"),
          QStringLiteral("Copy code")}},
        {QStringLiteral("it"),
         {QStringLiteral("Accedi"), QStringLiteral("Gestione dei condomini"),
          QStringLiteral("Email"), QStringLiteral("Password"), QStringLiteral("Entra"),
          QStringLiteral("Aiuto"), QStringLiteral("Documenti"),
          QStringLiteral("Hai dimenticato la password?"), QStringLiteral("Stampa"),
          QStringLiteral("Copia codice")}},
    };
    return t;
}

// Wraps the HTML pages of this file; `cabeza` takes extra style or script for the head. One arg()
// call with three strings fills the marks in a single pass, so a percent sign inside `cuerpo` or
// `cabeza`, such as width:100% or %22, is left alone. Chained calls would search the inserted text
// too.
QString pagina(const QString &titulo, const QString &cuerpo, const QString &cabeza = {})
{
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
               "<style>body{font-family:sans-serif;margin:0;background:#f4f6fa;color:#1c2430}"
               ".hidden{display:none}a{margin:4px;display:inline-block}</style>%3</head>"
               "<body>%2</body></html>")
        .arg(titulo, cuerpo, cabeza);
}

QString login(const QString &idioma, const Sitios &s)
{
    // An unknown language would give ten empty strings and not an error; the routes below ask only
    // for es, en and it. Binding the returned copy to a const reference keeps it alive until the
    // function ends.
    const TextosLogin &t = textos().value(idioma);
    const QString estilo = QStringLiteral(
        "<style>.fondo{min-height:100vh;display:flex;align-items:center;justify-content:center;"
        "background:#1f4e8c}"
        ".tarjeta{background:#fff;border-radius:16px;padding:40px 48px;width:360px;"
        "box-shadow:0 12px 40px rgba(0,0,0,.25)}"
        ".marca{font-size:28px;font-weight:700;color:#1f4e8c;margin:0}"
        ".sub{color:#5b6675;margin:4px 0 28px}"
        "label{display:block;font-size:13px;color:#5b6675;margin:14px 0 6px}"
        "input{width:100%;box-sizing:border-box;padding:12px;border:1px solid #c9d1dc;"
        "border-radius:8px;font-size:15px}"
        "button{margin-top:22px;width:100%;padding:12px;border:0;border-radius:8px;"
        "background:#1f4e8c;color:#fff;font-size:16px;cursor:pointer}"
        ".enlaces{margin-top:18px;font-size:13px;display:flex;justify-content:space-between;"
        "flex-wrap:wrap}.enlaces a{color:#1f4e8c}"
        ".idiomas{margin-top:18px;font-size:12px;text-align:center}</style>");
    // The first arg() gives its nine strings to the lowest marks, %1 to %9. The second finds %10,
    // %11 and %12 left and fills them with the copy label, the language and the documents host, so
    // for es /%11/ayuda becomes /es/ayuda. A new mark shifts this split unless its number and its
    // place in the calls agree.
    const QString cuerpo = QStringLiteral(
        "<div class=\"fondo\"><div class=\"tarjeta\" id=\"login\">"
        "<p class=\"marca\">Vecinara</p><p class=\"sub\">%2</p><h2>%1</h2>"
        "<form onsubmit=\"return false\"><label for=\"correo\">%3</label>"
        "<input id=\"correo\" type=\"email\" placeholder=\"nombre@ejemplo.com\">"
        "<label for=\"clave\">%4</label><input id=\"clave\" type=\"password\">"
        "<button type=\"submit\">%5</button></form>"
        "<div class=\"enlaces\"><a id=\"recordar\" href=\"/%11/recuperar\">%8</a>"
        "<a id=\"ayuda\" href=\"/%11/ayuda\" target=\"_blank\">%6</a>"
        "<a id=\"documentos\" href=\"%12/documentos/acta\">%7</a>"
        "<a id=\"imprimir\" href=\"#\" onclick=\"window.print();return false\">%9</a>"
        "<a id=\"copiar\" href=\"#\" onclick=\"navigator.clipboard.writeText('VEC-2026');"
        "return false\">%10</a></div>"
        "<div class=\"idiomas\"><a href=\"/es/login\">Español</a> · "
        "<a href=\"/en/login\">English</a> · <a href=\"/it/login\">Italiano</a></div>"
        "</div></div>")
        .arg(t.titulo, t.subtitulo, t.correo, t.clave, t.entrar, t.ayuda, t.documentos,
             t.recordar, t.imprimir)
        .arg(t.copiar, idioma, s.documentos);
    return pagina(QStringLiteral("Vecinara - ") + t.titulo, cuerpo, estilo + scriptPintada());
}

// The %22 in the last link survives because arg() has two strings for the marks %1, %2 and %22 and
// fills the lowest two; a third string would replace it. window.__clicsPagina counts the clicks
// that bubble up to the document, so one stopped on the way is not counted.
QString enlaces(const Sitios &s)
{
    return pagina(QStringLiteral("Enlaces"), QStringLiteral(
        "<h1 id=\"titulo\">Enlaces</h1>"
        "<a id=\"blancoMismo\" href=\"/es/ayuda?desde=enlaces\" target=\"_blank\">mismo host, "
        "_blank</a>"
        "<a id=\"otroHost\" href=\"%1/\">otro host</a>"
        "<a id=\"mismoHost\" href=\"/pruebas/destino\">mismo host</a>"
        "<a id=\"almohadilla\" href=\"#seccion\">#</a>"
        "<a id=\"vacio\" href=\"\">vacío</a>"
        "<a id=\"correo\" href=\"mailto:admin@example.com\">mailto</a>"
        "<a id=\"telefono\" href=\"TEL:+34600000000\">tel</a>"
        "<a id=\"js\" href=\"javascript:window.__js = 1\">javascript</a>"
        "<a id=\"anidado\" href=\"%1/anidado\"><span id=\"dentro\">anidado</span></a>"
        "<a id=\"docs\" href=\"%2/documentos/acta?x=%22y%22\" target=\"_blank\">docs</a>"
        "<div id=\"seccion\">sección</div>"
        "<script>window.__clicsPagina = 0;"
        "document.addEventListener('click', function(){ window.__clicsPagina++; });</script>")
        .arg(s.ajeno, s.documentos));
}

// The page puts its own window.open in place: a call is noted with its arguments in
// window.__abiertasPropias, opens nothing and returns 'propia', so the list shows which calls
// reached the page's function.
QString ventanas()
{
    return pagina(QStringLiteral("Ventanas"), QStringLiteral(
        "<h1>Ventanas</h1><script>"
        "window.__abiertasPropias = [];"
        "window.open = function () {"
        "  window.__abiertasPropias.push(Array.prototype.slice.call(arguments));"
        "  return 'propia'; };"
        "</script>"));
}

// `conCerrarEditor` decides whether the page defines window.cerrarEditor at all; when it does,
// each call raises window.__cerrarEditorLlamado, and otherwise the counter stays at 0. The script
// leaves the frames alone: all three start on /pruebas/vacia, and DOCS and AJENO only hold the
// other hosts' addresses.
QString marcos(const Sitios &s, bool conCerrarEditor)
{
    QString script = QStringLiteral(
        "<script>window.__cerrarEditorLlamado = 0;");
    if (conCerrarEditor)
        script += QStringLiteral("window.cerrarEditor = function(){ window.__cerrarEditorLlamado++; };");
    script += QStringLiteral(
        "window.DOCS = '%1'; window.AJENO = '%2';</script>").arg(s.documentos, s.ajeno);
    return pagina(QStringLiteral("Marcos"), QStringLiteral(
        "<h1>Marcos</h1>"
        "<div id=\"dialogo\" role=\"dialog\"><div class=\"cuerpo\">"
        "<iframe id=\"editor\" src=\"/pruebas/vacia\" width=\"300\" height=\"100\"></iframe>"
        "</div></div>"
        "<iframe id=\"mismo\" src=\"/pruebas/vacia\" width=\"300\" height=\"100\"></iframe>"
        "<iframe id=\"ajeno\" src=\"/pruebas/vacia\" width=\"300\" height=\"100\"></iframe>")
        + script);
}

QString imprimir()
{
    return pagina(QStringLiteral("Imprimir"), QStringLiteral(
        "<h1>Página para imprimir</h1><button id=\"imprimir\" onclick=\"window.print()\">"
        "Imprimir</button><iframe id=\"hijo\" src=\"/pruebas/vacia\"></iframe>"));
}

QString embed(int mb)
{
    return pagina(QStringLiteral("Informe"), QStringLiteral(
        "<h1>Informe</h1><embed id=\"pdf\" type=\"application/pdf\" "
        "src=\"/documentos/informe.pdf?mb=%1\" width=\"600\" height=\"400\">").arg(mb));
}

// Fetches the PDF and shows it in the frame under a blob: address. window.__blobListo turns true
// once that address is assigned, which does not mean the frame has finished loading it; a fetch
// that is rejected leaves it unset.
QString blob(int mb)
{
    return pagina(QStringLiteral("Informe blob"), QStringLiteral(
        "<h1>Informe</h1><iframe id=\"marco\" width=\"600\" height=\"400\"></iframe><script>"
        "fetch('/documentos/informe.pdf?mb=%1').then(function(r){return r.blob();})"
        ".then(function(b){document.getElementById('marco').src = URL.createObjectURL(b);"
        "window.__blobListo = true;});</script>").arg(mb));
}

// The page's own writeText refuses every text, so window.copiar ends with window.__copia as
// 'error: denegado por la pagina'. It reads 'ok' only if a writeText that succeeds has been put in
// its place, and 'pendiente' until the promise settles.
QString copiar()
{
    return pagina(QStringLiteral("Copiar"), QStringLiteral(
        "<h1>Copiar</h1><input id=\"campo\" value=\"seleccion previa\">"
        "<script>"
        "navigator.clipboard.writeText = function () {"
        "  return Promise.reject(new Error('denegado por la pagina')); };"
        "window.copiar = function (texto) {"
        "  window.__copia = 'pendiente';"
        "  navigator.clipboard.writeText(texto).then(function(){ window.__copia = 'ok'; },"
        "    function(e){ window.__copia = 'error: ' + e.message; }); };"
        "</script>"));
}

// Accepts 1 to 64; a missing, non-numeric, zero, negative or larger value falls back to
// `porDefecto`, so with a default of 4 mb=64 gives 64 and mb=65 gives 4. The upper limit also
// keeps a single report below kMegasEnMemoria, so that it fits in the cache.
int megas(const Peticion &p, int porDefecto)
{
    bool ok = false;
    const int mb = p.consulta.queryItemValue(QStringLiteral("mb")).toInt(&ok);
    return ok && mb > 0 && mb <= 64 ? mb : porDefecto;
}

} // namespace

void agregarPaginasPlataforma(TablaRutas &rutas, const Sitios &sitios)
{
    // Comes before the catch-all prefix at the end, which matches "/" as well.
    rutas.exacta(QStringLiteral("/"), [](const Peticion &) {
        return Respuesta::redireccion(QStringLiteral("/es/login"));
    });
    for (const QString &idioma : {QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("it")}) {
        // The handler keeps its own copies of the language and the addresses, because it runs
        // after this function has returned.
        rutas.exacta(QLatin1Char('/') + idioma + QStringLiteral("/login"),
                     [idioma, sitios](const Peticion &) {
            return Respuesta::html(login(idioma, sitios));
        });
    }
    rutas.exacta(QStringLiteral("/pruebas/enlaces"),
                 [sitios](const Peticion &) { return Respuesta::html(enlaces(sitios)); });
    rutas.exacta(QStringLiteral("/pruebas/ventanas"),
                 [](const Peticion &) { return Respuesta::html(ventanas()); });
    rutas.exacta(QStringLiteral("/pruebas/marcos"), [sitios](const Peticion &p) {
        const bool cerrar = p.consulta.queryItemValue(QStringLiteral("cerrarEditor")) == QLatin1String("1");
        return Respuesta::html(marcos(sitios, cerrar));
    });
    rutas.exacta(QStringLiteral("/pruebas/imprimir"),
                 [](const Peticion &) { return Respuesta::html(imprimir()); });
    rutas.exacta(QStringLiteral("/pruebas/embed"),
                 [](const Peticion &p) { return Respuesta::html(embed(megas(p, 4))); });
    rutas.exacta(QStringLiteral("/pruebas/blob"),
                 [](const Peticion &p) { return Respuesta::html(blob(megas(p, 4))); });
    rutas.exacta(QStringLiteral("/pruebas/copiar"),
                 [](const Peticion &) { return Respuesta::html(copiar()); });
    // Calls the page channel from its first moment, before the channel is connected.
    rutas.exacta(QStringLiteral("/pruebas/temprano"), [](const Peticion &) {
        return Respuesta::html(pagina(QStringLiteral("Temprano"), QStringLiteral("<h1>Temprano</h1>"),
            QStringLiteral("<script>external.JavaScriptChannel('vecinaraImprimir', 'temprano');"
                           "</script>")));
    });
    // Each size is built once and then served as the platform serves its stored reports, so a
    // page that fetches a PDF it already shows gets it from the browser's cache.
    auto informes = std::make_shared<QCache<int, Respuesta>>(kMegasEnMemoria);
    // The cache is held by shared_ptr because std::function needs a copyable handler and a QCache
    // can't be copied; copies of the route then share one cache. A report is made on the first
    // request for its size, not at start.
    rutas.exacta(QStringLiteral("/documentos/informe.pdf"), [informes](const Peticion &p) {
        const int mb = megas(p, 4);
        if (const Respuesta *hecho = informes->object(mb))
            return *hecho;
        // On the heap because insert() takes ownership. The ETag and Last-Modified are fixed here,
        // so later requests for a kept report see the same ones and can be answered with a 304.
        auto *informe = new Respuesta(Respuesta::archivo(
            "application/pdf", pdfDeMuestra(qint64(mb) * 1024 * 1024), kVidaInforme));
        // Taken before insert(), which deletes an object that does not fit; `informe` must not be
        // used after that call.
        const Respuesta copia = *informe;
        // The size is both key and cost. Reports of 64 and 63 add up to 127 and stay; a further
        // one of 62 would make 189, over 160, so the least recently used is dropped and built anew
        // when next asked for.
        informes->insert(mb, informe, mb);
        return copia;
    });
    // Any other page of the platform: a plain page that names its path.
    rutas.prefijo(QStringLiteral("/"), [](const Peticion &p) {
        return Respuesta::html(pagina(p.ruta, QStringLiteral("<h1 id=\"titulo\">%1</h1>")
                                                  .arg(p.ruta.toHtmlEscaped())));
    });
}
