// SPDX-License-Identifier: MIT
// The welcome overlay in the real main screen, driven in-process with mouse and keyboard.
#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "root/my_app.h"
#include "screens/desktop_webview_screen.h"
#include "support/fakes.h"
#include "theme/theme_provider.h"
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
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

// Builds the complete main screen in a window of this process, answers its question about the
// welcome by hand, then sends mouse and key events and reads the results from item properties,
// signals and an in-memory preferences store. Before each test init() installs a fresh store,
// fixed desktop settings and a callback that holds the screen's question. Tests that need other
// stored values or settings put them in place before showWelcome(), which creates engine, window
// and root item and gives the answer. Some tests use WelcomeOverlay alone, with no window.
// Afterwards cleanup() takes the screen down, root item first.
Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)

namespace {

// Counts the key presses and shortcut checks that reach an object.
class ContadorTeclas : public QObject {
public:
    // One key click can add two, its ShortcutOverride and its KeyPress, so the number is only good
    // for telling zero from some.
    int teclas = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)
            ++teclas;
        // Lets the event go on to the watched object, so that counting doesn't change what the
        // keys do.
        return false;
    }
};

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

    // Runs before each test function and each data row, so no stored value, write count or failure
    // setting passes from one to the next.
    void init()
    {
        auto prefs = std::make_unique<MemoryPreferences>();
        // The pointer is taken before the move: the slot then owns the store, and this is only a
        // view of it, replaced by the next init().
        m_prefs = prefs.get();
        Services::Slot<PreferencesStore>::set(std::move(prefs));
        DesktopSettings::setFactory([] {
            auto d = std::make_unique<FixedDesktopSettings>();
            d->dark = false;
            d->scale = 1.0;
            return d;
        });
        // Cleared so that a callback seen later in showWelcome() can only come from the screen
        // built in this test.
        m_respond = nullptr;
        // The question is kept instead of answered, so the test decides when the screen learns
        // that the welcome may show.
        DesktopWebviewScreen::setComprobadorBienvenida(
            [this](std::function<void(bool)> r) { m_respond = std::move(r); });
    }

    void cleanup()
    {
        // Reverse order of creation: the root item hangs visually from the window's content item
        // and was created by the engine, so both must outlive it.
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
        // Only a real boolean true counts as seen. The text "true" would also convert to true with
        // toBool(), so this row catches a check that converts instead of looking at the type.
        QTest::newRow("stored as text") << QVariant(QStringLiteral("true")) << true;
    }

    void pendienteFollowsTheStoredFlag()
    {
        QFETCH(QVariant, guardado);
        QFETCH(bool, pendiente);
        // The invalid QVariant of the "absent" row stands for a key that is not there at all, so
        // nothing is inserted for it.
        if (guardado.isValid())
            m_prefs->values.insert(PrefKeys::welcomeShown, guardado);
        QCOMPARE(WelcomeOverlay::pendiente(), pendiente);
        // Whatever was stored before, marking leaves a boolean true behind: even the text row is
        // overwritten with the right type.
        QVERIFY(WelcomeOverlay::marcarVista());
        QCOMPARE(m_prefs->values.value(PrefKeys::welcomeShown), QVariant(true));
        QVERIFY(!WelcomeOverlay::pendiente());
    }

    // The border colours are black and white with an alpha: 31 of 255 is about 12 %, 61 about 24
    // %.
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
        // Takes the place of init()'s light settings before the screen exists. The value is
        // captured by copy because the factory stays installed after this function has returned.
        DesktopSettings::setFactory([oscuro] {
            auto d = std::make_unique<FixedDesktopSettings>();
            d->dark = oscuro;
            return d;
        });
        m_prefs->values.insert(PrefKeys::selectedLanguage, QStringLiteral("it"));
        showWelcome();
        QCOMPARE(item("fondoBienvenida")->property("color").value<QColor>(), fondo);
        QCOMPARE(item("titulo")->property("color").value<QColor>(), texto);
        QCOMPARE(item("subtitulo")->property("color").value<QColor>(), secundario);
        // Compared as 8-bit channels: QColor keeps 16 bits for each, and a colour made from a
        // fractional alpha may differ in the low ones.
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
        // Together with the limit above, this shows that the button fills the column instead of
        // shrinking to its text: in a window 1100 wide it must measure from 400 to 460.
        QVERIFY(item("botonEmpezar")->width() >= 400);
    }

    void aLanguageTapMidEntranceSwitchesTextsWithoutRestartingIt()
    {
        m_prefs->values.insert(PrefKeys::selectedLanguage, QStringLiteral("es"));
        showWelcome();
        // A QPointer turns null when its object is destroyed, so it can tell later whether the
        // entrance's timeline outlived the change of language.
        QPointer<QObject> entrada = objeto("entradaBienvenida");
        QVERIFY(entrada);
        // The tap has to land while the entrance runs: past 0.2 it has clearly begun, and the
        // check for less than 1.0 below makes sure it has not ended.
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
        // Same object, and a value no lower than before the tap: a rebuilt overlay would fail the
        // first, a timeline begun again the second.
        QCOMPARE(objeto("entradaBienvenida"), entrada.data());
        QVERIFY(entrada->property("x").toDouble() >= antes);
        QTRY_COMPARE(entrada->property("x").toDouble(), 1.0);
    }

    void aTapOnTheSelectedLanguageDoesNothing()
    {
        m_prefs->values.insert(PrefKeys::selectedLanguage, QStringLiteral("es"));
        showWelcome();
        QSignalSpy anuncios(app()->traducciones(), &TraduccionesProvider::idiomaChanged);
        // Taken once the overlay is up, so writes made on the way there don't count.
        const int escrituras = m_prefs->writes;
        click(boton("es"));
        QVERIFY(boton("es")->property("seleccionado").toBool());
        // A tap on another language afterwards is the only one announced and stored.
        click(boton("en"));
        // One announcement and one write after two taps: had the tap on the selected language done
        // anything, these would be two.
        QCOMPARE(anuncios.count(), 1);
        QCOMPARE(m_prefs->writes, escrituras + 1);
    }

    void theStartButtonStoresTheWelcomeAndHandsOver()
    {
        showWelcome();
        QSignalSpy checks(screen(), &DesktopWebviewScreen::comprobarActualizaciones);
        click(boton("it"));
        // Choosing a language alone must not mark the welcome as seen; value() gives an invalid
        // QVariant for a missing key.
        QCOMPARE(m_prefs->values.value(PrefKeys::welcomeShown), QVariant());
        click(item("botonEmpezar"));
        QTRY_VERIFY(!shown("capaBienvenida"));
        QCOMPARE(m_prefs->values.value(PrefKeys::welcomeShown), QVariant(true));
        QVERIFY(shown("capaNavegador"));
        const auto *browser = layer("capaNavegador")->property("item").value<QQuickItem *>();
        QVERIFY(browser);
        // The language tapped in the overlay reaches the browser's first address. Only the path is
        // compared, so the host doesn't matter here.
        QCOMPARE(QUrl(browser->property("urlInicial").toString()).path(), QStringLiteral("/it/login"));
        QCOMPARE(checks.count(), 1);
    }

    void aFailedWriteLeavesTheOverlayAndTheButtonWorksAgain()
    {
        showWelcome();
        QSignalSpy checks(screen(), &DesktopWebviewScreen::comprobarActualizaciones);
        // Set only now that the overlay is up, so the write that fails is the one the start button
        // asks for.
        m_prefs->failWrites = true;
        click(item("botonEmpezar"));
        // The close would have been asked in the same turn that ends the storing.
        QTRY_VERIFY(!estado()->guardando());
        QVERIFY(shown("capaBienvenida"));
        QVERIFY(!shown("capaNavegador"));
        QCOMPARE(checks.count(), 0);
        QVERIFY(!m_prefs->values.contains(PrefKeys::welcomeShown));

        // The same overlay is used again, which shows that a failure leaves the button ready for
        // another try.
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
        // Deleted before the event loop has had a turn, while the end of the storing is still to
        // be delivered.
        delete overlay;
        // Gives a late close the chance to arrive; without this turn the check below would pass
        // whatever the overlay did.
        esperarTurnoSiguiente();
        QVERIFY(!cerrado);
        // Losing the overlay cancels only the close: the user did press start, so the flag is
        // stored all the same.
        QCOMPARE(m_prefs->values.value(PrefKeys::welcomeShown), QVariant(true));
    }

    void aSecondPressWhileStoringIsIgnored()
    {
        WelcomeOverlay overlay;
        QSignalSpy cerrar(&overlay, &WelcomeOverlay::cerrar);
        overlay.empezar();
        // No event loop turn separates the two calls, so the second one comes before the first has
        // announced its close.
        overlay.empezar();
        QTRY_COMPARE(cerrar.count(), 1);
        // One more turn after the first close, so that a second one still queued would be counted.
        esperarTurnoSiguiente();
        QCOMPARE(cerrar.count(), 1);
        QCOMPARE(m_prefs->writes, 1);
    }

    // Tab walks through Spanish, English, Italian and the start button, and a different key
    // operates each one pressed: Space, Return and the keypad's Enter.
    void theKeyboardReachesAndOperatesEveryButton()
    {
        m_prefs->values.insert(PrefKeys::selectedLanguage, QStringLiteral("es"));
        showWelcome();
        QSignalSpy checks(screen(), &DesktopWebviewScreen::comprobarActualizaciones);
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QTRY_VERIFY(boton("es")->hasActiveFocus());
        // In Qt Quick Controls visualFocus is true only for focus gained by keyboard, so this
        // checks the visible focus mark as well as the focus.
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

    void everyControlHasAnAccessibleNameInTheLanguageShown_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("empezar");
        QTest::newRow("es") << "es"
                            << "Idioma"
                            << "Empezar";
        QTest::newRow("en") << "en"
                            << "Language"
                            << "Get started";
        QTest::newRow("it") << "it"
                            << "Lingua"
                            << "Iniziamo";
    }

    // The language buttons keep their own names in every row, as each language is written in
    // itself; only the group's name and the start button's are translated.
    void everyControlHasAnAccessibleNameInTheLanguageShown()
    {
        QFETCH(QString, idioma);
        QFETCH(QString, selector);
        QFETCH(QString, empezar);
        m_prefs->values.insert(PrefKeys::selectedLanguage, idioma);
        showWelcome();
        const QList<std::tuple<QQuickItem *, QAccessible::Role, QString>> controles {
            { item("selectorIdioma"), QAccessible::Grouping, selector },
            { boton("es"), QAccessible::Button, QStringLiteral("Español") },
            { boton("en"), QAccessible::Button, QStringLiteral("English") },
            { boton("it"), QAccessible::Button, QStringLiteral("Italiano") },
            { item("botonEmpezar"), QAccessible::Button, empezar },
        };
        for (const auto &[control, rol, nombre] : controles) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
            QVERIFY(iface);
            QCOMPARE(iface->role(), rol);
            QCOMPARE(iface->text(QAccessible::Name), nombre);
        }
    }

    void whileShownTheKeyboardStaysInTheOverlay()
    {
        m_prefs->values.insert(PrefKeys::selectedLanguage, QStringLiteral("es"));
        showWelcome();
        QVERIFY(overlay()->hasActiveFocus());

        // Behind the overlay: a window shortcut, and the frame that holds the screen.
        QQmlComponent componente(m_engine.get());
        componente.setData("import QtQuick\n"
                           "Shortcut { sequences: ['A', 'F5', 'Ctrl+R', 'Ctrl+P', 'Escape'] }\n",
            QUrl());
        // Created in two steps so that the parent is set before completion: a Shortcut finds the
        // window it belongs to through its parents, and without one it could not fire, making the
        // zero count below worthless.
        std::unique_ptr<QObject> atajo(componente.beginCreate(m_engine->rootContext()));
        QVERIFY2(atajo, qPrintable(componente.errorString()));
        atajo->setParent(m_root.get());
        componente.completeCreate();
        QSignalSpy atajos(atajo.get(), SIGNAL(activated()));
        ContadorTeclas detras;
        // A key that the focused item and its parents don't accept climbs the item tree up to the
        // root, where this filter would see it.
        m_root->installEventFilter(&detras);

        // The first five are the shortcut's own sequences; the rest are keys that commonly scroll
        // a page or press a button.
        const QList<QPair<Qt::Key, Qt::KeyboardModifiers>> teclas {
            { Qt::Key_A, {} },
            { Qt::Key_F5, {} },
            { Qt::Key_R, Qt::ControlModifier },
            { Qt::Key_P, Qt::ControlModifier },
            { Qt::Key_Escape, {} },
            { Qt::Key_Down, {} },
            { Qt::Key_PageDown, {} },
            { Qt::Key_Return, {} },
            { Qt::Key_Space, {} },
        };
        // With no control focused yet, then with one.
        for (const bool conControl : { false, true }) {
            if (conControl) {
                QTest::keyClick(m_window.get(), Qt::Key_Tab);
                QVERIFY(boton("es")->hasActiveFocus());
            }
            for (const auto &[tecla, modificadores] : teclas) {
                if (conControl && (tecla == Qt::Key_Return || tecla == Qt::Key_Space))
                    continue; // those press the control, as they should
                QTest::keyClick(m_window.get(), tecla, modificadores);
            }
            QCOMPARE(atajos.count(), 0);
            QCOMPARE(detras.teclas, 0);
            // For a focus scope hasActiveFocus() is also true when an item inside it holds the
            // focus, so this can hold in the second round too.
            QVERIFY(overlay()->hasActiveFocus());
        }
        QVERIFY(shown("capaBienvenida"));
        QCOMPARE(app()->traducciones()->idioma(), QStringLiteral("es"));
    }

    void tabGoesRoundTheControlsAndBringsEachIntoViewInALowWindow()
    {
        m_prefs->values.insert(PrefKeys::selectedLanguage, QStringLiteral("es"));
        showWelcome(QSize(800, 320));
        // Waits for the entrance to end, so that positions measured from here on change by
        // scrolling alone.
        QTRY_COMPARE(objeto("entradaBienvenida")->property("x").toDouble(), 1.0);
        // In view means the control's full height. In this window of 320, a control 48 high at y
        // 290 would end at 338 and not count.
        const auto enVista = [this](QQuickItem *control) {
            const QRectF r
                = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
            return r.top() >= 0 && r.bottom() <= m_window->height();
        };
        // The button has to start out of view, or finding it in view later would say nothing about
        // scrolling.
        QVERIFY(!enVista(item("botonEmpezar")));
        // The first button comes again at the end to show that Tab wraps round from the start
        // button.
        const QList<QQuickItem *> vuelta { boton("es"), boton("en"), boton("it"),
            item("botonEmpezar"), boton("es") };
        for (QQuickItem *control : vuelta) {
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
            QVERIFY(control->hasActiveFocus());
            QVERIFY(control->property("visualFocus").toBool());
            // Retried because the scrolling may take some frames after the focus has moved.
            QTRY_VERIFY2(enVista(control), qPrintable(control->objectName()));
        }
        QTest::keyClick(m_window.get(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(item("botonEmpezar")->hasActiveFocus());
        QTRY_VERIFY(enVista(item("botonEmpezar")));
        // Shift+Tab can arrive as Tab with the Shift modifier or as Backtab, depending on the
        // platform, so both forms are tried.
        QTest::keyClick(m_window.get(), Qt::Key_Backtab);
        QVERIFY(boton("it")->hasActiveFocus());
        QTRY_VERIFY(enVista(boton("it")));
    }

    void aThemeChangeFadesEverySurfaceOfTheOverlay()
    {
        showWelcome();
        QQuickItem *sinElegir = boton("en");
        const QColor blanco(Qt::white);
        const QColor gris(QRgb(0xBDBDBD));
        // Each surface with the colour it must reach in the dark theme. The benefit texts share
        // one object name, so each is looked up inside its own row.
        const QList<std::tuple<const char *, QObject *, QColor>> superficies {
            { "background", item("fondoBienvenida"), QColor(QRgb(0x0F172A)) },
            { "title", item("titulo"), blanco },
            { "subtitle", item("subtitulo"), gris },
            { "benefit 1", item("punto1")->findChild<QObject *>(QStringLiteral("textoPunto")),
                blanco },
            { "benefit 2", item("punto2")->findChild<QObject *>(QStringLiteral("textoPunto")),
                blanco },
            { "benefit 3", item("punto3")->findChild<QObject *>(QStringLiteral("textoPunto")),
                blanco },
            { "globe", item("globo"), gris },
            { "language label", sinElegir->property("contentItem").value<QObject *>(), gris },
            { "language border",
                sinElegir->property("background")
                    .value<QObject *>()
                    ->property("border")
                    .value<QObject *>(),
                QColor::fromRgb(255, 255, 255, 61) },
        };
        // The first loop reads the colours before the event loop runs again, so a surface that
        // jumps to its new colour fails there; one that doesn't follow the theme fails in the
        // second.
        app()->themeProvider()->setThemeMode(ThemeProvider::ThemeMode::Oscuro);
        // None is there at once; each gets there.
        for (const auto &[nombre, superficie, oscuro] : superficies)
            QVERIFY2(superficie->property("color").value<QColor>().rgba() != oscuro.rgba(), nombre);
        for (const auto &[nombre, superficie, oscuro] : superficies)
            QTRY_COMPARE(superficie->property("color").value<QColor>().rgba(), oscuro.rgba());
    }

    void aLowWindowScrollsByItsScrollBar()
    {
        showWelcome(QSize(800, 320));
        QTRY_COMPARE(objeto("entradaBienvenida")->property("x").toDouble(), 1.0);
        QQuickItem *barra = item("barraDesplazamiento");
        QVERIFY(barra->isVisible());
        // The handle, dragged to the bottom, shows the start button, which can be pressed.
        QQuickItem *asa = item("asa");
        // Window coordinates of the handle's centre, where the drag begins.
        const QPoint desde
            = asa->mapToScene(QPointF(asa->width() / 2, asa->height() / 2)).toPoint();
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, desde);
        // Ends at y 318 of 320, lower than the handle's centre can go, so the handle must stop at
        // the end of its travel.
        QTest::mouseMove(m_window.get(), QPoint(desde.x(), m_window->height() - 2));
        QTest::mouseRelease(
            m_window.get(), Qt::LeftButton, {}, QPoint(desde.x(), m_window->height() - 2));
        QObject *f = objeto("desplazable");
        // The furthest scroll position is content height less window height: a content 700 high
        // would stop at 380.
        QCOMPARE(f->property("contentY").toDouble(),
            f->property("contentHeight").toDouble() - m_window->height());
        const QPointF centro = item("botonEmpezar")->mapToScene(
            QPointF(item("botonEmpezar")->width() / 2, item("botonEmpezar")->height() / 2));
        // click() presses a point of the window, so the button's centre has to lie inside it to be
        // reached.
        QVERIFY(centro.y() > 0 && centro.y() < m_window->height());
        click(item("botonEmpezar"));
        QTRY_VERIFY(!shown("capaBienvenida"));
    }

    void aTallWindowHasNoScrollBar()
    {
        showWelcome();
        QVERIFY(!item("barraDesplazamiento")->isVisible());
    }

private:
    // Work queued for the event loop before this call has run when it returns.
    static void esperarTurnoSiguiente()
    {
        bool llegado = false;
        QTimer::singleShot(0, [&llegado] { llegado = true; });
        QTRY_VERIFY(llegado);
    }

    // Stored values and settings must be in place before this call, since the screen is built
    // here. On return the window is active and the overlay is showing, its entrance possibly still
    // running.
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
        // Sets the visual parent only; m_root still owns the item, and its size has to be given by
        // hand.
        m_root->setParentItem(m_window->contentItem());
        m_root->setSize(size);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Key events and active focus need an active window, not merely an exposed one.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QVERIFY(m_respond);
        // The overlay is expected as soon as the answer is given, so the checks that follow don't
        // wait.
        m_respond(true);
        QVERIFY(shown("capaBienvenida"));
        QVERIFY(overlay());
    }

    // The press goes to the window at the centre of the target, so whatever lies on top there
    // receives it, as with a real mouse.
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        const QPointF centro = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centro.toPoint());
    }

    // The instance belongs to the current engine, so the pointer must not be kept past cleanup().
    MyApp *app() { return m_engine->singletonInstance<MyApp *>(qmlTypeId("Vecinara", 1, 0, "App")); }
    DesktopWebviewScreen *screen()
    {
        return m_root->findChild<DesktopWebviewScreen *>(QStringLiteral("estadoPantalla"));
    }
    QObject *layer(const char *name) { return m_root->findChild<QObject *>(QLatin1String(name)); }
    // Shown here means that the layer has an item loaded, not that the item is visible.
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
        // Direct children are enough, because the recursion asks this of each item it visits. The
        // first match in depth-first order wins, and null means that there is none.
        return desde->findChild<QObject *>(nombre, Qt::FindDirectChildrenOnly);
    }
    // Prints the visual tree, two spaces deeper for each level, to help find why a name was
    // missing.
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
            // Ends the whole run, so callers need no check for a missing name. A name that belongs
            // to an object which is no item still gives null from the cast below.
            qFatal("no item %s", name);
        }
        return qobject_cast<QQuickItem *>(o);
    }
    // For objects that are not drawn, such as the entrance's timeline, which item() would turn
    // into null.
    QObject *objeto(const char *name)
    {
        QObject *o = m_root ? buscar(m_root.get(), QLatin1String(name)) : nullptr;
        if (!o)
            qFatal("no object %s", name);
        return o;
    }
    QQuickItem *boton(const char *codigo)
    {
        // "en" becomes "idioma_en"; the temporary string lives until the call returns, so the
        // pointer passed stays valid.
        return item(qPrintable(QStringLiteral("idioma_") + QLatin1String(codigo)));
    }

    MemoryPreferences *m_prefs = nullptr;
    std::function<void(bool)> m_respond;
    // Declared in this order so that, even without cleanup(), members are destroyed from the last
    // up: root, window, engine.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
};

QTEST_MAIN(TestBienvenida)
#include "tst_bienvenida.moc"
