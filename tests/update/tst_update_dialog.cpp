// SPDX-License-Identifier: MIT
// The update dialog in-process with the real QML module: the check's entry, what the dialog
// shows in each state, and the choices, driven by clicks on controls found by their names.
#include "core/build_settings.h"
#include "core/fuente_red.h"
#include "core/process_launcher.h"
#include "fixtures.h"
#include "publicacion.h"
#include "screens/desktop_webview_screen.h"
#include "support/faulty_http_server.h"
#include "support/test_http_server.h"
#include "theme/desktop_settings.h"
#include "update/update_dialog.h"
#include "update/update_service.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The module is linked in as a static plugin, so its class must be named here for the linker to
// keep it. Without this, the `import Vecinara` in the source text that start() loads would not
// resolve at run time.
Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)

namespace {

// Where the check asks for the manifest, below the origin that VECINARA_PLATFORM_HOST names. Tests
// both publish here and count the requests that came in.
const QString kRuta = QStringLiteral("/downloads/latest.json");

} // namespace

// Each test publishes a manifest on a local HTTP server, builds a window whose QML asks the
// platform for it, and then works the dialog through mouse clicks, key presses and properties. The
// outcome is read in four places: the dialog's own items, the stored preferences, the run folder
// in which downloads are kept, and a marker file that the fake installer writes when it really
// runs. The server, the service overrides and the environment must be in place before the screen
// starts, so tests set them first and call abrir(), abrirPantalla() or comprobar() afterwards.
class TestUpdateDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row as well as before each plain test, so every row starts with fresh
    // preferences, servers and overrides. A test may replace any of them in its body, as long as
    // it does so before it starts the screen.
    void init()
    {
        m_env = std::make_unique<EntornoActualizacion>();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_faulty = std::make_unique<FaultyHttpServer>();
        QVERIFY(m_faulty->listen());
        // Set again for every row, which also undoes the tests that point the host at another
        // address. The servers have to be listening by now, because the origin includes the port
        // they were given.
        qputenv("VECINARA_PLATFORM_HOST", m_server->origin().toUtf8());
        // This launcher really starts the installer script, which is why the marker file can serve
        // as proof. The keyless test puts a recording one in its place, and this line brings the
        // real one back for the next row.
        Services::Slot<ProcessLauncher>::set(std::make_unique<DetachedProcessLauncher>());
        m_root = nullptr;
        m_exits.clear();
        m_exitTimer.invalidate();
        // The end of the program is recorded instead of carried out, so the test process outlives
        // a successful install. Each entry holds the exit status and the milliseconds since
        // m_exitTimer was started.
        UpdateDialogController::setTerminador([this](int status) { m_exits.append({status, m_exitTimer.elapsed()}); });
        m_dark = false;
        m_anchoVentana = 900;
        // The factory reads m_dark when it is called, not when it is set, so a test can still
        // choose the dark theme after init() and before it starts the screen. Theme and scale are
        // fixed so that the colours and sizes compared do not depend on the desktop the tests run
        // on.
        DesktopSettings::setFactory([this] {
            auto d = std::make_unique<FixedDesktopSettings>();
            d->dark = m_dark;
            d->scale = 1.0;
            return d;
        });
        // The fake installer is a shell script whose one act is to create this file. If the file
        // exists, the installer ran; if it is missing at the end, nothing was started. It lies in
        // the row's own home folder, so no earlier row can have left it.
        m_marker = m_env->home.filePath(QStringLiteral("installer-ran"));
        m_installer = "#!/bin/sh\ntouch '" + m_marker.toUtf8() + "'\n";
        // What these tests publish is signed with the test key, whatever key the build has.
        UpdateService::setClaveInicial(BuildSettings::testUpdatePublicKey());
    }

    // The window goes before its engine because the items in it belong to that engine, and the
    // services, servers and environment go only after the screen that uses them. It runs after a
    // failed test too, so a download still under way there is torn down here.
    void cleanup()
    {
        // This takes the override away altogether. An empty array would be something else: the
        // keyless tests pass one to stand for a program built without a key.
        UpdateService::setClaveInicial(std::nullopt);
        Services::Slot<ExternalBrowser>::reset();
        m_window.reset();
        m_engine.reset();
        // Left set, it would make later tests look for the system's programs under a folder that
        // goes away with this row.
        qunsetenv("VECINARA_PRUEBA_RAIZ_SISTEMA");
        Services::Slot<FuenteRed>::reset();
        m_faulty.reset();
        m_server.reset();
        m_env.reset();
    }

    void anOptionalOfferInTheUsersLanguageClosesOnAClickOutside()
    {
        // The language is chosen before the screen starts. The manifest below has notes in Spanish
        // only, so the test also covers the fallback: the dialog's own words come out in Italian
        // while the notes keep the language they were written in.
        m_env->prefs->setText(PrefKeys::selectedLanguage, QStringLiteral("it"));
        // Only the build, the version and the notes matter here. No installer bytes are given, so
        // the manifest carries just an address, without digest, size or signature, and that is
        // enough for an offer to be shown.
        publicar("\"build\": 14, \"version\": \"1.0.3\", \"notes\": {\"es\": \"Mejoras de "
                 "estabilidad\"}");
        abrir();
        QCOMPARE(texto("tituloActualizacion"), QStringLiteral("Aggiornamento disponibile"));
        QCOMPARE(texto("lineaVersion"), QStringLiteral("È disponibile la versione 1.0.3 di Vecinara."));
        QCOMPARE(texto("tituloNovedades"), QStringLiteral("Novità"));
        QCOMPARE(texto("textoNovedades"), QStringLiteral("Mejoras de estabilidad"));
        QVERIFY(!visible("avisoObligatoria"));
        QVERIFY(!visible("avisoSinClave"));
        QVERIFY(!visible("progresoActualizacion"));
        QVERIFY(!visible("cajaError"));
        QVERIFY(control(QStringLiteral("Salta questa versione")));
        QVERIFY(control(QStringLiteral("Non ora")));
        QVERIFY(control(QStringLiteral("Scarica e installa")));
        QCOMPARE(etiqueta(QStringLiteral("Scarica e installa")), QColor(Qt::white));

        QQuickItem *fondo = item("fondoDialogo");
        // The window is 900 wide in this test, so the limit of 440 comes from the dialog itself
        // and not from a lack of room.
        QVERIFY(fondo->width() <= 440);
        QCOMPARE(fondo->property("radius").toInt(), 20);
        QCOMPARE(fondo->property("color").value<QColor>(), QColor(QRgb(0xFFFFFF)));

        clickOutside();
        QTRY_VERIFY(!dialogo());
        // A click outside is not a choice: neither the snooze nor the skipped build may be stored,
        // or the release would stay away from a user who never declined it.
        QVERIFY(!m_env->prefs->integer(PrefKeys::updateSnoozeUntil).present());
        QVERIFY(!m_env->prefs->integer(PrefKeys::updateSkippedBuild).present());
    }

    void aMandatoryReleaseLeavesOnlyTheInstallButton()
    {
        m_dark = true;
        publicar("\"build\": 14, \"mandatory\": true");
        abrir();
        // The manifest has no version, so the placeholder in the sentence is filled with an empty
        // text and the two spaces around it remain. The double space in the expected words is
        // therefore intended.
        QCOMPARE(texto("lineaVersion"), QStringLiteral("Ya está disponible la versión  de Vecinara."));
        QVERIFY(visible("avisoObligatoria"));
        QCOMPARE(texto("avisoObligatoria"),
                 QStringLiteral("Esta actualización es necesaria para seguir usando la aplicación."));
        // With no notes in the manifest the whole news section is hidden, not just its text.
        QVERIFY(!visible("novedades"));
        QVERIFY(!control(QStringLiteral("Omitir esta versión")));
        QVERIFY(!control(QStringLiteral("Ahora no")));
        QVERIFY(control(QStringLiteral("Descargar e instalar")));
        QCOMPARE(etiqueta(QStringLiteral("Descargar e instalar")), QColor(Qt::white));
        QCOMPARE(item("fondoDialogo")->property("color").value<QColor>(), QColor(QRgb(0x1E293B)));
        QCOMPARE(item("tituloActualizacion")->property("color").value<QColor>(), QColor(QRgb(0xFFFFFF)));
        QCOMPARE(item("lineaVersion")->property("color").value<QColor>(), QColor(QRgb(0xBDBDBD)));

        // Both reach the dialog before they return; one that closed it would have ended its
        // opened state at once.
        clickOutside();
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(dialogo());
        QVERIFY(dialogo()->property("opened").toBool());
    }

    // The three buttons of an optional release must stay inside the dialog in every language,
    // also when the window leaves it less than its full width.
    void theButtonsStayInsideTheDialog_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<int>("ventana");
        // Three languages times two widths give six rows, named like "es-900" and "it-360". At 360
        // the window is narrower than the dialog's full 440, which is where long labels would
        // first push a button over the edge.
        for (const char *idioma : {"es", "en", "it"})
            for (const int ventana : {900, 360})
                QTest::addRow("%s-%d", idioma, ventana) << QString::fromLatin1(idioma) << ventana;
    }

    void theButtonsStayInsideTheDialog()
    {
        QFETCH(QString, idioma);
        QFETCH(int, ventana);
        m_anchoVentana = ventana;
        m_env->prefs->setText(PrefKeys::selectedLanguage, idioma);
        publicar("\"build\": 14");
        abrir();
        QQuickItem *fondo = item("fondoDialogo");
        // The dialog and its buttons have different parents, so both rectangles are mapped to
        // scene coordinates before they are compared. A button that just touches the dialog's edge
        // still counts as inside.
        const QRectF dentro(fondo->mapToScene(QPointF(0, 0)), fondo->size());
        for (const char *nombre : {"botonOmitir", "botonAhoraNo", "botonInstalar"}) {
            QQuickItem *boton = item(nombre);
            QVERIFY(boton->isVisible());
            const QRectF ocupa(boton->mapToScene(QPointF(0, 0)), boton->size());
            // The numbers go into the failure message because a plain false from contains() would
            // not tell which button stuck out, or by how much.
            const QString donde = QStringLiteral("%1 at %2,%3 %4x%5 outside %6 wide")
                                      .arg(QLatin1String(nombre)).arg(ocupa.x()).arg(ocupa.y())
                                      .arg(ocupa.width()).arg(ocupa.height()).arg(dentro.width());
            QVERIFY2(dentro.contains(ocupa), qPrintable(donde));
        }
    }

    void skipAndNotNowStoreTheirChoiceAndClose_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("skip") << "Omitir esta versión" << PrefKeys::updateSkippedBuild << qint64(14);
        // A snooze lasts 86,400,000 ms, which is one day. The expected instant comes from a new
        // ManualClock because data functions run before init(), when m_env does not exist yet. The
        // test compares to the millisecond, so the snooze must be reckoned from that same instant
        // and not from the machine's time.
        QTest::newRow("not now") << "Ahora no" << PrefKeys::updateSnoozeUntil
                                 << ManualClock().now().toMSecsSinceEpoch() + 86400000;
    }

    void skipAndNotNowStoreTheirChoiceAndClose()
    {
        QFETCH(QString, button);
        QFETCH(QString, key);
        QFETCH(qint64, stored);
        publicar("\"build\": 14, \"version\": \"1.0.3\"");
        abrir();
        click(button);
        QTRY_VERIFY(!dialogo());
        QCOMPARE(m_env->prefs->integer(key).value, stored);
        // Putting a release off must leave the program running; only a finished install may end
        // it.
        QVERIFY(m_exits.isEmpty());
    }

    // A program built without an update key installs nothing, even a release whose digest
    // matches: the offer says why, and its one button opens the release's page (the
    // manifest's, else the platform's downloads) in the user's browser, with nothing
    // downloaded or started. An optional offer then closes, a mandatory one stays; a browser
    // that would not open shows in the error box.
    void aKeylessProgramOffersTheReleasesPage_data()
    {
        QTest::addColumn<QByteArray>("campos");
        // The placeholder is needed because the rows are built before init() has started a server,
        // so its port is not known yet. The test body puts the real origin in.
        QTest::addColumn<QString>("pagina"); // "$origin" is the platform's
        QTest::addColumn<bool>("abre");
        QTest::addColumn<bool>("cierra");
        // An address on another host than the platform's, so the row can tell the manifest's page
        // from the fallback.
        const QString propia = QStringLiteral("https://app.example/descargas/1.0.3");
        QTest::newRow("the manifest's page")
            << QByteArray(", \"page\": \"" + propia.toUtf8() + "\"") << propia << true << true;
        QTest::newRow("no page: the platform's downloads")
            << QByteArray() << "$origin/downloads/" << true << true;
        QTest::newRow("a page that is no web address")
            << QByteArray(", \"page\": \"javascript:alert(1)\"") << "$origin/downloads/" << true
            << true;
        QTest::newRow("mandatory")
            << QByteArray(", \"mandatory\": true") << "$origin/downloads/" << true << false;
        QTest::newRow("the browser would not open")
            << QByteArray() << "$origin/downloads/" << false << false;
    }

    void aKeylessProgramOffersTheReleasesPage()
    {
        QFETCH(QByteArray, campos);
        QFETCH(QString, pagina);
        QFETCH(bool, abre);
        QFETCH(bool, cierra);
        // This replaces the test key that init() set, and must come before abrir(). The empty
        // array stands for a program built without a key.
        UpdateService::setClaveInicial(QByteArray());
        auto navegador = std::make_unique<RecordingExternalBrowser>();
        // The slot takes ownership of the object, so a plain pointer is kept to read what was
        // recorded. It stays valid until cleanup() resets the slot, and the launcher's pointer
        // below works the same way until the next init() sets another.
        RecordingExternalBrowser *abiertas = navegador.get();
        navegador->answer = abre;
        Services::Slot<ExternalBrowser>::set(std::move(navegador));
        auto launcher = std::make_unique<RecordingProcessLauncher>();
        RecordingProcessLauncher *lanzados = launcher.get();
        Services::Slot<ProcessLauncher>::set(std::move(launcher));
        // The file is really there to be fetched, so the zero hits checked at the end show that
        // the program held back, not that the download had failed.
        m_server->answer(
            QStringLiteral("/d/setup.sh"), { 200, "application/octet-stream", m_installer });
        // Unsigned, with the digest and size of the file served.
        publicar("\"build\": 14, \"version\": \"1.0.3\"" + campos, QStringLiteral("/d/setup.sh"),
            m_installer, false);
        abrir();
        QVERIFY(visible("avisoSinClave"));
        QCOMPARE(texto("avisoSinClave"),
            QStringLiteral("Esta copia de Vecinara no instala actualizaciones por sí misma: se "
                           "compiló sin la clave que las verifica. Descarga la nueva versión "
                           "desde su página."));
        QVERIFY(!control(QStringLiteral("Descargar e instalar")));
        // The skip button must be there exactly when the row's extra fields do not make the
        // release mandatory.
        QCOMPARE(control(QStringLiteral("Omitir esta versión")) != nullptr,
            !campos.contains("mandatory"));
        // Asked for directly, the download does not start either.
        QMetaObject::invokeMethod(controlador(), "descargarEInstalar");
        QVERIFY(!controlador()->property("descargando").toBool());

        click(QStringLiteral("Abrir la página de descarga"));
        QCOMPARE(abiertas->opened,
            QList<QUrl> { QUrl(pagina.replace(QStringLiteral("$origin"), m_server->origin())) });
        // Two different rows end up in the else branch: the mandatory offer, which stays although
        // the page opened and so shows no error, and the browser that would not open, which leaves
        // an optional offer in place with its message.
        if (cierra) {
            QTRY_VERIFY(!dialogo());
        } else {
            QVERIFY(dialogo());
            QCOMPARE(visible("cajaError"), !abre);
            if (!abre)
                QCOMPARE(texto("textoError"),
                    QStringLiteral("No se ha podido abrir la página en el navegador"));
        }
        // Three separate traces are checked: no request for the file, no process started, and
        // nothing left in the run folder.
        QCOMPARE(m_server->hits(QStringLiteral("/d/setup.sh")), 0);
        QVERIFY(lanzados->started.isEmpty());
        QCOMPARE(
            QDir(m_env->run()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(m_exits.isEmpty());
    }

    void theDownloadShowsItsProgressThenTheInstallerRunsAndTheProgramEnds()
    {
        // Padded to exactly 1000 bytes so that the first 420 make a clean 42%. The padding follows
        // the script's last newline and begins with '#', so the shell reads it as a comment. The
        // sum needs a script, marker path included, that is shorter than 1000 bytes.
        const QByteArray installer = m_installer + QByteArray(1000 - m_installer.size(), '#');
        ScriptedAnswer r { 200, "application/octet-stream", installer };
        r.splitAt = { 420 };
        // The server rests after the first piece. This pause is the time the test has to look at
        // the 42% state, press outside the dialog and find it still open.
        r.pauseMs = 1500;
        m_server->answer(QStringLiteral("/d/setup.sh"), r);
        publicar("\"build\": 14, \"version\": \"1.0.3\"", QStringLiteral("/d/setup.sh"), installer);
        abrir();
        click(QStringLiteral("Descargar e instalar"));

        QTRY_COMPARE(texto("estadoDescarga"), QStringLiteral("Descargando… 42%"));
        QQuickItem *bar = item("barraProgreso");
        QVERIFY(!bar->property("indeterminate").toBool());
        QCOMPARE(bar->property("value").toDouble(), 0.42);
        QVERIFY(!control(QStringLiteral("Omitir esta versión")));
        QVERIFY(!control(QStringLiteral("Ahora no")));
        // The install button stays in view but disabled while the download runs, whereas the two
        // buttons that put the release off are gone.
        QVERIFY(!control(QStringLiteral("Descargar e instalar"))->isEnabled());
        clickOutside();
        QVERIFY(dialogo());

        // The marker comes first, then the dialog closes, then the program ends. The waits follow
        // that order, so a failure shows at which of the steps it stopped.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_marker), 10000);
        QTRY_VERIFY(!dialogo());
        // Started once the dialog is seen to be gone, so the time recorded is the wait between
        // closing and ending. The check below asks for at least 700 ms, which leaves the program
        // running for a moment after the installer has started.
        m_exitTimer.start();
        QTRY_COMPARE_WITH_TIMEOUT(m_exits.size(), 1, 3000);
        QCOMPARE(m_exits.constFirst().first, 0);
        QVERIFY2(m_exits.constFirst().second >= 700, qPrintable(QString::number(m_exits.constFirst().second)));
    }

    // Until the first piece tells how far it has come (a signed release always has a size, so
    // every report after that has a total), the text shows alone over a running bar.
    void beforeTheFirstPieceTheTextShowsAloneWithARunningBar()
    {
        ScriptedAnswer r { 200, "application/octet-stream", m_installer };
        // The server does not announce a length here, so the percentage can only be worked out
        // from the size in the signed manifest. The first delay holds the state with no progress,
        // and the second holds the state after five bytes.
        r.lengthKnown = false;
        r.delayMs = 1500;
        r.splitAt = { 5 };
        r.pauseMs = 1500;
        m_server->answer(QStringLiteral("/d/setup.sh"), r);
        publicar("\"build\": 14", QStringLiteral("/d/setup.sh"), m_installer);
        abrir();
        // The controller exists only once the dialog does, and the spy must be in place before the
        // click so that the first change is counted. The signal is named by text because the test
        // holds the controller as a plain QObject.
        QSignalSpy progreso(controlador(), SIGNAL(progresoChanged()));
        click(QStringLiteral("Descargar e instalar"));
        QTRY_VERIFY(visible("progresoActualizacion"));
        // One change so far, from the start of the download. The second one, awaited below, is the
        // first piece arriving.
        QCOMPARE(progreso.count(), 1);
        QCOMPARE(texto("estadoDescarga"), QStringLiteral("Descargando…"));
        QVERIFY(item("barraProgreso")->property("indeterminate").toBool());
        // The first piece, against the published size.
        QTRY_VERIFY_WITH_TIMEOUT(progreso.count() >= 2, 10000);
        // The first piece is 5 bytes, so the percentage is 5 * 100 / size, rounded. For a script
        // of 120 bytes that is 4.17, shown as 4%. The script's length varies with the home
        // folder's path, so the number is computed and not written out.
        QCOMPARE(texto("estadoDescarga"),
            QStringLiteral("Descargando… %1%").arg(qRound(500.0 / m_installer.size())));
        QVERIFY(!item("barraProgreso")->property("indeterminate").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_marker), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_exits.size(), 1, 3000);
    }

    void aFailedDownloadShowsWhyAndRetryStartsAgain()
    {
        m_server->answer(
            QStringLiteral("/d/setup.sh"), ScriptedAnswer { 503, "text/plain", "busy" });
        publicar("\"build\": 14", QStringLiteral("/d/setup.sh"), m_installer);
        abrir();
        click(QStringLiteral("Descargar e instalar"));
        QTRY_VERIFY(visible("cajaError"));
        QCOMPARE(texto("textoError"), QStringLiteral("Descarga fallida (HTTP 503)"));
        QVERIFY(!visible("progresoActualizacion"));
        // The install button is no longer found by this name, because after a failure it offers
        // the retry instead. The choice to skip the release comes back at the same time.
        QVERIFY(!control(QStringLiteral("Descargar e instalar")));
        QVERIFY(control(QStringLiteral("Omitir esta versión")));

        ScriptedAnswer lento { 200, "application/octet-stream", m_installer };
        // The new answer replaces the 503 at the same path. It stops for a second after ten bytes
        // so that the progress can be seen again, and the old error seen gone, before the
        // installer runs.
        lento.splitAt = { 10 };
        lento.pauseMs = 1000;
        m_server->answer(QStringLiteral("/d/setup.sh"), lento);
        click(QStringLiteral("Reintentar"));
        QTRY_VERIFY(visible("progresoActualizacion"));
        QVERIFY(!visible("cajaError"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_marker), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_exits.size(), 1, 3000);
    }

    void failuresShowTheirMessage_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<bool>("badDigest");
        QTest::addColumn<QString>("expected");
        // The row is in English but expects Spanish words: this message is not translated, unlike
        // the network failure in the rows below.
        QTest::newRow("digest mismatch") << "en" << true << "El instalador descargado no es válido";
        QTest::newRow("network, Spanish") << "es" << false << "No se ha podido descargar la actualización";
        QTest::newRow("network, English") << "en" << false << "The update could not be downloaded";
    }

    void failuresShowTheirMessage()
    {
        QFETCH(QString, idioma);
        QFETCH(bool, badDigest);
        QFETCH(QString, expected);
        // A network failure: the body breaks off before the length its head promised.
        QString url = m_server->url(QStringLiteral("/d/setup.sh"));
        if (badDigest) {
            m_server->answer(
                QStringLiteral("/d/setup.sh"), { 200, "application/octet-stream", m_installer });
        } else {
            // The head promises the full size, only half of the body follows and the connection is
            // then broken off. The file is served from another server than the manifest, so the
            // address has to change as well.
            m_faulty->fault(QStringLiteral("/d/setup.sh"),
                { FaultyHttpServer::head(200, "application/octet-stream", m_installer.size())
                        + m_installer.left(m_installer.size() / 2),
                    FaultyHttpServer::End::Abort });
            url = m_faulty->url(QStringLiteral("/d/setup.sh"));
        }
        // The manifest is built by hand because publicar() can neither point at the other server
        // nor take a false digest. The false one is 64 letters 'a', the length of a real SHA-256
        // in hex, and the signature is made over that same value. Signature and size therefore
        // match, and the digest of the downloaded bytes is the only thing that can fail.
        m_server->answer(kRuta,
            { 200, "application/json",
                manifiesto("\"build\": 14", url, m_installer,
                    badDigest ? QString(64, QLatin1Char('a')) : QString()) });
        abrir();
        // The language is switched with the dialog already open, so the labels must follow at
        // once. The click below then looks for the button by its name in the new language.
        QMetaObject::invokeMethod(app()->property("traducciones").value<QObject *>(), "setIdioma", Q_ARG(QString, idioma));
        click(idioma == QLatin1String("en") ? QStringLiteral("Download and install") : QStringLiteral("Descargar e instalar"));
        QTRY_VERIFY_WITH_TIMEOUT(visible("cajaError"), 10000);
        QCOMPARE(texto("textoError"), expected);
        // Whatever the cause, a failed download must neither run the file nor end the program.
        QVERIFY(!QFile::exists(m_marker));
        QVERIFY(m_exits.isEmpty());
    }

    // A package is installed while the dialog waits, saying so, with nothing to press and no
    // way out; the installer's end decides: 0 closes the dialog and ends the program, a
    // cancelled prompt or a failure shows in the dialog, with the retry, and the program stays.
    void aPackageIsInstalledWhileTheDialogWaits_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error"); // empty: installed
        QTest::newRow("installed") << 0 << QString();
        QTest::newRow("prompt cancelled")
            << 126 << QStringLiteral("Se ha cancelado la instalación");
        QTest::newRow("apt failed")
            << 100 << QStringLiteral("No se ha podido instalar la actualización");
    }

    void aPackageIsInstalledWhileTheDialogWaits()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        // The system's package installer, as the program finds it: a stand-in pkexec that
        // waits for the test's go before it ends with the row's status.
        const QString root = m_env->home.filePath(QStringLiteral("sistema"));
        const QString go = m_env->home.filePath(QStringLiteral("go"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/usr/bin")));
        const auto programa = [&](const QString &nombre, const QByteArray &script) {
            QFile f(root + QStringLiteral("/usr/bin/") + nombre);
            return f.open(QIODevice::WriteOnly) && f.write(script) == script.size()
                && f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        };
        // The script polls every 50 ms for the `go` file, writes one line to its error output and
        // exits with the row's status. The line is written in the successful row too, so it is the
        // status and not the output that decides.
        QVERIFY(programa(QStringLiteral("pkexec"),
            "#!/bin/sh\nwhile [ ! -e '" + go.toUtf8()
                + "' ]; do sleep 0.05; done\n"
                  "echo 'E: Sub-process /usr/bin/dpkg returned an error code (1)' >&2\nexit "
                + QByteArray::number(status) + "\n"));
        QVERIFY(programa(QStringLiteral("apt-get"), "#!/bin/sh\n"));
        QVERIFY(programa(QStringLiteral("lxpolkit"), "#!/bin/sh\n"));
        qputenv("VECINARA_PRUEBA_RAIZ_SISTEMA", QFile::encodeName(root));
        const QByteArray paquete = "!<arch>\n" + QByteArray(3000, 'd');
        m_server->answer(QStringLiteral("/d/v.deb"), { 200, "application/octet-stream", paquete });
        publicar("\"build\": 14", QStringLiteral("/d/v.deb"), paquete);
        abrir();
        click(QStringLiteral("Descargar e instalar"));

        QTRY_COMPARE_WITH_TIMEOUT(texto("estadoDescarga"), QStringLiteral("Instalando…"), 10000);
        QVERIFY(item("barraProgreso")->property("indeterminate").toBool());
        // Even an optional release has no cancel button at this point. Cancelling belongs to the
        // download, and the installer is already running.
        QVERIFY(!control(QStringLiteral("Cancelar")));
        QVERIFY(!control(QStringLiteral("Omitir esta versión")));
        QVERIFY(!control(QStringLiteral("Descargar e instalar"))->isEnabled());
        clickOutside();
        QVERIFY(dialogo());

        // The warning has to be announced before the script is let go, or it could arrive first.
        // QTest fails the row if the message never comes, so this also checks that the status and
        // the installer's last line of error output reach the log.
        if (status != 0)
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(QStringLiteral("ended with status %1: E: Sub-process "
                                                  "/usr/bin/dpkg returned an error code \\(1\\)$")
                                       .arg(status)));
        // Opening the file for writing creates it, and that ends the script's loop. The temporary
        // object closes it again at once.
        QFile(go).open(QIODevice::WriteOnly);
        if (error.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!dialogo(), 10000);
            m_exitTimer.start();
            QTRY_COMPARE_WITH_TIMEOUT(m_exits.size(), 1, 3000);
            QCOMPARE(m_exits.constFirst().first, 0);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(visible("cajaError"), 10000);
            QCOMPARE(texto("textoError"), error);
            QVERIFY(control(QStringLiteral("Reintentar"))->isEnabled());
            QVERIFY(dialogo());
            QVERIFY(m_exits.isEmpty());
        }
        // Installed or not, the package's folder is gone.
        QCOMPARE(
            QDir(m_env->run()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // "Cancelar" shows while an optional release downloads, and only then: it stops the
    // download, takes its file and folder away and shows the offer again; a mandatory release
    // has none.
    void anOptionalDownloadCanBeCancelled_data()
    {
        QTest::addColumn<bool>("mandatory");
        QTest::newRow("optional") << false;
        QTest::newRow("mandatory") << true;
    }

    void anOptionalDownloadCanBeCancelled()
    {
        QFETCH(bool, mandatory);
        // Of 100,000 bytes the server sends 20,000 and then goes silent with the connection open.
        // The display therefore rests at 20%, and the download can end only by being cancelled or
        // torn down.
        const QByteArray grande = m_installer + QByteArray(100000 - m_installer.size(), '#');
        m_faulty->fault(QStringLiteral("/d/setup.sh"),
            { FaultyHttpServer::head(200, "application/octet-stream", grande.size())
                    + grande.left(20000),
                FaultyHttpServer::End::Stall });
        m_server->answer(kRuta,
            { 200, "application/json",
                manifiesto(mandatory ? "\"build\": 14, \"mandatory\": true" : "\"build\": 14",
                    m_faulty->url(QStringLiteral("/d/setup.sh")), grande) });
        abrir();
        QVERIFY(!control(QStringLiteral("Cancelar")));
        click(QStringLiteral("Descargar e instalar"));
        QTRY_COMPARE_WITH_TIMEOUT(
            texto("estadoDescarga"), QStringLiteral("Descargando… 20%"), 10000);
        const QStringList descargando
            = QDir(m_env->run()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // One entry in the run folder while the download is under way. This gives the empty
        // listing after the cancel its meaning: something was there and was removed.
        QCOMPARE(descargando.size(), 1);
        // The mandatory row has nothing to cancel and ends here with its download still stalled;
        // cleanup() takes it down.
        if (mandatory) {
            QVERIFY(!control(QStringLiteral("Cancelar")));
            return;
        }
        click(QStringLiteral("Cancelar"));
        QTRY_VERIFY(control(QStringLiteral("Descargar e instalar")));
        QVERIFY(control(QStringLiteral("Descargar e instalar"))->isEnabled());
        QVERIFY(control(QStringLiteral("Omitir esta versión")));
        QVERIFY(!control(QStringLiteral("Cancelar")));
        QVERIFY(!visible("progresoActualizacion"));
        // Cancelling is the user's choice and not a failure, so the offer returns without an error
        // message.
        QVERIFY(!visible("cajaError"));
        QCOMPARE(
            QDir(m_env->run()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(dialogo());
    }

    // A dialog already marked closed when its download ends starts no installer (the program
    // would not end after it) and keeps no file.
    void aClosedDialogStartsNoInstaller()
    {
        ScriptedAnswer r { 200, "application/octet-stream", m_installer };
        r.splitAt = { 10 };
        r.pauseMs = 800;
        m_server->answer(QStringLiteral("/d/setup.sh"), r);
        publicar("\"build\": 14", QStringLiteral("/d/setup.sh"), m_installer);
        abrir();
        click(QStringLiteral("Descargar e instalar"));
        // The folder's appearance shows that the download has begun. Only then is the dialog
        // marked closed, while the server is still resting after the first ten bytes.
        QTRY_COMPARE_WITH_TIMEOUT(
            QDir(m_env->run()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1, 10000);
        QMetaObject::invokeMethod(controlador(), "marcarCerrado");
        // The folder vanishes once the download has been dealt with, so waiting for that makes the
        // marker check below meaningful. Checked earlier, a missing marker could just mean that
        // the installer had not started yet.
        QTRY_COMPARE_WITH_TIMEOUT(
            QDir(m_env->run()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList(),
            10000);
        QVERIFY(!QFile::exists(m_marker));
        QVERIFY(m_exits.isEmpty());
    }

    // The check's limit (10 s in the program) scaled down: the server answers past it.
    void aServerAnsweringPastTheLimitNeverShowsTheDialog()
    {
        ScriptedAnswer tarde { 200, "application/json",
            manifiesto(
                "\"build\": 14", m_server->url(QStringLiteral("/d/setup.sh")), m_installer) };
        // Twice the limit of 1000 ms set below, so the check has given up well before the answer
        // is sent.
        tarde.delayMs = 2000;
        m_server->answer(kRuta, tarde);
        // The spy is created before the screen starts so that it cannot miss the late answer. The
        // test uses start() and not abrir(), which would wait for a dialog that must never come.
        QSignalSpy answered(m_server.get(), &TestHttpServer::answered);
        start();
        QObject *comprobador = m_root->findChild<QObject *>(QStringLiteral("comprobadorActualizaciones"));
        // The real limit is checked before it is shortened. Otherwise the test would still pass if
        // the program's own value changed.
        QCOMPARE(comprobador->property("limiteManifiestoMs").toInt(), 10000);
        QVERIFY(comprobador->setProperty("limiteManifiestoMs", 1000));
        QMetaObject::invokeMethod(m_root->findChild<QQuickItem *>(QStringLiteral("capa")), "comprobar");
        QTRY_COMPARE_WITH_TIMEOUT(m_server->hits(kRuta), 1, 3000);
        // Past the limit and past the late answer, which finds the check gone.
        QVERIFY(answered.wait(5000));
        QCOMPARE(answered.constFirst().at(1).toBool(), false);
        QVERIFY(!dialogo());
        // The checker must not hold a dialog either: one made but never shown would not be caught
        // by what is on screen alone.
        QVERIFY(!comprobador->property("dialogo").value<QObject *>());
    }

    // The keyboard alone: the dialog holds it from the moment it opens, Tab cycles its buttons
    // in the order they are seen, and a page that asks for the keyboard meanwhile gets none.
    void theKeyboardStaysInsideTheDialog_data()
    {
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<QStringList>("tabs"); // the focused button after each Tab
        // The first Tab goes to the install button, which is last in the row, and the next ones
        // wrap round to the first. The fourth lands on the install button again, which closes the
        // cycle. A mandatory release has a single button, so there each Tab comes back to it.
        QTest::newRow("optional") << false
                                  << QStringList { QStringLiteral("botonInstalar"),
                                         QStringLiteral("botonOmitir"),
                                         QStringLiteral("botonAhoraNo"),
                                         QStringLiteral("botonInstalar") };
        QTest::newRow("mandatory")
            << true
            << QStringList { QStringLiteral("botonInstalar"), QStringLiteral("botonInstalar") };
    }

    void theKeyboardStaysInsideTheDialog()
    {
        QFETCH(bool, mandatory);
        QFETCH(QStringList, tabs);
        publicar(mandatory ? "\"build\": 14, \"mandatory\": true" : "\"build\": 14");
        abrirPantalla();
        QVERIFY(enDialogo(m_window->activeFocusItem()));
        // These letters, and the ones typed after the page has asked for the keyboard, must all be
        // lost. The page's text is compared with an empty one at the end, so a single letter that
        // slipped through would show.
        teclear(QStringLiteral("abc"));
        // The page's browser is created late and takes the keyboard by itself.
        QMetaObject::invokeMethod(item("pagina"), "forceActiveFocus");
        QTRY_VERIFY(enDialogo(m_window->activeFocusItem()));
        teclear(QStringLiteral("de"));
        QTest::keyClick(m_window.get(), Qt::Key_F5);
        for (const QString &expected : tabs) {
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
            QCOMPARE(m_window->activeFocusItem()->objectName(), expected);
        }
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(dialogo());
        QCOMPARE(item("pagina")->property("text").toString(), QString());
    }

    void enterAndSpacePressTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void enterAndSpacePressTheFocusedButton()
    {
        QFETCH(int, key);
        // A download that fails at once suits this test: each press of the button shows as one
        // more request, and the retry appears without any installer being run.
        m_server->answer(QStringLiteral("/d/setup.sh"), { 503, "text/plain", "busy" });
        publicar("\"build\": 14, \"mandatory\": true", QStringLiteral("/d/setup.sh"), m_installer);
        abrir();
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QTest::keyClick(m_window.get(), Qt::Key(key));
        QTRY_VERIFY(visible("cajaError"));
        // Exactly one request, so a single key press did not start the download twice.
        QCOMPARE(m_server->hits(QStringLiteral("/d/setup.sh")), 1);
        // The retry has the keyboard at once.
        QCOMPARE(m_window->activeFocusItem()->objectName(), QStringLiteral("botonInstalar"));
        QTest::keyClick(m_window.get(), Qt::Key(key));
        QTRY_COMPARE(m_server->hits(QStringLiteral("/d/setup.sh")), 2);
    }

    // Escape closes only a dialog that may be closed, and stores nothing; the keyboard then
    // goes back to the page, which takes the next keys.
    void escapeClosesAnOptionalOfferAndThePageHasTheKeyboardAgain()
    {
        publicar("\"build\": 14");
        abrirPantalla();
        // Typed while the dialog has the keyboard, so it must be lost. The page's text is later
        // compared with "ok" alone, and an "x" in front would give a leak away.
        teclear(QStringLiteral("x"));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!dialogo());
        QTRY_COMPARE(m_window->activeFocusItem(), item("pagina"));
        teclear(QStringLiteral("ok"));
        QCOMPARE(item("pagina")->property("text").toString(), QStringLiteral("ok"));
        QVERIFY(!m_env->prefs->integer(PrefKeys::updateSnoozeUntil).present());
        QVERIFY(!m_env->prefs->integer(PrefKeys::updateSkippedBuild).present());
    }

    void theChoiceButtonsGiveThePageTheKeyboardBack_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("key");
        // The numbers follow the Tab order of an optional offer: one press reaches the install
        // button, two the skip button, three the one for not now.
        QTest::newRow("not now") << 3 << PrefKeys::updateSnoozeUntil;
        QTest::newRow("skip") << 2 << PrefKeys::updateSkippedBuild;
    }

    void theChoiceButtonsGiveThePageTheKeyboardBack()
    {
        QFETCH(int, tabs);
        QFETCH(QString, key);
        publicar("\"build\": 14");
        abrirPantalla();
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QTest::keyClick(m_window.get(), Qt::Key_Space);
        QTRY_VERIFY(!dialogo());
        QVERIFY(m_env->prefs->integer(key).present());
        QTRY_COMPARE(m_window->activeFocusItem(), item("pagina"));
    }

    // The version and the notes are words, never markup: a heading in either takes the room
    // of ordinary text of the same length, on one line.
    void theManifestsWordsAreNeverMarkup_data()
    {
        QTest::addColumn<QString>("objeto");
        QTest::addColumn<QByteArray>("marcado");
        QTest::addColumn<QByteArray>("llano");
        // Both versions are ten characters long, so the only thing that could make the first one
        // taller is its heading being rendered as one.
        QTest::newRow("version") << "lineaVersion" << QByteArray("\"version\": \"<h1>9</h1>\"")
                                 << QByteArray("\"version\": \"ABCDEFGHIJ\"");
        QTest::newRow("notes") << "textoNovedades"
                               << QByteArray("\"notes\": {\"es\": \"<h1>Big</h1><img src=x>\"}")
                               << QByteArray("\"notes\": {\"es\": \"ABCDEFGHIJKLMNOPQRSTUVWXY\"}");
    }

    void theManifestsWordsAreNeverMarkup()
    {
        QFETCH(QString, objeto);
        QFETCH(QByteArray, marcado);
        QFETCH(QByteArray, llano);
        // Publishes one field, opens the dialog and returns the text with its laid-out height. It
        // runs twice in the same test: the second manifest replaces the first on the server, and
        // start() replaces the first screen.
        const auto medir = [&](const QByteArray &campo) {
            publicar("\"build\": 14, " + campo);
            abrir();
            QQuickItem *texto = item(qPrintable(objeto));
            return QPair<QString, qreal> { texto->property("text").toString(),
                texto->property("contentHeight").toReal() };
        };
        const auto [textoMarcado, altoMarcado] = medir(marcado);
        const auto [textoLlano, altoLlano] = medir(llano);
        // The tags must still be in the text the dialog was given. If they had been lost on the
        // way, equal heights would prove nothing about how they are displayed.
        QVERIFY2(textoMarcado.contains(QStringLiteral("<h1>")), qPrintable(textoMarcado));
        QCOMPARE(altoMarcado, altoLlano);
    }

    // Notes of the largest size a manifest allows: cut, inside a body that scrolls while the
    // header and the buttons stay in view, and the keys that scroll it work without a pointer.
    void longNotesScrollInsideTheDialog()
    {
        QByteArray notas;
        // The doubled backslash puts the JSON escape for a line break into the manifest, not a
        // real line break, which a JSON string may not contain. Lines are added until the notes
        // reach 900,000 bytes.
        for (int i = 0; notas.size() < 900'000; ++i)
            notas += "Linea " + QByteArray::number(i) + " de las novedades.\\n";
        publicar("\"build\": 14, \"notes\": {\"es\": \"" + notas + "\"}");
        abrir();
        const QString mostradas = texto("textoNovedades");
        // The notes are cut to the limit and one ellipsis character, U+2026, is added, which makes
        // the length the limit plus one.
        QCOMPARE(mostradas.size(), UpdateInfo::kNotasMaximas + 1);
        QVERIFY(mostradas.endsWith(QChar(0x2026)));
        QQuickItem *fondo = item("fondoDialogo");
        const QRectF dentro(fondo->mapToScene(QPointF(0, 0)), fondo->size());
        // The dialog must fit in the window whatever the length of the notes, and the install
        // button must lie within the dialog. The scrolling body has to take up all the excess.
        QVERIFY(QRectF(0, 0, m_window->width(), m_window->height()).contains(dentro));
        QQuickItem *boton = item("botonInstalar");
        QVERIFY(dentro.contains(QRectF(boton->mapToScene(QPointF(0, 0)), boton->size())));
        QQuickItem *cuerpo = item("cuerpoActualizacion");
        // Makes sure that there is plenty to scroll, so the key checks below cannot pass on a text
        // that fits by itself.
        QVERIFY(cuerpo->property("contentHeight").toReal() > cuerpo->height() * 4);
        // Tab puts the keyboard on the install button, so the scrolling keys are tried while a
        // button has the focus.
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QTest::keyClick(m_window.get(), Qt::Key_PageDown);
        QVERIFY(cuerpo->property("contentY").toReal() > 0);
        QTest::keyClick(m_window.get(), Qt::Key_End);
        // The end of the scroll is the content's height less the visible height: 2000 pixels of
        // text in a body of 400 would stop at 1600.
        QCOMPARE(cuerpo->property("contentY").toReal(),
            cuerpo->property("contentHeight").toReal() - cuerpo->height());
        QTest::keyClick(m_window.get(), Qt::Key_Home);
        QCOMPARE(cuerpo->property("contentY").toReal(), 0.0);
    }

    // Started offline: the check that reached no server runs once more when the system reports
    // the network back, and the release is offered then; later reports start nothing.
    void aCheckThatFoundNoNetworkRunsAgainWhenItIsBack()
    {
        // The network source has to be in its slot before the screen starts. The test emits the
        // signal itself, so the network comes back exactly when it says so.
        FuenteRed *red = redDePrueba();
        publicar("\"build\": 14");
        // A loopback port where nothing is expected to listen, so the connection is refused at
        // once and the check reaches no server.
        qputenv("VECINARA_PLATFORM_HOST", "http://127.0.0.1:9");
        QObject *comprobador = comprobar();
        QTRY_VERIFY(comprobador->property("esperandoRed").toBool());
        QVERIFY(!comprobador->property("comprobando").toBool());
        QVERIFY(!dialogo());

        // The host is changed back before the report, since the second check starts while the
        // signal is being delivered.
        qputenv("VECINARA_PLATFORM_HOST", m_server->origin().toUtf8());
        Q_EMIT red->redDisponible();
        // Read straight after the signal with no wait in between: the new check is already running
        // and the waiting has ended.
        QVERIFY(comprobador->property("comprobando").toBool());
        QVERIFY(!comprobador->property("esperandoRed").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(dialogo() && dialogo()->property("opened").toBool(), 5000);
        // One request in all, because the first check never got as far as this server.
        QCOMPARE(m_server->hits(kRuta), 1);
        Q_EMIT red->redDisponible();
        QVERIFY(!comprobador->property("comprobando").toBool());
        QCOMPARE(m_server->hits(kRuta), 1);
    }

    // Only a check that reached no server waits for the network; any answer is final.
    void onlyAMissingNetworkWaitsForIt_data()
    {
        QTest::addColumn<QString>("servidor"); // "none", "closes" or "answers"
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("espera");
        QTest::newRow("no server") << "none" << 0 << true;
        QTest::newRow("closed without an answer") << "closes" << 0 << true;
        QTest::newRow("status 500") << "answers" << 500 << false;
        QTest::newRow("no newer release") << "answers" << 200 << false;
    }

    void onlyAMissingNetworkWaitsForIt()
    {
        QFETCH(QString, servidor);
        QFETCH(int, status);
        QFETCH(bool, espera);
        FuenteRed *red = redDePrueba();
        // Build 13 is the manifest that offers nothing new. The rows with status 0 never see this
        // answer, because the host chosen below sends them elsewhere.
        m_server->answer(kRuta,
            { status, "application/json",
                manifiesto("\"build\": 13", m_server->url(QStringLiteral("/d")), {}) });
        // Accepts the connection and closes it without sending a byte, which has to count as no
        // network just as a refused connection does.
        m_faulty->fault(kRuta, { QByteArray(), FaultyHttpServer::End::Close });
        const QString host = servidor == QLatin1String("none")
            ? QStringLiteral("http://127.0.0.1:9")
            : servidor == QLatin1String("closes") ? m_faulty->origin()
                                                  : m_server->origin();
        qputenv("VECINARA_PLATFORM_HOST", host.toUtf8());
        QObject *comprobador = comprobar();
        QTRY_VERIFY(!comprobador->property("comprobando").toBool());
        QCOMPARE(comprobador->property("esperandoRed").toBool(), espera);
        // An answer came, be it an error or nothing new, so a later report from the network must
        // not start another check.
        if (!espera) {
            Q_EMIT red->redDisponible();
            QVERIFY(!comprobador->property("comprobando").toBool());
            return;
        }
        // The one more try reaches no server either: that was the last.
        Q_EMIT red->redDisponible();
        QVERIFY(comprobador->property("comprobando").toBool());
        QTRY_VERIFY(!comprobador->property("comprobando").toBool());
        QVERIFY(!comprobador->property("esperandoRed").toBool());
        Q_EMIT red->redDisponible();
        QVERIFY(!comprobador->property("comprobando").toBool());
        // None of the failed tries may show anything; a user without a network is not bothered
        // with it.
        QVERIFY(!dialogo());
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("state");
        // Two themes times four states give eight rows, named like "offer-dark", in the same order
        // as the file names written later.
        for (const bool dark : {false, true})
            for (const char *state : { "offer", "running", "failed", "keyless" })
                QTest::addRow("%s-%s", state, dark ? "dark" : "light") << dark << QString::fromLatin1(state);
    }

    // Pictures of the offer, its running and failed states and the offer of a program without
    // an update key, for the documentation, when asked for. Taken under X with
    // the default renderer (QT_QPA_PLATFORM=xcb in xvfb-run): the offscreen software one here
    // leaves the buttons' Material backgrounds out.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VECINARA_SCREENSHOTS_DIR");
        if (dir.isEmpty())
            QSKIP("set VECINARA_SCREENSHOTS_DIR to write the pictures");
        QFETCH(bool, dark);
        QFETCH(QString, state);
        m_dark = dark;
        const QByteArray installer = m_installer + QByteArray(1000 - m_installer.size(), '#');
        ScriptedAnswer r { 200, "application/octet-stream", installer };
        r.splitAt = { 420 };
        // A minute's rest after the first piece keeps the 42% in place while the picture is taken.
        // The test does not wait for it to pass, since cleanup() ends the download.
        r.pauseMs = 60000;
        m_server->answer(QStringLiteral("/d/setup.sh"),
            state == QLatin1String("failed") ? ScriptedAnswer { 503, "text/plain", "busy" } : r);
        publicar("\"build\": 14, \"version\": \"1.0.3\", \"notes\": {\"es\": \"Mejoras de "
                 "estabilidad.\\nNuevo aviso de pagos pendientes.\"}",
            QStringLiteral("/d/setup.sh"), installer);
        // A build without an update key.
        if (state == QLatin1String("keyless"))
            UpdateService::setClaveInicial(QByteArray());
        abrir();
        // Started without a click, so no press effect is left on the picture.
        if (state == QLatin1String("running") || state == QLatin1String("failed"))
            QMetaObject::invokeMethod(controlador(), "descargarEInstalar");
        if (state == QLatin1String("running"))
            QTRY_COMPARE(texto("estadoDescarga"), QStringLiteral("Descargando… 42%"));
        else if (state == QLatin1String("failed"))
            QTRY_VERIFY(visible("cajaError"));
        // The picture is read from the screen, so a frame with the final state must have been
        // shown first. The spy is set up before the update is requested, and the wait ends when
        // that frame is swapped in.
        QSignalSpy dibujado(m_window.get(), &QQuickWindow::frameSwapped);
        m_window->update();
        QVERIFY(dibujado.wait());
        const QString file = dir + QStringLiteral("/update-%1-%2.png").arg(state, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QVERIFY(m_window->screen()->grabWindow(m_window->winId()).save(file));
    }

    // The window loses the keyboard and the page asks for it meanwhile (on Wayland the window
    // gets the keyboard only some time after it is shown): back on the window, the keyboard is
    // the dialog's. Last: the display's keyboard stays with a window that goes.
    void theDialogHasTheKeyboardWhenItsWindowGetsItBack()
    {
        publicar("\"build\": 14");
        abrirPantalla();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // A second window takes the activation away. It lives on the stack and so disappears when
        // the test ends.
        QQuickWindow otra;
        otra.resize(100, 100);
        otra.show();
        otra.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&otra));
        // The page asks for the keyboard while its window is inactive, so the dialog has to claim
        // it again when the window comes back.
        QMetaObject::invokeMethod(item("pagina"), "forceActiveFocus");
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_VERIFY(enDialogo(m_window->activeFocusItem()));
        // The key is sent as a last proof that the dialog really receives the keyboard: as the
        // offer is optional, Escape closes it.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!dialogo() || !dialogo()->property("opened").toBool());
    }

private:
    // The manifest of `top` with the installer at `url`. With the installer's bytes: its
    // digest (or `digest` in its place) and size, signed as build 14 unless `firmada` is
    // false; without them, the address alone.
    static QByteArray manifiesto(const QByteArray &top, const QString &url,
        const QByteArray &instalador = {}, const QString &digest = {}, bool firmada = true)
    {
        // Fields are added from the plainest form upwards: the address alone, then digest and
        // size, then the signature. A result without installer reads {"build": 13, "platforms":
        // {"linux": {"url": "..."}}}.
        QByteArray plataforma = "\"url\": \"" + url.toUtf8() + "\"";
        if (!instalador.isEmpty()) {
            const QString sha = digest.isEmpty() ? hex(instalador) : digest;
            plataforma += ", \"sha256\": \"" + sha.toUtf8()
                + "\", \"size\": " + QByteArray::number(instalador.size());
            // The signature covers build 14, the size and the digest written just above. The `top`
            // passed in must therefore say build 14 as well, as the signed manifests in these
            // tests do. With a replaced digest the signature is still made over the replacement.
            if (firmada)
                plataforma += ", \"release_signature\": \""
                    + firmaDeCampos(14, instalador.size(), sha).toUtf8() + "\"";
        }
        return "{" + top + ", \"platforms\": {\"linux\": {" + plataforma + "}}}";
    }

    // Puts the manifest where the check looks for it, with the installer's address on the plain
    // server. A later call replaces the earlier answer. It serves only the manifest, so a test
    // that downloads must also give an answer for `path`.
    void publicar(const QByteArray &top, const QString &path = QStringLiteral("/d/setup.sh"),
        const QByteArray &instalador = {}, bool firmada = true)
    {
        m_server->answer(kRuta,
            { 200, "application/json",
                manifiesto(top, m_server->url(path), instalador, {}, firmada) });
    }

    // Builds a new window around the given QML and shows it, without starting any check itself.
    // The default content is the update layer alone, named `capa` so that its `comprobar` can be
    // called; abrirPantalla() passes the whole screen instead.
    void start(const QByteArray &contenido
        = "CapaActualizacion { objectName: \"capa\"; anchors.fill: parent }")
    {
        // A second start replaces the first screen, items before their engine.
        m_window.reset();
        m_engine.reset();
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_window = std::make_unique<QQuickWindow>();
        // The width is read here, so a test that wants a narrow window sets m_anchoVentana before
        // it opens the dialog.
        m_window->resize(m_anchoVentana, 640);
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport Vecinara\n"
                          "Rectangle { color: App.tema.pageBackground\n"
                + contenido + " }\n",
            QUrl());
        m_root = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        // Two parents with different jobs: the object parent makes the window delete the item, and
        // the item parent below makes the window draw it. Without the second, nothing would show.
        m_root->setParent(m_window.get());
        m_root->setParentItem(m_window->contentItem());
        m_root->setSize(m_window->size());
        m_window->show();
        // Clicks and keys need a window that is really on display, so the helper returns only
        // after it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // A network source the test reports from.
    FuenteRed *redDePrueba()
    {
        // The slot owns the source, and the plain pointer lets the test emit its signal. It is
        // valid until cleanup() empties the slot.
        auto red = std::make_unique<FuenteRed>();
        FuenteRed *made = red.get();
        Services::Slot<FuenteRed>::set(std::move(red));
        return made;
    }

    // Starts the screen's check; answers the object that runs it.
    QObject *comprobar()
    {
        start();
        QMetaObject::invokeMethod(
            m_root->findChild<QQuickItem *>(QStringLiteral("capa")), "comprobar");
        // The check is still running when this returns, so callers wait on the object's
        // `comprobando` and `esperandoRed` properties. Unlike abrir(), it expects no dialog.
        return m_root->findChild<QObject *>(QStringLiteral("comprobadorActualizaciones"));
    }

    // Starts the screen's check and waits for the dialog.
    void abrir()
    {
        start();
        QMetaObject::invokeMethod(m_root->findChild<QQuickItem *>(QStringLiteral("capa")), "comprobar");
        // That the dialog exists is not enough: `opened` turns true only when its entry has
        // finished, and clicks sent earlier could miss.
        QTRY_VERIFY_WITH_TIMEOUT(dialogo() && dialogo()->property("opened").toBool(), 5000);
    }

    // The whole screen with a stand-in page under the dialog, as the program shows it.
    void abrirPantalla()
    {
        DesktopWebviewScreen::setFuenteCapa(QStringLiteral("NavegadorPrincipal"),
            QUrl(QStringLiteral("qrc:/standins/NavegadorPrincipal.qml")));
        DesktopWebviewScreen::setComprobadorBienvenida(
            [](std::function<void(bool)> r) { r(false); });
        // No call to `comprobar` here: the screen starts the check by itself, which is the entry
        // the program uses.
        start("DesktopWebviewScreen { anchors.fill: parent }");
        QTRY_VERIFY_WITH_TIMEOUT(dialogo() && dialogo()->property("opened").toBool(), 5000);
    }

    // Sends each character as a press and release to the window, which passes it to whatever has
    // the keyboard. Only Latin-1 characters can be typed this way.
    void teclear(const QString &texto)
    {
        for (const QChar c : texto)
            QTest::keyClick(m_window.get(), c.toLatin1());
    }

    // Whether an item lies inside the dialog.
    bool enDialogo(QQuickItem *focused)
    {
        // Starts from the parent of the popup's content, because the row of buttons is not inside
        // the content but beside it. Climbing from the focused item, it answers true on meeting
        // that parent. With no dialog or no focused item the answer is false.
        auto *popupItem = qobject_cast<QQuickItem *>(
            dialogo() ? dialogo()->property("contentItem").value<QQuickItem *>() : nullptr);
        for (QQuickItem *i = focused; i && popupItem; i = i->parentItem()) {
            if (i == popupItem->parentItem())
                return true;
        }
        return false;
    }

    // Singletons belong to an engine, so this gives the object that the current screen uses, and
    // it needs start() to have run.
    QObject *app() { return m_engine->singletonInstance<QObject *>(qmlTypeId("Vecinara", 1, 0, "App")); }

    // Null before a screen has been started and again once the dialog has closed and been removed,
    // which is why tests wait for its absence. It can still be found while it is closing, so a
    // closing dialog is told apart by its `opened` property.
    QObject *dialogo() { return m_root ? m_root->findChild<QObject *>(QStringLiteral("dialogoActualizacion")) : nullptr; }

    // The state the dialog shows.
    QObject *controlador()
    {
        QObject *comprobador
            = m_root->findChild<QObject *>(QStringLiteral("comprobadorActualizaciones"));
        return comprobador->property("dialogo").value<QObject *>();
    }

    // Finds an item by its object name, hidden or not, so that visible() can answer false for it.
    // A missing item aborts the whole run, so the absence of a dialog or a button is tested
    // through dialogo() or control() instead.
    QQuickItem *item(const char *name)
    {
        auto *found = m_window->contentItem()->findChild<QQuickItem *>(QLatin1String(name));
        if (!found) {
            // The dialog's items live in the window's overlay.
            const auto all = m_window->contentItem()->childItems();
            for (QQuickItem *c : all)
                if ((found = c->findChild<QQuickItem *>(QLatin1String(name))))
                    break;
        }
        if (!found)
            qFatal("no item %s", name);
        return found;
    }

    QString texto(const char *name) { return item(name)->property("text").toString(); }

    bool visible(const char *name) { return item(name)->isVisible(); }

    // A visible control with this accessible name, as assistive technology finds it.
    QQuickItem *control(const QString &name) { return buscar(m_window->contentItem(), name); }

    // Searches depth first and returns the first match, or null. A hidden item is skipped with all
    // it contains, so null means that the user sees no such button. Disabled buttons are found, so
    // tests ask for isEnabled() separately.
    QQuickItem *buscar(QQuickItem *from, const QString &name)
    {
        for (QQuickItem *c : from->childItems()) {
            if (!c->isVisible())
                continue;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(c);
            // The role has to match as well as the name, or a plain label with the same words
            // could be taken for the button.
            if (iface && iface->role() == QAccessible::Button && iface->text(QAccessible::Name) == name)
                return c;
            if (QQuickItem *deeper = buscar(c, name))
                return deeper;
        }
        return nullptr;
    }

    // The colour of a control's label: white on the blue of the primary button in both themes.
    QColor etiqueta(const QString &name)
    {
        QQuickItem *c = control(name);
        auto *label = c ? c->property("contentItem").value<QQuickItem *>() : nullptr;
        // With no such control, the invalid colour makes the comparison fail with a message
        // instead of a crash.
        return label ? label->property("color").value<QColor>() : QColor();
    }

    void click(const QString &name)
    {
        QQuickItem *c = control(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        // Aims at the middle of the control in scene coordinates, which are also the window's. The
        // press thus takes the user's route and goes to whatever lies on top at that point.
        const QPoint at = c->mapToScene(QPointF(c->width() / 2, c->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at);
    }

    // A point near the window's top left corner, clear of the dialog in the 900 by 640 window of
    // the tests that use it.
    void clickOutside() { QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(10, 10)); }

    // The first member declared and so the last destroyed, after the servers, the engine and the
    // window that depend on it. cleanup() releases them in that same order.
    std::unique_ptr<EntornoActualizacion> m_env;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FaultyHttpServer> m_faulty;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Owned by m_window through its object parent, so it is never deleted here and is gone once
    // the window is reset.
    QQuickItem *m_root = nullptr;
    // One entry for each time the program would have ended: the status and the milliseconds on
    // m_exitTimer. Empty means that the program stayed.
    QList<QPair<int, qint64>> m_exits;
    QElapsedTimer m_exitTimer;
    std::optional<bool> m_dark;
    int m_anchoVentana = 900;
    QString m_marker;
    QByteArray m_installer;
};

// Generates a main() with a GUI application, which the windows need. The generated file is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
