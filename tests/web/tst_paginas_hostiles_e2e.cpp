// SPDX-License-Identifier: MIT
// Pages that misbehave, in the real embedded Chromium against the sample platform, with the
// program's own print bridge: a page cannot hand addresses to other programs, flood the user
// with prints, stall its channel, pass other bytes off as a PDF or tie up the window, and the
// connection notice goes when the server answers. The view sits inside a top-level window of
// its own, as the program's content sits inside the host's frame.
#include "core/preferences_store.h"
#include "core/services.h"
#include "grabador_canal.h"
#include "js_pagina.h"
#include "printing/dialogo_impresion.h"
#include "root/notice_service.h"
#include "sample_platform_process.h"
#include "support/fakes.h"
#include "support/faulty_http_server.h"
#include "support/webengine_test_main.h"
#include "web/browser/browser_component.h"
#include "web/browser/cef_webview.h"
#include "web/printing/print_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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
    width: 1000; height: 700
    property string urlInicial
    property string urlAviso
    %1

    CefWebview {
        objectName: "principal"
        anchors.fill: parent
        intercepta: true
        urlInicial: w.urlInicial
    }

    Loader {
        objectName: "capaAviso"
        anchors.fill: parent
        active: w.urlAviso !== ""
        sourceComponent: CefWebview {
            objectName: "aviso"
            intercepta: false
            urlInicial: w.urlAviso
        }
    }
}
)";

// Keeps every request open, as a dialog on screen does, until the test ends it.
class ServicioRetenido final : public PrintService {
public:
    QList<std::function<void(ResultadoImpresion)>> abiertas;
    void imprimirPdf(const QByteArray &, const QString &, QWindow *,
        std::function<void(ResultadoImpresion)> terminado) override
    {
        abiertas.append(std::move(terminado));
    }
};

} // namespace

class TestPaginasHostilesE2e : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_datos;
    SamplePlatformProcess m_plataforma;
    // The host's frame: a plain top-level window holding the program's window.
    QRasterWindow m_marco;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_principal = nullptr;
    std::unique_ptr<QSignalSpy> m_ventanas;
    std::unique_ptr<GrabadorCanal> m_impresiones;
    RecordingExternalBrowser *m_lanzador = nullptr;
    NoticeService m_avisos;
    std::unique_ptr<QSignalSpy> m_textos;

    QObject *web(QQuickItem *vista = nullptr) const
    {
        return (vista ? vista : m_principal)->findChild<QObject *>(QStringLiteral("webEngineView"));
    }

    QVariant js(const QString &codigo, QQuickItem *vista = nullptr)
    {
        return jsEnPagina(m_window.get(), web(vista), codigo);
    }

    // Navigates the main view to a page of the platform and waits for its scripts.
    bool ir(const QString &ruta)
    {
        const QString direccion = m_plataforma.platform + ruta;
        js(QStringLiteral("window.__documentoViejo = true; location.href = %1")
                .arg(literalJs(direccion)));
        return QTest::qWaitFor(
            [&] {
                return js(QStringLiteral(
                              "location.href === %1 && document.readyState === 'complete'"
                              " && !window.__documentoViejo && window.__vecinaraVentana === true"
                              " && !!(window.print && window.print.__vecinara)")
                              .arg(literalJs(direccion)))
                    .toBool();
            },
            20000);
    }

    bool clic(const QString &id) { return clicEnElemento(m_window.get(), m_principal, web(), id); }

    // Every print message the page sent so far has been through the bridge: a last message
    // behind them has arrived (the bridge drops it, being no print message).
    bool impresionesAtendidas()
    {
        m_impresiones->tomar();
        js(QStringLiteral("external.JavaScriptChannel('vecinaraImprimir', 'centinela')"));
        return QTest::qWaitFor(
            [&] { return m_impresiones->mensajes.contains(QByteArray("centinela")); }, 30000);
    }

    QStringList textosAvisados()
    {
        QStringList r;
        for (const QList<QVariant> &args : *m_textos)
            r << args.at(0).toString();
        m_textos->clear();
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_datos.isValid());
        qputenv("VECINARA_DATA_DIR", m_datos.path().toUtf8());
        auto prefs = std::make_unique<MemoryPreferences>();
        prefs->setText(PrefKeys::selectedLanguage, QStringLiteral("es"));
        Services::Slot<PreferencesStore>::set(std::move(prefs));
        // Nothing here may reach the user's own programs.
        auto lanzador = std::make_unique<RecordingExternalBrowser>();
        m_lanzador = lanzador.get();
        Services::Slot<ExternalBrowser>::set(std::move(lanzador));
        QVERIFY(m_plataforma.start());
        qputenv("VECINARA_PLATFORM_HOST", m_plataforma.platform.toUtf8());

        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get());
        component.setData(QString::fromUtf8(kQml).arg(QLatin1String(kEvaluarQml)).toUtf8(),
            QUrl(QStringLiteral("qrc:/tst_paginas_hostiles_e2e.qml")));
        QObject *obj = component.createWithInitialProperties({ { QStringLiteral("urlInicial"),
            m_plataforma.platform + QStringLiteral("/es/login") } });
        QVERIFY2(obj, qPrintable(component.errorString()));
        m_window.reset(qobject_cast<QQuickWindow *>(obj));
        // As the host does: the program's window becomes the content of the frame.
        m_marco.resize(1000, 700);
        m_window->setParent(&m_marco);
        m_window->setGeometry(0, 0, 1000, 700);
        m_window->show();
        m_marco.show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_principal = m_window->findChild<QQuickItem *>(QStringLiteral("principal"));
        QVERIFY(m_principal);
        m_ventanas = std::make_unique<QSignalSpy>(m_principal, SIGNAL(ventana(QString)));
        auto *logica = m_principal->property("logica").value<CefWebviewLogica *>();
        m_impresiones = std::make_unique<GrabadorCanal>(
            logica->navegador()->canal(), QStringLiteral("vecinaraImprimir"));
        QTRY_VERIFY_WITH_TIMEOUT(web() != nullptr, 20000);
        QVERIFY(ir(QStringLiteral("/es/login")));
        // The notices of the bridge, in the program's language.
        m_textos = std::make_unique<QSignalSpy>(&m_avisos, &NoticeService::avisoSolicitado);
    }

    void init()
    {
        rootNavigatorKey().attach(&m_avisos);
        m_textos->clear();
        m_lanzador->opened.clear();
        m_ventanas->clear();
    }

    void cleanup() { cerrarDialogosImpresion(); }

    void cleanupTestCase()
    {
        m_impresiones.reset();
        m_ventanas.reset();
        m_window.reset();
        m_engine.reset();
    }

    // A click, then the page hands a file share's address to the browser: nothing opens. The
    // mail link still reaches the launcher.
    void onlyMailLeavesForTheDesktop()
    {
        const QString pagina = m_plataforma.platform + QStringLiteral("/pruebas/hostil/esquemas");
        QVERIFY(ir(QStringLiteral("/pruebas/hostil/esquemas")));
        QVERIFY(clic(QStringLiteral("compartida")));
        QVERIFY(clic(QStringLiteral("correo")));
        // The share's navigation came first: once the mail has arrived, it was dealt with.
        QTRY_VERIFY_WITH_TIMEOUT(!m_lanzador->opened.isEmpty(), 20000);
        QCOMPARE(
            m_lanzador->opened, QList<QUrl> { QUrl(QStringLiteral("mailto:admin@example.com")) });
        QCOMPARE(js(QStringLiteral("location.href")).toString(), pagina);
    }

    // After an offline start, the address answers with the server's 404 page: that page shows,
    // and the notice goes.
    void theServersErrorPageEndsTheNotice()
    {
        const quint16 puerto = SamplePlatformProcess::puertoLibre();
        const QString direccion
            = QStringLiteral("http://127.0.0.1:%1/pruebas/hostil/no-existe").arg(puerto);
        m_window->setProperty("urlAviso", direccion);
        QQuickItem *vista = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (vista = m_window->findChild<QQuickItem *>(QStringLiteral("aviso"))), 10000);
        auto *aviso = vista->property("logica").value<CefWebviewLogica *>()->aviso();
        const auto quitar = qScopeGuard([&] { m_window->setProperty("urlAviso", QString()); });
        QTRY_VERIFY_WITH_TIMEOUT(aviso->visible(), 30000);

        SamplePlatformProcess tarde;
        QVERIFY(tarde.start(QStringLiteral("%1,0,0").arg(puerto)));
        // The notice's own tries reach it (the first one five seconds after the failure).
        QTRY_VERIFY_WITH_TIMEOUT(!aviso->visible(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            jsEnPagina(m_window.get(), web(vista),
                QStringLiteral("(document.getElementById('titulo') || {}).textContent"))
                .toString(),
            QStringLiteral("Esta página no existe"), 20000);
        QVERIFY(!aviso->visible());
    }

    // print() every 50 ms for ten seconds: a few browser tabs at most, each for the page itself.
    void endlessPrintsOpenFewTabs()
    {
        const QString pagina
            = m_plataforma.platform + QStringLiteral("/pruebas/hostil/imprimir-sin-fin");
        QVERIFY(ir(QStringLiteral("/pruebas/hostil/imprimir-sin-fin")));
        js(QStringLiteral("empezar()"));
        QTRY_VERIFY_WITH_TIMEOUT(js(QStringLiteral("window.__fin === true")).toBool(), 30000);
        QVERIFY(js(QStringLiteral("window.__pedidas")).toInt() > 100);
        QVERIFY(impresionesAtendidas());
        QVERIFY2(m_lanzador->opened.size() >= 1 && m_lanzador->opened.size() <= 5,
            qPrintable(QString::number(m_lanzador->opened.size())));
        for (const QUrl &abierta : std::as_const(m_lanzador->opened))
            QCOMPARE(abierta, QUrl(pagina));
    }

    // The same over a PDF: one print dialog stays open, the page's other requests add none.
    void endlessPrintsOfAPdfOpenOneDialog()
    {
        auto servicio = std::make_unique<ServicioRetenido>();
        ServicioRetenido *retenido = servicio.get();
        Services::Slot<PrintService>::set(std::move(servicio));
        const auto restaurar
            = qScopeGuard([] { Services::Slot<PrintService>::set(Services::makePrintService()); });
        QVERIFY(ir(QStringLiteral("/pruebas/hostil/imprimir-sin-fin?pdf=1&ms=3000")));
        m_impresiones->tomar();
        js(QStringLiteral("empezar()"));
        QTRY_VERIFY_WITH_TIMEOUT(js(QStringLiteral("window.__fin === true")).toBool(), 30000);
        // Each request's document is fetched first: all of them have been through the bridge
        // once as many PDF messages have arrived.
        const int pedidas = js(QStringLiteral("window.__pedidas")).toInt();
        QVERIFY(pedidas > 10);
        int llegadas = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (llegadas += int(m_impresiones->tomar().size())) >= pedidas, 60000);
        QCOMPARE(retenido->abiertas.size(), 1);
        // Once the dialog has closed, the page may print again.
        retenido->abiertas.at(0)(ResultadoImpresion::Cancelado);
        js(QStringLiteral("print()"));
        QTRY_COMPARE_WITH_TIMEOUT(retenido->abiertas.size(), 2, 30000);
        retenido->abiertas.at(1)(ResultadoImpresion::Cancelado);
    }

    // The system's print dialog over the program inside its frame is modal: a click on the page
    // behind it does not reach the page.
    void thePrintDialogBlocksThePage()
    {
        Services::Slot<PrintService>::set(Services::makePrintService());
        QVERIFY(ir(QStringLiteral("/pruebas/destino")));
        js(QStringLiteral("window.__clics = 0; document.addEventListener('click',"
                          " function () { window.__clics++; }, true);"
                          " document.body.insertAdjacentHTML('beforeend', '<embed id=\"pdf\""
                          " type=\"application/pdf\" src=\"/documentos/informe.pdf?mb=1\">');"
                          " true"));
        js(QStringLiteral("print()"));
        QPrintDialog *dialogo = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialogo = dialogoImpresionVisible()), 60000);
        QCOMPARE(dialogo->windowHandle()->transientParent(), &m_marco);
        QVERIFY(dialogo->isModal() || dialogo->windowModality() != Qt::NonModal);
        // A click that would land on the page's heading.
        const std::optional<QPoint> punto
            = puntoDeElemento(m_window.get(), m_principal, web(), QStringLiteral("titulo"));
        QVERIFY(punto);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, *punto);
        QVERIFY(impresionesAtendidas());
        QCOMPARE(js(QStringLiteral("window.__clics")).toInt(), 0);
        QVERIFY(m_lanzador->opened.isEmpty());
        dialogo->reject();
        // With the dialog gone, the same click arrives.
        QTRY_VERIFY(!dialogoImpresionVisible());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, *punto);
        QTRY_COMPARE(js(QStringLiteral("window.__clics")).toInt(), 1);
    }

    // A PDF whose body stops coming is given up: the page is printed in the browser instead,
    // and the channel is free again, so a window opening made behind it still opens the pop-up.
    void aStalledPdfFreesTheChannel()
    {
        FaultyHttpServer lento;
        QVERIFY(lento.listen());
        QByteArray cabecera = FaultyHttpServer::head(200, "application/pdf", 4 << 20);
        cabecera.insert(cabecera.size() - 2, "Access-Control-Allow-Origin: *\r\n");
        // More than one piece of the channel, then nothing more.
        lento.fault(QStringLiteral("/lento.pdf"),
            { cabecera + "%PDF-1.4\n" + QByteArray(1 << 20, 'x'), FaultyHttpServer::End::Stall });
        const QString pagina = m_plataforma.platform + QStringLiteral("/pruebas/destino");
        QVERIFY(ir(QStringLiteral("/pruebas/destino")));
        auto *logica = m_principal->property("logica").value<CefWebviewLogica *>();
        CanalPagina *canal = logica->navegador()->canal();
        QElapsedTimer reloj;
        reloj.start();
        js(QStringLiteral("var e = document.createElement('embed'); e.type = 'application/pdf';"
                          " e.src = %1; document.body.appendChild(e); print(); true")
                .arg(literalJs(lento.url(QStringLiteral("/lento.pdf")))));
        // The document's message is on its way when the page opens a window.
        QTRY_VERIFY_WITH_TIMEOUT(canal->pendiente() > 0, 20000);
        js(QStringLiteral("window.open('/es/ayuda?tras=pdf'); true"));
        QTRY_VERIFY_WITH_TIMEOUT(m_ventanas->size() >= 1, 25000);
        QVERIFY2(reloj.elapsed() < 20000, qPrintable(QString::number(reloj.elapsed())));
        QCOMPARE(m_ventanas->first().at(0).toString(),
            m_plataforma.platform + QStringLiteral("/es/ayuda?tras=pdf"));
        QCOMPARE(canal->pendiente(), 0);
        // The page itself went to the browser, as a page whose document cannot be read does.
        QTRY_COMPARE(m_lanzador->opened, QList<QUrl> { QUrl(pagina) });
    }

    // A page made in memory is no PDF and no address the browser could open: printing it tells
    // the user it could not print.
    void aPageMadeInMemoryCannotBePrinted()
    {
        QVERIFY(ir(QStringLiteral("/pruebas/hostil/blob")));
        js(QStringLiteral("irAlBlob()"));
        QTRY_VERIFY_WITH_TIMEOUT(
            js(QStringLiteral("location.protocol === 'blob:' && document.readyState === 'complete'"
                              " && !!(window.print && window.print.__vecinara)"))
                .toBool(),
            20000);
        js(QStringLiteral("print()"));
        QVERIFY(impresionesAtendidas());
        QCOMPARE(textosAvisados(), QStringList { QStringLiteral("No se ha podido imprimir") });
        QVERIFY(m_lanzador->opened.isEmpty());
    }

    // A window message of 3 MB is refused without being copied, and the window goes on: its
    // timer keeps firing, and the next message opens the pop-up.
    void aHugeWindowMessageIsRefused()
    {
        QVERIFY(ir(QStringLiteral("/pruebas/destino")));
        QElapsedTimer desde;
        qint64 mayorHueco = 0;
        QTimer latido;
        latido.setInterval(20);
        QObject::connect(
            &latido, &QTimer::timeout, [&] { mayorHueco = std::max(mayorHueco, desde.restart()); });
        desde.start();
        latido.start();
        const QString siguiente = m_plataforma.platform + QStringLiteral("/es/ayuda?tras=enorme");
        js(QStringLiteral("external.JavaScriptChannel('vecinaraVentana', %1 + 'x'.repeat(3000000));"
                          " external.JavaScriptChannel('vecinaraVentana', %2); true")
                .arg(
                    literalJs(m_plataforma.platform + QStringLiteral("/?")), literalJs(siguiente)));
        QTRY_VERIFY_WITH_TIMEOUT(m_ventanas->size() >= 1, 30000);
        latido.stop();
        QCOMPARE(m_ventanas->size(), 1);
        QCOMPARE(m_ventanas->first().at(0).toString(), siguiente);
        QVERIFY2(mayorHueco < 1000, qPrintable(QString::number(mayorHueco)));
    }
};

// A widget application: the system's print dialog is a widget.
VECINARA_WEBENGINE_TEST_MAIN(TestPaginasHostilesE2e, QApplication)

#include "tst_paginas_hostiles_e2e.moc"
