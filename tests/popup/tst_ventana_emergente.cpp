// SPDX-License-Identifier: MIT
// The pop-up window in the real embedded Chromium, in-process: the main screen over a loopback
// platform host, a loopback documents host that records the cookies it receives, and a print
// service in the test's hands (its dialog cannot be answered here).
#include "core/services.h"
#include "popup_pages.h"
#include "root/my_app.h"
#include "screens/desktop_webview_screen.h"
#include "support/fakes.h"
#include "support/quick_items.h"
#include "support/test_http_server.h"
#include "theme/desktop_settings.h"
#include "web/printing/print_service.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)
Q_IMPORT_QML_PLUGIN(VecinaraWebPlugin)

namespace {

class RecordingPrintService final : public PrintService {
public:
    QList<QPair<QByteArray, QString>> jobs;
    void imprimirPdf(const QByteArray &pdf, const QString &nombre, QWindow *,
                     std::function<void(ResultadoImpresion)> terminado) override
    {
        jobs.append({pdf, nombre});
        terminado(ResultadoImpresion::Enviado);
    }
};

const QByteArray kPrintedBytes("%PDF-1.4\n\x00\xff\x80\n%%EOF", 18);

} // namespace

class TestVentanaEmergente : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_platform.listen());
        QVERIFY(m_docs.listen());
        m_platform.servePagesForOtherPaths();
        m_docs.servePagesForOtherPaths();
        m_platform.page(QStringLiteral("/es/login"), kMainPage);
        m_docs.page(QStringLiteral("/doc/7"), kDocument);
        m_docs.page(QStringLiteral("/imprimir"), kPrintPage);
        m_platformOrigin = QStringLiteral("http://127.0.0.1:%1").arg(m_platform.port());
        m_docsOrigin = QStringLiteral("http://docs.localhost:%1").arg(m_docs.port());
        qputenv("VECINARA_PLATFORM_HOST", m_platformOrigin.toUtf8());
        qputenv("VECINARA_DOCUMENTS_HOST", m_docsOrigin.toUtf8());
        qputenv("VECINARA_PLATFORM_DOMAIN", "localhost");
        qputenv("VECINARA_DATA_DIR", m_home.filePath(QStringLiteral("data")).toUtf8());

        Services::Slot<PreferencesStore>::set(std::make_unique<MemoryPreferences>());
        auto print = std::make_unique<RecordingPrintService>();
        m_print = print.get();
        Services::Slot<PrintService>::set(std::move(print));
        Services::Slot<ExternalBrowser>::set(std::make_unique<RecordingExternalBrowser>());
        useFixedDesktopSettings(&m_desktop);
        DesktopWebviewScreen::setComprobadorBienvenida([](std::function<void(bool)> r) { r(false); });

        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Vecinara\n"
                          "Window { width: 1280; height: 720; visible: true; Main { anchors.fill: parent } }\n",
                          QUrl());
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(m_platform.count(QStringLiteral("/es/login")), 1, 60000);
        QVERIFY(screen());
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_engine.reset();
    }

    // Runs first: no cookie has been set yet in this profile.
    void anEmptyTokenOpensTheTokenAddressWithoutACookie()
    {
        const QString path = QStringLiteral("/auth/token?token=&redirect=/doc/7");
        screen()->abrirVentana(m_docsOrigin + path, true);
        QTRY_COMPARE_WITH_TIMEOUT(m_docs.count(path), 1, 30000);
        QVERIFY(!m_docs.requestsTo(QStringLiteral("/auth/token")).first().cookie.contains(QLatin1String("auth_token")));
        QCOMPARE(popupAddress(), m_docsOrigin + path);
    }

    // Asked for by any page but the platform's own in the main view (the pop-up's page, a frame,
    // a site the main view was taken to), a token address is an address like any other: it
    // loads as it is and its token is never made the editor's session.
    void aTokenAddressFromAnyOtherPageOpensAsItIs()
    {
        const QString path = QStringLiteral("/auth/token?token=ajeno-1&redirect=/doc/ajeno");
        screen()->abrirVentana(m_docsOrigin + path, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_docs.count(path), 1, 30000);
        QCOMPARE(popupAddress(), m_docsOrigin + path);
        QCOMPARE(m_docs.count(QStringLiteral("/doc/ajeno")), 0);
        for (const SeenRequest &r : m_docs.requests())
            QVERIFY2(!r.cookie.contains(QLatin1String("ajeno-1")), qPrintable(r.path));
    }

    void aTokenAddressSignsTheEditorInAndOpensItsTarget()
    {
        const int before = m_docs.requestsTo(QStringLiteral("/auth/token")).size();
        const int mainLoads = m_platform.count(QStringLiteral("/es/login"));
        QQuickItem *previous = popup();
        screen()->abrirVentana(
            m_docsOrigin + QStringLiteral("/auth/token?token=t0k-3n.9&redirect=/doc/7"), true);
        QTRY_COMPARE_WITH_TIMEOUT(m_docs.count(QStringLiteral("/doc/7")), 1, 30000);
        QVERIFY(m_docs.requestsTo(QStringLiteral("/doc/7")).first().cookie.contains(QLatin1String("auth_token=t0k-3n.9")));
        QCOMPARE(m_docs.requestsTo(QStringLiteral("/auth/token")).size(), before);
        // A different address: a new window with a new browser, and the main page stays.
        QVERIFY(popup() != previous);
        QCOMPARE(popupAddress(), m_docsOrigin + QStringLiteral("/doc/7"));
        QCOMPARE(title(), QStringLiteral("docs.localhost"));
        QCOMPARE(m_platform.count(QStringLiteral("/es/login")), mainLoads);
    }

    void theSameAddressChangesNothing()
    {
        QQuickItem *current = popup();
        const int loads = m_docs.count(QStringLiteral("/doc/7"));
        QSignalSpy cambios(screen(), &DesktopWebviewScreen::ventanaChanged);
        screen()->abrirVentana(
            m_docsOrigin + QStringLiteral("/auth/token?token=t0k-3n.9&redirect=/doc/7"), true);
        screen()->abrirVentana(m_docsOrigin + QStringLiteral("/doc/7"));
        QCOMPARE(popup(), current);
        // The sentinel takes the same way through the sign-in, after both.
        screen()->abrirVentana(
            m_docsOrigin + QStringLiteral("/auth/token?token=t0k-3n.9&redirect=/doc/8"), true);
        QTRY_COMPARE_WITH_TIMEOUT(m_docs.count(QStringLiteral("/doc/8")), 1, 30000);
        QCOMPARE(cambios.size(), 1);
        QCOMPARE(screen()->ventana(), m_docsOrigin + QStringLiteral("/doc/8"));
        QCOMPARE(m_docs.count(QStringLiteral("/doc/7")), loads);
    }

    void withoutRedirectTheEditorsRootOpens()
    {
        screen()->abrirVentana(m_docsOrigin + QStringLiteral("/auth/token?token=segundo"), true);
        QTRY_COMPARE_WITH_TIMEOUT(m_docs.count(QStringLiteral("/")), 1, 30000);
        QVERIFY(m_docs.requestsTo(QStringLiteral("/")).last().cookie.contains(QLatin1String("auth_token=segundo")));
        QCOMPARE(popupAddress(), m_docsOrigin + QStringLiteral("/"));
    }

    void otherTokenLikeAddressesOpenUnchanged()
    {
        const QString slash = QStringLiteral("/auth/token/?token=tercero");
        screen()->abrirVentana(m_docsOrigin + slash, true);
        QTRY_COMPARE_WITH_TIMEOUT(m_docs.count(slash), 1, 30000);
        QVERIFY(!m_docs.requestsTo(slash).first().cookie.contains(QLatin1String("tercero")));

        const QString foreign = QStringLiteral("/auth/token?token=cuarto&redirect=/doc/7");
        screen()->abrirVentana(m_platformOrigin + foreign, true);
        QTRY_COMPARE_WITH_TIMEOUT(m_platform.count(foreign), 1, 30000);
        QCOMPARE(title(), QStringLiteral("127.0.0.1"));
        QVERIFY(!m_platform.requestsTo(foreign).first().cookie.contains(QLatin1String("cuarto")));
        QVERIFY(!m_docs.requestsTo(QStringLiteral("/")).last().cookie.contains(QLatin1String("cuarto")));
    }

    // A redirect that is not a web page: the editor's root, signed in all the same (the pop-up
    // shows another host's page now, so the root is a new address).
    void aScriptRedirectOpensTheEditorsRootSignedIn()
    {
        const int raices = m_docs.count(QStringLiteral("/"));
        screen()->abrirVentana(
            m_docsOrigin + QStringLiteral("/auth/token?token=js-7&redirect=javascript:alert(1)"),
            true);
        QTRY_COMPARE_WITH_TIMEOUT(m_docs.count(QStringLiteral("/")), raices + 1, 30000);
        QVERIFY(m_docs.requestsTo(QStringLiteral("/")).last().cookie.contains(QLatin1String("auth_token=js-7")));
        QCOMPARE(popupAddress(), m_docsOrigin + QStringLiteral("/"));
    }

    // Tab leads from the pop-up's page to its close button, which Enter or Space presses; the
    // keyboard then goes back to the main page, which never saw a key meant for the pop-up.
    void theCloseButtonWorksFromTheKeyboard_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void theCloseButtonWorksFromTheKeyboard()
    {
        QFETCH(int, tecla);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        const QString pagina = QStringLiteral("/doc/teclado-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
        screen()->abrirVentana(m_docsOrigin + pagina);
        QTRY_COMPARE_WITH_TIMEOUT(m_docs.count(pagina), 1, 30000);
        QObject *paginaVentana = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((paginaVentana = findItem(popup(), QStringLiteral("webEngineView")))
                                     && paginaVentana->property("activeFocus").toBool()
                                     && !paginaVentana->property("loading").toBool(),
                                 30000);
        const int cargasPrincipal = m_platform.count(QStringLiteral("/es/login"));
        QTest::keyClick(m_window.get(), Qt::Key_A);
        QQuickItem *cerrar = findItem(popup(), QStringLiteral("botonCerrar"));
        QVERIFY(cerrar);
        // The page hands the focus on once Chromium has it; a Tab that came before is pressed
        // again, each after the previous one had its chance.
        bool enBoton = false;
        for (int intento = 0; intento < 5 && !enBoton; ++intento) {
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
            enBoton = QTest::qWaitFor([cerrar] { return cerrar->hasActiveFocus(); }, 4000);
        }
        QVERIFY(enBoton);
        QTest::keyClick(m_window.get(), Qt::Key_B);
        QTest::keyClick(m_window.get(), Qt::Key(tecla));
        QTRY_VERIFY(!popup());

        QObject *principal = findItem(m_window->contentItem(), QStringLiteral("webEngineView"));
        QVERIFY(principal);
        QTRY_COMPARE_WITH_TIMEOUT(m_platform.count(QStringLiteral("/es/login")), cargasPrincipal + 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(principal->property("activeFocus").toBool()
                                     && !principal->property("loading").toBool(),
                                 30000);
        // The sentinel: a key typed now reaches the page (typed again until the page, just
        // reloaded, has it); none typed at the pop-up ever did.
        QTRY_VERIFY_WITH_TIMEOUT(m_platform.count(QStringLiteral("/tecla?k=z")) > 0
                                     || (QTest::keyClick(m_window.get(), Qt::Key_Z), false),
                                 20000);
        for (const SeenRequest &r : m_platform.requestsTo(QStringLiteral("/tecla")))
            QCOMPARE(r.path, QStringLiteral("/tecla?k=z"));
    }

    void aPdfFromThePopUpsBrowserReachesThePrintService()
    {
        m_print->jobs.clear();
        screen()->abrirVentana(m_docsOrigin + QStringLiteral("/imprimir"));
        QTRY_COMPARE_WITH_TIMEOUT(m_print->jobs.size(), 1, 30000);
        QCOMPARE(m_print->jobs.first().first, kPrintedBytes);
        QCOMPARE(m_print->jobs.first().second, QStringLiteral("Vecinara"));
    }

    void screenshots()
    {
        const QString folder = qEnvironmentVariable("VECINARA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("Screenshots are taken only when VECINARA_SCREENSHOT_DIR names a folder");
        screen()->abrirVentana(
            m_docsOrigin + QStringLiteral("/auth/token?token=t0k-3n.9&redirect=/doc/7"), true);
        QTRY_COMPARE_WITH_TIMEOUT(popupAddress(), m_docsOrigin + QStringLiteral("/doc/7"), 30000);
        QTest::qWait(3000);
        QVERIFY(m_window->grabWindow().save(QDir(folder).filePath(QStringLiteral("popup-light.png"))));
        m_desktop->dark = true;
        m_desktop->change();
        QTest::qWait(1500);
        QVERIFY(m_window->grabWindow().save(QDir(folder).filePath(QStringLiteral("popup-dark.png"))));
        m_desktop->dark = false;
        m_desktop->change();
    }

    // Runs last: closing ends the pop-up and reloads the main page once per closing.
    void closingReloadsTheMainPageOnce()
    {
        QVERIFY(popup());
        // The last page of the pop-up has loaded: its scripts have been handed over.
        QObject *pagina = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pagina = findItem(popup(), QStringLiteral("webEngineView")))
                                     && !pagina->property("loading").toBool(),
                                 30000);
        const int mainLoads = m_platform.count(QStringLiteral("/es/login"));
        auto *close = findItem(popup(), QStringLiteral("botonCerrar"));
        QVERIFY(close);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(close);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Cerrar"));
        // Pressed as a screen reader presses it.
        QVERIFY(accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!popup());
        QTRY_COMPARE_WITH_TIMEOUT(m_platform.count(QStringLiteral("/es/login")), mainLoads + 1, 30000);
        QCOMPARE(screen()->ventana(), QString());
        // A second pop-up closed: one more reload, so the first closing made one only.
        screen()->abrirVentana(m_docsOrigin + QStringLiteral("/doc/ultima"));
        QTRY_COMPARE_WITH_TIMEOUT(m_docs.count(QStringLiteral("/doc/ultima")), 1, 30000);
        screen()->cerrarVentana();
        QTRY_COMPARE_WITH_TIMEOUT(m_platform.count(QStringLiteral("/es/login")), mainLoads + 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!findItem(m_window->contentItem(), QStringLiteral("webEngineView"))
                                      ->property("loading")
                                      .toBool(),
                                 30000);
        QCOMPARE(m_platform.count(QStringLiteral("/es/login")), mainLoads + 2);
    }

private:
    DesktopWebviewScreen *screen() { return m_window->findChild<DesktopWebviewScreen *>(QStringLiteral("estadoPantalla")); }
    QQuickItem *popup() { return findItem(m_window->contentItem(), QStringLiteral("ventanaEmergente")); }
    QString popupAddress()
    {
        QQuickItem *p = popup();
        auto *view = findItem(p, QStringLiteral("navegadorVentana"));
        return view ? view->property("urlInicial").toString() : QString();
    }
    QString title()
    {
        QQuickItem *p = popup();
        auto *t = findItem(p, QStringLiteral("tituloVentana"));
        return t ? t->property("text").toString() : QStringLiteral("<none>");
    }

    QTemporaryDir m_home;
    TestHttpServer m_platform;
    TestHttpServer m_docs;
    QString m_platformOrigin;
    QString m_docsOrigin;
    RecordingPrintService *m_print = nullptr;
    FixedDesktopSettings *m_desktop = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

int main(int argc, char *argv[])
{
    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    TestVentanaEmergente test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ventana_emergente.moc"
