// SPDX-License-Identifier: MIT
// The program's screen in the real embedded Chromium against the sample platform, with the
// process that draws a page killed as the system's memory killer would: the page comes back by
// itself, a second end within a minute shows the notice, whose button loads the page; in the
// main view and in the pop-up alike; and a page killed under its own alert takes the alert
// along. The minute is measured on the test's own clock.
#include "core/services.h"
#include "js_pagina.h"
#include "sample_platform_process.h"
#include "screens/desktop_webview_screen.h"
#include "support/fakes.h"
#include "support/quick_items.h"
#include "support/webengine_test_main.h"
#include "theme/desktop_settings.h"
#include "web/browser/cef_webview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <csignal>

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)
Q_IMPORT_QML_PLUGIN(VecinaraWebPlugin)

class TestPaginaDetenidaE2e : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_plataforma.start());
        qputenv("VECINARA_PLATFORM_HOST", m_plataforma.platform.toUtf8());
        qputenv("VECINARA_PLATFORM_DOMAIN", "localhost");
        qputenv("VECINARA_DATA_DIR", m_home.filePath(QStringLiteral("data")).toUtf8());

        auto prefs = std::make_unique<MemoryPreferences>();
        prefs->values.insert(QStringLiteral("selected_language"), QStringLiteral("es"));
        Services::Slot<PreferencesStore>::set(std::move(prefs));
        Services::Slot<ExternalBrowser>::set(std::make_unique<RecordingExternalBrowser>());
        auto reloj = std::make_unique<ManualClock>();
        m_reloj = reloj.get();
        Services::Slot<Clock>::set(std::move(reloj));
        useFixedDesktopSettings(&m_desktop);
        DesktopWebviewScreen::setComprobadorBienvenida(
            [](std::function<void(bool)> r) { r(false); });

        m_engine = std::make_unique<QQmlEngine>();
        QString error;
        m_window = pantallaCompleta(*m_engine, error);
        QVERIFY2(m_window, qPrintable(error));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(web(principal()), 60000);
        esperarPagina(web(principal()), m_plataforma.platform + QStringLiteral("/es/login"));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_engine.reset();
    }

    void laPaginaPrincipal()
    {
        comprobarVista(principal(), m_plataforma.platform + QStringLiteral("/es/login"),
            QStringLiteral("REQUEST platform GET /es/login"));
    }

    // The pop-up's page, on another site (its own process), with a query that comes back too.
    void laVentanaEmergente()
    {
        const QString direccion = m_plataforma.foreign + QStringLiteral("/informe?token=abc&n=1");
        screen()->abrirVentana(direccion);
        QTRY_VERIFY_WITH_TIMEOUT(web(popup()), 30000);
        esperarPagina(web(popup()), direccion);
        QVERIFY(procesoDe(popup()) != procesoDe(principal()));
        comprobarVista(
            popup(), direccion, QStringLiteral("REQUEST foreign GET /informe?token=abc&n=1"));
        // The main view's page went on untouched.
        QVERIFY(!avisoVisible(principal()));
        screen()->cerrarVentana();
        QTRY_VERIFY(!popup());
    }

    // The page's process ends while its alert is up: the alert goes with it (it would answer
    // nobody), the page comes back, and its next alert shows as any other.
    void unAvisoSeVaConSuPagina()
    {
        m_reloj->advance(61'000);
        QObject *w = web(principal());
        const QString direccion = m_plataforma.platform + QStringLiteral("/es/login");
        esperarPagina(w, direccion);
        QCOMPARE(jsEnPagina(m_window.get(), w,
                     QStringLiteral("setTimeout(function () { alert('Cuota pendiente'); }, 0); 1"))
                     .toInt(),
            1);
        QTRY_VERIFY_WITH_TIMEOUT(dialogoVisible(), 30000);
        matar(principal());
        QTRY_VERIFY_WITH_TIMEOUT(!dialogoVisible(), 30000);
        esperarPagina(web(principal()), direccion);
        QVERIFY(!avisoVisible(principal()));

        jsEnPagina(m_window.get(), web(principal()),
            QStringLiteral("setTimeout(function () { window.__respuesta = confirm('¿Seguir?'); }, "
                           "0); 1"));
        QTRY_VERIFY_WITH_TIMEOUT(dialogoVisible(), 30000);
        // The dialog has the keyboard: Enter accepts.
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!dialogoVisible(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            jsEnPagina(m_window.get(), web(principal()), QStringLiteral("window.__respuesta"))
                .toBool(),
            true, 10000);
    }

private:
    // A script dialog of a page shows, wherever in the screen it is laid.
    bool dialogoVisible()
    {
        QQuickItem *panel = findItem(m_window->contentItem(), QStringLiteral("panelDialogo"));
        return panel && panel->isVisible();
    }

    // One view through the whole story: killed, back by itself; killed again within the minute,
    // the notice; its button, back; and, a minute on, a kill is answered with a load again.
    void comprobarVista(QQuickItem *vista, const QString &direccion, const QString &pedido)
    {
        const int antes = m_plataforma.count(pedido);
        QElapsedTimer t;
        t.start();
        matar(vista);
        // The browser asks the server for the page again, by itself.
        QTRY_COMPARE_WITH_TIMEOUT(m_plataforma.count(pedido), antes + 1, 30000);
        qInfo("the page was asked for again %lld ms after its process was killed", t.elapsed());
        esperarPagina(web(vista), direccion);
        QVERIFY(!avisoVisible(vista));

        m_reloj->advance(30'000);
        matar(vista);
        QTRY_VERIFY_WITH_TIMEOUT(avisoVisible(vista), 30000);
        QQuickItem *aviso = findItem(vista, QStringLiteral("avisoPaginaDetenida"));
        QCOMPARE(texto(aviso, "avisoTitulo"), QStringLiteral("La página se ha detenido"));
        QVERIFY(!texto(aviso, "avisoTexto").isEmpty());
        QCOMPARE(texto(aviso, "avisoRecargar"), QStringLiteral("Recargar"));
        capturas(vista);

        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
            centro(findItem(aviso, QStringLiteral("avisoRecargar"))));
        QTRY_VERIFY_WITH_TIMEOUT(!avisoVisible(vista), 10000);
        esperarPagina(web(vista), direccion);
        // One load for the button: the second end itself loaded nothing.
        QCOMPARE(m_plataforma.count(pedido), antes + 2);

        m_reloj->advance(61'000);
        matar(vista);
        QTRY_COMPARE_WITH_TIMEOUT(m_plataforma.count(pedido), antes + 3, 30000);
        esperarPagina(web(vista), direccion);
        QVERIFY(!avisoVisible(vista));
        m_reloj->advance(61'000);
    }

    static qint64 procesoDe(QQuickItem *vista)
    {
        return web(vista)->property("renderProcessPid").toLongLong();
    }

    void matar(QQuickItem *vista)
    {
        qint64 pid = 0;
        QTRY_VERIFY_WITH_TIMEOUT((pid = procesoDe(vista)) > 0, 30000);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    }

    bool avisoVisible(QQuickItem *vista)
    {
        QQuickItem *aviso = findItem(vista, QStringLiteral("avisoPaginaDetenida"));
        return aviso && aviso->isVisible();
    }

    // The page loaded at this address, with the program's scripts in it.
    void esperarPagina(QObject *web, const QString &direccion)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!web->property("loading").toBool()
                && jsEnPagina(m_window.get(), web,
                    QStringLiteral("location.href === %1 && document.readyState === "
                                   "'complete' && !!(window.print && window.print.__vecinara)")
                        .arg(literalJs(direccion)),
                    3000)
                       .toBool(),
            60000);
    }

    // The notice in light and dark, when the test is asked for pictures.
    void capturas(QQuickItem *vista)
    {
        const QString carpeta = qEnvironmentVariable("VECINARA_SCREENSHOT_DIR");
        if (carpeta.isEmpty() || vista != principal())
            return;
        for (const bool oscuro : { false, true }) {
            m_desktop->dark = oscuro;
            m_desktop->change();
            QTRY_COMPARE_WITH_TIMEOUT(m_window->grabWindow().pixelColor(8, 8),
                oscuro ? QColor(0x0F172A) : QColor(0xF8FAFC), 5000);
            QVERIFY(m_window->grabWindow()
                        .scaled(640, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        .save(QDir(carpeta).filePath(
                            QStringLiteral("stopped-page-%1.png")
                                .arg(oscuro ? QStringLiteral("dark") : QStringLiteral("light")))));
        }
        m_desktop->dark = false;
        m_desktop->change();
    }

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
    static QObject *web(QQuickItem *vista)
    {
        return findItem(vista, QStringLiteral("webEngineView"));
    }
    static QString texto(QQuickItem *aviso, const char *nombre)
    {
        QQuickItem *item = findItem(aviso, QLatin1String(nombre));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    static QPoint centro(QQuickItem *item)
    {
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint()
                    : QPoint();
    }

    QTemporaryDir m_home;
    SamplePlatformProcess m_plataforma;
    ManualClock *m_reloj = nullptr;
    FixedDesktopSettings *m_desktop = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

VECINARA_WEBENGINE_TEST_MAIN(TestPaginaDetenidaE2e, QApplication)

#include "tst_pagina_detenida_e2e.moc"
