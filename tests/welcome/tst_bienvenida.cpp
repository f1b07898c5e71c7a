// SPDX-License-Identifier: MIT
// The welcome overlay in the real main screen, driven in-process with mouse and keyboard.
#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "root/my_app.h"
#include "screens/desktop_webview_screen.h"
#include "support/fakes.h"
#include "welcome/entrada_bienvenida.h"
#include "welcome/welcome_overlay.h"

#include <QAccessible>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)

namespace {

const QString kTituloEs = QStringLiteral("Te damos la bienvenida a Vecinara");
const QString kTituloEn = QStringLiteral("Welcome to Vecinara");

} // namespace

class TestBienvenida : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The browser and the update check stay out of these tests: stand-ins with their
        // interface take their places. The welcome layer is the real one.
        for (const char *capa : {"NavegadorPrincipal", "CapaActualizacion"})
            DesktopWebviewScreen::setFuenteCapa(
                QLatin1String(capa), QUrl(QStringLiteral("qrc:/standins/%1.qml").arg(QLatin1String(capa))));
    }

    void init()
    {
        auto prefs = std::make_unique<MemoryPreferences>();
        m_prefs = prefs.get();
        Services::Slot<PreferencesStore>::set(std::move(prefs));
        DesktopSettings::setFactory([] {
            auto d = std::make_unique<FixedDesktopSettings>();
            d->dark = false;
            d->scale = 1.0;
            return d;
        });
        m_respond = nullptr;
        DesktopWebviewScreen::setComprobadorBienvenida(
            [this](std::function<void(bool)> r) { m_respond = std::move(r); });
    }

    void cleanup()
    {
        m_root.reset();
        m_window.reset();
        m_engine.reset();
    }

    void pendienteFollowsTheStoredFlag_data()
    {
        QTest::addColumn<QVariant>("guardado");
        QTest::addColumn<bool>("pendiente");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("false") << QVariant(false) << true;
        QTest::newRow("true") << QVariant(true) << false;
        QTest::newRow("stored as text") << QVariant(QStringLiteral("true")) << true;
    }

    void pendienteFollowsTheStoredFlag()
    {
        QFETCH(QVariant, guardado);
        QFETCH(bool, pendiente);
        if (guardado.isValid())
            m_prefs->values.insert(PrefKeys::welcomeShown, guardado);
        QCOMPARE(WelcomeOverlay::pendiente(), pendiente);
        QVERIFY(WelcomeOverlay::marcarVista());
        QCOMPARE(m_prefs->values.value(PrefKeys::welcomeShown), QVariant(true));
        QVERIFY(!WelcomeOverlay::pendiente());
    }

    void theOverlayShowsTheThemeColoursAndTheCurrentLanguage_data()
    {
        QTest::addColumn<bool>("oscuro");
        QTest::addColumn<QColor>("fondo");
        QTest::addColumn<QColor>("texto");
        QTest::addColumn<QColor>("secundario");
        QTest::addColumn<QColor>("borde");
        QTest::newRow("light") << false << QColor(QRgb(0xF8FAFC)) << QColor(QRgb(0x1E293B))
                               << QColor(QRgb(0x64748B)) << QColor::fromRgb(0, 0, 0, 31);
        QTest::newRow("dark") << true << QColor(QRgb(0x0F172A)) << QColor(Qt::white)
                              << QColor(QRgb(0xBDBDBD)) << QColor::fromRgb(255, 255, 255, 61);
    }

    void theOverlayShowsTheThemeColoursAndTheCurrentLanguage()
    {
        QFETCH(bool, oscuro);
        QFETCH(QColor, fondo);
        QFETCH(QColor, texto);
        QFETCH(QColor, secundario);
        QFETCH(QColor, borde);
        DesktopSettings::setFactory([oscuro] {
            auto d = std::make_unique<FixedDesktopSettings>();
            d->dark = oscuro;
            return d;
        });
        m_prefs->values.insert(PrefKeys::selectedLanguage, QStringLiteral("it"));
        showWelcome();
        QCOMPARE(overlay()->property("color").value<QColor>(), fondo);
        QCOMPARE(item("titulo")->property("color").value<QColor>(), texto);
        QCOMPARE(item("subtitulo")->property("color").value<QColor>(), secundario);
        QCOMPARE(estado()->bordeTenue().rgba(), borde.rgba());
        QCOMPARE(item("titulo")->property("text").toString(),
                 QStringLiteral("Ti diamo il benvenuto in Vecinara"));
        QVERIFY(boton("it")->property("seleccionado").toBool());
        QVERIFY(!boton("es")->property("seleccionado").toBool());
        QCOMPARE(boton("es")->property("text").toString(), QStringLiteral("Español"));
        QCOMPARE(boton("en")->property("text").toString(), QStringLiteral("English"));
        QCOMPARE(boton("it")->property("text").toString(), QStringLiteral("Italiano"));
        // The column never grows past 460 in a wide window.
        QVERIFY(item("botonEmpezar")->width() <= 460);
        QVERIFY(item("botonEmpezar")->width() >= 400);
    }

    void aLanguageTapMidEntranceSwitchesTextsWithoutRestartingIt()
    {
        m_prefs->values.insert(PrefKeys::selectedLanguage, QStringLiteral("es"));
        showWelcome();
        QPointer<QObject> entrada = objeto("entradaBienvenida");
        QVERIFY(entrada);
        QTRY_VERIFY(entrada->property("x").toDouble() > 0.2);
        QCOMPARE(item("titulo")->property("text").toString(), kTituloEs);
        QVERIFY(entrada->property("x").toDouble() < 1.0);

        const double antes = entrada->property("x").toDouble();
        click(boton("en"));
        // At once, without waiting for the next frame.
        QCOMPARE(app()->traducciones()->idioma(), QStringLiteral("en"));
        QCOMPARE(item("titulo")->property("text").toString(), kTituloEn);
        QCOMPARE(item("botonEmpezar")->property("text").toString(), QStringLiteral("Get started"));
        QCOMPARE(item("punto3")->property("texto").toString(),
                 QStringLiteral("Always current: the app updates itself"));
        QVERIFY(boton("en")->property("seleccionado").toBool());
        QVERIFY(!boton("es")->property("seleccionado").toBool());
        QCOMPARE(m_prefs->values.value(PrefKeys::selectedLanguage), QVariant(QStringLiteral("en")));
        // The same timeline carries on from where it was.
        QVERIFY(entrada);
        QCOMPARE(objeto("entradaBienvenida"), entrada.data());
        QVERIFY(entrada->property("x").toDouble() >= antes);
        QTRY_COMPARE(entrada->property("x").toDouble(), 1.0);
    }

    void aTapOnTheSelectedLanguageDoesNothing()
    {
        m_prefs->values.insert(PrefKeys::selectedLanguage, QStringLiteral("es"));
        showWelcome();
        QSignalSpy anuncios(app()->traducciones(), &TraduccionesProvider::idiomaChanged);
        const int escrituras = m_prefs->writes;
        click(boton("es"));
        QTest::qWait(50);
        QCOMPARE(anuncios.count(), 0);
        QCOMPARE(m_prefs->writes, escrituras);
        QVERIFY(boton("es")->property("seleccionado").toBool());
    }

    void theStartButtonStoresTheWelcomeAndHandsOver()
    {
        showWelcome();
        QSignalSpy checks(screen(), &DesktopWebviewScreen::comprobarActualizaciones);
        click(boton("it"));
        QCOMPARE(m_prefs->values.value(PrefKeys::welcomeShown), QVariant());
        click(item("botonEmpezar"));
        QTRY_VERIFY(!shown("capaBienvenida"));
        QCOMPARE(m_prefs->values.value(PrefKeys::welcomeShown), QVariant(true));
        QVERIFY(shown("capaNavegador"));
        const auto *browser = layer("capaNavegador")->property("item").value<QQuickItem *>();
        QVERIFY(browser);
        QCOMPARE(QUrl(browser->property("urlInicial").toString()).path(), QStringLiteral("/it/login"));
        QCOMPARE(checks.count(), 1);
    }

    void aFailedWriteLeavesTheOverlayAndTheButtonWorksAgain()
    {
        showWelcome();
        QSignalSpy checks(screen(), &DesktopWebviewScreen::comprobarActualizaciones);
        m_prefs->failWrites = true;
        click(item("botonEmpezar"));
        QTRY_VERIFY(!estado()->guardando());
        QTest::qWait(50);
        QVERIFY(shown("capaBienvenida"));
        QVERIFY(!shown("capaNavegador"));
        QCOMPARE(checks.count(), 0);
        QVERIFY(!m_prefs->values.contains(PrefKeys::welcomeShown));

        m_prefs->failWrites = false;
        click(item("botonEmpezar"));
        QTRY_VERIFY(!shown("capaBienvenida"));
        QCOMPARE(checks.count(), 1);
    }

    void anOverlayGoneBeforeTheWriteCompletesDoesNotClose()
    {
        auto *overlay = new WelcomeOverlay;
        bool cerrado = false;
        connect(overlay, &WelcomeOverlay::cerrar, this, [&cerrado] { cerrado = true; });
        overlay->empezar();
        delete overlay;
        QTest::qWait(20);
        QVERIFY(!cerrado);
        QCOMPARE(m_prefs->values.value(PrefKeys::welcomeShown), QVariant(true));
    }

    void aSecondPressWhileStoringIsIgnored()
    {
        WelcomeOverlay overlay;
        QSignalSpy cerrar(&overlay, &WelcomeOverlay::cerrar);
        overlay.empezar();
        overlay.empezar();
        QTRY_COMPARE(cerrar.count(), 1);
        QTest::qWait(20);
        QCOMPARE(cerrar.count(), 1);
        QCOMPARE(m_prefs->writes, 1);
    }

    void theKeyboardReachesAndOperatesEveryButton()
    {
        m_prefs->values.insert(PrefKeys::selectedLanguage, QStringLiteral("es"));
        showWelcome();
        QSignalSpy checks(screen(), &DesktopWebviewScreen::comprobarActualizaciones);
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QTRY_VERIFY(boton("es")->hasActiveFocus());
        QVERIFY(boton("es")->property("visualFocus").toBool());
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QVERIFY(boton("en")->hasActiveFocus());
        QVERIFY(boton("en")->property("visualFocus").toBool());
        QVERIFY(!boton("es")->property("visualFocus").toBool());
        QTest::keyClick(m_window.get(), Qt::Key_Space);
        QCOMPARE(app()->traducciones()->idioma(), QStringLiteral("en"));
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QVERIFY(boton("it")->hasActiveFocus());
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(app()->traducciones()->idioma(), QStringLiteral("it"));
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QVERIFY(item("botonEmpezar")->hasActiveFocus());
        QVERIFY(item("botonEmpezar")->property("visualFocus").toBool());
        QTest::keyClick(m_window.get(), Qt::Key_Enter);
        QTRY_VERIFY(!shown("capaBienvenida"));
        QCOMPARE(checks.count(), 1);
        QCOMPARE(m_prefs->values.value(PrefKeys::welcomeShown), QVariant(true));
    }

    void everyButtonHasAnAccessibleName()
    {
        m_prefs->values.insert(PrefKeys::selectedLanguage, QStringLiteral("en"));
        showWelcome();
        const QList<QPair<QQuickItem *, QString>> botones{
            {boton("es"), QStringLiteral("Español")},
            {boton("en"), QStringLiteral("English")},
            {boton("it"), QStringLiteral("Italiano")},
            {item("botonEmpezar"), QStringLiteral("Get started")},
        };
        for (const auto &[b, nombre] : botones) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(b);
            QVERIFY(iface);
            QCOMPARE(iface->role(), QAccessible::Button);
            QCOMPARE(iface->text(QAccessible::Name), nombre);
        }
    }

    void aLowWindowScrollsTheColumn()
    {
        showWelcome(QSize(800, 320));
        QObject *f = objeto("desplazable");
        QVERIFY(f);
        QVERIFY(f->property("contentHeight").toDouble() > 320);
        f->setProperty("contentY", f->property("contentHeight").toDouble() - 320);
        QTRY_COMPARE(objeto("entradaBienvenida")->property("x").toDouble(), 1.0);
        // Scrolled to the end, the start button lies inside the window and can be pressed.
        const QPointF centro = item("botonEmpezar")->mapToScene(
            QPointF(item("botonEmpezar")->width() / 2, item("botonEmpezar")->height() / 2));
        QVERIFY(centro.y() > 0 && centro.y() < 320);
        click(item("botonEmpezar"));
        QTRY_VERIFY(!shown("capaBienvenida"));
    }

private:
    void showWelcome(QSize size = QSize(1100, 900))
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(size);
        QQmlComponent component(m_engine.get());
        component.setData("import Vecinara\nMain {}\n", QUrl());
        m_root.reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_root->setParentItem(m_window->contentItem());
        m_root->setSize(size);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QVERIFY(m_respond);
        m_respond(true);
        QVERIFY(shown("capaBienvenida"));
        QVERIFY(overlay());
    }

    void click(QQuickItem *target)
    {
        QVERIFY(target);
        const QPointF centro = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centro.toPoint());
    }

    MyApp *app() { return m_engine->singletonInstance<MyApp *>(qmlTypeId("Vecinara", 1, 0, "App")); }
    DesktopWebviewScreen *screen()
    {
        return m_root->findChild<DesktopWebviewScreen *>(QStringLiteral("estadoPantalla"));
    }
    QObject *layer(const char *name) { return m_root->findChild<QObject *>(QLatin1String(name)); }
    bool shown(const char *name) { return layer(name)->property("item").value<QObject *>() != nullptr; }
    QQuickItem *overlay() { return m_root->findChild<QQuickItem *>(QStringLiteral("welcomeOverlay")); }
    WelcomeOverlay *estado()
    {
        return m_root->findChild<WelcomeOverlay *>(QStringLiteral("estadoBienvenida"));
    }
    // Looks through the visual tree, where Repeater delegates live, then through the objects.
    static QObject *buscar(QQuickItem *desde, const QString &nombre)
    {
        if (desde->objectName() == nombre)
            return desde;
        for (QQuickItem *hijo : desde->childItems()) {
            if (QObject *o = buscar(hijo, nombre))
                return o;
        }
        return desde->findChild<QObject *>(nombre, Qt::FindDirectChildrenOnly);
    }
    static void volcar(QQuickItem *i, int n)
    {
        qWarning("%s%s %s", qPrintable(QString(n * 2, QLatin1Char(' '))), i->metaObject()->className(),
                 qPrintable(i->objectName()));
        for (QQuickItem *h : i->childItems())
            volcar(h, n + 1);
    }
    QQuickItem *item(const char *name)
    {
        QObject *o = m_root ? buscar(m_root.get(), QLatin1String(name)) : nullptr;
        if (!o) {
            volcar(m_root.get(), 0);
            qFatal("no item %s", name);
        }
        return qobject_cast<QQuickItem *>(o);
    }
    QObject *objeto(const char *name)
    {
        QObject *o = m_root ? buscar(m_root.get(), QLatin1String(name)) : nullptr;
        if (!o)
            qFatal("no object %s", name);
        return o;
    }
    QQuickItem *boton(const char *codigo)
    {
        return item(qPrintable(QStringLiteral("idioma_") + QLatin1String(codigo)));
    }

    MemoryPreferences *m_prefs = nullptr;
    std::function<void(bool)> m_respond;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
};

QTEST_MAIN(TestBienvenida)
#include "tst_bienvenida.moc"
