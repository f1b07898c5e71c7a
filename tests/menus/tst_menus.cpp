// SPDX-License-Identifier: MIT
// The logic behind the context menu, the zoom, the find bar, the browser's language and the
// about dialog, without a browser.
#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "support/fakes.h"
#include "web/busqueda/busqueda_pagina.h"
#include "web/menus/acerca_de.h"
#include "web/menus/diccionario_usuario.h"
#include "web/menus/idioma_vista.h"
#include "web/menus/menu_contextual.h"
#include "web/zoom/zoom_vista.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the classes behind the menus directly and checks their getters, their signals, the
// clipboard and what they write to disk or to the preferences. The fake package version is set
// once for the run, while a fresh in-memory preferences store is put in place before each test and
// each data row. The data folder is shared by the whole run, so words added to its dictionary
// remain there for later tests. Folders and the platform host reach the code through environment
// variables, which must be set before the objects that read them are used.
class PaqueteFijo final : public PackageInfo {
public:
    [[nodiscard]] QString productVersion() const override { return QStringLiteral("1.0.2+13"); }
};

// With every edit command allowed, a command or suggestion that is still withheld is withheld by
// the menu's own rules and not by these flags.
constexpr int kTodo = MenuContextualLogica::Cortar | MenuContextualLogica::Copiar
    | MenuContextualLogica::Pegar | MenuContextualLogica::SeleccionarTodo;

} // namespace

class TestMenus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Services::Slot<PackageInfo>::set(std::make_unique<PaqueteFijo>()); }

    // Runs before each data row as well as each plain test, so zoom levels and failWrites never
    // carry over. It also sets the data folder again after detallesAcercaDe has pointed it
    // elsewhere.
    void init()
    {
        // The user's own browser profile (its word list) is never read.
        qputenv("VECINARA_DATA_DIR", QFile::encodeName(m_datos.path()));
        auto prefs = std::make_unique<MemoryPreferences>();
        // The pointer has to be taken before the move, which leaves prefs null. The slot owns the
        // store from then on, and m_prefs just looks into it.
        m_prefs = prefs.get();
        Services::Slot<PreferencesStore>::set(std::move(prefs));
    }

    // Which sections a click shows, and what is greyed in them.
    void seccionesDelMenu_data()
    {
        QTest::addColumn<QUrl>("enlace");
        QTest::addColumn<QString>("seleccion");
        QTest::addColumn<bool>("editable");
        // The edit commands the browser allows, as MenuContextualLogica flags joined in one int.
        QTest::addColumn<int>("edicion");
        // Expected: page, link, selection, field, copy, cut, paste, select all.
        QTest::addColumn<QList<bool>>("esperado");
        const QUrl enlace(QStringLiteral("https://app.example/es/cuotas?id=3"));
        QTest::newRow("page") << QUrl() << QString() << false << 0
                              << QList<bool> { true, false, false, false, false, false, false,
                                     false };
        QTest::newRow("link") << enlace << QString() << false << 0
                              << QList<bool> { false, true, false, false, false, false, false,
                                     false };
        // Copy is available although the browser's flags are 0: outside a field the selection
        // alone decides it.
        QTest::newRow("selected text")
            << QUrl() << QStringLiteral("cuota") << false << 0
            << QList<bool> { false, false, true, false, true, false, false, false };
        // The link and selection sections can show together, while the page section gives way to
        // either.
        QTest::newRow("selected link text")
            << enlace << QStringLiteral("Ver") << false << 0
            << QList<bool> { false, true, true, false, true, false, false, false };
        // In a field the flags decide: paste is the one passed in, so it is the one enabled.
        QTest::newRow("empty field")
            << QUrl() << QString() << true << int(MenuContextualLogica::Pegar)
            << QList<bool> { false, false, false, true, false, false, true, false };
        // Inside a field the selection section stays hidden even with text selected, since the
        // field's own section already offers copy.
        QTest::newRow("field with selection")
            << QUrl() << QStringLiteral("abc") << true << kTodo
            << QList<bool> { false, false, false, true, true, true, true, true };
        // A javascript: link has no address to copy or open: the page's items instead.
        QTest::newRow("javascript link")
            << QUrl(QStringLiteral("javascript:void(0)")) << QString() << false << 0
            << QList<bool> { true, false, false, false, false, false, false, false };
    }

    void seccionesDelMenu()
    {
        QFETCH(QUrl, enlace);
        QFETCH(QString, seleccion);
        QFETCH(bool, editable);
        QFETCH(int, edicion);
        QFETCH(QList<bool>, esperado);
        MenuContextualLogica menu;
        QSignalSpy cambios(&menu, &MenuContextualLogica::cambiado);
        menu.preparar(enlace, seleccion, editable, edicion, QString(), {}, true, false);
        // One signal for the whole new click, however many of the values changed, so a listener
        // updates once.
        QCOMPARE(cambios.size(), 1);
        // The order must match the list described at the "esperado" column, because the two are
        // compared position by position.
        const QList<bool> visto { menu.enPagina(), menu.hayEnlace(), menu.haySeleccion(),
            menu.editable(), menu.puedeCopiar(), menu.puedeCortar(), menu.puedePegar(),
            menu.puedeSeleccionarTodo() };
        QCOMPARE(visto, esperado);
        QCOMPARE(menu.puedeAtras(), true);
        QCOMPARE(menu.puedeAdelante(), false);
    }

    // Corrections only for a misspelt word in a field, five at most, in the browser's order.
    void sugerencias()
    {
        MenuContextualLogica menu;
        const QStringList siete { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
            QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g") };
        menu.preparar({}, {}, true, kTodo, QStringLiteral("comunidda"), siete, false, false);
        QCOMPARE(menu.palabraMalEscrita(), QStringLiteral("comunidda"));
        // Seven go in and the first five, a to e, come out in the same order.
        QCOMPARE(menu.sugerencias(), siete.mid(0, 5));
        // The next click, on a word spelt right, leaves none behind.
        menu.preparar({}, {}, true, kTodo, QString(), {}, false, false);
        QVERIFY(menu.sugerencias().isEmpty());
        QVERIFY(menu.palabraMalEscrita().isEmpty());
        // Outside a field there is nothing to replace.
        menu.preparar({}, {}, false, 0, QStringLiteral("comunidda"), siete, false, false);
        QVERIFY(menu.sugerencias().isEmpty());
    }

    // The user's words are written as the browser writes its own list, which it reads at its
    // next start: sorted by bytes, one a line, the MD5 of those lines, and a backup beside it.
    void diccionarioEnElFormatoDelNavegador()
    {
        QTemporaryDir carpeta;
        // The folder "perfil" does not exist yet, so adding the first word also has to create it.
        const QString ruta = carpeta.filePath(QStringLiteral("perfil/Custom Dictionary.txt"));
        DiccionarioUsuario diccionario(ruta);
        QVERIFY(diccionario.anadir(QStringLiteral("ñandú")));
        QVERIFY(diccionario.anadir(QStringLiteral("vesino")));
        // Adding a known word again succeeds, yet the expected file below holds it once.
        QVERIFY(diccionario.anadir(QStringLiteral("vesino")));
        // "vesino" comes first although it was added second: its first byte 0x76 is below 0xc3,
        // the first byte of "ñ". The literal is split after \xb1 because a hex escape takes in
        // every hex digit that follows, and the "a" of "and" would be one.
        const QByteArray esperado = "vesino\n\xc3\xb1"
                                    "and\xc3\xba\n"
                                    "checksum_v1 = 911613cd68fc249db70da35602962d28";
        for (const QString &archivo : { ruta, ruta + QStringLiteral(".backup") }) {
            QFile f(archivo);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), esperado);
        }
        // A later run reads it back.
        DiccionarioUsuario despues(ruta);
        QVERIFY(despues.contiene(QStringLiteral("ñandú")));
        QVERIFY(!despues.contiene(QStringLiteral("vecino")));
    }

    // What a list already holds is read as the browser reads it, and kept when a word is added.
    void diccionarioExistente_data()
    {
        QTest::addColumn<QByteArray>("archivo");
        QTest::addColumn<QByteArray>("copia");
        QTest::addColumn<QStringList>("palabras");
        // Built by the class itself, so the checksum is right and the rows below need no MD5
        // written by hand.
        const QByteArray valido = DiccionarioUsuario::contenido({ "uno", "dos" });
        // Without a checksum line the list is accepted as it stands. Carriage returns, blank lines
        // and spaces around a word are dropped, and the words come back sorted.
        QTest::newRow("no checksum, by hand")
            << QByteArray("uno\r\n\n  dos \n") << QByteArray()
            << QStringList { QStringLiteral("dos"), QStringLiteral("uno") };
        QTest::newRow("checksum") << valido << QByteArray()
                                  << QStringList { QStringLiteral("dos"), QStringLiteral("uno") };
        // A checksum that does not match discards the whole main list, so "cuatro" is lost and the
        // words come from the backup.
        QTest::newRow("damaged, backup")
            << QByteArray("uno\ncuatro\nchecksum_v1 = 0123") << valido
            << QStringList { QStringLiteral("dos"), QStringLiteral("uno") };
        // With no backup to turn to, the list is empty; the words above the wrong checksum are not
        // salvaged.
        QTest::newRow("damaged, no backup")
            << QByteArray("uno\nchecksum_v1 = 0123") << QByteArray() << QStringList();
        // Three lines fail, each for its own reason: a space inside, 100 bytes where 99 is the
        // limit, and bytes that are not UTF-8. The good line beside them is kept.
        QTest::newRow("lines that are no word")
            << QByteArray("uno\ndos palabras\n" + QByteArray(100, 'x') + "\n\xff\xfe\n")
            << QByteArray() << QStringList { QStringLiteral("uno") };
    }

    void diccionarioExistente()
    {
        QFETCH(QByteArray, archivo);
        QFETCH(QByteArray, copia);
        QFETCH(QStringList, palabras);
        QTemporaryDir carpeta;
        const QString ruta = carpeta.filePath(QStringLiteral("Custom Dictionary.txt"));
        // True when every byte was taken. The QFile closes as the lambda returns, so the content
        // is on disk before the dictionary reads it.
        const auto escribir = [](const QString &destino, const QByteArray &texto) {
            QFile f(destino);
            return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size();
        };
        QVERIFY(escribir(ruta, archivo));
        // An empty copy stands for no backup at all, so no empty file is created for it.
        if (!copia.isEmpty())
            QVERIFY(escribir(ruta + QStringLiteral(".backup"), copia));
        DiccionarioUsuario diccionario(ruta);
        QCOMPARE(diccionario.palabras(), palabras);
        QVERIFY(diccionario.anadir(QStringLiteral("tres")));
        palabras << QStringLiteral("tres");
        // palabras() gives sorted words, so the expected list is sorted again: "tres" goes between
        // "dos" and "uno".
        std::sort(palabras.begin(), palabras.end());
        // A new object reads the file again, which shows that the added word and the earlier ones
        // were saved and are not just in memory.
        QCOMPARE(DiccionarioUsuario(ruta).palabras(), palabras);
    }

    // Only what the browser keeps as a word: no spaces, at most 99 bytes of UTF-8.
    void palabrasDelDiccionario_data()
    {
        QTest::addColumn<QString>("palabra");
        QTest::addColumn<bool>("valida");
        QTest::newRow("word") << QStringLiteral("Olivares") << true;
        // "ñ" takes two bytes in UTF-8, so 49 of them and an "a" make 49 * 2 + 1 = 99 bytes. This
        // row and the next both have 50 characters, so the limit can only be on bytes.
        QTest::newRow("99 bytes") << QString(49, QChar(0xf1)) + QLatin1Char('a') << true;
        QTest::newRow("100 bytes") << QString(50, QChar(0xf1)) << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("two words") << QStringLiteral("dos palabras") << false;
        // The list holds one word a line, so a line break inside a word would turn it into two
        // entries.
        QTest::newRow("new line") << QStringLiteral("uno\ndos") << false;
        QTest::newRow("no-break space") << QStringLiteral("uno\u00a0dos") << false;
    }

    void palabrasDelDiccionario()
    {
        QFETCH(QString, palabra);
        QFETCH(bool, valida);
        QTemporaryDir carpeta;
        const QString ruta = carpeta.filePath(QStringLiteral("Custom Dictionary.txt"));
        DiccionarioUsuario diccionario(ruta);
        QCOMPARE(diccionario.anadir(palabra), valida);
        // A refused word must not even create the file.
        QCOMPARE(QFile::exists(ruta), valida);
        QCOMPARE(DiccionarioUsuario(ruta).contiene(palabra), valida);
    }

    // A list that cannot be written: the word still counts for this run.
    void diccionarioSinGuardar()
    {
        QTemporaryDir carpeta;
        // A plain file sits where the dictionary needs a folder, so the folder cannot be created.
        // Unlike removed write permission, this also stops a test run as root.
        QFile tapon(carpeta.filePath(QStringLiteral("perfil")));
        QVERIFY(tapon.open(QIODevice::WriteOnly));
        tapon.close();
        DiccionarioUsuario diccionario(
            carpeta.filePath(QStringLiteral("perfil/Custom Dictionary.txt")));
        // Must be announced before the call that logs it. The test also fails if the warning never
        // comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not write")));
        QVERIFY(!diccionario.anadir(QStringLiteral("vesino")));
        QVERIFY(diccionario.contiene(QStringLiteral("vesino")));
    }

    // "Add to dictionary": the word goes into the profile's list, and the menu takes it as spelt
    // right from then on, while the browser still marks it until its next start.
    void anadirAlDiccionarioDesdeElMenu()
    {
        const QStringList sugerencias { QStringLiteral("vecino"), QStringLiteral("resino") };
        MenuContextualLogica menu;
        menu.preparar({}, {}, true, kTodo, QStringLiteral("vesino"), sugerencias, false, false);
        QCOMPARE(menu.palabraMalEscrita(), QStringLiteral("vesino"));
        // Created after the first preparar, whose own signal would otherwise be counted as well.
        QSignalSpy cambios(&menu, &MenuContextualLogica::cambiado);
        // Takes no argument: the word added is the one from the last preparar.
        menu.anadirAlDiccionario();
        QCOMPARE(cambios.size(), 1);
        QVERIFY(menu.sugerencias().isEmpty());
        QVERIFY(DiccionarioUsuario(
            QDir(m_datos.path()).filePath(QStringLiteral("navegador/Custom Dictionary.txt")))
                    .contiene(QStringLiteral("vesino")));
        // The same click as before, with the browser still reporting the word as wrong. The menu
        // now drops both the word and its suggestions.
        menu.preparar({}, {}, true, kTodo, QStringLiteral("vesino"), sugerencias, false, false);
        QVERIFY(menu.palabraMalEscrita().isEmpty());
        QVERIFY(menu.sugerencias().isEmpty());
        // Another misspelt word is still reported, so adding one word does not turn the check off.
        menu.preparar({}, {}, true, kTodo, QStringLiteral("comunidda"), sugerencias, false, false);
        QCOMPARE(menu.palabraMalEscrita(), QStringLiteral("comunidda"));
    }

    void copiarEnlace()
    {
        MenuContextualLogica menu;
        const QUrl enlace(QStringLiteral("https://app.example/es/cuotas?mes=3&año=2026"));
        menu.preparar(enlace, {}, false, 0, {}, {}, false, false);
        menu.copiarEnlace();
        const QMimeData *datos = QGuiApplication::clipboard()->mimeData();
        QVERIFY(datos);
        // The text form is percent-encoded, with "año" as "a%C3%B1o", so it can be pasted where
        // plain ASCII is expected.
        QCOMPARE(datos->text(), enlace.toString(QUrl::FullyEncoded));
        // The link is also offered as a URL, for programs that take links rather than text.
        QCOMPARE(datos->urls(), QList<QUrl> { enlace });
    }

    void pasosDeZoom_data()
    {
        QTest::addColumn<int>("nivel");
        QTest::addColumn<int>("arriba");
        QTest::addColumn<int>("abajo");
        QTest::newRow("100") << 100 << 110 << 90;
        // At either end the level stays where it is instead of wrapping round or leaving the list.
        QTest::newRow("bottom") << 50 << 67 << 50;
        QTest::newRow("top") << 300 << 300 << 250;
        // A level between steps moves to the neighbouring steps.
        QTest::newRow("between") << 130 << 150 << 125;
    }

    void pasosDeZoom()
    {
        QFETCH(int, nivel);
        QFETCH(int, arriba);
        QFETCH(int, abajo);
        // Both are static and depend on the level alone, so no view or store is needed here.
        QCOMPARE(ZoomVista::siguiente(nivel), arriba);
        QCOMPARE(ZoomVista::anterior(nivel), abajo);
        QCOMPARE(ZoomVista::pasos().first(), 50);
        QCOMPARE(ZoomVista::pasos().last(), 300);
    }

    // The level belongs to the host: another host keeps its own, and a new view of the host
    // (a later run) starts at the stored one.
    void zoomPorHost()
    {
        const QUrl a(QStringLiteral("https://app.example/es/login"));
        const QUrl b(QStringLiteral("https://docs.example/editor"));
        {
            // The inner block destroys this view before the next one is made, so the level found
            // later can only come from the store.
            ZoomVista zoom;
            QSignalSpy usuario(&zoom, &ZoomVista::cambiadoPorUsuario);
            zoom.mostrar(a);
            zoom.acercar();
            zoom.acercar();
            // Two steps up from 100: first 110, then 125.
            QCOMPARE(zoom.nivel(), 125);
            QCOMPARE(zoom.factor(), 1.25);
            // One signal for each step the user took; showing the page added none.
            QCOMPARE(usuario.size(), 2);
            zoom.mostrar(b);
            QCOMPARE(zoom.nivel(), 100);
            zoom.rueda(-120);
            QCOMPARE(zoom.nivel(), 90);
        }
        ZoomVista despues;
        QSignalSpy nivel(&despues, &ZoomVista::nivelChanged);
        // Another path and a host in capitals still find the level, because QUrl turns the host
        // into lower case.
        despues.mostrar(QUrl(QStringLiteral("https://APP.example/it/otra")));
        QCOMPARE(despues.nivel(), 125);
        // The level changes once, from the initial 100 to the stored 125.
        QCOMPARE(nivel.size(), 1);
        despues.restablecer();
        QCOMPARE(ZoomVista::nivelGuardado(m_prefs, QStringLiteral("app.example")), 100);
        // Resetting one host leaves the other host's entry as it was.
        QCOMPARE(ZoomVista::nivelGuardado(m_prefs, QStringLiteral("docs.example")), 90);
        // 100 is no entry at all.
        QVERIFY(!m_prefs->values.value(QStringLiteral("zoom_por_host"))
                     .toString()
                     .contains(QStringLiteral("app.example")));
    }

    // A mouse's notch is a step; a touchpad's small turns make a step once they add up to one,
    // and a turn back starts again.
    void zoomConLaRueda_data()
    {
        QTest::addColumn<QList<int>>("giros");
        QTest::addColumn<int>("nivel");
        QTest::newRow("notch up") << QList<int> { 120 } << 110;
        QTest::newRow("two notches down") << QList<int> { -120, -120 } << 80;
        // Both notches count although they arrive in one event: 100 to 110 to 125.
        QTest::newRow("one event of two notches") << QList<int> { 240 } << 125;
        // Eight turns of 15 add up to 120, exactly one notch; the seven of the next row reach 105
        // and do nothing.
        QTest::newRow("touchpad, a notch in parts") << QList<int>(8, 15) << 110;
        QTest::newRow("touchpad, less than a notch") << QList<int>(7, 15) << 100;
        // A plain sum would be 90 - 60 + 90 = 120 and would make a step. Since each change of
        // direction starts the count again, none of the three reaches a notch.
        QTest::newRow("back and forth") << QList<int> { 90, -60, 90 } << 100;
        QTest::newRow("past the bottom") << QList<int>(20, -120) << 50;
    }

    void zoomConLaRueda()
    {
        QFETCH(QList<int>, giros);
        QFETCH(int, nivel);
        ZoomVista zoom;
        zoom.mostrar(QUrl(QStringLiteral("https://app.example/")));
        for (const int giro : giros)
            zoom.rueda(giro);
        QCOMPARE(zoom.nivel(), nivel);
    }

    // A stored value that is no step (the file edited by hand) or no JSON is taken as 100.
    void zoomGuardadoRaro_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::newRow("off the steps") << QStringLiteral("{\"app.example\": 333}");
        // 150 is a valid step, but as a string it is not taken for a number.
        QTest::newRow("text") << QStringLiteral("{\"app.example\": \"150\"}");
        QTest::newRow("not JSON") << QStringLiteral("150");
    }

    void zoomGuardadoRaro()
    {
        QFETCH(QString, guardado);
        // Written straight into the store, past the checks of ZoomVista, and before the view that
        // is to read it.
        m_prefs->values.insert(QStringLiteral("zoom_por_host"), guardado);
        ZoomVista zoom;
        zoom.mostrar(QUrl(QStringLiteral("https://app.example/")));
        QCOMPARE(zoom.nivel(), 100);
        zoom.acercar();
        QCOMPARE(zoom.nivel(), 110);
        // Stepping on from 100 replaces the odd value, so the store is usable again after the
        // first change.
        QCOMPARE(ZoomVista::nivelGuardado(m_prefs, QStringLiteral("app.example")), 110);
    }

    // A store that cannot be written: the level still changes for this run.
    void zoomSinGuardar()
    {
        m_prefs->failWrites = true;
        ZoomVista zoom;
        zoom.mostrar(QUrl(QStringLiteral("https://app.example/")));
        zoom.acercar();
        QCOMPARE(zoom.nivel(), 110);
    }

    void resultadoDeBusqueda()
    {
        // Declared before the search object that keeps a pointer to it, so it is destroyed after
        // it.
        TraduccionesProvider traducciones(QStringLiteral("es"));
        BusquedaPagina busqueda;
        busqueda.setTraducciones(&traducciones);
        QCOMPARE(busqueda.resultado(), QString());
        busqueda.setTexto(QStringLiteral("cuota"));
        // No answer yet: nothing, rather than "no matches".
        QCOMPARE(busqueda.resultado(), QString());
        // The answer repeats the text it is for, followed by the total and the active match, hence
        // "2 de 4".
        busqueda.respuesta(QStringLiteral("cuota"), 4, 2);
        QCOMPARE(busqueda.resultado(), QStringLiteral("2 de 4"));
        QSignalSpy cambio(&busqueda, &BusquedaPagina::resultadoChanged);
        traducciones.setIdioma(QStringLiteral("en"));
        // The wording depends on the language, so a change of language has to announce the result
        // as changed although the numbers are the same.
        QCOMPARE(cambio.size(), 1);
        QCOMPARE(busqueda.resultado(), QStringLiteral("2 of 4"));
        // An answer for a text no longer sought is dropped.
        busqueda.setTexto(QStringLiteral("cuotas"));
        // Answers can arrive after the user has typed on. This one is for "cuota" while "cuotas"
        // is sought, so its 4 matches are not counted.
        busqueda.respuesta(QStringLiteral("cuota"), 4, 3);
        QCOMPARE(busqueda.total(), 0);
        QCOMPARE(busqueda.resultado(), QString());
        busqueda.respuesta(QStringLiteral("cuotas"), 0, 0);
        QCOMPARE(busqueda.resultado(), QStringLiteral("No matches"));
        QCOMPARE(busqueda.activa(), 0);
    }

    void direccionTrasCambioDeIdioma_data()
    {
        // The _data function runs once before its rows, so the host is already set when the first
        // address is checked.
        qputenv("VECINARA_PLATFORM_HOST", "https://app.example");
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("destino");
        QTest::newRow("login page")
            << QStringLiteral("https://app.example/es/login") << QStringLiteral("en")
            << QStringLiteral("https://app.example/en/login");
        // The slash at the end is accepted in the address but not carried over to the new one.
        QTest::newRow("login page with slash")
            << QStringLiteral("https://app.example/it/login/") << QStringLiteral("es")
            << QStringLiteral("https://app.example/es/login");
        QTest::newRow("same language")
            << QStringLiteral("https://app.example/en/login") << QStringLiteral("en") << QString();
        // An empty destination means the page stays where it is: a page other than the login is
        // not reloaded for a change of language.
        QTest::newRow("inside the platform") << QStringLiteral("https://app.example/es/comunidades")
                                             << QStringLiteral("en") << QString();
        QTest::newRow("another host") << QStringLiteral("https://other.example/es/login")
                                      << QStringLiteral("en") << QString();
        QTest::newRow("language outside the table")
            << QStringLiteral("https://app.example/es/login") << QStringLiteral("fr") << QString();
    }

    void direccionTrasCambioDeIdioma()
    {
        QFETCH(QString, actual);
        QFETCH(QString, idioma);
        QFETCH(QString, destino);
        // An empty destino makes an empty QUrl, which equals the one returned when there is
        // nowhere to go.
        QCOMPARE(IdiomaVista::direccionTrasCambio(QUrl(actual), idioma), QUrl(destino));
    }

    void idiomaDelNavegador()
    {
        QCOMPARE(IdiomaVista::diccionario(QStringLiteral("es")), QStringLiteral("es_ES"));
        QCOMPARE(IdiomaVista::diccionario(QStringLiteral("en")), QStringLiteral("en_US"));
        QCOMPARE(IdiomaVista::diccionario(QStringLiteral("it")), QStringLiteral("it_IT"));
        // A language without an entry falls back to Spanish, here and in the header below.
        QCOMPARE(IdiomaVista::diccionario(QStringLiteral("fr")), QStringLiteral("es_ES"));
        // English follows as second choice with weight 0.8. When English is the first choice it
        // stands alone and is not listed twice.
        QCOMPARE(IdiomaVista::cabeceraIdioma(QStringLiteral("it")), QStringLiteral("it,en;q=0.8"));
        QCOMPARE(IdiomaVista::cabeceraIdioma(QStringLiteral("en")), QStringLiteral("en"));
        QCOMPARE(IdiomaVista::cabeceraIdioma(QStringLiteral("fr")), QStringLiteral("es,en;q=0.8"));
    }

    void detallesAcercaDe()
    {
        // Both are set before AcercaDe is created. The folders need not exist, as just their paths
        // are compared.
        qputenv("VECINARA_CONFIG_DIR", "/tmp/vecinara-prueba/config");
        qputenv("VECINARA_DATA_DIR", "/tmp/vecinara-prueba/data");
        AcercaDe acerca;
        // The fixed package version "1.0.2+13" is split at the plus sign into the version and the
        // build.
        QCOMPARE(acerca.version(), QStringLiteral("1.0.2"));
        QCOMPARE(acerca.compilacion(), QStringLiteral("13"));
        QCOMPARE(acerca.carpetaPreferencias(), QStringLiteral("/tmp/vecinara-prueba/config"));
        QCOMPARE(acerca.carpetaPerfil(), QStringLiteral("/tmp/vecinara-prueba/data/navegador"));
        acerca.copiarDetalles();
        const QString copiado = QGuiApplication::clipboard()->text();
        QVERIFY(copiado.contains(QStringLiteral("Vecinara 1.0.2 (build 13)")));
        QVERIFY(copiado.contains(QStringLiteral("/tmp/vecinara-prueba/config")));
        QVERIFY(copiado.contains(QStringLiteral("/tmp/vecinara-prueba/data/navegador")));
        QVERIFY(copiado.contains(QStringLiteral("MIT")));
    }

private:
    QTemporaryDir m_datos;
    // Not owned: it points into the store held by the slot, and init renews it together with that
    // store.
    MemoryPreferences *m_prefs = nullptr;
};

// The clipboard needs a QGuiApplication, so the guiless main would not do here.
QTEST_MAIN(TestMenus)

#include "tst_menus.moc"
