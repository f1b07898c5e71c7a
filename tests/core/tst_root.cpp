// SPDX-License-Identifier: MIT
// The root and the main screen, driven in-process with the real QML module.
#include "support/app_root.h"
#include "core/build_settings.h"
#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "root/my_app.h"
#include "root/notice_service.h"
#include "screens/desktop_webview_screen.h"
#include "support/fakes.h"
#include "theme/app_theme.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Loads the application's root frame into a QML engine and drives the main screen from C++,
// checking which layers exist at each stage. Before each test, init installs preferences held in
// memory, a fixed desktop and a hook that keeps the welcome check's callback. The test then sets
// what it needs, calls start() to load the frame, and plays the check's answer by calling
// m_respond. Until that answer comes no layer is up, so its timing is in the test's hands. The
// import macro links the static QML module, without which the engine would not find its types.
Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)

class TestRoot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The sources are set through a static function, so once per run is enough. CapaVentana, for
    // example, is loaded from qrc:/standins/CapaVentana.qml.
    void initTestCase()
    {
        // The layers' own files bring the browser and the other parts; stand-ins with the same
        // interface keep this test about the screen.
        for (const char *capa : {"NavegadorPrincipal", "CapaVentana", "CapaBienvenida", "CapaActualizacion"})
            DesktopWebviewScreen::setFuenteCapa(QLatin1String(capa),
                                                QUrl(QStringLiteral("qrc:/standins/%1.qml").arg(QLatin1String(capa))));
    }

    void init()
    {
        auto prefs = std::make_unique<MemoryPreferences>();
        // Taken before the move, which leaves prefs empty. The slot owns the object from then on
        // and m_prefs only looks into it.
        m_prefs = prefs.get();
        Services::Slot<PreferencesStore>::set(std::move(prefs));
        m_desktop = nullptr;
        // The factory runs when the frame loads, not here, so a test can still set m_dark and
        // m_scale until it calls start().
        DesktopSettings::setFactory([this] {
            auto d = std::make_unique<FixedDesktopSettings>();
            d->dark = m_dark;
            d->scale = m_scale;
            m_desktop = d.get();
            return d;
        });
        // Cleared so that a callback left by the previous test cannot pass for one from this test.
        m_respond = nullptr;
        // Keeps the callback instead of calling it, which leaves the screen undecided until the
        // test answers.
        DesktopWebviewScreen::setComprobadorBienvenida([this](std::function<void(bool)> r) { m_respond = std::move(r); });
    }

    void cleanup()
    {
        // The root's objects belong to the engine's world, so they have to go before the engine
        // does.
        m_root.reset();
        m_engine.reset();
        m_dark.reset();
        m_scale.reset();
    }

    void textScaleIsLimited_data()
    {
        QTest::addColumn<double>("system");
        QTest::addColumn<double>("expected");
        // Only the top is cut: 1.5 becomes 1.3, while 0.8 passes through as it is.
        QTest::newRow("1.5") << 1.5 << 1.3;
        QTest::newRow("1.3") << 1.3 << 1.3;
        QTest::newRow("1.0") << 1.0 << 1.0;
        QTest::newRow("0.8") << 0.8 << 0.8;
    }

    void textScaleIsLimited()
    {
        QFETCH(double, system);
        QFETCH(double, expected);
        m_scale = system;
        start();
        QCOMPARE(app()->escalaTexto(), expected);
        // Reads the same number by property name, the way a QML binding gets it.
        QCOMPARE(app()->property("escalaTexto").toDouble(), expected);
    }

    void aNormalStartCreatesOnlyTheThemeAndLanguageHolders()
    {
        start();
        m_respond(false);
        // Gives work queued by the answer a chance to run, so that a holder created late would
        // show up in the list.
        QCoreApplication::processEvents();
        QStringList created = app()->holdersCreados();
        created.sort();
        QCOMPARE(created, (QStringList{QStringLiteral("ThemeProvider"), QStringLiteral("TraduccionesProvider")}));
        QCOMPARE(app()->titulo(), QStringLiteral("Vecinara"));
        QCOMPARE(app()->supportedLocales(), (QStringList{QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("it")}));
    }

    void whileUndecidedOnlyThePageBackgroundShows()
    {
        start();
        // A callback is there, so the screen has asked already; the checks below hold because
        // nobody has answered.
        QVERIFY(m_respond);
        QCoreApplication::processEvents();
        QVERIFY(!shown("capaNavegador"));
        QVERIFY(!shown("capaBienvenida"));
        QVERIFY(!shown("capaVentana"));
    }

    void noWelcomeDueOpensTheBrowserAndAsksForTheUpdateCheckOnce()
    {
        m_prefs->values.insert(PrefKeys::selectedLanguage, QStringLiteral("en"));
        start();
        // The screen exists only after start(), and the signal is sent while the answer is
        // handled, so the spy has to be placed between the two.
        QSignalSpy checks(screen(), &DesktopWebviewScreen::comprobarActualizaciones);
        m_respond(false);
        // No event loop runs before this check. The root is in no window here, so there is no
        // first frame to wait for.
        QVERIFY(shown("capaNavegador"));
        QVERIFY(!shown("capaBienvenida"));
        QCOMPARE(browser()->property("urlInicial").toString(), BuildSettings::platformHost() + QStringLiteral("/en/login"));
        QCOMPARE(checks.count(), 1);
        QCOMPARE(layer("capaActualizacion")->property("item").value<QObject *>()->property("comprobaciones").toInt(), 1);
    }

    void aStoredCodeOutsideTheTableReachesTheAddressUnchanged()
    {
        m_prefs->values.insert(PrefKeys::selectedLanguage, QStringLiteral("fr"));
        start();
        m_respond(false);
        QCOMPARE(QUrl(browser()->property("urlInicial").toString()).path(), QStringLiteral("/fr/login"));
        QCOMPARE(app()->locale(), QStringLiteral("fr"));
    }

    void theWelcomeShowsAloneThenHandsOverToTheBrowser()
    {
        start();
        QSignalSpy checks(screen(), &DesktopWebviewScreen::comprobarActualizaciones);
        m_respond(true);
        QVERIFY(shown("capaBienvenida"));
        QVERIFY(!shown("capaNavegador"));
        QCOMPARE(checks.count(), 0);

        // The user picks Italian in the overlay, then presses start.
        app()->traducciones()->setIdioma(QStringLiteral("it"));
        // The address is made up when the welcome closes, so the language picked a moment ago
        // decides it: /it/login.
        screen()->cerrarBienvenida();
        QVERIFY(!shown("capaBienvenida"));
        QVERIFY(shown("capaNavegador"));
        QCOMPARE(QUrl(browser()->property("urlInicial").toString()).path(), QStringLiteral("/it/login"));
        QCOMPARE(checks.count(), 1);
        // Closing a second time must not ask for another update check.
        screen()->cerrarBienvenida();
        QCOMPARE(checks.count(), 1);
    }

    void aLaterLanguageChangeDoesNotMoveTheBrowser()
    {
        start();
        m_respond(false);
        QQuickItem *before = browser();
        const QString address = before->property("urlInicial").toString();
        app()->traducciones()->setIdioma(QStringLiteral("it"));
        QCOMPARE(app()->locale(), QStringLiteral("it"));
        // The same pointer means the layer was not built anew, so the open page is left alone.
        QCOMPARE(browser(), before);
        QCOMPARE(browser()->property("urlInicial").toString(), address);
    }

    // The layers the welcome check's answer brings (the browser, the welcome) come after the
    // window's first frame, which so shows the page background at once; a window that draws no
    // frame (never shown) gets them all the same, a moment later.
    void theAnswersLayersComeAfterTheWindowsFirstFrame_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::newRow("shown") << true;
        QTest::newRow("never shown") << false;
    }

    void theAnswersLayersComeAfterTheWindowsFirstFrame()
    {
        QFETCH(bool, visible);
        start();
        QQuickWindow window;
        window.resize(640, 400);
        m_root->setParentItem(window.contentItem());
        // Declared after the window, so it runs before the window is destroyed, also when a check
        // fails and returns early. The root belongs to m_root, not to the window.
        const auto unparent = qScopeGuard([this] { m_root->setParentItem(nullptr); });
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        // Stays at -1 until the answer takes effect, which tells "not yet" apart from "after zero
        // frames".
        int framesAtDecision = -1;
        connect(screen(), &DesktopWebviewScreen::bienvenidaPendienteChanged, this,
            [&] { framesAtDecision = int(frames.count()); });
        m_respond(false);
        QCoreApplication::processEvents();
        // Events have run, but the window has drawn nothing, so the answer is still held back.
        QVERIFY(!shown("capaNavegador"));
        if (visible)
            window.show();
        QTRY_VERIFY_WITH_TIMEOUT(shown("capaNavegador"), 10000);
        if (visible)
            QVERIFY(framesAtDecision >= 1);
        else
            QCOMPARE(framesAtDecision, 0);
    }

    void aScreenGoneBeforeTheAnswerIgnoresIt()
    {
        start();
        auto respond = m_respond;
        // Turns null once the screen is destroyed, which the check below relies on to prove that
        // it is gone.
        QPointer<DesktopWebviewScreen> s = screen();
        QSignalSpy checks(s.data(), &DesktopWebviewScreen::comprobarActualizaciones);
        m_root.reset();
        QVERIFY(!s);
        respond(false); // must not crash or start anything
        QCOMPARE(checks.count(), 0);
    }

    void closingThePopUpCountsAReload()
    {
        start();
        m_respond(false);
        QSignalSpy reloads(screen(), &DesktopWebviewScreen::recargasChanged);
        // An empty address opens no pop-up.
        screen()->abrirVentana(QString());
        QVERIFY(!shown("capaVentana"));
        screen()->abrirVentana(QStringLiteral("https://docs.example/a"));
        QVERIFY(shown("capaVentana"));
        QCOMPARE(reloads.count(), 0);
        screen()->cerrarVentana();
        QVERIFY(!shown("capaVentana"));
        QCOMPARE(screen()->recargas(), 1);
        // The screen's count also has to reach the browser layer, which gets it as a property.
        QCOMPARE(browser()->property("recargas").toInt(), 1);
    }

    // A token address waits for the cookie store while another opens at once: the latest
    // request wins whichever answers first, and closing cancels one still waiting.
    void theLatestPopUpRequestWins()
    {
        QHash<QString, std::function<void(QString)>> pendientes;
        // Collects the callbacks by address, so the test can answer the requests in an order of
        // its choice.
        DesktopWebviewScreen::setPreAutenticador(
            [&](const QString &url, std::function<void(QString)> listo) {
                pendientes.insert(url, std::move(listo));
            });
        // The hook is static and refers to the local map, so it has to be replaced before the map
        // goes away. The substitute answers at once with the address it was given.
        const auto restaurar = qScopeGuard([] {
            DesktopWebviewScreen::setPreAutenticador(
                [](const QString &url, std::function<void(QString)> listo) { listo(url); });
        });
        start();
        m_respond(false);
        const QString token = QStringLiteral("https://docs.example/auth/token?token=t");
        const QString otra = QStringLiteral("https://ajeno.example/");
        screen()->abrirVentana(token, true);
        screen()->abrirVentana(otra, true);
        pendientes.take(otra)(otra);
        QCOMPARE(screen()->ventana(), otra);
        // The older request answers last, with an address that is valid in itself, and still must
        // not replace the newer one.
        pendientes.take(token)(QStringLiteral("https://docs.example/"));
        QCOMPARE(screen()->ventana(), otra);

        // Closed while signing in: the answer opens nothing.
        screen()->abrirVentana(token, true);
        screen()->cerrarVentana();
        QVERIFY(screen()->ventana().isEmpty());
        pendientes.take(token)(QStringLiteral("https://docs.example/"));
        QVERIFY(screen()->ventana().isEmpty());
        QVERIFY(!shown("capaVentana"));
    }

    void theThemeFollowsTheDesktop()
    {
        m_dark = false;
        start();
        QCOMPARE(app()->tema().pageBackground, QColor(QRgb(0xF8FAFC)));
        QCOMPARE(app()->tema().snackRadius, 12);
        QCOMPARE(app()->tema().snackBackground, QColor::fromRgb(0, 0, 0, 222));
        QSignalSpy changed(app(), &MyApp::temaChanged);
        // The value changes before the change is announced, so whoever hears the signal reads the
        // dark setting.
        m_desktop->dark = true;
        m_desktop->change();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(app()->tema().pageBackground, QColor(QRgb(0x0F172A)));
        QCOMPARE(app()->tema().snackBackground, AppTheme::darkTheme().snackBackground);
    }

    void noticesReachTheCurrentWindowThroughTheRootKey()
    {
        QVERIFY(!rootNavigatorKey().currentContext());
        start();
        NoticeService *context = rootNavigatorKey().currentContext();
        QVERIFY(context);
        context->mostrar(QStringLiteral("Hola"), QColor(QRgb(0xB45309)));
        auto *notice = m_root->findChild<QQuickItem *>(QStringLiteral("aviso"));
        QVERIFY(notice);
        // Waits because the opacity may take a few turns of the event loop to reach 1.
        QTRY_COMPARE(notice->opacity(), 1.0);
        QCOMPARE(notice->property("texto").toString(), QStringLiteral("Hola"));
        QCOMPARE(notice->property("color").value<QColor>(), QColor(QRgb(0xB45309)));
        m_root.reset();
        m_engine.reset();
        // With the root and engine gone the key has to give null, not a pointer to a destroyed
        // service.
        QVERIFY(!rootNavigatorKey().currentContext());
    }

private:
    void start()
    {
        m_engine = std::make_unique<QQmlEngine>();
        QString error;
        m_root = loadAppFrame(*m_engine, error);
        QVERIFY2(m_root, qPrintable(error));
    }

    MyApp *app() { return m_engine->singletonInstance<MyApp *>(qmlTypeId("Vecinara", 1, 0, "App")); }
    DesktopWebviewScreen *screen() { return m_root->findChild<DesktopWebviewScreen *>(QStringLiteral("estadoPantalla")); }
    QObject *layer(const char *name) { return m_root->findChild<QObject *>(QLatin1String(name)); }
    // A layer counts as shown when its item exists; whether it is visible is not looked at.
    bool shown(const char *name) { return layer(name)->property("item").value<QObject *>() != nullptr; }
    QQuickItem *browser() { return layer("capaNavegador")->property("item").value<QQuickItem *>(); }

    // Borrowed, like m_desktop below: the service slot owns the store, and whoever calls the
    // factory owns the desktop.
    MemoryPreferences *m_prefs = nullptr;
    FixedDesktopSettings *m_desktop = nullptr;
    std::optional<bool> m_dark;
    std::optional<double> m_scale;
    std::function<void(bool)> m_respond;
    // Declared before m_root, so that the default order of destruction also removes the root
    // first.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickItem> m_root;
};

QTEST_MAIN(TestRoot)
#include "tst_root.moc"
