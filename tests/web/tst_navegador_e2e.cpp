// SPDX-License-Identifier: MIT
// The embedded browser view in the real Chromium against the sample platform: channels, page
// scripts, pop-up and print messages, in one browser start.
#include "core/services.h"
#include "grabador_canal.h"
#include "js_pagina.h"
#include "sample_platform_process.h"
#include "support/fakes.h"
#include "support/faulty_http_server.h"
#include "support/test_http_server.h"
#include "support/webengine_test_main.h"
#include "web/browser/browser_component.h"
#include "web/browser/cef_webview.h"
#include "web/browser/page_scripts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)
Q_IMPORT_QML_PLUGIN(VecinaraWebPlugin)

namespace {

const char *kQml = R"(
import QtQuick
import QtQuick.Window
import Vecinara
import Vecinara.Web

Window {
    id: w
    width: 1000; height: 700; visible: true
    property string urlInicial
    property bool conVentana: false
    %1

    CefWebview {
        objectName: "principal"
        width: parent.width; height: parent.height / 2
        intercepta: true
        urlInicial: w.urlInicial
    }

    Loader {
        objectName: "capaVentana"
        y: parent.height / 2; width: parent.width; height: parent.height / 2
        active: w.conVentana
        sourceComponent: CefWebview {
            objectName: "ventana"
            intercepta: false
            urlInicial: w.urlInicial
        }
    }
}
)";

} // namespace

class TestNavegadorE2e : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_datos;
    SamplePlatformProcess m_plataforma;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_principal = nullptr;
    std::unique_ptr<QSignalSpy> m_ventanas;
    std::unique_ptr<GrabadorCanal> m_impresiones;
    RecordingExternalBrowser *m_lanzador = nullptr;

    // A message sent on the channel now: it arrives after everything the page sent before.
    void centinela(const QString &canal, const QString &texto)
    {
        js(QStringLiteral("external.JavaScriptChannel(%1, %2)")
                .arg(literal(canal), literal(texto)));
    }

    QObject *web(QQuickItem *vista) const
    {
        return vista->findChild<QObject *>(QStringLiteral("webEngineView"));
    }

    // Runs JavaScript in the view's top document and returns its result.
    QVariant js(const QString &codigo, QQuickItem *vista = nullptr)
    {
        return jsEnPagina(m_window.get(), web(vista ? vista : m_principal), codigo);
    }

    // Navigates the main view and waits until its scripts are installed.
    bool ir(const QString &direccion, QQuickItem *vista = nullptr, bool intercepta = true)
    {
        // The marker tells the old document from the new one when the address stays the same.
        js(QStringLiteral("window.__documentoViejo = true; location.href = %1")
                .arg(literal(direccion)),
            vista);
        return esperarScripts(direccion, vista, intercepta);
    }

    bool esperarScripts(
        const QString &direccion, QQuickItem *vista = nullptr, bool intercepta = true)
    {
        const QString marca = intercepta ? QStringLiteral("window.__vecinaraVentana === true")
                                         : QStringLiteral("window.__vecinaraClipboard === true");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            if (js(QStringLiteral("location.href === %1 && document.readyState === 'complete' "
                                  "&& !window.__documentoViejo && %2 && !!(window.print && "
                                  "window.print.__vecinara)")
                        .arg(literal(direccion), marca),
                    vista)
                    .toBool())
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    static QString literal(const QString &s) { return literalJs(s); }

    // Byte for byte, with the first difference named.
    static void compararMensajes(
        const QList<QByteArray> &recibidos, const QList<QByteArray> &esperados)
    {
        QCOMPARE(recibidos.size(), esperados.size());
        for (qsizetype i = 0; i < esperados.size(); ++i) {
            const QByteArray &r = recibidos.at(i);
            const QByteArray &e = esperados.at(i);
            qsizetype j = 0;
            while (j < r.size() && j < e.size() && r.at(j) == e.at(j))
                ++j;
            QVERIFY2(r == e,
                qPrintable(QStringLiteral("message %1 (%2 bytes, %3 expected) differs "
                                          "at byte %4")
                               .arg(i)
                               .arg(r.size())
                               .arg(e.size())
                               .arg(j)));
        }
    }

    // A real mouse click at the centre of the element of the main view.
    void clic(const QString &id)
    {
        QVERIFY2(clicEnElemento(m_window.get(), m_principal, web(m_principal), id), qPrintable(id));
    }

    void controlP()
    {
        m_window->requestActivate();
        web(m_principal)->setProperty("focus", true);
        QMetaObject::invokeMethod(web(m_principal), "forceActiveFocus");
        QTest::keyClick(m_window.get(), Qt::Key_P, Qt::ControlModifier);
    }

    QByteArray descargar(const QString &url)
    {
        QNetworkAccessManager red;
        QNetworkReply *reply = red.get(QNetworkRequest(QUrl(url)));
        QSignalSpy fin(reply, &QNetworkReply::finished);
        fin.wait(20000);
        const QByteArray datos = reply->readAll();
        reply->deleteLater();
        return datos;
    }

    QStringList ventanasRecibidas()
    {
        QStringList r;
        for (const auto &args : *m_ventanas)
            r << args.at(0).toString();
        m_ventanas->clear();
        return r;
    }

    QList<QJsonObject> impresionesRecibidas()
    {
        QList<QJsonObject> r;
        for (const QByteArray &mensaje : m_impresiones->tomar())
            r << QJsonDocument::fromJson(mensaje).object();
        return r;
    }

    static CanalPagina *canal(QQuickItem *vista)
    {
        return vista->property("logica").value<CefWebviewLogica *>()->navegador()->canal();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_datos.isValid());
        qputenv("VECINARA_DATA_DIR", m_datos.path().toUtf8());
        // Mail and phone links and page prints go to the launcher: never the desktop's here.
        auto lanzador = std::make_unique<RecordingExternalBrowser>();
        m_lanzador = lanzador.get();
        Services::Slot<ExternalBrowser>::set(std::move(lanzador));
        QVERIFY(m_plataforma.start());
        // The main view takes pop-up messages from the platform's own pages only.
        qputenv("VECINARA_PLATFORM_HOST", m_plataforma.platform.toUtf8());

        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get());
        component.setData(QString::fromUtf8(kQml).arg(QLatin1String(kEvaluarQml)).toUtf8(),
            QUrl(QStringLiteral("qrc:/tst_navegador_e2e.qml")));
        QVariantMap inicial { { QStringLiteral("urlInicial"),
            m_plataforma.platform + QStringLiteral("/es/login") } };
        QObject *obj = component.createWithInitialProperties(inicial);
        QVERIFY2(obj, qPrintable(component.errorString()));
        m_window.reset(qobject_cast<QQuickWindow *>(obj));
        m_principal = m_window->findChild<QQuickItem *>(QStringLiteral("principal"));
        QVERIFY(m_principal);
        m_ventanas = std::make_unique<QSignalSpy>(m_principal, SIGNAL(ventana(QString, bool)));
        m_impresiones = std::make_unique<GrabadorCanal>(
            canal(m_principal), QStringLiteral("vecinaraImprimir"));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(web(m_principal) != nullptr, 20000);
        QVERIFY(esperarScripts(m_plataforma.platform + QStringLiteral("/es/login")));
    }

    void cleanupTestCase()
    {
        m_ventanas.reset();
        m_impresiones.reset();
        m_window.reset();
        m_engine.reset();
    }

    void agenteYCanales()
    {
        QCOMPARE(js(QStringLiteral("navigator.userAgent")).toString(),
            QStringLiteral("VecinaraDesktop/1.0 (Windows)"));
        // A name that is not registered is dropped.
        js(QStringLiteral("external.JavaScriptChannel('otroCanal', 'x')"));
        js(QStringLiteral("external.JavaScriptChannel('vecinaraImprimir', 'directo')"));
        QTRY_COMPARE(m_impresiones->size(), 1);
        QCOMPARE(m_impresiones->tomar(), QList<QByteArray> { "directo" });
        QCOMPARE(m_ventanas->size(), 0);
    }

    void enlaces()
    {
        const QString p = m_plataforma.platform;
        const QString pagina = p + QStringLiteral("/pruebas/enlaces");
        QVERIFY(ir(pagina));

        clic(QStringLiteral("blancoMismo"));
        QTRY_VERIFY(m_ventanas->size() >= 1);
        QCOMPARE(
            ventanasRecibidas(), QStringList { p + QStringLiteral("/es/ayuda?desde=enlaces") });
        clic(QStringLiteral("dentro"));
        QTRY_VERIFY(m_ventanas->size() >= 1);
        QCOMPARE(
            ventanasRecibidas(), QStringList { m_plataforma.foreign + QStringLiteral("/anidado") });
        clic(QStringLiteral("docs"));
        // The address arrives as the page resolved it; the encoded quotes stay encoded.
        QTRY_VERIFY(m_ventanas->size() >= 1);
        QCOMPARE(ventanasRecibidas(),
            QStringList { m_plataforma.docs + QStringLiteral("/documentos/acta?x=%22y%22") });
        // The page's own click handlers did not see the intercepted clicks.
        QCOMPARE(js(QStringLiteral("window.__clicsPagina")).toInt(), 0);
        QCOMPARE(js(QStringLiteral("location.href")).toString(), pagina);

        // Links left to the page: no message, the page's handlers run.
        const QStringList propios { QStringLiteral("almohadilla"), QStringLiteral("correo"),
            QStringLiteral("js") };
        for (const QString &id : propios)
            clic(id);
        QTRY_COMPARE(js(QStringLiteral("window.__js")).toInt(), 1);
        QTRY_COMPARE(js(QStringLiteral("window.__clicsPagina")).toInt(), 3);
        QCOMPARE(m_ventanas->size(), 0);
        // Mail and phone links reach the program's launcher, not the system's, one every two
        // seconds: the phone link is clicked until its turn has come.
        QTRY_COMPARE(m_lanzador->opened.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_lanzador->opened.size() == 2 || (clic(QStringLiteral("telefono")), false), 20000);
        QCOMPARE(m_ventanas->size(), 0);
        QCOMPARE(m_lanzador->opened.at(0), QUrl(QStringLiteral("mailto:admin@example.com")));
        QCOMPARE(m_lanzador->opened.at(1), QUrl(QStringLiteral("tel:+34600000000")));
        QVERIFY(js(QStringLiteral("location.href")).toString().startsWith(pagina));

        // An empty href reloads the page in place: still no message.
        QVERIFY(ir(pagina));
        js(QStringLiteral("window.__documentoViejo = true"));
        clic(QStringLiteral("vacio"));
        QVERIFY(esperarScripts(pagina));
        QCOMPARE(m_ventanas->size(), 0);

        // Same host without a target: ordinary navigation in the view.
        QVERIFY(ir(pagina));
        clic(QStringLiteral("mismoHost"));
        QVERIFY(esperarScripts(p + QStringLiteral("/pruebas/destino")));
        QCOMPARE(m_ventanas->size(), 0);

        QVERIFY(ir(p + QStringLiteral("/pruebas/enlaces")));
        clic(QStringLiteral("otroHost"));
        QTRY_VERIFY(m_ventanas->size() >= 1);
        QCOMPARE(ventanasRecibidas(), QStringList { m_plataforma.foreign + QStringLiteral("/") });
        QCOMPARE(js(QStringLiteral("location.href")).toString(), pagina);
    }

    // Links whose address is not a web address are the browser's: a message link reaches the
    // launcher, a script link with a space before its scheme runs, neither opens a pop-up.
    void enlacesNoWeb()
    {
        QVERIFY(ir(m_plataforma.platform + QStringLiteral("/pruebas/enlaces")));
        m_lanzador->opened.clear();
        js(QStringLiteral(
            "document.body.insertAdjacentHTML('afterbegin',"
            " '<a id=\"sms\" href=\"sms:+34600000000\">sms</a>"
            "<a id=\"espacio\" href=\" javascript:window.__js2 = 1\">js</a>'); true"));
        clic(QStringLiteral("espacio"));
        QTRY_COMPARE(js(QStringLiteral("window.__js2")).toInt(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_lanzador->opened.isEmpty() || (clic(QStringLiteral("sms")), false), 20000);
        QCOMPARE(m_lanzador->opened, QList<QUrl> { QUrl(QStringLiteral("sms:+34600000000")) });
        QCOMPARE(m_ventanas->size(), 0);
        m_lanzador->opened.clear();
        // A link with a download attribute is the browser's to save, wherever its file lies: it
        // never goes to the pop-up window, and the page's own handler sees the click.
        js(QStringLiteral(
            "document.body.insertAdjacentHTML('afterbegin', '<a id=\"descargaAjena\" href=\"%1"
            "/informe.csv\" download>csv</a>'); document.addEventListener('click', function (e) {"
            " if (e.target.id === 'descargaAjena') { window.__descarga = 1; e.preventDefault(); }"
            " }); true")
                .arg(m_plataforma.foreign));
        clic(QStringLiteral("descargaAjena"));
        QTRY_COMPARE(js(QStringLiteral("window.__descarga")).toInt(), 1);
        QCOMPARE(m_ventanas->size(), 0);
    }

    void ventanasDeLaPagina()
    {
        const QString p = m_plataforma.platform;
        QVERIFY(ir(p + QStringLiteral("/pruebas/ventanas")));
        const QVariantMap sustituto = js(
            QStringLiteral(
                "(function(){ var v = window.open('/informe?id=7', '_blank'); return {closed: "
                "v.closed,"
                " f: typeof v.focus, b: typeof v.blur, c: typeof v.close, m: typeof v.postMessage,"
                " nada: v.close() === undefined}; })()"))
                                          .toMap();
        QCOMPARE(sustituto.value(QStringLiteral("closed")).toBool(), false);
        for (const char *k : { "f", "b", "c", "m" })
            QCOMPARE(sustituto.value(QLatin1String(k)).toString(), QStringLiteral("function"));
        QTRY_VERIFY(m_ventanas->size() >= 1);
        QCOMPARE(ventanasRecibidas(), QStringList { p + QStringLiteral("/informe?id=7") });

        // Openings that name the page itself or one of its frames, and addresses that are not
        // web addresses, stay the page's; an unknown name goes to the pop-up window.
        js(QStringLiteral("var f = document.createElement('iframe'); f.name = 'marco';"
                          " document.body.appendChild(f); true"));
        QCOMPARE(js(QStringLiteral("[window.open('/a', '_self'), window.open('/b', '_TOP'),"
                                   " window.open('/c', 'marco'), window.open('sms:+34600000000'),"
                                   " window.open('data:text/html,x', '_blank')].join()"))
                     .toString(),
            QStringLiteral("propia,propia,propia,propia,propia"));
        QCOMPARE(js(QStringLiteral("typeof window.open('/d', 'desconocido')")).toString(),
            QStringLiteral("object"));
        QTRY_VERIFY(m_ventanas->size() >= 1);
        QCOMPARE(ventanasRecibidas(), QStringList { p + QStringLiteral("/d") });
        js(QStringLiteral("window.__abiertasPropias = []; true"));

        QCOMPARE(js(QStringLiteral("window.open()")).toString(), QStringLiteral("propia"));
        QCOMPARE(js(QStringLiteral("window.open('', 'x', 'y'); "
                                   "JSON.stringify(window.__abiertasPropias)"))
                     .toString(),
            QStringLiteral("[[],[\"\",\"x\",\"y\"]]"));
        const QString fin = m_plataforma.platform + QStringLiteral("/centinela");
        centinela(QStringLiteral("vecinaraVentana"), fin);
        QTRY_VERIFY(m_ventanas->size() >= 1);
        QCOMPARE(ventanasRecibidas(), QStringList { fin });
    }

    // A window the page opens with no address is a real window of the program, hidden: the
    // page writes it and reads it back. Sent to a web address, that address goes where any
    // opening's goes and the window closes; a page gets a few at a time, and they close when it
    // leaves.
    void ventanasSinDireccion()
    {
        const QString p = m_plataforma.platform;
        QVERIFY(ir(p + QStringLiteral("/pruebas/destino")));
        VentanasOcultas *ocultas
            = m_principal->property("logica").value<CefWebviewLogica *>()->ocultas();
        QCOMPARE(js(QStringLiteral("window.__escrita = window.open('');"
                                   " __escrita.document.write('<p id=\"p\">Recibo 7</p>');"
                                   " __escrita.document.close();"
                                   " [__escrita.closed, __escrita.document.getElementById('p')"
                                   ".textContent].join()"))
                     .toString(),
            QStringLiteral("false,Recibo 7"));
        QTRY_COMPARE(ocultas->abiertas(), 1);
        QCOMPARE(m_ventanas->size(), 0);
        js(QStringLiteral("__escrita.location = %1; true")
                .arg(literal(p + QStringLiteral("/pruebas/enlaces"))));
        QTRY_VERIFY(m_ventanas->size() >= 1);
        QCOMPARE(ventanasRecibidas(), QStringList { p + QStringLiteral("/pruebas/enlaces") });
        QTRY_COMPARE(ocultas->abiertas(), 0);
        QTRY_VERIFY(js(QStringLiteral("__escrita.closed")).toBool());

        js(QStringLiteral("window.__muchas = []; for (var i = 0; i < 10; i++)"
                          " __muchas.push(window.open('')); true"));
        QTRY_COMPARE(ocultas->abiertas(), VentanasOcultas::kMaximo);
        QTRY_COMPARE(
            js(QStringLiteral("__muchas.filter(function (w) { return !w.closed; }).length"))
                .toInt(),
            VentanasOcultas::kMaximo);
        QVERIFY(ir(p + QStringLiteral("/pruebas/destino?otra")));
        QTRY_COMPARE(ocultas->abiertas(), 0);
        QCOMPARE(m_ventanas->size(), 0);
    }

    void marcos_data()
    {
        QTest::addColumn<bool>("conCerrarEditor");
        QTest::addColumn<bool>("comoAtributo");
        QTest::newRow("property, dialog role") << false << false;
        QTest::newRow("attribute, dialog role") << false << true;
        QTest::newRow("property, cerrarEditor") << true << false;
        QTest::newRow("attribute, cerrarEditor") << true << true;
    }

    void marcos()
    {
        QFETCH(bool, conCerrarEditor);
        QFETCH(bool, comoAtributo);
        const QString p = m_plataforma.platform;
        const QString pagina = p + QStringLiteral("/pruebas/marcos")
            + (conCerrarEditor ? QStringLiteral("?cerrarEditor=1") : QString());
        QVERIFY(ir(pagina));
        const QString docs = m_plataforma.docs + QStringLiteral("/documentos/acta");
        const QString fijar = comoAtributo ? QStringLiteral("e.setAttribute('SRC', %1)")
                                           : QStringLiteral("e.src = %1");
        js(QStringLiteral("var e = document.getElementById('editor'); ")
            + fijar.arg(literal(docs)));
        QTRY_VERIFY(m_ventanas->size() >= 1);
        QCOMPARE(ventanasRecibidas(), QStringList { docs });
        QCOMPARE(
            js(QStringLiteral("document.getElementById('editor').getAttribute('src')")).toString(),
            QStringLiteral("/pruebas/vacia"));
        QTRY_COMPARE(
            js(QStringLiteral("window.__cerrarEditorLlamado")).toInt(), conCerrarEditor ? 1 : 0);
        QTRY_COMPARE(
            js(QStringLiteral("document.getElementById('dialogo').classList.contains('hidden')"))
                .toBool(),
            !conCerrarEditor);

        // Frames of the same host and of a foreign site load in place.
        js(QStringLiteral("var m = document.getElementById('mismo'); ")
            + (comoAtributo ? QStringLiteral("m.setAttribute('src', '/pruebas/destino')")
                            : QStringLiteral("m.src = '/pruebas/destino'")));
        js(QStringLiteral("document.getElementById('ajeno').src = AJENO + '/mapa'"));
        QTRY_COMPARE(
            js(QStringLiteral("document.getElementById('mismo').contentDocument.title")).toString(),
            QStringLiteral("/pruebas/destino"));
        QTRY_VERIFY(m_plataforma.log().contains(QStringLiteral("REQUEST foreign GET /mapa")));
        QCOMPARE(js(QStringLiteral("document.getElementById('ajeno').src")).toString(),
            m_plataforma.foreign + QStringLiteral("/mapa"));
        // A token address goes to the pop-up window whatever its host.
        const QString token = m_plataforma.foreign + QStringLiteral("/auth/token?token=t");
        js(QStringLiteral("document.getElementById('ajeno').src = %1").arg(literal(token)));
        QTRY_VERIFY(m_ventanas->size() >= 1);
        QCOMPARE(ventanasRecibidas(), QStringList { token });
    }

    void imprimirPagina()
    {
        const QString pagina = m_plataforma.platform + QStringLiteral("/pruebas/imprimir");
        QVERIFY(ir(pagina));
        const QJsonObject esperado { { QStringLiteral("tipo"), QStringLiteral("pagina") },
            { QStringLiteral("url"), pagina } };
        controlP();
        QTRY_VERIFY(m_impresiones->size() >= 1);
        QCOMPARE(impresionesRecibidas(), QList<QJsonObject> { esperado });
        // The raw text keeps the kind first, as the page's serialiser wrote it.
        clic(QStringLiteral("imprimir"));
        QTRY_COMPARE(m_impresiones->size(), 1);
        QVERIFY(m_impresiones->tomar().first().startsWith("{\"tipo\":"));
        // A same-origin child frame: its key handler prints the page; its print function
        // prints the frame's own document, which the program renders, and sends no page.
        QTRY_VERIFY(
            js(QStringLiteral("!!(frames[0].print && frames[0].print.__vecinara)")).toBool());
        js(QStringLiteral("frames[0].document.dispatchEvent(new KeyboardEvent('keydown', "
                          "{key: 'P', ctrlKey: true, bubbles: true}))"));
        QTRY_VERIFY(m_impresiones->size() >= 1);
        QCOMPARE(impresionesRecibidas(), (QList<QJsonObject> { esperado }));
        VentanasOcultas *ocultas
            = m_principal->property("logica").value<CefWebviewLogica *>()->ocultas();
        QSignalSpy renderizadas(ocultas, &VentanasOcultas::renderizarPedido);
        // Asked for by the user: an earlier test's refused job paused the page's own prints.
        AccionUsuario::registrar();
        js(QStringLiteral("frames[0].print()"));
        QTRY_VERIFY_WITH_TIMEOUT(renderizadas.count() >= 1, 20000);
        centinela(QStringLiteral("vecinaraImprimir"), QStringLiteral("centinela"));
        QTRY_VERIFY(m_impresiones->mensajes.contains("centinela"));
        // The page asked for its hidden window by number, and for nothing else.
        const QList<QByteArray> mensajes = m_impresiones->tomar();
        QCOMPARE(mensajes.size(), 2);
        const QJsonObject peticion = QJsonDocument::fromJson(mensajes.constFirst()).object();
        QCOMPARE(peticion.value(QStringLiteral("tipo")).toString(), QStringLiteral("ventana"));
        QVERIFY(peticion.value(QStringLiteral("vista")).toInt() > 0);
    }

    void imprimirPdf_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("visor");
        // The viewer, clicked into, holds the keyboard focus: its keys never reach the page's
        // own handler, so Control+P there must still print, and only once.
        QTest::newRow("pdf page, keys in the viewer")
            << QStringLiteral("/documentos/informe.pdf?mb=4") << QStringLiteral("embed");
        QTest::newRow("pdf embed, keys in the viewer")
            << QStringLiteral("/pruebas/embed?mb=4") << QStringLiteral("#pdf");
        QTest::newRow("blob frame, print function")
            << QStringLiteral("/pruebas/blob?mb=4") << QString();
    }

    void imprimirPdf()
    {
        QFETCH(QString, ruta);
        QFETCH(QString, visor);
        const QByteArray pdf
            = descargar(m_plataforma.platform + QStringLiteral("/documentos/informe.pdf?mb=4"));
        QVERIFY(pdf.size() > 4 * 1000 * 1000);
        QVERIFY(ir(m_plataforma.platform + ruta));
        if (ruta.contains(QStringLiteral("blob")))
            QTRY_VERIFY_WITH_TIMEOUT(
                js(QStringLiteral("window.__blobListo === true")).toBool(), 20000);
        if (visor.isEmpty()) {
            js(QStringLiteral("window.print()"));
        } else {
            m_window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
            // A real click into the viewer, then the keys as the window receives them.
            const QVariantMap r
                = js(QStringLiteral(
                         "(function(){ var r = document.querySelector(%1).getBoundingClientRect();"
                         " return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })()")
                         .arg(literal(visor)))
                      .toMap();
            const QPointF punto(
                r.value(QStringLiteral("x")).toDouble(), r.value(QStringLiteral("y")).toDouble());
            // The viewer takes the focus only once it has loaded: a click before that leaves it
            // on the page, so the click is repeated until the viewer holds the focus.
            const QString enfocado = QStringLiteral("document.activeElement.tagName");
            QTRY_VERIFY_WITH_TIMEOUT(js(enfocado).toString() == QLatin1String("EMBED")
                    || (QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                            m_principal->mapToScene(punto).toPoint()),
                        false),
                30000);
            QTest::keyClick(m_window.get(), Qt::Key_P, Qt::ControlModifier);
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_impresiones->size() >= 1, 30000);
        // One more print, asked for now, fetches the same document: a second message of the key
        // press would have come before its message.
        js(QStringLiteral("window.print()"));
        QTRY_VERIFY_WITH_TIMEOUT(m_impresiones->size() >= 2, 30000);
        const QList<QJsonObject> recibidas = impresionesRecibidas();
        QCOMPARE(recibidas.size(), 2);
        QCOMPARE(recibidas.at(0).value(QStringLiteral("tipo")).toString(), QStringLiteral("pdf"));
        const QByteArray datos = QByteArray::fromBase64(
            recibidas.at(0).value(QStringLiteral("datos")).toString().toLatin1(),
            QByteArray::AbortOnBase64DecodingErrors);
        QCOMPARE(datos.size(), pdf.size());
        QVERIFY(datos == pdf);
    }

    // The PDF message holds the document's bytes as standard Base64, whatever their values and
    // however many are left after the last group of three.
    void imprimirBytes_data()
    {
        QTest::addColumn<int>("tamano");
        QTest::newRow("one byte") << 1;
        QTest::newRow("two bytes") << 2;
        QTest::newRow("every byte value, whole groups") << 3 * 256;
        QTest::newRow("one over whole groups") << 3 * 256 + 1;
        QTest::newRow("more than a piece of the channel, two over whole groups")
            << PaginaScripts::kTrozoCanal + 1;
    }

    void imprimirBytes()
    {
        QFETCH(int, tamano);
        if (!js(QStringLiteral("location.pathname === '/pruebas/destino'")).toBool())
            QVERIFY(ir(m_plataforma.platform + QStringLiteral("/pruebas/destino")));
        m_impresiones->tomar();
        QByteArray bytes(tamano, Qt::Uninitialized);
        for (int i = 0; i < tamano; ++i)
            bytes[i] = char((i * 7 + i / 256) & 255);
        // A frame showing a PDF held as a Blob: the print script fetches it from there.
        js(QStringLiteral("document.querySelectorAll('iframe.prueba').forEach(f => f.remove());"
                          " var b = new Uint8Array(%1);"
                          " for (var i = 0; i < b.length; i++) b[i] = (i * 7 + i / 256) & 255;"
                          " var f = document.createElement('iframe'); f.className = 'prueba';"
                          " f.src = URL.createObjectURL(new Blob([b], {type: 'application/pdf'}));"
                          " document.body.appendChild(f); window.print(); true")
                .arg(tamano));
        QTRY_VERIFY_WITH_TIMEOUT(m_impresiones->size() >= 1, 30000);
        compararMensajes(m_impresiones->tomar(),
            { "{\"tipo\":\"pdf\",\"datos\":\"" + bytes.toBase64() + "\"}" });
    }

    // A PDF served without its length, or with the length of an encoded body, reaches the
    // program whole all the same: the length given is only where the page starts.
    void imprimirPdfDeLongitudIncierta_data()
    {
        QTest::addColumn<bool>("conLongitud");
        QTest::addColumn<QByteArray>("codificacion");
        QTest::newRow("no length, in pieces") << false << QByteArray();
        QTest::newRow("length of a deflated body") << true << QByteArray("deflate");
    }

    void imprimirPdfDeLongitudIncierta()
    {
        QFETCH(bool, conLongitud);
        QFETCH(QByteArray, codificacion);
        // Several pieces that are not whole groups of three, in the network and in the page.
        QByteArray bytes(3 * 65536 + 2, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 13 + i / 251) & 255);
        ScriptedAnswer respuesta { 200, "application/pdf", bytes };
        respuesta.lengthKnown = conLongitud;
        respuesta.splitAt = { 1000, 70001, 140002 };
        respuesta.pauseMs = 100;
        if (!codificacion.isEmpty()) {
            // zlib's stream, as HTTP's "deflate" is, without qCompress's own length in front.
            respuesta.body = qCompress(bytes, 9).mid(4);
            respuesta.headers.append({ QByteArray("Content-Encoding"), codificacion });
        }
        TestHttpServer servidor;
        QVERIFY(servidor.listen());
        servidor.answer(QStringLiteral("/documento.pdf"), respuesta);
        m_impresiones->tomar();
        QVERIFY(ir(servidor.url(QStringLiteral("/documento.pdf")), nullptr, false));
        js(QStringLiteral("window.print()"));
        QTRY_VERIFY_WITH_TIMEOUT(m_impresiones->size() >= 1, 30000);
        compararMensajes(m_impresiones->tomar(),
            { "{\"tipo\":\"pdf\",\"datos\":\"" + bytes.toBase64() + "\"}" });
        QVERIFY(ir(m_plataforma.platform + QStringLiteral("/pruebas/destino")));
    }

    // A PDF whose body breaks off after several pieces have gone: those are dropped, the page is
    // printed instead, and the channel goes on with later messages.
    void imprimirPdfCortado()
    {
        const int anunciados = 4 * PaginaScripts::kTrozoCanal;
        FaultyHttpServer roto;
        QVERIFY(roto.listen());
        QByteArray cabecera = FaultyHttpServer::head(200, "application/pdf", anunciados);
        // Fetched from the page's origin, which is another.
        cabecera.insert(cabecera.size() - 2, "Access-Control-Allow-Origin: *\r\n");
        roto.fault(QStringLiteral("/roto.pdf"),
            { cabecera + QByteArray(anunciados * 3 / 4, 'x'), FaultyHttpServer::End::Abort });
        TestHttpServer servidor;
        QVERIFY(servidor.listen());
        servidor.answer(QStringLiteral("/pagina"),
            { 200, "text/html; charset=utf-8",
                "<!doctype html><embed type=\"application/pdf\" src=\""
                    + roto.url(QStringLiteral("/roto.pdf")).toUtf8() + "\">" });
        const QString pagina = servidor.url(QStringLiteral("/pagina"));
        QVERIFY(ir(pagina, nullptr, false));
        m_impresiones->tomar();
        const int antes = roto.hits(QStringLiteral("/roto.pdf"));
        js(QStringLiteral("window.print()"));
        QTRY_VERIFY_WITH_TIMEOUT(m_impresiones->size() >= 1, 30000);
        QCOMPARE(roto.hits(QStringLiteral("/roto.pdf")), antes + 1);
        QCOMPARE(impresionesRecibidas(),
            (QList<QJsonObject> {
                QJsonObject { { QStringLiteral("tipo"), QStringLiteral("pagina") },
                    { QStringLiteral("url"), pagina } } }));
        QCOMPARE(canal(m_principal)->pendiente(), 0);
        centinela(QStringLiteral("vecinaraImprimir"), QStringLiteral("centinela"));
        QTRY_VERIFY(m_impresiones->size() > 0);
        QCOMPARE(m_impresiones->tomar(), QList<QByteArray> { "centinela" });
        QVERIFY(ir(m_plataforma.platform + QStringLiteral("/pruebas/destino")));
    }

    // A PDF over the channel's limit is refused at its first piece: the page stops reading it,
    // prints nothing in its place, and goes on with its next message.
    void imprimirPdfDemasiadoLargo()
    {
        CanalPagina *canalPrincipal = canal(m_principal);
        canalPrincipal->setLimite(2 * PaginaScripts::kTrozoCanal);
        const auto restaurar
            = qScopeGuard([&] { canalPrincipal->setLimite(CanalPagina::kLimite); });
        QVERIFY(ir(m_plataforma.platform + QStringLiteral("/documentos/informe.pdf?mb=4")));
        m_impresiones->tomar();
        // The page's transport notes the first piece it sends.
        QVERIFY(js(QStringLiteral("(function () { var t = qt.webChannelTransport, enviar = t.send;"
                                  " t.send = function (m) { if (m.indexOf('\"recibirTrozo\"') >= 0)"
                                  " window.__trozoEnviado = true; enviar.call(t, m); };"
                                  " window.print(); return t.send !== enviar; })()"))
                    .toBool());
        QTRY_VERIFY_WITH_TIMEOUT(
            js(QStringLiteral("window.__trozoEnviado === true")).toBool(), 30000);
        // Behind the print's message, whichever way that ends.
        centinela(QStringLiteral("vecinaraImprimir"), QStringLiteral("centinela"));
        QTRY_VERIFY_WITH_TIMEOUT(m_impresiones->size() > 0, 30000);
        QCOMPARE(m_impresiones->tomar(), QList<QByteArray> { "centinela" });
        QCOMPARE(canalPrincipal->pendiente(), 0);
    }

    // Messages of every length reach the program byte for byte as the page passed them, in the
    // order it sent them. A message is written as texts each repeated a number of times, put
    // together alike here and in the page.
    void mensajesLargos_data()
    {
        QTest::addColumn<QJsonArray>("mensajes");
        const int t = PaginaScripts::kTrozoCanal;
        using Partes = std::initializer_list<std::pair<QString, int>>;
        const auto mensaje = [](Partes partes) {
            QJsonArray m;
            for (const auto &[texto, veces] : partes)
                m.append(QJsonArray { texto, veces });
            return m;
        };
        QTest::newRow("ascii, several pieces")
            << QJsonArray { mensaje({ { QStringLiteral("abcdefghij"), t / 4 } }) };
        QTest::newRow("accented letters")
            << QJsonArray { mensaje({ { QStringLiteral("áéíóúñ€"), 2 * t / 7 + 1 } }) };
        QTest::newRow("emoji across the first cut, last in the message") << QJsonArray { mensaje(
            { { QStringLiteral("x"), t - 1 }, { QStringLiteral("😀"), 1 } }) };
        QTest::newRow("surrogate pairs across two cuts in a row")
            << QJsonArray { mensaje({ { QStringLiteral("x"), t - 1 }, { QStringLiteral("𝄞"), 1 },
                   { QStringLiteral("z"), t - 3 }, { QStringLiteral("🇪🇸"), 1 },
                   { QStringLiteral("w"), 5 } }) };
        QTest::newRow("one below the threshold")
            << QJsonArray { mensaje({ { QStringLiteral("q"), t - 1 } }) };
        QTest::newRow("at the threshold") << QJsonArray { mensaje({ { QStringLiteral("q"), t } }) };
        QTest::newRow("one above the threshold")
            << QJsonArray { mensaje({ { QStringLiteral("q"), t + 1 } }) };
        QTest::newRow("empty") << QJsonArray { mensaje({}) };
        QTest::newRow("two long ones, a short one between")
            << QJsonArray { mensaje({ { QStringLiteral("a"), t + 5 } }),
                   mensaje({ { QStringLiteral("corto ✓"), 1 } }),
                   mensaje({ { QStringLiteral("b"), 2 * t + 7 }, { QStringLiteral("ß"), 3 } }) };
    }

    void mensajesLargos()
    {
        QFETCH(QJsonArray, mensajes);
        if (!js(QStringLiteral("location.pathname === '/pruebas/destino'")).toBool())
            QVERIFY(ir(m_plataforma.platform + QStringLiteral("/pruebas/destino")));
        m_impresiones->tomar();
        js(QStringLiteral("%1.forEach(m => external.JavaScriptChannel('vecinaraImprimir',"
                          " m.map(p => p[0].repeat(p[1])).join('')));"
                          " external.JavaScriptChannel('vecinaraImprimir', 'centinela'); true")
                .arg(QString::fromUtf8(QJsonDocument(mensajes).toJson(QJsonDocument::Compact))));
        QList<QByteArray> esperados;
        for (const QJsonValue &m : mensajes) {
            QString texto;
            for (const QJsonValue &parte : m.toArray())
                texto += parte.toArray().at(0).toString().repeated(parte.toArray().at(1).toInt());
            esperados.append(texto.toUtf8());
        }
        esperados.append("centinela");
        QTRY_VERIFY_WITH_TIMEOUT(
            m_impresiones->size() > 0 && m_impresiones->mensajes.constLast() == "centinela", 30000);
        compararMensajes(m_impresiones->tomar(), esperados);
    }

    // A long message is still on its way when the page changes its address without leaving the
    // document: it arrives whole.
    void mensajeLargoYCambioDeDireccion()
    {
        QVERIFY(ir(m_plataforma.platform + QStringLiteral("/pruebas/destino")));
        m_impresiones->tomar();
        js(QStringLiteral("external.JavaScriptChannel('vecinaraImprimir', 'l'.repeat(%1));"
                          " history.pushState({}, '', '/pruebas/otra'); location.hash = 'x';"
                          " external.JavaScriptChannel('vecinaraImprimir', 'centinela'); true")
                .arg(3 * PaginaScripts::kTrozoCanal));
        QTRY_VERIFY_WITH_TIMEOUT(
            m_impresiones->size() > 0 && m_impresiones->mensajes.constLast() == "centinela", 30000);
        compararMensajes(m_impresiones->tomar(),
            { QByteArray(3 * PaginaScripts::kTrozoCanal, 'l'), "centinela" });
    }

    // A message cut short by a navigation is dropped, and nothing of it is kept.
    void mensajeSinTerminarYNavegacion()
    {
        const QString destino = m_plataforma.platform + QStringLiteral("/pruebas/destino");
        QVERIFY(ir(destino));
        m_impresiones->tomar();
        CanalPagina *canalPrincipal = canal(m_principal);
        // The page's transport lets the first piece through and no other.
        QVERIFY(js(QStringLiteral(
                       "(function () { var t = qt.webChannelTransport, enviar = t.send, n = 0;"
                       " t.send = function (m) { if (m.indexOf('\"recibirTrozo\"') >= 0 && ++n > 1)"
                       " return; enviar.call(t, m); };"
                       " external.JavaScriptChannel('vecinaraImprimir', 'u'.repeat(%1));"
                       " return t.send !== enviar; })()")
                       .arg(3 * PaginaScripts::kTrozoCanal))
                    .toBool());
        QTRY_COMPARE_WITH_TIMEOUT(canalPrincipal->pendiente(), PaginaScripts::kTrozoCanal, 20000);
        QVERIFY(ir(destino));
        QCOMPARE(canalPrincipal->pendiente(), 0);
        centinela(QStringLiteral("vecinaraImprimir"), QStringLiteral("centinela"));
        QTRY_VERIFY(m_impresiones->size() > 0);
        QCOMPARE(m_impresiones->tomar(), QList<QByteArray> { "centinela" });
    }

    // A message over the limit is dropped; the page goes on with its next message.
    void mensajeDemasiadoLargo()
    {
        const int t = PaginaScripts::kTrozoCanal;
        CanalPagina *canalPrincipal = canal(m_principal);
        canalPrincipal->setLimite(2 * t + 2);
        const auto restaurar
            = qScopeGuard([&] { canalPrincipal->setLimite(CanalPagina::kLimite); });
        QVERIFY(ir(m_plataforma.platform + QStringLiteral("/pruebas/destino")));
        m_impresiones->tomar();
        // Within the limit in characters, over it in bytes: refused at its third piece.
        js(QStringLiteral("external.JavaScriptChannel('vecinaraImprimir', 'a'.repeat(%1) + 'ñ');"
                          " external.JavaScriptChannel('vecinaraImprimir', 'b'.repeat(%1));"
                          " external.JavaScriptChannel('vecinaraImprimir', 'después'); true")
                .arg(2 * t + 1));
        centinela(QStringLiteral("vecinaraImprimir"), QStringLiteral("centinela"));
        QTRY_VERIFY_WITH_TIMEOUT(
            m_impresiones->size() > 0 && m_impresiones->mensajes.constLast() == "centinela", 30000);
        compararMensajes(m_impresiones->tomar(),
            { QByteArray(2 * t + 1, 'b'), QStringLiteral("después").toUtf8(), "centinela" });
        QCOMPARE(canalPrincipal->pendiente(), 0);
    }

    void portapapeles()
    {
        QVERIFY(ir(m_plataforma.platform + QStringLiteral("/pruebas/copiar")));
        QGuiApplication::clipboard()->clear();
        js(QStringLiteral("window.copiar('Vecinara copia 42')"));
        QTRY_COMPARE(js(QStringLiteral("window.__copia")).toString(), QStringLiteral("ok"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Vecinara copia 42"));
    }

    void recargaSinSegundaInstalacion()
    {
        const QString pagina = m_plataforma.platform + QStringLiteral("/pruebas/enlaces");
        QVERIFY(ir(pagina));
        js(QStringLiteral("window.__marcaCarga = 1"));
        // Reload through the view's counter: a new document, scripts installed again.
        m_principal->setProperty("recargas", m_principal->property("recargas").toInt() + 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            js(QStringLiteral("window.__marcaCarga === undefined")).toBool(), 20000);
        QVERIFY(esperarScripts(pagina));
        // Another load end in the same document runs every script again: still one of each.
        auto *logica = m_principal->property("logica").value<CefWebviewLogica *>();
        QVERIFY(logica);
        // The scripts are handed to the page at once, before any later script of the test.
        QMetaObject::invokeMethod(
            logica->navegador(), "notificarCargaTerminada", Q_ARG(QUrl, QUrl(pagina)));
        clic(QStringLiteral("blancoMismo"));
        QTRY_VERIFY(m_ventanas->size() >= 1);
        const QString fin = m_plataforma.platform + QStringLiteral("/centinela");
        centinela(QStringLiteral("vecinaraVentana"), fin);
        QTRY_COMPARE(m_ventanas->last().at(0).toString(), fin);
        QCOMPARE(ventanasRecibidas(),
            (QStringList {
                m_plataforma.platform + QStringLiteral("/es/ayuda?desde=enlaces"), fin }));
        controlP();
        QTRY_VERIFY(m_impresiones->size() >= 1);
        centinela(QStringLiteral("vecinaraImprimir"), QStringLiteral("centinela"));
        QTRY_VERIFY(m_impresiones->size() >= 2);
        const QList<QByteArray> impresiones = m_impresiones->tomar();
        QCOMPARE(impresiones.size(), 2);
        QCOMPARE(impresiones.at(1), QByteArray("centinela"));
    }

    void canalTempranoYVentanaEmergente()
    {
        // The pop-up's browser: no pop-up channel, no interception, its messages stay its own.
        m_window->setProperty("conVentana", true);
        QQuickItem *ventana = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (ventana = m_window->findChild<QQuickItem *>(QStringLiteral("ventana"))), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(web(ventana) != nullptr, 20000);
        QSignalSpy ventanaVentanas(ventana, SIGNAL(ventana(QString, bool)));
        GrabadorCanal ventanaImpresiones(canal(ventana), QStringLiteral("vecinaraImprimir"));
        const QString enlaces = m_plataforma.platform + QStringLiteral("/pruebas/enlaces");
        QVERIFY(
            esperarScripts(m_plataforma.platform + QStringLiteral("/es/login"), ventana, false));
        QVERIFY(ir(enlaces, ventana, false));
        QCOMPARE(
            js(QStringLiteral("window.__vecinaraVentana === undefined"), ventana).toBool(), true);
        QCOMPARE(ventana->property("logica").value<CefWebviewLogica *>()->canales(),
            QStringList { QStringLiteral("vecinaraImprimir") });
        js(QStringLiteral("external.JavaScriptChannel('vecinaraVentana', %1)")
                .arg(literal(m_plataforma.foreign)),
            ventana);
        js(QStringLiteral("external.JavaScriptChannel('vecinaraImprimir', 'de la ventana')"),
            ventana);
        // Both went over the same channel, in order: the pop-up message had its chance.
        QTRY_COMPARE(ventanaImpresiones.size(), 1);
        QCOMPARE(ventanaVentanas.size(), 0);
        QCOMPARE(m_ventanas->size(), 0);
        QCOMPARE(m_impresiones->size(), 0);

        // A page that calls the channel while it loads: the call waits for the channel.
        QVERIFY(ir(m_plataforma.platform + QStringLiteral("/pruebas/temprano")));
        QTRY_VERIFY(m_impresiones->size() >= 1);
        QCOMPARE(impresionesRecibidas().size(), 1);

        // Disposing of the pop-up's browser leaves the component running.
        m_window->setProperty("conVentana", false);
        QTRY_VERIFY(!m_window->findChild<QQuickItem *>(QStringLiteral("ventana")));
        QVERIFY(BrowserComponent::instance()->initialised());
        QVERIFY(ir(enlaces));
    }
};

VECINARA_WEBENGINE_TEST_MAIN(TestNavegadorE2e, QGuiApplication)

#include "tst_navegador_e2e.moc"
