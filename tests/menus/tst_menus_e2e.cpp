// SPDX-License-Identifier: MIT
// The program's screen in the real embedded Chromium against the sample platform: the context
// menu (link, field, page, keyboard), spelling in Spanish, zoom by keys and wheel kept per host
// across a restart of the screen, find in the page, and the program's own items (language,
// update check, about).
#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "root/my_app.h"
#include "screens/desktop_webview_screen.h"
#include "support/fakes.h"
#include "support/quick_items.h"
#include "support/webengine_test_main.h"
#include "theme/desktop_settings.h"
#include "web/browser/browser_component.h"
#include "web/js_pagina.h"
#include "web/menus/diccionario_usuario.h"
#include "web/sample_platform_process.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWebEngineProfile>
#include <QQuickWindow>
#include <QTest>
#include <QWebEngineContextMenuRequest>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)
Q_IMPORT_QML_PLUGIN(VecinaraWebPlugin)

namespace {

// The first item below `from` that satisfies `cumple`, in the visual tree.
QQuickItem *buscarItem(QQuickItem *from, const std::function<bool(QQuickItem *)> &cumple)
{
    if (!from)
        return nullptr;
    if (cumple(from))
        return from;
    const QList<QQuickItem *> hijos = from->childItems();
    for (QQuickItem *hijo : hijos) {
        if (QQuickItem *encontrado = buscarItem(hijo, cumple))
            return encontrado;
    }
    return nullptr;
}

// What the browser reported for the last context menu: the misspelt word under the pointer.
class GrabadorMenu : public QObject {
    Q_OBJECT
public:
    QString palabra;
public Q_SLOTS:
    void pedido(QWebEngineContextMenuRequest *peticion) { palabra = peticion->misspelledWord(); }
};

// The build the sample platform publishes: newer than the program's.
const QString kBuildPublicada = QStringLiteral("99");

} // namespace

class TestMenusE2e : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_plataforma.start(
            QStringLiteral("0,0,0"), { QStringLiteral("--release"), kBuildPublicada }));
        m_origen = m_plataforma.platform;
        qputenv("VECINARA_PLATFORM_HOST", m_origen.toUtf8());
        qputenv("VECINARA_PLATFORM_DOMAIN", "localhost");
        qputenv("VECINARA_DATA_DIR", m_home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("VECINARA_CONFIG_DIR", m_home.filePath(QStringLiteral("config")).toUtf8());

        auto prefs = std::make_unique<MemoryPreferences>();
        m_prefs = prefs.get();
        prefs->values.insert(QStringLiteral("selected_language"), QStringLiteral("es"));
        // The published release was put off a moment ago: the start offers nothing.
        prefs->values.insert(QStringLiteral("update_snooze_until"),
            QDateTime::currentMSecsSinceEpoch() + 86'400'000);
        Services::Slot<PreferencesStore>::set(std::move(prefs));
        auto navegador = std::make_unique<RecordingExternalBrowser>();
        m_externo = navegador.get();
        Services::Slot<ExternalBrowser>::set(std::move(navegador));
        useFixedDesktopSettings(&m_desktop);
        DesktopWebviewScreen::setComprobadorBienvenida(
            [](std::function<void(bool)> r) { r(false); });
        // A word the user added to the dictionary in an earlier run.
        QVERIFY(DiccionarioUsuario(archivoDiccionario()).anadir(QStringLiteral("vesino")));
        abrirPantalla();
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_engine.reset();
    }

    void init()
    {
        // Each test starts on the menus page with the page holding the keyboard.
        cargar(QStringLiteral("/pruebas/menus"));
        enfocar();
    }

    // From the start, before any menu, zoom or find is used: the pages are asked for in the
    // program's language and the text fields are spelt in it.
    void idiomaDelNavegadorDesdeElInicio()
    {
        QCOMPARE(js(QStringLiteral("navigator.languages.join(',')")).toString(),
            QStringLiteral("es,en"));
        QCOMPARE(BrowserComponent::instance()->profile()->spellCheckLanguages(),
            QStringList { QStringLiteral("es_ES") });
        QVERIFY(BrowserComponent::instance()->profile()->isSpellCheckEnabled());
    }

    // A right click on a link, "copy the link's address": the clipboard holds the address.
    void copiarLaDireccionDeUnEnlace()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        QQuickItem *copiar
            = abrirMenuEn(QStringLiteral("enlace"), QStringLiteral("menuCopiarEnlace"));
        QVERIFY(copiar);
        QVERIFY(!visible(QStringLiteral("menuPegar")));
        QVERIFY(!visible(QStringLiteral("menuRecargar")));
        capturas(QStringLiteral("menu-link"));
        clicEnItem(copiar);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(),
            m_origen + QStringLiteral("/pruebas/destino?desde=menu"));
        QTRY_VERIFY(!menuAbierto());
    }

    // "Open link" takes it where a caught link goes: the pop-up window, whose view has the menu
    // too.
    void abrirUnEnlace()
    {
        QQuickItem *abrir
            = abrirMenuEn(QStringLiteral("enlace"), QStringLiteral("menuAbrirEnlace"));
        QVERIFY(abrir);
        clicEnItem(abrir);
        QTRY_COMPARE_WITH_TIMEOUT(
            screen()->ventana(), m_origen + QStringLiteral("/pruebas/destino?desde=menu"), 20000);

        // The pop-up's view has the menu too, by the keyboard as well.
        QQuickItem *emergente = nullptr;
        QTRY_VERIFY(
            emergente = findItem(m_window->contentItem(), QStringLiteral("ventanaEmergente")));
        QObject *webEmergente = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (webEmergente = findItem(emergente, QStringLiteral("webEngineView")))
                && !webEmergente->property("loading").toBool()
                && webEmergente->property("url").toUrl().path()
                    == QStringLiteral("/pruebas/destino"),
            20000);
        QMetaObject::invokeMethod(webEmergente, "forceActiveFocus");
        QTRY_VERIFY(webEmergente->property("activeFocus").toBool());
        // Chromium drops keys until the new page has been painted: the key is pressed again.
        QVERIFY(QTest::qWaitFor(
            [&] {
                QTest::keyClick(m_window.get(), Qt::Key_Menu);
                return QTest::qWaitFor([&] { return menuAbiertoEn(emergente); }, 2000);
            },
            20000));
        QVERIFY(visible(QStringLiteral("menuRecargar")));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!menuAbiertoEn(emergente));
        screen()->cerrarVentana();
        QTRY_VERIFY(!findItem(m_window->contentItem(), QStringLiteral("ventanaEmergente")));
    }

    // Paste from the menu into a field reaches the page; cut is greyed with nothing selected.
    void pegarEnUnCampo()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("Calle Mayor 5"));
        QQuickItem *pegar = abrirMenuEn(QStringLiteral("campo"), QStringLiteral("menuPegar"));
        QVERIFY(pegar);
        QTRY_VERIFY(pegar->isEnabled());
        QVERIFY(!findItem(m_window->contentItem(), QStringLiteral("menuCortar"))->isEnabled());
        QVERIFY(visible(QStringLiteral("menuSeleccionarTodo")));
        QVERIFY(!visible(QStringLiteral("menuCopiarEnlace")));
        clicEnItem(pegar);
        QTRY_COMPARE_WITH_TIMEOUT(
            js(QStringLiteral("document.getElementById('campo').value")).toString(),
            QStringLiteral("Calle Mayor 5"), 10000);
        // The page has the keyboard again: what is typed goes on into the field.
        QTRY_VERIFY(web()->property("activeFocus").toBool());
        teclear(QStringLiteral(" b"));
        QTRY_COMPARE_WITH_TIMEOUT(
            js(QStringLiteral("document.getElementById('campo').value")).toString(),
            QStringLiteral("Calle Mayor 5 b"), 10000);
    }

    // A misspelt Spanish word in a field gets corrections; choosing one puts it in the field's
    // value, where the page reads it.
    void ortografiaEnEspanol()
    {
        QVERIFY(clicEnElemento(m_window.get(), principal(), web(), QStringLiteral("ortografia")));
        QTRY_COMPARE(js(QStringLiteral("document.activeElement.id")).toString(),
            QStringLiteral("ortografia"));
        teclear(QStringLiteral("comunidda "));
        QTRY_COMPARE(js(QStringLiteral("document.getElementById('ortografia').value")).toString(),
            QStringLiteral("comunidda "));
        QQuickItem *primera = abrirMenuEnPalabra(QStringLiteral("ortografia"), QString(),
            QStringLiteral("comunidda"), QStringLiteral("menuSugerencia0"));
        QVERIFY(primera);
        QCOMPARE(primera->property("text").toString(), QStringLiteral("comunidad"));
        QVERIFY(visible(QStringLiteral("menuPegar")));
        QVERIFY(visible(QStringLiteral("menuAnadirDiccionario")));
        QTest::mouseMove(m_window.get(), QPoint(m_window->width() - 20, m_window->height() - 20));
        capturas(QStringLiteral("menu-misspelt"));
        clicEnItem(primera);
        QTRY_COMPARE_WITH_TIMEOUT(
            js(QStringLiteral("document.getElementById('ortografia').value")).toString(),
            QStringLiteral("comunidad "), 10000);
    }

    // "Add to dictionary" keeps the word for the user: the menu takes it as spelt right at once
    // and the profile's list holds it; a word added in an earlier run (before the browser
    // started) is not even marked by the browser.
    void anadirAlDiccionario()
    {
        GrabadorMenu grabador;
        QVERIFY(connect(web(), SIGNAL(contextMenuRequested(QWebEngineContextMenuRequest *)),
            &grabador, SLOT(pedido(QWebEngineContextMenuRequest *))));
        QVERIFY(clicEnElemento(m_window.get(), principal(), web(), QStringLiteral("ortografia")));
        QTRY_COMPARE(js(QStringLiteral("document.activeElement.id")).toString(),
            QStringLiteral("ortografia"));
        teclear(QStringLiteral("vesino comunidda "));
        QTRY_COMPARE(js(QStringLiteral("document.getElementById('ortografia').value")).toString(),
            QStringLiteral("vesino comunidda "));

        // Once the browser has marked the field's text, the earlier run's word is not marked.
        QVERIFY(abrirMenuEnPalabra(QStringLiteral("ortografia"), QStringLiteral("vesino "),
            QStringLiteral("comunidda"), QStringLiteral("menuAnadirDiccionario")));
        QCOMPARE(grabador.palabra, QStringLiteral("comunidda"));
        QVERIFY(abrirMenuEnPalabra(QStringLiteral("ortografia"), QString(),
            QStringLiteral("vesino"), QStringLiteral("menuPegar")));
        QCOMPARE(grabador.palabra, QString());
        QVERIFY(!visible(QStringLiteral("menuAnadirDiccionario")));

        QQuickItem *anadir
            = abrirMenuEnPalabra(QStringLiteral("ortografia"), QStringLiteral("vesino "),
                QStringLiteral("comunidda"), QStringLiteral("menuAnadirDiccionario"));
        QVERIFY(anadir);
        clicEnItem(anadir);
        QTRY_VERIFY(!menuAbierto());
        QVERIFY(DiccionarioUsuario(archivoDiccionario()).contiene(QStringLiteral("comunidda")));
        QVERIFY(abrirMenuEnPalabra(QStringLiteral("ortografia"), QStringLiteral("vesino "),
            QStringLiteral("comunidda"), QStringLiteral("menuPegar")));
        QVERIFY(!visible(QStringLiteral("menuAnadirDiccionario")));
        QVERIFY(!visible(QStringLiteral("menuSugerencia0")));
        QVERIFY(!visible(QStringLiteral("menuSinSugerencias")));
        cerrarMenu();
    }

    // On the page itself: Back, Forward (greyed without history), Reload; Escape closes the menu
    // and the page has the keyboard again.
    void menuDeLaPaginaYTeclado()
    {
        QQuickItem *recargar = abrirMenuEn(QStringLiteral("texto"), QStringLiteral("menuRecargar"));
        QVERIFY(recargar);
        QVERIFY(visible(QStringLiteral("menuAtras")));
        QVERIFY(!findItem(m_window->contentItem(), QStringLiteral("menuAdelante"))->isEnabled());
        QVERIFY(!visible(QStringLiteral("menuCopiar")));
        capturas(QStringLiteral("menu-page"));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!menuAbierto());
        QTRY_VERIFY(web()->property("activeFocus").toBool());
    }

    // The keyboard opens the same menu and works in it: Shift+F10 in a text field (its items;
    // the arrow passes over the greyed ones, Enter pastes), the Menu key on the page (the page's
    // items).
    void menuPorTeclado()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("Portal 3"));
        QVERIFY(clicEnElemento(m_window.get(), principal(), web(), QStringLiteral("campo")));
        QTRY_COMPARE(
            js(QStringLiteral("document.activeElement.id")).toString(), QStringLiteral("campo"));
        // The pointer out of the way, where no menu opens: under it an item would be highlighted.
        QTest::mouseMove(m_window.get(), QPoint(m_window->width() - 5, m_window->height() - 5));
        QTest::keyClick(m_window.get(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(menuAbierto() && visible(QStringLiteral("menuPegar")), 10000);
        QVERIFY(!visible(QStringLiteral("menuRecargar")));
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        QTRY_VERIFY(findItem(m_window->contentItem(), QStringLiteral("menuPegar"))
                        ->property("highlighted")
                        .toBool());
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(
            js(QStringLiteral("document.getElementById('campo').value")).toString(),
            QStringLiteral("Portal 3"), 10000);
        // The menu has faded out before the next one opens, as a person's next key would find it.
        QTRY_VERIFY(!m_window->findChild<QObject *>(QStringLiteral("menuContextual"))
                         ->property("visible")
                         .toBool());

        jsFijo(QStringLiteral("document.activeElement.blur(); true"));
        QTest::keyClick(m_window.get(), Qt::Key_Menu);
        QTRY_VERIFY_WITH_TIMEOUT(menuAbierto() && visible(QStringLiteral("menuRecargar")), 10000);
        QVERIFY(!visible(QStringLiteral("menuPegar")));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!menuAbierto());
        QTRY_VERIFY(web()->property("activeFocus").toBool());
    }

    // Control and + enlarges the page (its pixel ratio grows and its width in CSS pixels
    // shrinks), step by step; Control and 0 resets; the level is kept for the host, and comes
    // back after a restart.
    void zoomPorTeclasYRueda()
    {
        const double base = pixeles();
        const int ancho = js(QStringLiteral("window.innerWidth")).toInt();
        QVERIFY(base > 0);
        // The "+" of the main keyboard, as X reports it without Shift.
        QTest::keyClick(m_window.get(), Qt::Key_Equal, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pixeles() - base * 1.1) < 0.01, 10000);
        QCOMPARE(js(QStringLiteral("window.innerWidth")).toInt(), qRound(ancho / 1.1));
        QTRY_VERIFY(visible(QStringLiteral("indicadorZoom")));
        QCOMPARE(texto(QStringLiteral("textoZoom")), QStringLiteral("110\u00a0%"));
        QTest::keyClick(m_window.get(), Qt::Key_0, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pixeles() - base) < 0.01, 10000);
        QTest::keyClick(m_window.get(), Qt::Key_Equal, Qt::ControlModifier);
        QTest::keyClick(m_window.get(), Qt::Key_Equal, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pixeles() - base * 1.25) < 0.01, 10000);
        QTest::keyClick(m_window.get(), Qt::Key_Equal, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pixeles() - base * 1.5) < 0.01, 10000);
        QVERIFY(m_prefs->values.value(QStringLiteral("zoom_por_host"))
                    .toString()
                    .contains(QStringLiteral(":150")));

        // Another page of the same host keeps it.
        cargar(QStringLiteral("/pruebas/teclas"));
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pixeles() - base * 1.5) < 0.01, 10000);

        abrirPantalla();
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pixeles() - base * 1.5) < 0.01, 20000);
        enfocar();
        QTest::keyClick(m_window.get(), Qt::Key_0, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pixeles() - base) < 0.01, 10000);
    }

    // The keys as a person presses them on a US keyboard, each the keyboard's own events through
    // the X server: Control with the key that carries "+" (Shift and =), with the numeric
    // keypad's + and -, and the main keyboard's - and 0.
    void zoomConLasTeclasComoSePulsan()
    {
        const double base = pixeles();
        QVERIFY(base > 0);
        const auto nivel = [this, base](double factor) {
            return QTest::qWaitFor([&] { return qAbs(pixeles() - base * factor) < 0.01; }, 10000);
        };
        QVERIFY(pulsarEnX(QStringLiteral("ctrl+shift+equal")));
        QVERIFY(nivel(1.1));
        QVERIFY(pulsarEnX(QStringLiteral("ctrl+KP_Add")));
        QVERIFY(nivel(1.25));
        QCOMPARE(texto(QStringLiteral("textoZoom")), QStringLiteral("125\u00a0%"));
        QVERIFY(pulsarEnX(QStringLiteral("ctrl+KP_Subtract")));
        QVERIFY(nivel(1.1));
        QVERIFY(pulsarEnX(QStringLiteral("ctrl+KP_Subtract")));
        QVERIFY(nivel(1.0));
        QVERIFY(pulsarEnX(QStringLiteral("ctrl+minus")));
        QVERIFY(nivel(0.9));
        QVERIFY(pulsarEnX(QStringLiteral("ctrl+0")));
        QVERIFY(nivel(1.0));
        // The page's own keys are still its own: + typed with Shift alone zooms nothing.
        QVERIFY(pulsarEnX(QStringLiteral("shift+equal")));
        QVERIFY(pulsarEnX(QStringLiteral("KP_Add")));
        QTest::qWait(300);
        QCOMPARE(pixeles(), base);
    }

    // Control with the mouse wheel zooms the view under the pointer, a step a notch, from 50 %
    // to 300 %; the wheel alone leaves the level to the page.
    void zoomConLaRueda()
    {
        const double base = pixeles();
        QVERIFY(base > 0);
        girarRueda(120, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pixeles() - base * 1.1) < 0.01, 10000);
        QTRY_COMPARE(texto(QStringLiteral("textoZoom")), QStringLiteral("110\u00a0%"));
        // Had the wheel alone zoomed, one notch back with Control would not reach 100 %.
        girarRueda(120, Qt::NoModifier);
        girarRueda(-120, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pixeles() - base) < 0.01, 10000);
        for (int i = 0; i < 20; ++i)
            girarRueda(-120, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pixeles() - base * 0.5) < 0.01, 10000);
        QTRY_COMPARE(texto(QStringLiteral("textoZoom")), QStringLiteral("50\u00a0%"));
        for (int i = 0; i < 20; ++i)
            girarRueda(120, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pixeles() - base * 3) < 0.01, 10000);
        QTest::keyClick(m_window.get(), Qt::Key_0, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pixeles() - base) < 0.01, 10000);
    }

    // Control+F: the bar finds as you type, with the right count; Enter and Shift+Enter move
    // between matches; Escape closes it and the page has the keyboard again.
    void buscarEnLaPagina()
    {
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
        QQuickItem *campo = nullptr;
        QTRY_VERIFY((campo = findItem(m_window->contentItem(), QStringLiteral("campoBusqueda")))
            && campo->hasActiveFocus());
        // "cuota" three times in the text and once inside the link's "cuotas".
        teclear(QStringLiteral("cuota"));
        QTRY_COMPARE_WITH_TIMEOUT(resultado(), QStringLiteral("1 de 4"), 10000);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(resultado(), QStringLiteral("2 de 4"), 10000);
        QTest::keyClick(m_window.get(), Qt::Key_Return, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(resultado(), QStringLiteral("1 de 4"), 10000);
        capturas(QStringLiteral("find-bar"));
        teclear(QStringLiteral("zz"));
        QTRY_COMPARE_WITH_TIMEOUT(resultado(), QStringLiteral("Sin resultados"), 10000);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(
            !findItem(m_window->contentItem(), QStringLiteral("barraBusqueda"))->isVisible());
        QTRY_VERIFY(web()->property("activeFocus").toBool());
    }

    // The language from the menu: the program's texts change at once, the choice is stored for
    // the next start, and the login page comes back in the new language.
    void idiomaDesdeElMenu()
    {
        cargar(QStringLiteral("/es/login"));
        enfocar();
        const int ingles = m_plataforma.count(QStringLiteral("REQUEST platform GET /en/login"));
        QVERIFY(abrirMenuEn(QStringLiteral("__cuerpo"), QStringLiteral("menuRecargar")));
        QCOMPARE(texto(QStringLiteral("menuRecargar")), QStringLiteral("Volver a cargar"));
        elegirIdioma(QStringLiteral("en"));
        QCOMPARE(app()->traducciones()->idioma(), QStringLiteral("en"));
        QCOMPARE(m_prefs->values.value(QStringLiteral("selected_language")).toString(),
            QStringLiteral("en"));
        QCOMPARE(TraduccionesProvider::idiomaInicial(m_prefs, QStringLiteral("it_IT")),
            QStringLiteral("en"));
        // The text fields' spelling follows, with the English dictionary.
        QCOMPARE(BrowserComponent::instance()->profile()->spellCheckLanguages(),
            QStringList { QStringLiteral("en_US") });
        QVERIFY(BrowserComponent::instance()->profile()->isSpellCheckEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(
            m_plataforma.count(QStringLiteral("REQUEST platform GET /en/login")), ingles + 1,
            20000);
        esperarPagina(QStringLiteral("/en/login"));
        QVERIFY(abrirMenuEn(QStringLiteral("__cuerpo"), QStringLiteral("menuRecargar")));
        QCOMPARE(texto(QStringLiteral("menuRecargar")), QStringLiteral("Reload"));
        QCOMPARE(texto(QStringLiteral("menuBuscarActualizaciones")),
            QStringLiteral("Check for updates"));
        cerrarMenu();

        // Elsewhere in the platform the page stays where it is.
        cargar(QStringLiteral("/pruebas/menus"));
        enfocar();
        QVERIFY(abrirMenuEn(QStringLiteral("texto"), QStringLiteral("menuRecargar")));
        const int cargas
            = m_plataforma.count(QStringLiteral("REQUEST platform GET /pruebas/menus"));
        elegirIdioma(QStringLiteral("es"));
        QCOMPARE(app()->traducciones()->idioma(), QStringLiteral("es"));
        QCOMPARE(BrowserComponent::instance()->profile()->spellCheckLanguages(),
            QStringList { QStringLiteral("es_ES") });
        QVERIFY(abrirMenuEn(QStringLiteral("texto"), QStringLiteral("menuRecargar")));
        QCOMPARE(texto(QStringLiteral("menuRecargar")), QStringLiteral("Volver a cargar"));
        cerrarMenu();
        QCOMPARE(
            js(QStringLiteral("location.pathname")).toString(), QStringLiteral("/pruebas/menus"));
        QCOMPARE(m_plataforma.count(QStringLiteral("REQUEST platform GET /pruebas/menus")), cargas);
    }

    // "Check for updates" offers the release the user put off.
    void buscarActualizacionesOfreceLaPospuesta()
    {
        QQuickItem *buscar
            = abrirMenuEn(QStringLiteral("texto"), QStringLiteral("menuBuscarActualizaciones"));
        QVERIFY(buscar);
        clicEnItem(buscar);
        QObject *dialogo = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialogo = m_window->findChild<QObject *>(QStringLiteral("dialogoActualizacion")))
                && dialogo->property("opened").toBool(),
            20000);
        QMetaObject::invokeMethod(dialogo, "close");
        QTRY_VERIFY(!m_window->findChild<QObject *>(QStringLiteral("dialogoActualizacion")));
    }

    // About: version and build, the folders, and the details copied for support.
    void acercaDe()
    {
        QQuickItem *acerca = abrirMenuEn(QStringLiteral("texto"), QStringLiteral("menuAcercaDe"));
        QVERIFY(acerca);
        clicEnItem(acerca);
        QQuickItem *version = nullptr;
        QTRY_VERIFY((version = findItem(m_window->contentItem(), QStringLiteral("versionAcercaDe")))
            && version->isVisible());
        const PackageInfo *paquete = Services::packageInfo();
        QVERIFY(paquete);
        QCOMPARE(version->property("text").toString(),
            QStringLiteral("Versión %1 (compilación %2)")
                .arg(paquete->version(), paquete->buildNumber()));
        QCOMPARE(texto(QStringLiteral("preferenciasAcercaDe")),
            m_home.filePath(QStringLiteral("config")));
        QCOMPARE(texto(QStringLiteral("perfilAcercaDe")),
            m_home.filePath(QStringLiteral("data/navegador")));
        capturas(QStringLiteral("about"));
        clicEnItem(findItem(m_window->contentItem(), QStringLiteral("copiarAcercaDe")));
        QTRY_VERIFY(QGuiApplication::clipboard()->text().contains(
            m_home.filePath(QStringLiteral("data/navegador"))));
        clicEnItem(findItem(m_window->contentItem(), QStringLiteral("cerrarAcercaDe")));
        QTRY_VERIFY(!findItem(m_window->contentItem(), QStringLiteral("versionAcercaDe")));
        QTRY_VERIFY(web()->property("activeFocus").toBool());
    }

private:
    static QString archivoDiccionario()
    {
        return QDir(BrowserComponent::storageFolder())
            .filePath(QString::fromLatin1(DiccionarioUsuario::kNombreArchivo));
    }

    // Builds the screen (again): a restart of the program as far as its views go.
    void abrirPantalla()
    {
        m_window.reset();
        m_engine.reset();
        m_engine = std::make_unique<QQmlEngine>();
        QString error;
        m_window = pantallaCompleta(*m_engine, error);
        QVERIFY2(m_window, qPrintable(error));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(web() && !web()->property("loading").toBool()
                && web()->property("url").toUrl().path() == QStringLiteral("/es/login"),
            60000);
    }

    DesktopWebviewScreen *screen()
    {
        return m_window->findChild<DesktopWebviewScreen *>(QStringLiteral("estadoPantalla"));
    }
    MyApp *app()
    {
        return m_engine->singletonInstance<MyApp *>(qmlTypeId("Vecinara", 1, 0, "App"));
    }
    QQuickItem *principal()
    {
        return findItem(m_window->contentItem(), QStringLiteral("vistaPrincipal"));
    }
    QObject *web() { return findItem(principal(), QStringLiteral("webEngineView")); }
    QVariant js(const QString &codigo) { return jsEnPagina(m_window.get(), web(), codigo, 3000); }
    void jsFijo(const QString &codigo) { QCOMPARE(js(codigo).toBool(), true); }
    QString texto(const QString &nombre)
    {
        QQuickItem *item = findItem(m_window->contentItem(), nombre);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    double pixeles() { return js(QStringLiteral("window.devicePixelRatio")).toDouble(); }
    QString resultado() { return texto(QStringLiteral("resultadoBusqueda")); }
    bool visible(const QString &nombre)
    {
        QQuickItem *item = findItem(m_window->contentItem(), nombre);
        return item && item->isVisible() && item->height() > 0;
    }
    bool menuAbierto()
    {
        QObject *menu
            = m_window->contentItem()->findChild<QObject *>(QStringLiteral("menuContextual"));
        if (!menu)
            menu = m_window->findChild<QObject *>(QStringLiteral("menuContextual"));
        return menu && menu->property("opened").toBool();
    }
    // Whether the context menu of the view inside `zona` is open.
    bool menuAbiertoEn(QQuickItem *zona)
    {
        QQuickItem *capa = findItem(zona, QStringLiteral("capaMenuContextual"));
        QObject *menu
            = capa ? capa->findChild<QObject *>(QStringLiteral("menuContextual")) : nullptr;
        return menu && menu->property("opened").toBool();
    }
    void cerrarMenu()
    {
        if (menuAbierto())
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!menuAbierto());
    }

    void esperarPagina(const QString &ruta)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!web()->property("loading").toBool()
                && js(QStringLiteral("location.pathname === %1 && document.readyState === "
                                     "'complete' && window.__vecinaraVentana === true")
                          .arg(literalJs(ruta)))
                       .toBool(),
            60000);
    }

    void cargar(const QString &ruta)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!web()->property("loading").toBool(), 30000);
        web()->setProperty("url", QUrl(m_origen + ruta));
        esperarPagina(ruta);
    }

    // Keys pressed on the X server's keyboard (US layout) into the window that has the focus.
    static bool pulsarEnX(const QString &teclas)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), { QStringLiteral("key"), teclas });
        return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
    }

    void enfocar()
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QMetaObject::invokeMethod(web(), "forceActiveFocus");
        QTRY_VERIFY(web()->property("activeFocus").toBool());
    }

    void clicEnItem(QQuickItem *item)
    {
        QVERIFY(item);
        const QPoint centro
            = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centro);
    }

    // One turn of the mouse wheel over the middle of the main view, as the window receives it.
    void girarRueda(int angulo, Qt::KeyboardModifiers mods)
    {
        QQuickItem *vista = principal();
        const QPointF punto = vista->mapToScene(QPointF(vista->width() / 2, vista->height() / 2));
        QWheelEvent evento(punto, m_window->mapToGlobal(punto), QPoint(), QPoint(0, angulo),
            Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(m_window.get(), &evento);
    }

    // Typing as the keyboard does, one key after another.
    void teclear(const QString &texto)
    {
        for (const QChar c : texto)
            QTest::keyClick(m_window.get(), c.toLatin1());
    }

    // A right click on the page's element (the page's body for "__cuerpo"), and the menu's
    // item of that name once it shows.
    QQuickItem *abrirMenuEn(const QString &id, const QString &item)
    {
        cerrarMenu();
        std::optional<QPoint> punto;
        if (id == QLatin1String("__cuerpo"))
            punto = principal()
                        ->mapToScene(QPointF(principal()->width() - 40, principal()->height() - 40))
                        .toPoint();
        else
            punto = puntoDeElemento(m_window.get(), principal(), web(), id);
        if (!punto)
            return nullptr;
        // A click that comes while the page is still taking the last menu's close back is
        // lost to it; the menu's own answer tells, and the click is made again.
        for (int intento = 0; intento < 3; ++intento) {
            QTest::mouseClick(m_window.get(), Qt::RightButton, Qt::NoModifier, *punto);
            if (QTest::qWaitFor([&] { return menuAbierto() && visible(item); }, 5000))
                return findItem(m_window->contentItem(), item);
        }
        return nullptr;
    }

    // A right click on the last letter of `palabra` after `antes` in the page's text field (the
    // menu then leaves the word in sight), and the menu's item of that name once it shows.
    // Chromium marks a misspelt word a moment after it is typed: until then the menu shows no
    // corrections, and the click is made again.
    QQuickItem *abrirMenuEnPalabra(
        const QString &id, const QString &antes, const QString &palabra, const QString &item)
    {
        if (!puntoDeElemento(m_window.get(), principal(), web(), id))
            return nullptr;
        const QVariantMap r = js(
            QStringLiteral(
                "(function(){ var e = document.getElementById(%1), s = getComputedStyle(e),"
                " r = e.getBoundingClientRect(),"
                " c = document.createElement('canvas').getContext('2d');"
                " c.font = s.fontSize + ' ' + s.fontFamily;"
                " return {x: r.left + parseFloat(s.borderLeftWidth) + parseFloat(s.paddingLeft)"
                " + c.measureText(%2).width - 3, y: r.top + parseFloat(s.borderTopWidth)"
                " + parseFloat(s.paddingTop) + parseFloat(s.fontSize) / 2 + 1}; })()")
                .arg(literalJs(id), literalJs(antes + palabra)))
                                  .toMap();
        if (!r.contains(QStringLiteral("x")))
            return nullptr;
        const QPoint punto = principal()
                                 ->mapToScene(QPointF(r.value(QStringLiteral("x")).toDouble(),
                                     r.value(QStringLiteral("y")).toDouble()))
                                 .toPoint();
        QQuickItem *encontrado = nullptr;
        const bool abierto = QTest::qWaitFor(
            [&] {
                if (menuAbierto()) {
                    QTest::keyClick(m_window.get(), Qt::Key_Escape);
                    if (!QTest::qWaitFor([&] { return !menuAbierto(); }, 5000))
                        return false;
                }
                QTest::mouseClick(m_window.get(), Qt::RightButton, Qt::NoModifier, punto);
                if (QTest::qWaitFor([&] { return menuAbierto() && visible(item); }, 2000))
                    encontrado = findItem(m_window->contentItem(), item);
                return encontrado != nullptr;
            },
            30000);
        return abierto ? encontrado : nullptr;
    }

    // Opens the language submenu of the open menu and picks the language.
    void elegirIdioma(const QString &codigo)
    {
        QQuickItem *entrada = buscarItem(m_window->contentItem(), [](QQuickItem *i) {
            const QObject *sub = i->property("subMenu").value<QObject *>();
            return sub && sub->objectName() == QLatin1String("menuIdioma") && i->isVisible();
        });
        QVERIFY(entrada);
        clicEnItem(entrada);
        QQuickItem *idioma = nullptr;
        QTRY_VERIFY(
            (idioma = findItem(m_window->contentItem(), QStringLiteral("menuIdioma_") + codigo))
            && idioma->isVisible());
        clicEnItem(idioma);
        QTRY_VERIFY(!menuAbierto());
    }

    // The window in light and dark, when the test is asked for pictures.
    void capturas(const QString &nombre)
    {
        const QString carpeta = qEnvironmentVariable("VECINARA_SCREENSHOT_DIR");
        if (carpeta.isEmpty())
            return;
        for (const bool oscuro : { false, true }) {
            m_desktop->dark = oscuro;
            m_desktop->change();
            QTRY_COMPARE(app()->tema().oscuro, oscuro);
            QTest::qWait(400); // the theme's colours fade in; only for the picture
            QVERIFY(m_window->grabWindow().save(QDir(carpeta).filePath(
                QStringLiteral("%1-%2.png")
                    .arg(nombre, oscuro ? QStringLiteral("dark") : QStringLiteral("light")))));
        }
        m_desktop->dark = false;
        m_desktop->change();
    }

    QTemporaryDir m_home;
    SamplePlatformProcess m_plataforma;
    QString m_origen;
    MemoryPreferences *m_prefs = nullptr;
    RecordingExternalBrowser *m_externo = nullptr;
    FixedDesktopSettings *m_desktop = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

VECINARA_WEBENGINE_TEST_MAIN(TestMenusE2e, QApplication)

#include "tst_menus_e2e.moc"
