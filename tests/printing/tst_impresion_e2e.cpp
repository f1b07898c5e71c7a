// SPDX-License-Identifier: MIT
// End to end: Control+P on the sample platform's PDF in the real embedded browser, the system's
// print dialog answered through its controls, and the job read back from a CUPS scheduler of
// the test's own: its options, and its document byte for byte the PDF the page holds.
#include "cups_privado.h"
#include "dialogo_impresion.h"
#include "printing_fakes.h"
#include "support/fakes.h"
#include "support/webengine_test_main.h"
#include "vista_prueba.h"
#include "web/sample_platform_process.h"

#include "core/preferences_store.h"
#include "core/services.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Runs one long case over fixtures that live for the whole class. initTestCase starts the
// scheduler, the sample platform and then a QML window opened at the PDF's address, and it returns
// only when the page inside is ready. The case fetches the same address by a second route, presses
// the key in the window, fills in the dialog and recognises its job by comparing the queue before
// and after. The order matters: the address comes from the running platform, and the key is lost
// unless the web view has focus.
Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)
Q_IMPORT_QML_PLUGIN(VecinaraWebPlugin)

namespace {

constexpr auto kPdf = "/documentos/informe.pdf?mb=3";

} // namespace

class TestImpresionE2e : public QObject {
    Q_OBJECT

private:
    // Declared first, so it is destroyed last: the folder is removed only after the window and
    // engine that may use it have gone.
    QTemporaryDir m_datos;
    CupsPrivado m_cups;
    SamplePlatformProcess m_plataforma;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    QObject *web() const
    {
        // Looked up afresh on each call and null until the view exists, so initTestCase can poll
        // it.
        auto *vista = m_window->findChild<QQuickItem *>(QStringLiteral("vista"));
        return vista ? vista->findChild<QObject *>(QStringLiteral("webEngineView")) : nullptr;
    }

    // Whether the page's top document answers `codigo` with true.
    bool verdad(const QString &codigo)
    {
        return ejecutarJs(m_window.get(), web(), codigo, 20000).toBool();
    }

    // Waits in a local event loop for at most 30 seconds. A failed or late reply yields whatever
    // bytes had arrived, perhaps none, so the caller has to check the result.
    QByteArray descargar(const QString &url)
    {
        QNetworkAccessManager red;
        std::unique_ptr<QNetworkReply> reply(red.get(QNetworkRequest(QUrl(url))));
        QSignalSpy fin(reply.get(), &QNetworkReply::finished);
        fin.wait(30000);
        return reply->readAll();
    }

private Q_SLOTS:
    void cleanup() { cerrarDialogosImpresion(); }

    void initTestCase()
    {
        QVERIFY(m_datos.isValid());
        if (!CupsPrivado::puedeIniciar())
            QSKIP("A private CUPS scheduler needs root (CI and scripts/test run as root)");
        QVERIFY2(m_cups.iniciar(), qPrintable(m_cups.error()));
        qputenv("VECINARA_DATA_DIR", m_datos.path().toUtf8());
        auto prefs = std::make_unique<MemoryPreferences>();
        // The dialog's "Cancelar" is checked later against this choice.
        prefs->setText(PrefKeys::selectedLanguage, QStringLiteral("es"));
        Services::Slot<PreferencesStore>::set(std::move(prefs));
        // Nothing here may reach the user's own browser.
        Services::Slot<ExternalBrowser>::set(std::make_unique<RecordingExternalBrowser>());
        QVERIFY(m_plataforma.start());

        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get());
        component.setData(kVentanaConVista, QUrl(QStringLiteral("qrc:/tst_impresion_e2e.qml")));
        // The address is set as an initial property, before the component completes. A component
        // that fails to load, or whose root is not a window, leaves a null pointer for the next
        // check.
        m_window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            { { QStringLiteral("urlInicial"), m_plataforma.platform + QLatin1String(kPdf) } })));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(web() != nullptr, 30000);
        // A loaded document is not enough: window.print must also carry the __vecinara mark before
        // any key is sent. The double negation makes the answer a plain boolean.
        QTRY_VERIFY_WITH_TIMEOUT(
            verdad(QStringLiteral("document.readyState === 'complete' && "
                                  "!!(window.print && window.print.__vecinara)")),
            60000);
    }

    void cleanupTestCase()
    {
        // The window goes before the engine, which its QML objects still need while they are
        // destroyed.
        m_window.reset();
        m_engine.reset();
    }

    void controlPSendsThePdfAsItIsToTheChosenQueue()
    {
        const QByteArray pdf = descargar(m_plataforma.platform + QLatin1String(kPdf));
        // Rules out an empty or cut download, against which the final comparison would prove
        // nothing.
        QVERIFY(pdf.size() > 3 * 1000 * 1000);
        const QList<int> antes = m_cups.trabajos(QStringLiteral("vecinara"));

        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Key events sent to the window go to its focused item, so focus is requested and then
        // awaited.
        QMetaObject::invokeMethod(web(), "forceActiveFocus");
        QTRY_VERIFY(web()->property("activeFocus").toBool());
        QTest::keyClick(m_window.get(), Qt::Key_P, Qt::ControlModifier);

        QPrintDialog *dialogo = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialogo = dialogoImpresionVisible()), 60000);
        QCOMPARE(dialogo->windowHandle()->transientParent(), m_window.get());
        // In the program's language, Spanish here.
        auto *botones = dialogo->findChild<QDialogButtonBox *>();
        QVERIFY(botones);
        QCOMPARE(botones->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
        // The 2 copies and pages 2 to 3 chosen here must come back below as "2" and "2-3".
        QVERIFY(elegirEnDialogo(dialogo, { QStringLiteral("vecinara"), 2, true, 2, 3 }));
        if (const QString carpeta = qEnvironmentVariable("VECINARA_SCREENSHOT_DIR");
            !carpeta.isEmpty()) {
            // With its options shown: copies and pages as the user set them.
            for (auto *boton : dialogo->findChildren<QPushButton *>())
                if (boton->text().endsWith(QLatin1String(">>")))
                    boton->click();
            QTRY_VERIFY(dialogo->findChild<QWidget *>(QStringLiteral("copies"))->isVisible());
            QVERIFY(dialogo->grab().save(
                QDir(carpeta).filePath(QStringLiteral("print-dialog-es.png"))));
        }
        dialogo->accept();

        int id = 0;
        // Each poll lists the queue again; id stays 0 until a job absent from the earlier list
        // appears.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int n : m_cups.trabajos(QStringLiteral("vecinara")))
                    if (!antes.contains(n))
                        id = n;
                return id > 0;
            }(),
            60000);
        // The whole document, then its options.
        QTRY_COMPARE_WITH_TIMEOUT(m_cups.documento(id).size(), pdf.size(), 60000);
        // The sizes already agree, so the copy has stopped growing. The document is whole even
        // though pages 2-3 were chosen: the range travels as a job option.
        QVERIFY(m_cups.documento(id) == pdf);
        const QVariantMap atributos = m_cups.atributos(id);
        QCOMPARE(
            atributos.value(QStringLiteral("job-name")).toString(), QStringLiteral("Vecinara"));
        QCOMPARE(atributos.value(QStringLiteral("copies")).toString(), QStringLiteral("2"));
        QCOMPARE(atributos.value(QStringLiteral("page-ranges")).toString(), QStringLiteral("2-3"));
        QCOMPARE(atributos.value(QStringLiteral("document-format")).toString(),
            QStringLiteral("application/pdf"));
    }
};

// A widget application: the system's print dialog is a widget.
VECINARA_WEBENGINE_TEST_MAIN(TestImpresionE2e, QApplication)

#include "tst_impresion_e2e.moc"
