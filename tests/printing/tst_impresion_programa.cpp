// SPDX-License-Identifier: MIT
// The real program printing and saving the way pages built on report and print libraries ask
// it to, against the sample platform, driven by keys as a person would: a window the page
// writes and prints, a hidden frame holding a PDF, a hidden frame with a part of the page. Each
// opens the system's print dialog; accepted, the job reaches a CUPS scheduler of the test's own,
// where its document is read back: the PDF byte for byte as served, a written document with its
// own words only and its pages. Also: a page opening windows in a loop gets a few, files the
// page's script makes are saved, and a foreign page that prints by itself every two seconds
// does not open the user's browser.
#include "cups_privado.h"
#include "web/programa_paginas.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

namespace {

constexpr int kEspera = ProgramaPaginas::kEspera;

// What pdftotext and pdfinfo (poppler) read of a PDF.
struct LecturaPdf {
    QString texto;
    int paginas = 0;
};

LecturaPdf leerPdf(const QByteArray &pdf)
{
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("trabajo.pdf"));
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return {};
    f.close();
    LecturaPdf r;
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), { archivo, QStringLiteral("-") });
    texto.waitForFinished(30000);
    r.texto = QString::fromUtf8(texto.readAllStandardOutput());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { archivo });
    info.waitForFinished(30000);
    static const QRegularExpression paginas(
        QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    r.paginas = paginas.match(QString::fromUtf8(info.readAllStandardOutput())).captured(1).toInt();
    return r;
}

QByteArray bajar(const QString &url)
{
    QNetworkAccessManager red;
    std::unique_ptr<QNetworkReply> reply(red.get(QNetworkRequest(QUrl(url))));
    QSignalSpy fin(reply.get(), &QNetworkReply::finished);
    fin.wait(30000);
    return reply->readAll();
}

QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestImpresionPrograma : public QObject {
    Q_OBJECT

    CupsPrivado m_cups;
    bool m_conCups = false;
    SamplePlatformProcess m_plataforma;
    ProgramaPaginas m_p { m_plataforma, QStringLiteral("/pruebas/impresion") };

    [[nodiscard]] QString descargas() const
    {
        return m_p.home().filePath(QStringLiteral("Descargas"));
    }

    // The key's print: the print dialog shows over the program; accepted with its default
    // queue, its job's document as the scheduler keeps it. A key that may be pressed again until
    // the dialog shows (Control+P: a second press adds no dialog) is `repetible`; `captura`
    // names the picture of the window with the dialog over it, taken when the test is asked for
    // pictures.
    QByteArray imprimir(const QString &tecla, bool repetible = false, const QString &captura = {})
    {
        const QList<int> antes = m_cups.trabajos(QStringLiteral("vecinara"));
        std::optional<X11Windows::Window> dialogo;
        const auto visible
            = [&] { return (dialogo = ventanaVisible(kTituloDialogoImpresion)).has_value(); };
        bool mostrado = false;
        for (int intento = 0; !mostrado && intento < (repetible ? 10 : 1); ++intento) {
            if (!m_p.teclear({ tecla }))
                return {};
            mostrado = QTest::qWaitFor(visible, repetible ? 6000 : 60000);
        }
        if (!mostrado) {
            qWarning() << "no print dialog for" << tecla;
            return {};
        }
        if (const QString carpeta = qEnvironmentVariable("VECINARA_SCREENSHOT_DIR");
            !carpeta.isEmpty() && !captura.isEmpty()) {
            // Once the dialog has drawn itself.
            QTest::qWait(1000);
            PantallaX11::mover(m_p.ventana().frame.bottomRight());
            PantallaX11::capturar(m_p.ventana().frame).save(QDir(carpeta).filePath(captura));
        }
        // The dialog's default button prints to the queue it opened with; a click on the
        // dialog's edge first gives it the keyboard.
        PantallaX11::clic(dialogo->frame.topLeft() + QPoint(6, 6));
        PantallaX11::teclear(dialogo->frame.topLeft() + QPoint(6, 6), { QStringLiteral("Return") });
        int id = 0;
        // The job's document, once the scheduler has it whole: a PDF to its end, no longer
        // growing.
        QByteArray documento;
        const bool hecho = QTest::qWaitFor(
            [&] {
                for (int n : m_cups.trabajos(QStringLiteral("vecinara")))
                    if (!antes.contains(n))
                        id = n;
                if (id == 0)
                    return false;
                const QByteArray ahora = m_cups.documento(id);
                return ahora.trimmed().endsWith("%%EOF")
                    && std::exchange(documento, ahora) == ahora;
            },
            60000);
        if (!hecho)
            qWarning() << "no job for" << tecla << id;
        // Without a window manager the keyboard stays with the dialog's window once it has gone:
        // a click gives it back to the page, as a person would.
        PantallaX11::clic(m_p.ventana().frame.topLeft() + QPoint(600, 500));
        if (!m_p.asegurarTeclado())
            qWarning() << "the page takes no keys after the print of" << tecla;
        return hecho ? documento : QByteArray();
    }

    // Files in the download folder, by name.
    [[nodiscard]] QStringList guardados() const
    {
        QStringList r = QDir(descargas()).entryList(QDir::Files | QDir::Hidden);
        r.sort();
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (CupsPrivado::puedeIniciar()) {
            QVERIFY2(m_cups.iniciar(), qPrintable(m_cups.error()));
            m_conCups = true;
        }
        QVERIFY(m_plataforma.start());
        // The program's download folder, and its default print queue, are the test's own.
        const QString config = m_p.home().filePath(QStringLiteral("xdg-config"));
        QVERIFY(QDir().mkpath(config));
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"" + descargas().toUtf8() + "\"\n");
        dirs.close();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        extra.insert(QStringLiteral("PRINTER"), QStringLiteral("vecinara"));
        QVERIFY(m_p.iniciar(extra));
    }

    void cleanup()
    {
        // A case that failed shows what the platform saw last, and leaves no dialog behind.
        if (QTest::currentTestFailed())
            qWarning().noquote() << m_plataforma.log().right(3000);
        for (const X11Windows::Window &v : X11Windows::findAllByTitle(kTituloDialogoImpresion))
            X11Windows::requestClose(v.id);
        QVERIFY(QTest::qWaitFor([] { return dialogosImpresionVisibles() == 0; }, kEspera));
    }

    void cleanupTestCase() { m_p.cerrar(); }

    // A window the page opens with no address, writes and prints (as a data table's "Print"
    // does, a moment later or at once, then closes): its document is printed, with its print
    // styles, and not the page around it.
    void aWrittenWindowPrintsItsDocument_data()
    {
        QTest::addColumn<QString>("tecla");
        QTest::newRow("printed a moment later") << "v";
        QTest::newRow("printed at once") << "w";
    }

    void aWrittenWindowPrintsItsDocument()
    {
        QFETCH(QString, tecla);
        if (!m_conCups)
            QSKIP("A private CUPS scheduler needs root (CI and scripts/test run as root)");
        const LecturaPdf impreso = leerPdf(imprimir(tecla));
        QVERIFY2(
            impreso.texto.contains(QStringLiteral("Informe de cuotas")), qPrintable(impreso.texto));
        QVERIFY(impreso.texto.contains(QStringLiteral("Tesorería fila 12")));
        QVERIFY(!impreso.texto.contains(QStringLiteral("Panel de administración")));
        QVERIFY(!impreso.texto.contains(QStringLiteral("Nota solo para la pantalla")));
        QCOMPARE(impreso.paginas, 1);
        QCOMPARE(m_p.valores(QStringLiteral("ventana")).last(), QStringLiteral("si"));
    }

    // A long table written in such a window: every row, over its sheets, 14 rows to an A4 sheet.
    void aLongWrittenTableKeepsItsPages()
    {
        if (!m_conCups)
            QSKIP("A private CUPS scheduler needs root (CI and scripts/test run as root)");
        const LecturaPdf impreso = leerPdf(imprimir(QStringLiteral("l")));
        QCOMPARE(impreso.paginas, 50);
        QVERIFY(
            impreso.texto.contains(QRegularExpression(QStringLiteral("Tesorería fila 1(?!\\d)"))));
        QVERIFY(impreso.texto.contains(QStringLiteral("Tesorería fila 700")));
    }

    // A hidden frame holding a PDF, made in memory or at its own address, printed from its load
    // handler: the PDF goes to the queue as it was served.
    void aFramedPdfPrintsAsServed_data()
    {
        QTest::addColumn<QString>("tecla");
        QTest::addColumn<QString>("pdf");
        QTest::newRow("made in memory") << "f"
                                        << "/documentos/informe.pdf?mb=1";
        QTest::newRow("its own address") << "g"
                                         << "/descargas/recibo.pdf";
    }

    void aFramedPdfPrintsAsServed()
    {
        QFETCH(QString, tecla);
        QFETCH(QString, pdf);
        if (!m_conCups)
            QSKIP("A private CUPS scheduler needs root (CI and scripts/test run as root)");
        const QByteArray servido = bajar(m_plataforma.platform + pdf);
        QVERIFY(servido.startsWith("%PDF-"));
        const QByteArray impreso = imprimir(tecla);
        QCOMPARE(impreso.size(), servido.size());
        QVERIFY(impreso == servido);
    }

    // A hidden frame with a part of the page (a receipt), written as srcdoc, through
    // document.write or at an address of its own: only the receipt is printed.
    void aFramedPartOfThePagePrintsOnlyIt_data()
    {
        QTest::addColumn<QString>("tecla");
        QTest::newRow("srcdoc") << "m";
        QTest::newRow("written") << "n";
        QTest::newRow("own address") << "o";
    }

    void aFramedPartOfThePagePrintsOnlyIt()
    {
        QFETCH(QString, tecla);
        if (!m_conCups)
            QSKIP("A private CUPS scheduler needs root (CI and scripts/test run as root)");
        const LecturaPdf impreso = leerPdf(imprimir(tecla));
        QVERIFY2(
            impreso.texto.contains(QStringLiteral("Recibo de cuota")), qPrintable(impreso.texto));
        QVERIFY(impreso.texto.contains(QStringLiteral("Importe: 120,50 euros")));
        QVERIFY(!impreso.texto.contains(QStringLiteral("Panel de administración")));
        QCOMPARE(impreso.paginas, 1);
    }

    // Control+P on a report the page wrote as its own document (made in memory, no web
    // address): the dialog shows over it, and the job holds the report as the engine lays it
    // out, every sheet of it.
    void controlPPrintsAWrittenReport()
    {
        if (!m_conCups)
            QSKIP("A private CUPS scheduler needs root (CI and scripts/test run as root)");
        const qsizetype listos = m_p.valores(QStringLiteral("informe")).size();
        QVERIFY(m_p.teclear({ QStringLiteral("r") }));
        QTRY_VERIFY_WITH_TIMEOUT(m_p.valores(QStringLiteral("informe")).size() > listos, kEspera);
        const LecturaPdf impreso = leerPdf(imprimir(
            QStringLiteral("ctrl+p"), true, QStringLiteral("print-dialog-written-report.png")));
        QCOMPARE(impreso.paginas, 3);
        QVERIFY2(
            impreso.texto.contains(QStringLiteral("Informe de cuotas")), qPrintable(impreso.texto));
        QVERIFY(impreso.texto.contains(QStringLiteral("Tesorería fila 41")));
        // Backspace takes the report back to the page that wrote it.
        m_p.contarPintada();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return m_p.veces(QStringLiteral("GET /pintada")) >= m_p.pintadas()
                    || (m_p.teclear({ QStringLiteral("BackSpace") }), false);
            },
            kEspera));
        QVERIFY(m_p.asegurarTeclado());
    }

    // A page that opens 100 windows with no address in a loop gets a few, and the program keeps
    // answering: the page sees the next key at once. Its windows go when it leaves: the page
    // loaded again gets as many again.
    void aHundredWindowsLeaveAFew()
    {
        for (int vez = 1; vez <= 2; ++vez) {
            QVERIFY(m_p.teclear({ QStringLiteral("c") }));
            QTRY_VERIFY_WITH_TIMEOUT(
                m_p.valores(QStringLiteral("abiertas")).size() == vez, kEspera);
            const int abiertas = m_p.valores(QStringLiteral("abiertas")).constLast().toInt();
            QVERIFY2(abiertas >= 1 && abiertas <= 4, qPrintable(QString::number(abiertas)));
            QCOMPARE(abiertas, m_p.valores(QStringLiteral("abiertas")).constFirst().toInt());
            QElapsedTimer reloj;
            reloj.start();
            QVERIFY(m_p.asegurarTeclado());
            QVERIFY2(reloj.elapsed() < 5000, qPrintable(QString::number(reloj.elapsed())));
            QVERIFY(m_p.recargar());
        }
    }

    // A file the page's script makes and saves through a link it adds and clicks (blob:), and a
    // data: link with a name: both land in the download folder under their names.
    void scriptMadeFilesAreSaved_data()
    {
        QTest::addColumn<QString>("tecla");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QByteArray>("contenido");
        QTest::newRow("blob") << "x"
                              << "cuotas.csv"
                              << QStringLiteral("Propietario;Cuota\nMaría Núñez;120,50\n").toUtf8();
        QTest::newRow("data") << "y"
                              << "saldo.txt" << QByteArray("Saldo: 1.250,00\n");
    }

    void scriptMadeFilesAreSaved()
    {
        QFETCH(QString, tecla);
        QFETCH(QString, nombre);
        QFETCH(QByteArray, contenido);
        const QString ruta = QDir(descargas()).filePath(nombre);
        QVERIFY(m_p.teclear({ tecla }));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ruta), kEspera);
        QTRY_COMPARE_WITH_TIMEOUT(leer(ruta), contenido, kEspera);
        // Saved, nothing opened in its place: the page stays.
        QVERIFY(m_p.lanzadas().isEmpty());
        QVERIFY(m_p.asegurarTeclado());
    }

    // A foreign page in the pop-up that calls print() every 2 s, with no user action: in 20 s it
    // opens the user's browser three times at most.
    void aForeignPageCannotKeepOpeningTheBrowser()
    {
        const qsizetype antes = m_p.lanzadas().size();
        QVERIFY(m_p.teclear({ QStringLiteral("a") }));
        QTRY_VERIFY_WITH_TIMEOUT(
            m_plataforma.log().contains(QStringLiteral("foreign GET /pruebas/imprime-cada-2s")),
            kEspera);
        const auto pedidas = [this] {
            return int(m_plataforma.log().count(QStringLiteral("foreign GET /pruebas/impresa")));
        };
        const int antesPedidas = pedidas();
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < 20000) {
            QVERIFY2(m_p.lanzadas().size() - antes <= 3, qPrintable(m_p.lanzadas().join(u' ')));
            QTest::qWait(250);
        }
        // The page did ask, some ten times.
        QVERIFY2(pedidas() - antesPedidas >= 9, qPrintable(QString::number(pedidas())));
        QVERIFY2(m_p.lanzadas().size() - antes <= 3, qPrintable(m_p.lanzadas().join(u' ')));
        QVERIFY(m_p.cerrarVentanaEmergente());
    }
};

QTEST_GUILESS_MAIN(TestImpresionPrograma)
#include "tst_impresion_programa.moc"
