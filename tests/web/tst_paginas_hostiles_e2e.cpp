// SPDX-License-Identifier: MIT
// Pages that misbehave, in the real embedded Chromium against the sample platform, with the
// program's own print bridge, where the test can look inside: a stalled document's message lets
// go of what the channel held, and a page made in memory is rendered and printed through the
// print dialog. (The real program meets these pages and the others in
// tst_paginas_hostiles_programa.) The view sits inside a top-level window of its own, as the
// program's content sits inside the host's frame.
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
    %1

    CefWebview {
        objectName: "principal"
        anchors.fill: parent
        intercepta: true
        urlInicial: w.urlInicial
    }
}
)";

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
        m_ventanas = std::make_unique<QSignalSpy>(m_principal, SIGNAL(ventana(QString, bool)));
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

    // A page made in memory has no address another program could open: the program renders it
    // as the engine lays it out and shows the print dialog with it; nothing goes to the desktop.
    void aPageMadeInMemoryIsRendered()
    {
        QVERIFY(ir(QStringLiteral("/pruebas/hostil/blob")));
        js(QStringLiteral("irAlBlob()"));
        QTRY_VERIFY_WITH_TIMEOUT(
            js(QStringLiteral("location.protocol === 'blob:' && document.readyState === 'complete'"
                              " && !!(window.print && window.print.__vecinara)"))
                .toBool(),
            20000);
        VentanasOcultas *ocultas
            = m_principal->property("logica").value<CefWebviewLogica *>()->ocultas();
        QSignalSpy renderizadas(ocultas, &VentanasOcultas::renderizarPedido);
        // Asked for by the user: an earlier case's cancelled dialog paused the page's own prints.
        AccionUsuario::registrar();
        js(QStringLiteral("print()"));
        QTRY_VERIFY_WITH_TIMEOUT(dialogoImpresionVisible() != nullptr, 30000);
        QCOMPARE(renderizadas.count(), 1);
        QCOMPARE(renderizadas.first().first().value<QObject *>(), web());
        QVERIFY(textosAvisados().isEmpty());
        QVERIFY(m_lanzador->opened.isEmpty());
    }
};

// A widget application: the system's print dialog is a widget.
VECINARA_WEBENGINE_TEST_MAIN(TestPaginasHostilesE2e, QApplication)

#include "tst_paginas_hostiles_e2e.moc"
