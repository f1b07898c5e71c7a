// SPDX-License-Identifier: MIT
// The program's screen in the real embedded Chromium against the sample platform's pages that
// try what only the platform may do, where the test can look inside: the bar over the main view
// while it shows another site (after a redirect too), in both themes, and that site's page
// unheard on the program's channels; the platform's frame inside another site's page refused
// the notifications its own page is given; the platform's full screen announced, and left for a
// dialog the page raises.
#include "core/services.h"
#include "grabador_canal.h"
#include "informes_poderes.h"
#include "js_pagina.h"
#include "root/my_app.h"
#include "sample_platform_process.h"
#include "screens/desktop_webview_screen.h"
#include "support/fakes.h"
#include "support/quick_items.h"
#include "support/webengine_test_main.h"
#include "theme/desktop_settings.h"
#include "web/browser/cef_webview.h"
#include "web/dialogs/servicio_notificaciones.h"

#include <QApplication>
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)
Q_IMPORT_QML_PLUGIN(VecinaraWebPlugin)

namespace {

const QString &kPrefijo = kPrefijoPoderes;

// The desktop shows notifications; none is shown here.
class ServicioDisponible final : public ServicioNotificaciones {
public:
    bool disponible() override { return true; }
    void mostrar(
        const QString &, const QString &, quint32, std::function<void(quint32)> id) override
    {
        id(0);
    }
    void cerrar(quint32) override { }
};

} // namespace

class TestPoderesE2e : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    SamplePlatformProcess m_plataforma;
    FixedDesktopSettings *m_desktop = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    DesktopWebviewScreen *screen()
    {
        return m_window->findChild<DesktopWebviewScreen *>(QStringLiteral("estadoPantalla"));
    }
    QQuickItem *principal()
    {
        return findItem(m_window->contentItem(), QStringLiteral("vistaPrincipal"));
    }
    QQuickItem *popup()
    {
        return findItem(m_window->contentItem(), QStringLiteral("ventanaEmergente"));
    }
    QQuickItem *barra()
    {
        return findItem(m_window->contentItem(), QStringLiteral("barraSitioAjeno"));
    }
    static QObject *web(QQuickItem *vista)
    {
        return findItem(vista, QStringLiteral("webEngineView"));
    }
    CefWebviewLogica *logica()
    {
        return principal()->property("logica").value<CefWebviewLogica *>();
    }
    QVariant js(QObject *web, const QString &codigo)
    {
        return jsEnPagina(m_window.get(), web, codigo, 3000);
    }

    [[nodiscard]] QString inicio() const
    {
        return m_plataforma.platform + kPrefijo + QStringLiteral("/es/login");
    }

    [[nodiscard]] QStringList valores(const QString &host, const QString &que) const
    {
        return informesPoderes(m_plataforma.log(), host, que);
    }

    // The main view shows this address, loaded.
    bool mostrada(const QString &direccion)
    {
        return QTest::qWaitFor(
            [&] {
                QObject *w = web(principal());
                return w && !w->property("loading").toBool()
                    && js(w,
                        QStringLiteral("location.href === %1 && document.readyState === "
                                       "'complete'")
                            .arg(literalJs(direccion)))
                           .toBool();
            },
            30000);
    }

    // Closes the pop-up and waits for the main page's reload that follows, a new document.
    bool cerrarVentana()
    {
        js(web(principal()), QStringLiteral("window.__documentoViejo = true"));
        screen()->cerrarVentana();
        return QTest::qWaitFor(
                   [&] {
                       return js(web(principal()),
                           QStringLiteral("window.__documentoViejo === undefined"))
                           .toBool();
                   },
                   30000)
            && mostrada(inicio());
    }

    static QString texto(QQuickItem *desde, const char *nombre)
    {
        QQuickItem *item = findItem(desde, QLatin1String(nombre));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    void clicEnItem(QQuickItem *item)
    {
        QVERIFY(item);
        const QPoint centro
            = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centro);
    }

    void tecla(Qt::Key k)
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QObject *w = web(principal());
        QMetaObject::invokeMethod(w, "forceActiveFocus");
        QTRY_VERIFY(w->property("activeFocus").toBool());
        QTest::keyClick(m_window.get(), k);
    }

    // The window in both themes, when the test is asked for pictures.
    void capturas(const QString &nombre)
    {
        const QString carpeta = qEnvironmentVariable("VECINARA_SCREENSHOT_DIR");
        if (carpeta.isEmpty())
            return;
        for (const bool oscuro : { false, true }) {
            m_desktop->dark = oscuro;
            m_desktop->change();
            // The bar takes the theme's colour; the picture waits for it, not for a time.
            QTRY_COMPARE_WITH_TIMEOUT(barra()->property("color").value<QColor>(),
                oscuro ? QColor(0x1E293B) : QColor(0xF5F5F5), 5000);
            QTRY_COMPARE_WITH_TIMEOUT(m_window->grabWindow().pixelColor(4, 4),
                oscuro ? QColor(0x1E293B) : QColor(0xF5F5F5), 5000);
            QVERIFY(m_window->grabWindow().save(QDir(carpeta).filePath(
                QStringLiteral("%1-%2.png")
                    .arg(nombre, oscuro ? QStringLiteral("dark") : QStringLiteral("light")))));
        }
        m_desktop->dark = false;
        m_desktop->change();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_plataforma.start());
        qputenv("VECINARA_PLATFORM_HOST", (m_plataforma.platform + kPrefijo).toUtf8());
        qputenv("VECINARA_DOCUMENTS_HOST", m_plataforma.docs.toUtf8());
        qputenv("VECINARA_PLATFORM_DOMAIN", "localhost");
        qputenv("VECINARA_DATA_DIR", m_home.filePath(QStringLiteral("data")).toUtf8());
        auto prefs = std::make_unique<MemoryPreferences>();
        prefs->values.insert(QStringLiteral("selected_language"), QStringLiteral("es"));
        Services::Slot<PreferencesStore>::set(std::move(prefs));
        Services::Slot<ExternalBrowser>::set(std::make_unique<RecordingExternalBrowser>());
        Services::Slot<ServicioNotificaciones>::set(std::make_unique<ServicioDisponible>());
        useFixedDesktopSettings(&m_desktop);
        DesktopWebviewScreen::setComprobadorBienvenida(
            [](std::function<void(bool)> r) { r(false); });

        m_engine = std::make_unique<QQmlEngine>();
        QString error;
        m_window = pantallaCompleta(*m_engine, error);
        QVERIFY2(m_window, qPrintable(error));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(principal() && web(principal()), 30000);
        QVERIFY(mostrada(inicio()));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_engine.reset();
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning().noquote() << m_plataforma.log().right(3000);
    }

    // A redirect takes the main view to another site: a bar above the page names its host and
    // that the connection is not secure; the page lies below the bar; its messages on the
    // program's channels open nothing, and it has no clipboard override. The bar's button takes
    // the view back to the platform's home, and the bar goes.
    void aSiteTheMainViewWasTakenToShowsItsBar()
    {
        QVERIFY(!barra());
        QVERIFY(logica()->portapapeles());
        QObject *w = web(principal());
        js(w,
            QStringLiteral("location.href = %1; true")
                .arg(literalJs(m_plataforma.platform + kPrefijo + QStringLiteral("/redirige"))));
        const QString fuera = m_plataforma.foreign + kPrefijo + QStringLiteral("/fuera");
        QVERIFY(mostrada(fuera));
        QTRY_VERIFY_WITH_TIMEOUT(barra() && barra()->isVisible(), 20000);
        QCOMPARE(texto(barra(), "hostSitioAjeno"), QStringLiteral("127.0.0.2"));
        QCOMPARE(texto(barra(), "textoNoSegura"), QStringLiteral("No seguro"));
        QCOMPARE(texto(barra(), "botonVolverPlataforma"), QStringLiteral("Volver a Vecinara"));
        QCOMPARE(principal()->y(), barra()->height());
        QVERIFY(!logica()->portapapeles());

        QSignalSpy ventanas(principal(), SIGNAL(ventana(QString, bool)));
        GrabadorCanal impresiones(
            logica()->navegador()->canal(), QStringLiteral("vecinaraImprimir"));
        js(w,
            QStringLiteral("external.JavaScriptChannel('vecinaraVentana', %1);"
                           " external.JavaScriptChannel('vecinaraImprimir', 'centinela'); true")
                .arg(literalJs(m_plataforma.platform + QStringLiteral("/es/ayuda"))));
        QTRY_COMPARE_WITH_TIMEOUT(impresiones.mensajes, QList<QByteArray> { "centinela" }, 20000);
        QCOMPARE(ventanas.size(), 0);
        QCOMPARE(screen()->ventana(), QString());
        capturas(QStringLiteral("sitio-ajeno"));

        clicEnItem(findItem(barra(), QStringLiteral("botonVolverPlataforma")));
        QVERIFY(mostrada(inicio()));
        QTRY_VERIFY(!barra());
        QCOMPARE(principal()->y(), 0.0);
        QTRY_VERIFY(logica()->portapapeles());
    }

    // The platform's page inside another site's page, in the pop-up, asks for notifications and
    // is refused; the platform's own page asks and is given them, before and after.
    void aPlatformFrameInAForeignPageGetsNoPermission()
    {
        js(web(principal()),
            QStringLiteral("Notification.requestPermission().then(function (r) { "
                           "informar('permiso', r); }); true"));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("platform"), QStringLiteral("permiso")),
            QStringList { QStringLiteral("granted") }, 20000);

        screen()->abrirVentana(
            m_plataforma.foreign + kPrefijo + QStringLiteral("/con-marco-propio"));
        QTRY_COMPARE_WITH_TIMEOUT(
            valores(QStringLiteral("platform"), QStringLiteral("permiso-marco")),
            QStringList { QStringLiteral("denied") }, 20000);
        QVERIFY(cerrarVentana());

        js(web(principal()),
            QStringLiteral("Notification.requestPermission().then(function (r) { "
                           "informar('permiso', r); }); true"));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("platform"), QStringLiteral("permiso")),
            (QStringList { QStringLiteral("granted"), QStringLiteral("granted") }), 20000);
    }

    // The platform's page fills the window after a key: a notice says whose page it is and how
    // to leave. A dialog the page raises while it fills the window brings it back first.
    void theFullScreenIsAnnouncedAndADialogLeavesIt()
    {
        // While it fills the window, the page's view hangs from the window's content item.
        QObject *pagina = web(principal());
        tecla(Qt::Key_F);
        QTRY_VERIFY_WITH_TIMEOUT(valores(QStringLiteral("platform"), QStringLiteral("pantalla"))
                                     .contains(QStringLiteral("dentro")),
            20000);
        QQuickItem *aviso = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (aviso = findItem(m_window->contentItem(), QStringLiteral("avisoPantallaCompleta")))
                && aviso->isVisible(),
            10000);
        QCOMPARE(texto(aviso, "textoPantallaCompleta"),
            QStringLiteral("127.0.0.1 está en pantalla completa"));
        QCOMPARE(texto(aviso, "salirPantallaCompleta"), QStringLiteral("Esc para salir"));
        if (const QString carpeta = qEnvironmentVariable("VECINARA_SCREENSHOT_DIR");
            !carpeta.isEmpty()) {
            QTRY_COMPARE(aviso->opacity(), 1.0);
            QVERIFY(m_window->grabWindow().save(
                QDir(carpeta).filePath(QStringLiteral("pantalla-completa-light.png"))));
        }
        // The page lies over everything in the window, and the notice over the page.
        QVERIFY(!web(principal()));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(valores(QStringLiteral("platform"), QStringLiteral("pantalla"))
                                     .contains(QStringLiteral("fuera")),
            20000);
        QTRY_VERIFY(!aviso->isVisible());

        const qsizetype salidas = valores(QStringLiteral("platform"), QStringLiteral("pantalla"))
                                      .count(QStringLiteral("fuera"));
        tecla(Qt::Key_A);
        QQuickItem *dialogo = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialogo = findItem(m_window->contentItem(), QStringLiteral("panelDialogo")))
                && dialogo->isVisible(),
            20000);
        // The page is back in its place, under the dialog, and the notice has gone.
        QCOMPARE(web(principal()), pagina);
        QTRY_VERIFY(!aviso->isVisible());
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("platform"), QStringLiteral("alerta")),
            QStringList { QStringLiteral("cerrada") }, 20000);
        // The page, held by its dialog until now, hears that it left the full screen.
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("platform"), QStringLiteral("pantalla"))
                                      .count(QStringLiteral("fuera")),
            salidas + 1, 20000);
    }

    // The pop-up the page opens while it fills the window is not hidden under it: the page gives
    // the window back first.
    void aPopUpLeavesTheFullScreen()
    {
        QObject *pagina = web(principal());
        const auto cuantas = [this](const char *que) {
            return valores(QStringLiteral("platform"), QStringLiteral("pantalla"))
                .count(QLatin1String(que));
        };
        const qsizetype entradas = cuantas("dentro");
        const qsizetype salidas = cuantas("fuera");
        tecla(Qt::Key_F);
        QTRY_COMPARE_WITH_TIMEOUT(cuantas("dentro"), entradas + 1, 20000);
        QTRY_VERIFY(!web(principal()));
        // The page, filling the window, keeps the keyboard: its key opens the pop-up.
        QTest::keyClick(m_window.get(), Qt::Key_V);
        QTRY_VERIFY_WITH_TIMEOUT(popup() && popup()->isVisible(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(cuantas("fuera"), salidas + 1, 20000);
        QCOMPARE(web(principal()), pagina);
        QVERIFY(cerrarVentana());
    }
};

VECINARA_WEBENGINE_TEST_MAIN(TestPoderesE2e, QApplication)

#include "tst_poderes_e2e.moc"
