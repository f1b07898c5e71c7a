// SPDX-License-Identifier: MIT
// Downloads in the whole screen with the real embedded Chromium against the sample platform,
// saved into a private download folder (the desktop's setting in a private configuration): what
// lands there, byte for byte and under which names, from the main view and from the pop-up;
// what a failed or cancelled download leaves (nothing); the panel, which goes by itself once the
// downloads end; a page that starts a burst of downloads by itself; and that "Open" never runs a
// program.
#include "../web/js_pagina.h"
#include "../web/sample_platform_process.h"
#include "core/services.h"
#include "root/my_app.h"
#include "screens/desktop_webview_screen.h"
#include "support/cuadros_ventana.h"
#include "support/esperar_en_bucle.h"
#include "support/fakes.h"
#include "support/quick_items.h"
#include "support/webengine_test_main.h"
#include "theme/desktop_settings.h"
#include "web/browser/browser_component.h"
#include "web/downloads/descargas.h"
#include "web/downloads/escritorio_archivos.h"
#include "web/politica/politica_pagina.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWebEngineProfile>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

// The profile's signal names the Quick request, whose header is private; only counted here.
Q_DECLARE_OPAQUE_POINTER(QQuickWebEngineDownloadRequest *)

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)
Q_IMPORT_QML_PLUGIN(VecinaraWebPlugin)

namespace {

// Records what it is asked to open or show; nothing is started.
class EscritorioGrabador final : public EscritorioArchivos {
public:
    QStringList abiertos;
    QStringList mostrados;
    bool abrir(const QString &ruta) override
    {
        abiertos.append(ruta);
        return true;
    }
    void mostrarEnCarpeta(const QString &ruta) override { mostrados.append(ruta); }
};

QJsonObject tabla(const QString &idioma)
{
    QFile f(QStringLiteral(":/vecinara/translations/%1.json").arg(idioma));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                       : QJsonObject();
}

// The longest a frame of the window may take while a page starts 200 downloads, here: a loose
// bound for a loaded machine with a software renderer, that catches the user interface thread
// stalling. bench/download-burst measures it against the strict 100 ms.
constexpr qint64 kCuadroMaximoMs = 1000;

QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestDescargasE2e : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Two levels down, so that a name climbing out of it would land inside the test's folder.
        m_carpeta = m_home.filePath(QStringLiteral("uno/dos/Mis descargas"));
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("xdg-config"))));
        QFile dirs(m_home.filePath(QStringLiteral("xdg-config/user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"" + m_carpeta.toUtf8() + "\"\n");
        dirs.close();
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("xdg-config")).toUtf8());
        QCOMPARE(Descargas::carpeta(), m_carpeta);
        // The panel stays for the tests that use it after their downloads end; the one that
        // sees it go sets the program's own delay.
        Descargas::instance()->setEsperaCierre(600000);

        QVERIFY(m_plataforma.start());
        m_origen = m_plataforma.platform;
        qputenv("VECINARA_PLATFORM_HOST", m_origen.toUtf8());
        qputenv("VECINARA_PLATFORM_DOMAIN", "localhost");
        qputenv("VECINARA_DATA_DIR", m_home.filePath(QStringLiteral("data")).toUtf8());

        auto prefs = std::make_unique<MemoryPreferences>();
        prefs->values.insert(QStringLiteral("selected_language"), QStringLiteral("es"));
        Services::Slot<PreferencesStore>::set(std::move(prefs));
        Services::Slot<ExternalBrowser>::set(std::make_unique<RecordingExternalBrowser>());
        auto escritorio = std::make_unique<EscritorioGrabador>();
        m_escritorio = escritorio.get();
        Services::Slot<EscritorioArchivos>::set(std::move(escritorio));
        useFixedDesktopSettings(&m_desktop);
        DesktopWebviewScreen::setComprobadorBienvenida(
            [](std::function<void(bool)> r) { r(false); });

        m_engine = std::make_unique<QQmlEngine>();
        QString error;
        m_window = pantallaCompleta(*m_engine, error);
        QVERIFY2(m_window, qPrintable(error));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(web(principal()) != nullptr, 30000);
        // Nothing downloaded yet: the panel has not even been loaded.
        QVERIFY(!findItem(m_window->contentItem(), QStringLiteral("panelDescargas")));
        cargar(web(principal()), QStringLiteral("/descargas/"));
    }

    // A test that failed with the pop-up open does not leave it over the next one's page.
    void cleanup()
    {
        if (popup()) {
            screen()->cerrarVentana();
            QTRY_VERIFY(!popup());
        }
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_engine.reset();
    }

    // An attachment lands byte for byte under the server's name; the same one again beside it
    // as " (1)", the first left as it was.
    void anAttachmentIsSavedByteForByte()
    {
        const QByteArray esperado = bajar(QStringLiteral("/descargas/cuotas.csv"));
        QVERIFY(esperado.contains("María Núñez"));
        const int fila = descargar(principal(), QStringLiteral("csv"));
        QCOMPARE(estado(fila), int(Descargas::Terminada));
        QCOMPARE(nombre(fila), QStringLiteral("cuotas.csv"));
        QCOMPARE(leer(ruta(fila)), esperado);
        QCOMPARE(QFileInfo(ruta(fila)).absolutePath(), m_carpeta);

        const int segunda = descargar(principal(), QStringLiteral("csv"));
        QCOMPARE(estado(segunda), int(Descargas::Terminada));
        QCOMPARE(nombre(segunda), QStringLiteral("cuotas (1).csv"));
        QCOMPARE(leer(ruta(segunda)), esperado);
        QCOMPARE(leer(QDir(m_carpeta).filePath(QStringLiteral("cuotas.csv"))), esperado);
        QCOMPARE(archivos(),
            (QStringList { QStringLiteral("cuotas (1).csv"), QStringLiteral("cuotas.csv") }));
        // The panel came up with the first download, in the user's language.
        QQuickItem *panel = findItem(m_window->contentItem(), QStringLiteral("panelDescargas"));
        QVERIFY(panel && panel->isVisible());
    }

    // A link with a download attribute saves the page's file under the name the page gives.
    void aDownloadLinkSavesUnderThePagesName()
    {
        const int fila = descargar(principal(), QStringLiteral("recibo"));
        QCOMPARE(estado(fila), int(Descargas::Terminada));
        QCOMPARE(nombre(fila), QStringLiteral("recibo-marzo.pdf"));
        QCOMPARE(leer(ruta(fila)), bajar(QStringLiteral("/descargas/recibo.pdf")));
    }

    void hostileNamesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("enlace");
        QTest::addColumn<QString>("propuesto");
        QTest::newRow("climbing out") << "subeCarpetas"
                                      << "../../x/evil.sh";
        QTest::newRow("absolute") << "absoluta"
                                  << "/etc/passwd";
        QTest::newRow("hidden") << "oculta"
                                << ".bashrc";
        QTest::newRow("markup") << "marcado"
                                << "factura.pdf<font color='#FFFFFF'>.desktop";
        QTest::newRow("line breaks") << "saltos"
                                     << "uno<br>dos<hr>.txt";
    }

    void hostileNamesStayInTheFolder()
    {
        QFETCH(QString, enlace);
        QFETCH(QString, propuesto);
        const QStringList antes = todoEnCasa();
        const int fila = descargar(principal(), enlace);
        QCOMPARE(estado(fila), int(Descargas::Terminada));
        const QString guardado = nombre(fila);
        QVERIFY2(!guardado.contains(QLatin1Char('/')) && !guardado.contains(QLatin1Char('\\'))
                && !guardado.startsWith(QLatin1Char('.')) && !guardado.isEmpty(),
            qPrintable(guardado));
        QCOMPARE(QFileInfo(ruta(fila)).absolutePath(), m_carpeta);
        QCOMPARE(leer(ruta(fila)), "hostil: " + propuesto.toUtf8() + '\n');
        // The only new file anywhere in the test's home, outside the browser's own data.
        QStringList despues = todoEnCasa();
        for (const QString &f : antes)
            despues.removeOne(f);
        QCOMPARE(despues, QStringList { ruta(fila) });
        QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral("uno/x/evil.sh"))));
        // The panel shows the name as the text it is, on one line.
        QQuickItem *texto = findItem(filaEnPanel(guardado), QStringLiteral("nombreDescarga"));
        QVERIFY(texto);
        QCOMPARE(texto->property("text").toString(), guardado);
        QCOMPARE(texto->property("lineCount").toInt(), 1);
    }

    // What the page's script makes (blob:) is saved under the page's name; a data: link without
    // a name gets the fallback name with the type's extension.
    void scriptMadeDataIsSaved()
    {
        const int fila = descargar(principal(), QStringLiteral("blob"));
        QCOMPARE(estado(fila), int(Descargas::Terminada));
        QCOMPARE(nombre(fila), QStringLiteral("informe.csv"));
        QCOMPARE(
            leer(ruta(fila)), QStringLiteral("Propietario;Cuota\nMaría Núñez;120,50\n").toUtf8());

        const int datos = descargar(principal(), QStringLiteral("datos"));
        QCOMPARE(estado(datos), int(Descargas::Terminada));
        QCOMPARE(nombre(datos), QStringLiteral("descarga.csv"));
        QCOMPARE(leer(ruta(datos)), QByteArray("a;b\n1;2\n"));
    }

    // The pop-up's page downloads through the same list into the same folder.
    void aDownloadFromThePopupIsSaved()
    {
        screen()->abrirVentana(m_origen + QStringLiteral("/descargas/"));
        QTRY_VERIFY_WITH_TIMEOUT(web(popup()) != nullptr, 30000);
        esperarPagina(web(popup()), QStringLiteral("/descargas/"));
        const int fila = descargar(popup(), QStringLiteral("recibo"));
        QCOMPARE(estado(fila), int(Descargas::Terminada));
        QCOMPARE(nombre(fila), QStringLiteral("recibo-marzo (1).pdf"));
        QCOMPARE(leer(ruta(fila)), bajar(QStringLiteral("/descargas/recibo.pdf")));
        screen()->cerrarVentana();
        QTRY_VERIFY(!popup());
        esperarPagina(web(principal()), QStringLiteral("/descargas/"));
    }

    // A body that breaks off half-way leaves no file, and the panel says why.
    void aBodyThatBreaksOffLeavesNothing()
    {
        const QStringList antes = archivos();
        const int fila = descargar(principal(), QStringLiteral("cortada"));
        QCOMPARE(estado(fila), int(Descargas::Fallida));
        QTRY_COMPARE(archivos(), antes);
        const QString motivo
            = tabla(QStringLiteral("es")).value(QStringLiteral("descargas_error_red")).toString();
        QVERIFY(!motivo.isEmpty());
        QQuickItem *filaPanel = filaEnPanel(QStringLiteral("cortada.bin"));
        QVERIFY(filaPanel);
        QQuickItem *detalle = findItem(filaPanel, QStringLiteral("detalleDescarga"));
        QTRY_COMPARE(detalle->property("text").toString(), motivo);
        QVERIFY(detalle->isVisible());
        QVERIFY(!findItem(filaPanel, QStringLiteral("abrirDescarga"))->isVisible());
    }

    // Cancelled from the panel while it runs: nothing stays behind.
    void aCancelledDownloadLeavesNothing()
    {
        const QStringList antes = archivos();
        const int fila = empezar(principal(), QStringLiteral("lenta"));
        QTRY_VERIFY_WITH_TIMEOUT(dato(fila, Descargas::ProgresoRol).toDouble() > 0, 30000);
        // While it runs, its partial data is under a hidden name only.
        QTRY_VERIFY(todosLosArchivos().size() > antes.size());
        QCOMPARE(archivos(), antes);
        QQuickItem *filaPanel = filaEnPanel(QStringLiteral("lenta.bin"));
        QVERIFY(filaPanel);
        QTRY_VERIFY(!dato(fila, Descargas::DetalleRol).toString().isEmpty());
        clicEnItem(findItem(filaPanel, QStringLiteral("cancelarDescarga")));
        QTRY_COMPARE_WITH_TIMEOUT(estado(fila), int(Descargas::Cancelada), 20000);
        QTRY_COMPARE(todosLosArchivos(), antes);
    }

    // "Open" on a program shows it in its folder and never hands it to the desktop to open; a
    // document is opened.
    void openNeverRunsAProgram()
    {
        const int fila = descargar(principal(), QStringLiteral("instalar"));
        QCOMPARE(estado(fila), int(Descargas::Terminada));
        QCOMPARE(nombre(fila), QStringLiteral("instalar.sh"));
        QVERIFY(dato(fila, Descargas::EsProgramaRol).toBool());
        m_escritorio->abiertos.clear();
        m_escritorio->mostrados.clear();
        clicEnItem(
            findItem(filaEnPanel(QStringLiteral("instalar.sh")), QStringLiteral("abrirDescarga")));
        QTRY_COMPARE(m_escritorio->mostrados, QStringList { ruta(fila) });
        QVERIFY(m_escritorio->abiertos.isEmpty());

        const int csv = buscar(QStringLiteral("cuotas.csv"));
        QVERIFY(csv >= 0);
        clicEnItem(
            findItem(filaEnPanel(QStringLiteral("cuotas.csv")), QStringLiteral("abrirDescarga")));
        QTRY_COMPARE(m_escritorio->abiertos, QStringList { ruta(csv) });
        clicEnItem(
            findItem(filaEnPanel(QStringLiteral("cuotas.csv")), QStringLiteral("mostrarDescarga")));
        QTRY_COMPARE(m_escritorio->mostrados, (QStringList { ruta(fila), ruta(csv) }));
    }

    // A PDF the page opens is shown in the viewer, not downloaded.
    void aPdfOpenedStaysInTheViewer()
    {
        const int filas = Descargas::instance()->rowCount();
        QObject *vista = web(principal());
        vista->setProperty("url", QUrl(m_origen + QStringLiteral("/descargas/recibo.pdf")));
        QTRY_VERIFY_WITH_TIMEOUT(!vista->property("loading").toBool()
                && vista->property("url").toUrl().path() == QLatin1String("/descargas/recibo.pdf"),
            30000);
        QTRY_COMPARE(js(vista, QStringLiteral("document.contentType")).toString(),
            QStringLiteral("application/pdf"));
        QCOMPARE(Descargas::instance()->rowCount(), filas);
        cargar(vista, QStringLiteral("/descargas/"));
    }

    // The panel closes, comes back with the next download, and Control+J reaches it.
    void thePanelClosesAndComesBack()
    {
        QQuickItem *panel = findItem(m_window->contentItem(), QStringLiteral("panelDescargas"));
        QVERIFY(panel && panel->isVisible());
        clicEnItem(findItem(panel, QStringLiteral("cerrarDescargas")));
        QTRY_VERIFY(!panel->isVisible());
        enfocar(web(principal()));
        QTest::keyClick(m_window.get(), Qt::Key_J, Qt::ControlModifier);
        QTRY_VERIFY(panel->isVisible() && panel->hasActiveFocus());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!panel->isVisible());
        QTRY_VERIFY(web(principal())->property("activeFocus").toBool());
        descargar(principal(), QStringLiteral("csv"));
        QTRY_VERIFY(panel->isVisible());
    }

    // The panel goes by itself a few seconds after the last download ends, with the pointer
    // and the keyboard elsewhere; Control+J brings it back with the download in it. With
    // VECINARA_SCREENSHOT_DIR set, the finished download and the screen without the panel are
    // saved there.
    void thePanelGoesAfterTheLastDownload()
    {
        Descargas *descargas = Descargas::instance();
        descargas->setEsperaCierre(Descargas::kCierreMs);
        const auto restaurar = qScopeGuard([descargas] { descargas->setEsperaCierre(600000); });
        enfocar(web(principal()));
        const int fila = descargar(principal(), QStringLiteral("recibo"));
        QCOMPARE(estado(fila), int(Descargas::Terminada));
        QVERIFY(descargas->abierto());
        QQuickItem *panel = nullptr;
        QTRY_VERIFY((panel = findItem(m_window->contentItem(), QStringLiteral("panelDescargas")))
            && panel->isVisible());
        QVERIFY(!descargas->retenido());
        QMetaObject::invokeMethod(
            findItem(panel, QStringLiteral("listaDescargas")), "positionViewAtBeginning");
        captura(QStringLiteral("autoclose-1-finished.png"));

        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 4 * Descargas::kCierreMs);
        QVERIFY(!descargas->abierto());
        QVERIFY(web(principal())->property("activeFocus").toBool());
        captura(QStringLiteral("autoclose-2-gone.png"));

        QTest::keyClick(m_window.get(), Qt::Key_J, Qt::ControlModifier);
        QTRY_VERIFY(panel->isVisible() && panel->hasActiveFocus());
        QVERIFY(filaEnPanel(nombre(fila)));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!panel->isVisible());
        QTRY_VERIFY(web(principal())->property("activeFocus").toBool());
        descargas->setAbierto(true);
    }

    // A page that starts 200 downloads with no one's click: the first is saved, the next asks
    // once whether the site may download several files, and after "Block" nothing more is
    // saved and nothing is left half written; the window keeps drawing its frames meanwhile.
    // With VECINARA_SCREENSHOT_DIR set, the question is saved there.
    void aBurstWithoutAClickAsksOnce()
    {
        Descargas *descargas = Descargas::instance();
        QObject *vista = web(principal());
        const QStringList antes = todosLosArchivos();
        QVERIFY(!antes.contains(QStringLiteral("serie.csv")));

        // Every request that reaches the program, answered or not, every row, every question.
        int pedidas = 0;
        QStringList sitios;
        QObject escucha;
        connect(BrowserComponent::instance()->profile(), &QQuickWebEngineProfile::downloadRequested,
            &escucha, [&pedidas] { ++pedidas; });
        QSignalSpy filas(descargas, &QAbstractItemModel::rowsInserted);
        connect(descargas, &Descargas::preguntaChanged, &escucha,
            [&] { sitios.append(descargas->sitioPregunta()); });

        // Something always moving (in the page's white, out of the pictures), so that the window
        // draws every frame it can; a frame that takes long shows as a gap between two.
        QQmlComponent componente(m_engine.get());
        componente.setData("import QtQuick\nRectangle { width: 8; height: 8; color: 'white';"
                           " RotationAnimation on rotation { from: 0; to: 360; duration: 500;"
                           " loops: Animation.Infinite } }\n",
            QUrl());
        std::unique_ptr<QQuickItem> giro(qobject_cast<QQuickItem *>(componente.create()));
        QVERIFY2(giro, qPrintable(componente.errorString()));
        giro->setParentItem(m_window->contentItem());
        CuadrosVentana cuadros(m_window.get());
        QTRY_VERIFY(cuadros.cuantos() > 10);

        // No click or key of the user's vouches for what the page does next.
        QTRY_VERIFY_WITH_TIMEOUT(!AccionUsuario::reciente(), 10000);
        QTest::mouseMove(m_window.get(), QPoint(5, 5));
        const qsizetype inicio = cuadros.cuantos();
        QVERIFY(js(vista, QStringLiteral("rafaga(200), true")).toBool());

        QVERIFY(esperarEnBucle([&] { return !descargas->sitioPregunta().isEmpty(); }, 30000));
        QCOMPARE(descargas->sitioPregunta(), QUrl(m_origen).host());
        QQuickItem *panel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (panel = findItem(m_window->contentItem(), QStringLiteral("panelDescargas")))
                && panel->isVisible(),
            30000);
        QTRY_VERIFY(findItem(panel, QStringLiteral("preguntaDescargas"))->isVisible());
        QCOMPARE(findItem(panel, QStringLiteral("sitioPregunta"))->property("text").toString(),
            QUrl(m_origen).host());
        // Laid out and drawn where it now is before it is pressed.
        const qsizetype mostrada = cuadros.cuantos();
        QTRY_VERIFY(cuadros.cuantos() > mostrada + 2);
        captura(QStringLiteral("several-files-question.png"));
        clicEnItem(findItem(panel, QStringLiteral("bloquearDescargas")));
        QTRY_VERIFY(descargas->sitioPregunta().isEmpty());

        // The page asked the server for them. (The browser holds back a few of a burst, and
        // drops a few of the refused ones before the program hears of them.)
        const auto enServidor
            = [&] { return int(m_plataforma.log().count(QStringLiteral("/descargas/serie.csv"))); };
        esperarEnBucle([&] { return enServidor() >= 200; }, 30000);
        QVERIFY2(enServidor() >= 190, qPrintable(QString::number(enServidor())));
        QStringList esperado = antes + QStringList { QStringLiteral("serie.csv") };
        esperado.sort();
        esperarEnBucle(
            [&] { return todosLosArchivos() == esperado && descargas->enCurso() == 0; }, 30000);
        QCOMPARE(todosLosArchivos(), esperado);
        QVERIFY(pedidas > 1);
        QCOMPARE(filas.size(), 1);
        // The refused downloads hold nothing of the site's: the page still loads from it.
        QVERIFY(js(vista,
            QStringLiteral("window.cargadas = 0; for (var i = 0; i < 8; ++i)"
                           " fetch('/descargas/cuotas.csv?otra=' + i).then(function (r) {"
                           " return r.text(); }).then(function () { ++window.cargadas; }), true"))
                    .toBool());
        QVERIFY(esperarEnBucle(
            [&] { return js(vista, QStringLiteral("window.cargadas")).toInt() == 8; }, 30000));
        QCOMPARE(leer(QDir(m_carpeta).filePath(QStringLiteral("serie.csv"))),
            QByteArray("n;serie\n1;a\n"));
        // Asked once, and answered.
        QCOMPARE(sitios, (QStringList { QUrl(m_origen).host(), QString() }));
        QVERIFY(!findItem(panel, QStringLiteral("preguntaDescargas"))->isVisible());
        QCOMPARE(descargas->enCurso(), 0);

        const qint64 peor = cuadros.peor(inicio);
        // The figure in the log (the program keeps its own info messages out of it).
        qWarning("measured: longest frame during the burst %lld ms, over %lld frames", peor,
            qlonglong(cuadros.cuantos() - inicio));
        QVERIFY2(peor < kCuadroMaximoMs, qPrintable(QString::number(peor)));
    }

    // 150 downloads of one name that the user asked for (one action after another, as if each
    // were a click): no more than kMaxEnCurso run at once, the panel keeps no more than the last
    // kMaxTerminadas that ended, and each saved file has a name of its own.
    void aClickedBurstKeepsTheListBounded()
    {
        Descargas *descargas = Descargas::instance();
        // Neither the pointer nor the keyboard in the panel: what the user does is for the page.
        QTest::mouseMove(m_window.get(), QPoint(5, 5));
        enfocar(web(principal()));
        QTRY_VERIFY(!descargas->retenido());
        const QStringList antes = todosLosArchivos();
        QObject escucha;
        int filasMax = 0;
        int enCursoMax = 0;
        const auto mirar = [&] {
            filasMax = std::max(filasMax, descargas->rowCount());
            enCursoMax = std::max(enCursoMax, descargas->enCurso());
        };
        connect(descargas, &QAbstractItemModel::rowsInserted, &escucha, mirar);
        connect(descargas, &Descargas::enCursoChanged, &escucha, mirar);
        QTimer accion;
        connect(&accion, &QTimer::timeout, &escucha, [] { AccionUsuario::registrar(); });
        accion.start(100);
        AccionUsuario::registrar();

        const auto enServidor
            = [&] { return int(m_plataforma.log().count(QStringLiteral("/descargas/serie.csv"))); };
        const int pedidasAntes = enServidor();
        QVERIFY(js(web(principal()), QStringLiteral("rafaga(150), true")).toBool());
        esperarEnBucle([&] { return enServidor() >= pedidasAntes + 150; }, 60000);
        QVERIFY(esperarEnBucle(
            [&] {
                return descargas->enCurso() == 0
                    && todosLosArchivos().filter(QStringLiteral(".vecinara-")).isEmpty();
            },
            60000));
        accion.stop();

        QVERIFY2(filasMax <= Descargas::kMaxEnCurso + Descargas::kMaxTerminadas,
            qPrintable(QString::number(filasMax)));
        QVERIFY(enCursoMax <= Descargas::kMaxEnCurso);
        QCOMPARE(descargas->rowCount(), Descargas::kMaxTerminadas);
        // The new files: "serie (n).csv", each n once.
        QStringList nuevos = todosLosArchivos();
        for (const QString &f : antes)
            nuevos.removeOne(f);
        QVERIFY(nuevos.size() > Descargas::kMaxTerminadas);
        static const QRegularExpression serie(QStringLiteral("^serie \\((\\d+)\\)\\.csv$"));
        QSet<int> numeros;
        for (const QString &f : std::as_const(nuevos)) {
            const auto m = serie.match(f);
            QVERIFY2(m.hasMatch(), qPrintable(f));
            numeros.insert(m.captured(1).toInt());
            QCOMPARE(leer(QDir(m_carpeta).filePath(f)), QByteArray("n;serie\n1;a\n"));
        }
        QCOMPARE(numeros.size(), nuevos.size());
    }

    // One finished and one running download, in Spanish, light and dark, when pictures are asked
    // (VECINARA_SCREENSHOT_DIR); run alone ("tst_descargas_e2e screenshots") it shows those two.
    void screenshots()
    {
        const QString carpeta = qEnvironmentVariable("VECINARA_SCREENSHOT_DIR");
        if (carpeta.isEmpty())
            QSKIP("VECINARA_SCREENSHOT_DIR not set");
        // A finished one under the running one, also when this runs alone.
        if (!hayTerminada()) {
            const int recibo = descargar(principal(), QStringLiteral("recibo"));
            QCOMPARE(estado(recibo), int(Descargas::Terminada));
        }
        const int fila = empezar(principal(), QStringLiteral("lenta"));
        QTRY_VERIFY_WITH_TIMEOUT(dato(fila, Descargas::ProgresoRol).toDouble() > 0.01, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(
            dato(fila, Descargas::DetalleRol).toString().contains(QStringLiteral("/s")), 30000);
        // The running one at the top of the list, as it comes in, whatever the list showed.
        QVERIFY(filaEnPanel(QStringLiteral("lenta.bin")));
        QQuickItem *lista = findItem(m_window->contentItem(), QStringLiteral("listaDescargas"));
        QMetaObject::invokeMethod(lista, "positionViewAtBeginning");
        QTRY_COMPARE(lista->property("contentY").toReal(), lista->property("originY").toReal());
        for (const bool oscuro : { false, true }) {
            m_desktop->dark = oscuro;
            m_desktop->change();
            QTRY_COMPARE(findItem(m_window->contentItem(), QStringLiteral("tarjetaDescargas"))
                             ->property("color")
                             .value<QColor>(),
                oscuro ? QColor(0x1E293B) : QColor(0xFFFFFF));
            QTest::qWaitFor([] { return false; }, 300); // lets the new colours reach the screen
            QVERIFY(m_window->grabWindow().save(QDir(carpeta).filePath(
                QStringLiteral("panel-es-%1.png")
                    .arg(oscuro ? QStringLiteral("dark") : QStringLiteral("light")))));
        }
        m_desktop->dark = false;
        m_desktop->change();
        Descargas::instance()->cancelar(buscar(QStringLiteral("lenta.bin")));
        QTRY_COMPARE_WITH_TIMEOUT(
            estado(buscar(QStringLiteral("lenta.bin"))), int(Descargas::Cancelada), 20000);
    }

private:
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
    QVariant js(QObject *web, const QString &codigo)
    {
        return jsEnPagina(m_window.get(), web, codigo, 3000);
    }

    static QVariant dato(int fila, int rol)
    {
        Descargas *d = Descargas::instance();
        return d->data(d->index(fila), rol);
    }
    static int estado(int fila) { return dato(fila, Descargas::EstadoRol).toInt(); }
    static QString nombre(int fila) { return dato(fila, Descargas::NombreRol).toString(); }
    static QString ruta(int fila) { return dato(fila, Descargas::RutaRol).toString(); }
    static bool hayTerminada()
    {
        for (int i = 0; i < Descargas::instance()->rowCount(); ++i) {
            if (estado(i) == Descargas::Terminada)
                return true;
        }
        return false;
    }
    static int buscar(const QString &nombre)
    {
        for (int i = 0; i < Descargas::instance()->rowCount(); ++i) {
            if (TestDescargasE2e::nombre(i) == nombre)
                return i;
        }
        return -1;
    }

    // The files a user sees in the download folder (hidden ones left out), sorted.
    QStringList archivos() const { return QDir(m_carpeta).entryList(QDir::Files, QDir::Name); }
    QStringList todosLosArchivos() const
    {
        return QDir(m_carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // Every file in the test's home, outside the browser's and Qt's own folders.
    QStringList todoEnCasa() const
    {
        QStringList todo;
        QDirIterator it(
            m_home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (!f.startsWith(m_home.filePath(QStringLiteral("data")))
                && !f.startsWith(m_home.filePath(QStringLiteral("xdg-config"))))
                todo.append(f);
        }
        return todo;
    }

    // The same address fetched apart from the program, to compare.
    QByteArray bajar(const QString &ruta)
    {
        QNetworkAccessManager red;
        QNetworkReply *r = red.get(QNetworkRequest(QUrl(m_origen + ruta)));
        QEventLoop espera;
        connect(r, &QNetworkReply::finished, &espera, &QEventLoop::quit);
        espera.exec();
        r->deleteLater();
        return r->readAll();
    }

    // Clicks the element of the view's page and answers the row of the download it started.
    int empezar(QQuickItem *vista, const QString &id)
    {
        const int filas = Descargas::instance()->rowCount();
        m_window->requestActivate();
        // The page's coordinates are the page view's, which in the pop-up lies below its title.
        auto *pagina = qobject_cast<QQuickItem *>(web(vista));
        if (!clicEnElemento(m_window.get(), pagina, pagina, id))
            return -1;
        if (!QTest::qWaitFor([filas] { return Descargas::instance()->rowCount() > filas; }, 30000))
            return -1;
        return 0; // newest first
    }
    // Also waits for its end.
    int descargar(QQuickItem *vista, const QString &id)
    {
        const int fila = empezar(vista, id);
        if (fila < 0)
            return -1;
        if (!QTest::qWaitFor([fila] { return estado(fila) != Descargas::EnCurso; }, 60000)) {
            for (int i = 0; i < Descargas::instance()->rowCount(); ++i)
                qWarning() << "still running:" << nombre(i) << estado(i)
                           << dato(i, Descargas::DetalleRol);
        }
        return fila;
    }

    // The panel's row of that download, once the panel shows it.
    QQuickItem *filaEnPanel(const QString &nombre)
    {
        // Brought into the list's view first: the list scrolls once it is long.
        if (QQuickItem *lista = findItem(m_window->contentItem(), QStringLiteral("listaDescargas")))
            QMetaObject::invokeMethod(
                lista, "positionViewAtIndex", Q_ARG(int, buscar(nombre)), Q_ARG(int, 4));
        QQuickItem *encontrada = nullptr;
        QTest::qWaitFor(
            [&] {
                encontrada = buscarFila(
                    findItem(m_window->contentItem(), QStringLiteral("panelDescargas")), nombre);
                return encontrada != nullptr;
            },
            5000);
        return encontrada;
    }
    static QQuickItem *buscarFila(QQuickItem *desde, const QString &nombre)
    {
        if (!desde)
            return nullptr;
        if (desde->objectName() == QLatin1String("filaDescarga")
            && desde->property("nombre").toString() == nombre)
            return desde;
        const QList<QQuickItem *> hijos = desde->childItems();
        for (QQuickItem *hijo : hijos) {
            if (QQuickItem *f = buscarFila(hijo, nombre))
                return f;
        }
        return nullptr;
    }

    void esperarPagina(QObject *web, const QString &ruta)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!web->property("loading").toBool()
                && js(web,
                    QStringLiteral("location.href === %1 && document.readyState === 'complete'")
                        .arg(literalJs(m_origen + ruta)))
                       .toBool(),
            60000);
    }

    void cargar(QObject *web, const QString &ruta)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!web->property("loading").toBool(), 30000);
        web->setProperty("url", QUrl(m_origen + ruta));
        esperarPagina(web, ruta);
    }

    void enfocar(QObject *web)
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QMetaObject::invokeMethod(web, "forceActiveFocus");
        QTRY_VERIFY(web->property("activeFocus").toBool());
    }

    // The window as shown, into VECINARA_SCREENSHOT_DIR when pictures are asked.
    void captura(const QString &nombre)
    {
        const QString carpeta = qEnvironmentVariable("VECINARA_SCREENSHOT_DIR");
        if (carpeta.isEmpty())
            return;
        QTest::qWait(300); // pictures only: lets the last change reach the screen
        QVERIFY(m_window->grabWindow().save(QDir(carpeta).filePath(nombre)));
    }

    void clicEnItem(QQuickItem *item)
    {
        QVERIFY(item);
        QTRY_VERIFY(item->isVisible());
        const QPoint centro
            = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centro);
    }

    QTemporaryDir m_home;
    QString m_carpeta;
    SamplePlatformProcess m_plataforma;
    QString m_origen;
    EscritorioGrabador *m_escritorio = nullptr;
    FixedDesktopSettings *m_desktop = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

VECINARA_WEBENGINE_TEST_MAIN(TestDescargasE2e, QApplication)

#include "tst_descargas_e2e.moc"
