// SPDX-License-Identifier: MIT
// The program's screen in the real embedded Chromium against the sample platform, started by
// the test when it wants the platform up: the notice over a page that could not be loaded and
// its tries, the reload keys, and the windows that pages open in either view.
#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "js_pagina.h"
#include "root/my_app.h"
#include "sample_platform_process.h"
#include "screens/desktop_webview_screen.h"
#include "support/fakes.h"
#include "support/quick_items.h"
#include "support/webengine_test_main.h"
#include "theme/desktop_settings.h"
#include "web/browser/cef_webview.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)
Q_IMPORT_QML_PLUGIN(VecinaraWebPlugin)

namespace {

// A wait that only the test ends: proves that what happened was not the schedule's doing.
class TemporizadorQuieto final : public Temporizador {
public:
    explicit TemporizadorQuieto(int *esperas) : m_esperas(esperas) {}
    void iniciar(std::chrono::milliseconds, std::function<void()>) override { ++*m_esperas; }
    void detener() override {}

private:
    int *m_esperas;
};

QJsonObject tabla(const QString &idioma)
{
    QFile f(QStringLiteral(":/vecinara/translations/%1.json").arg(idioma));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

} // namespace

class TestPantallaE2e : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_puerto = SamplePlatformProcess::puertoLibre();
        QVERIFY(m_puerto != 0);
        m_origen = QStringLiteral("http://127.0.0.1:%1").arg(m_puerto);
        qputenv("VECINARA_PLATFORM_HOST", m_origen.toUtf8());
        qputenv("VECINARA_PLATFORM_DOMAIN", "localhost");
        qputenv("VECINARA_DATA_DIR", m_home.filePath(QStringLiteral("data")).toUtf8());

        auto prefs = std::make_unique<MemoryPreferences>();
        prefs->values.insert(QStringLiteral("selected_language"), QStringLiteral("en"));
        Services::Slot<PreferencesStore>::set(std::move(prefs));
        auto navegador = std::make_unique<RecordingExternalBrowser>();
        m_externo = navegador.get();
        Services::Slot<ExternalBrowser>::set(std::move(navegador));
        useFixedDesktopSettings(&m_desktop);
        DesktopWebviewScreen::setComprobadorBienvenida([](std::function<void(bool)> r) { r(false); });
        CefWebviewLogica::setFabricaTemporizador([this]() -> std::unique_ptr<Temporizador> {
            if (m_quieto)
                return std::make_unique<TemporizadorQuieto>(&m_esperasQuietas);
            return std::make_unique<TemporizadorQt>();
        });

        m_engine = std::make_unique<QQmlEngine>();
        QString error;
        m_window = pantallaCompleta(*m_engine, error);
        QVERIFY2(m_window, qPrintable(error));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_engine.reset();
    }

    // Started with the platform down: the notice in the chosen language; the platform comes up
    // and the login page loads on its own, within the schedule of tries.
    void theNoticeGoesOnItsOwnWhenThePlatformComesUp()
    {
        QQuickItem *aviso = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((aviso = findItem(principal(), QStringLiteral("avisoConexion")))
                                     && aviso->isVisible(), 60000);
        const QJsonObject en = tabla(QStringLiteral("en"));
        QCOMPARE(texto(aviso, "avisoTitulo"), en.value(QStringLiteral("sin_conexion_titulo")).toString());
        QCOMPARE(texto(aviso, "avisoTitulo"), QStringLiteral("No connection"));
        QCOMPARE(texto(aviso, "avisoTexto"), en.value(QStringLiteral("sin_conexion_texto"))
                                                 .toString()
                                                 .replace(QStringLiteral("{host}"), QStringLiteral("127.0.0.1")));
        QCOMPARE(texto(aviso, "avisoReintentar"), QStringLiteral("Retry"));
        // The keyboard went from the page to the notice, and comes back with the page.
        QTRY_VERIFY(aviso->hasActiveFocus());
        capturas(QStringLiteral("en"));

        QVERIFY(m_plataforma.start(QStringLiteral("%1,0,0").arg(m_puerto)));
        // No input: the next try (at most 10 s away by now) finds the platform.
        QTRY_VERIFY_WITH_TIMEOUT(!aviso->isVisible(), 45000);
        QTRY_VERIFY(web(principal())->property("activeFocus").toBool());
        QVERIFY(m_plataforma.count(QStringLiteral("REQUEST platform GET /en/login")) >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(js(web(principal()), QStringLiteral("document.title")).toString(),
                                  QStringLiteral("Vecinara - Sign in"), 20000);
    }

    // The pop-up's page shows the notice too; its button loads the page at once, with the
    // schedule's waits held back.
    void theNoticesButtonLoadsAtOnce()
    {
        m_quieto = true;
        const quint16 puerto = SamplePlatformProcess::puertoLibre();
        const QString direccion = QStringLiteral("http://127.0.0.1:%1/pruebas/destino?desde=aviso").arg(puerto);
        screen()->abrirVentana(direccion);
        QQuickItem *aviso = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((aviso = findItem(popup(), QStringLiteral("avisoConexion"))) && aviso->isVisible(),
                                 60000);
        QCOMPARE(texto(aviso, "avisoTitulo"), QStringLiteral("No connection"));
        SamplePlatformProcess segunda;
        QVERIFY(segunda.start(QStringLiteral("%1,0,0").arg(puerto)));
        const int esperas = m_esperasQuietas;
        QVERIFY(esperas > 0);
        clicEnItem(findItem(aviso, QStringLiteral("avisoReintentar")));
        QTRY_VERIFY_WITH_TIMEOUT(!aviso->isVisible(), 30000);
        QCOMPARE(segunda.count(QStringLiteral("REQUEST platform GET /pruebas/destino?desde=aviso")), 1);
        const int recargas = m_plataforma.count(QStringLiteral("REQUEST platform GET /en/login"));
        screen()->cerrarVentana();
        QTRY_VERIFY(!popup());
        QTRY_COMPARE_WITH_TIMEOUT(m_plataforma.count(QStringLiteral("REQUEST platform GET /en/login")), recargas + 1,
                                  20000);
        m_quieto = false;
    }

    void reloadKeysReloadTheFocusedView_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("mods");
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier);
        QTest::newRow("Control+R") << int(Qt::Key_R) << int(Qt::ControlModifier);
        QTest::newRow("Shift+F5") << int(Qt::Key_F5) << int(Qt::ShiftModifier);
        QTest::newRow("Control+Shift+R") << int(Qt::Key_R) << int(Qt::ControlModifier | Qt::ShiftModifier);
    }

    void reloadKeysReloadTheFocusedView()
    {
        QFETCH(int, tecla);
        QFETCH(int, mods);
        const QString login = QStringLiteral("REQUEST platform GET /en/login");
        QObject *principalWeb = web(principal());
        enfocar(principalWeb);
        const int antes = m_plataforma.count(login);
        QTest::keyClick(m_window.get(), Qt::Key(tecla), Qt::KeyboardModifiers(mods));
        QTRY_COMPARE_WITH_TIMEOUT(m_plataforma.count(login), antes + 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!principalWeb->property("loading").toBool(), 20000);

        // The pop-up's view, when it has the keyboard; the main page stays as it is.
        const QString pagina = QStringLiteral("/pruebas/destino?tecla=%1").arg(++m_pagina);
        const QString peticion = QStringLiteral("REQUEST platform GET ") + pagina;
        screen()->abrirVentana(m_origen + pagina);
        QTRY_COMPARE_WITH_TIMEOUT(m_plataforma.count(peticion), 1, 30000);
        QObject *ventanaWeb = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((ventanaWeb = web(popup())) && !ventanaWeb->property("loading").toBool(), 20000);
        enfocar(ventanaWeb);
        QTest::keyClick(m_window.get(), Qt::Key(tecla), Qt::KeyboardModifiers(mods));
        QTRY_COMPARE_WITH_TIMEOUT(m_plataforma.count(peticion), 2, 20000);
        screen()->cerrarVentana(); // closing reloads the main page once
        QTRY_VERIFY(!popup());
        QTRY_COMPARE_WITH_TIMEOUT(m_plataforma.count(login), antes + 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!principalWeb->property("loading").toBool(), 20000);
    }

    // The program's reload keys are taken before the page: a page that would keep F5 for
    // itself never sees it, and the page reloads all the same.
    void thePagesOwnF5HandlerDoesNotKeepTheKey()
    {
        QObject *principalWeb = web(principal());
        const QString pagina = QStringLiteral("REQUEST platform GET /pruebas/teclas");
        cargar(principalWeb, QStringLiteral("/pruebas/teclas"));
        QCOMPARE(m_plataforma.count(pagina), 1);
        js(principalWeb, QStringLiteral("window.__mismoDocumento = true"));
        enfocar(principalWeb);
        QTest::keyClick(m_window.get(), Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(m_plataforma.count(pagina), 2, 20000);
        esperarPagina(principalWeb, QStringLiteral("/pruebas/teclas"), true);
        QCOMPARE(js(principalWeb, QStringLiteral("window.__mismoDocumento === undefined")).toBool(), true);
        QCOMPARE(
            m_plataforma.count(QStringLiteral("REQUEST platform GET /pruebas/teclas/f5-propia")),
            0);
    }

    // Middle and Control clicks on a foreign link in the main view open the pop-up window.
    void modifiedClicksInTheMainViewOpenThePopUp_data()
    {
        QTest::addColumn<int>("boton");
        QTest::addColumn<int>("mods");
        QTest::newRow("middle click") << int(Qt::MiddleButton) << int(Qt::NoModifier);
        QTest::newRow("Control click") << int(Qt::LeftButton) << int(Qt::ControlModifier);
    }

    void modifiedClicksInTheMainViewOpenThePopUp()
    {
        QFETCH(int, boton);
        QFETCH(int, mods);
        QObject *principalWeb = web(principal());
        cargar(principalWeb, QStringLiteral("/pruebas/enlaces"));
        clicEnPagina(principal(), principalWeb, QStringLiteral("otroHost"), Qt::MouseButton(boton),
                     Qt::KeyboardModifiers(mods));
        QTRY_COMPARE_WITH_TIMEOUT(screen()->ventana(), m_plataforma.foreign + QStringLiteral("/"), 20000);
        QTRY_VERIFY(popup());
        screen()->cerrarVentana();
        QTRY_VERIFY(!popup());
    }

    // Inside the pop-up's page, a link with a target and a window opening replace the pop-up.
    void openingsInThePopUpReplaceIt_data()
    {
        QTest::addColumn<QString>("elemento");
        QTest::addColumn<QString>("destino");
        QTest::newRow("target _blank link") << QStringLiteral("blanco") << QStringLiteral("/pruebas/destino?desde=blanco");
        QTest::newRow("window.open") << QStringLiteral("abrir") << QStringLiteral("/pruebas/destino?desde=open");
    }

    void openingsInThePopUpReplaceIt()
    {
        QFETCH(QString, elemento);
        QFETCH(QString, destino);
        screen()->abrirVentana(m_origen + QStringLiteral("/pruebas/abre-ventanas"));
        QObject *ventanaWeb = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((ventanaWeb = web(popup())), 30000);
        esperarPagina(ventanaWeb, QStringLiteral("/pruebas/abre-ventanas"), false);
        clicEnPagina(findItem(popup(), QStringLiteral("navegadorVentana")), ventanaWeb, elemento);
        QTRY_COMPARE_WITH_TIMEOUT(screen()->ventana(), m_origen + destino, 20000);
        // One pop-up, now at the new address.
        QTRY_COMPARE_WITH_TIMEOUT(findItem(popup(), QStringLiteral("navegadorVentana"))->property("urlInicial").toString(),
                                  m_origen + destino, 20000);
        screen()->cerrarVentana();
        QTRY_VERIFY(!popup());
    }

    // mailto: and tel: links go to the program's launcher, never to the desktop's, one every two
    // seconds: a link clicked sooner opens nothing, and is clicked again until its turn comes.
    void mailAndPhoneLinksGoToTheLauncher()
    {
        QObject *principalWeb = web(principal());
        cargar(principalWeb, QStringLiteral("/pruebas/enlaces"));
        m_externo->opened.clear();
        clicEnPagina(principal(), principalWeb, QStringLiteral("correo"));
        QTRY_COMPARE_WITH_TIMEOUT(m_externo->opened.size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_externo->opened.size() == 2
                || (clicEnPagina(principal(), principalWeb, QStringLiteral("telefono")), false),
            20000);
        QCOMPARE(m_externo->opened.at(0), QUrl(QStringLiteral("mailto:admin@example.com")));
        QCOMPARE(m_externo->opened.at(1).scheme(), QStringLiteral("tel"));
        QCOMPARE(js(principalWeb, QStringLiteral("location.pathname")).toString(), QStringLiteral("/pruebas/enlaces"));
        // A page's script that sends itself to such an address without a click opens nothing.
        js(principalWeb, QStringLiteral("location.href = 'mailto:sin-clic@example.com'"));
        // The sentinel: a click that must come after it.
        QTRY_VERIFY_WITH_TIMEOUT(m_externo->opened.size() == 3
                || (clicEnPagina(principal(), principalWeb, QStringLiteral("correo")), false),
            20000);
        QCOMPARE(m_externo->opened.at(2), QUrl(QStringLiteral("mailto:admin@example.com")));
    }

private:
    DesktopWebviewScreen *screen()
    {
        return m_window->findChild<DesktopWebviewScreen *>(QStringLiteral("estadoPantalla"));
    }
    QQuickItem *principal() { return findItem(m_window->contentItem(), QStringLiteral("vistaPrincipal")); }
    QQuickItem *popup() { return findItem(m_window->contentItem(), QStringLiteral("ventanaEmergente")); }
    static QObject *web(QQuickItem *vista) { return findItem(vista, QStringLiteral("webEngineView")); }
    // Short waits: an answer lost to a navigation is asked for again by the polling caller.
    QVariant js(QObject *web, const QString &codigo) { return jsEnPagina(m_window.get(), web, codigo, 3000); }
    static QString texto(QQuickItem *aviso, const char *nombre)
    {
        QQuickItem *item = findItem(aviso, QLatin1String(nombre));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    // Waits for the page at this address of the platform, loaded, with the program's scripts in
    // it (the interception script only in the main view).
    void esperarPagina(QObject *web, const QString &ruta, bool principal)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!web->property("loading").toBool()
                                     && js(web, QStringLiteral("location.href === %1 && document.readyState === "
                                                               "'complete' && !!(window.print && window.print.__vecinara)"
                                                               " && (%2 || window.__vecinaraVentana === true)")
                                                    .arg(literalJs(m_origen + ruta),
                                                         principal ? QStringLiteral("false") : QStringLiteral("true")))
                                            .toBool(),
                                 60000);
    }

    // Loads a page of the platform in the main view, once the view is done with what it was
    // loading.
    void cargar(QObject *web, const QString &ruta)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!web->property("loading").toBool(), 30000);
        web->setProperty("url", QUrl(m_origen + ruta));
        esperarPagina(web, ruta, true);
    }

    void enfocar(QObject *web)
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QMetaObject::invokeMethod(web, "forceActiveFocus");
        QTRY_VERIFY(web->property("activeFocus").toBool());
    }

    void clicEnItem(QQuickItem *item)
    {
        QVERIFY(item);
        const QPoint centro = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centro);
    }

    // A real click on the page's element, as the window receives it.
    void clicEnPagina(QQuickItem *vista, QObject *web, const QString &id, Qt::MouseButton boton = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QVERIFY2(clicEnElemento(m_window.get(), vista, web, id, boton, mods), qPrintable(id));
    }

    // The notice in light and dark, when the test is asked for pictures, in this language and
    // in Spanish.
    void capturas(const QString &idioma)
    {
        const QString carpeta = qEnvironmentVariable("VECINARA_SCREENSHOT_DIR");
        if (carpeta.isEmpty())
            return;
        auto *app = m_engine->singletonInstance<MyApp *>(qmlTypeId("Vecinara", 1, 0, "App"));
        QVERIFY(app);
        for (const QString &codigo : {idioma, QStringLiteral("es")}) {
            app->traducciones()->setIdioma(codigo);
            for (const bool oscuro : {false, true}) {
                m_desktop->dark = oscuro;
                m_desktop->change();
                // The theme's colours fade in; the picture waits for them, not for a time.
                QTRY_COMPARE_WITH_TIMEOUT(m_window->grabWindow().pixelColor(8, 8),
                                          oscuro ? QColor(0x0F172A) : QColor(0xF8FAFC), 5000);
                QVERIFY(m_window->grabWindow().save(QDir(carpeta).filePath(
                    QStringLiteral("notice-%1-%2.png").arg(codigo, oscuro ? QStringLiteral("dark") : QStringLiteral("light")))));
            }
        }
        m_desktop->dark = false;
        m_desktop->change();
        app->traducciones()->setIdioma(idioma);
    }

    QTemporaryDir m_home;
    SamplePlatformProcess m_plataforma;
    quint16 m_puerto = 0;
    QString m_origen;
    RecordingExternalBrowser *m_externo = nullptr;
    FixedDesktopSettings *m_desktop = nullptr;
    bool m_quieto = false;
    int m_esperasQuietas = 0;
    int m_pagina = 0;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

VECINARA_WEBENGINE_TEST_MAIN(TestPantallaE2e, QApplication)

#include "tst_pantalla_e2e.moc"
