// SPDX-License-Identifier: MIT
// The print service against a CUPS scheduler of the test's own: the dialog driven through its
// controls, the job's options and document read back from the scheduler.
#include "cups_privado.h"
#include "dialogo_impresion.h"
#include "i18n/traducciones_provider.h"
#include "printing_fakes.h"
#include "root/notice_service.h"
#include "support/fakes.h"
#include "web/printing/cups_print_queue.h"
#include "web/printing/dialog_print_service.h"
#include "web/printing/puente_impresion.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPointer>
#include <QRasterWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Not a printable document, but every byte value in it: the queue must pass it on as it is.
QByteArray documento(qsizetype tamano = 300 * 1024)
{
    // The nine bytes of the header come first and count towards the size, so 300 * 1024 gives
    // exactly that many bytes in all. The contents depend only on the size.
    QByteArray bytes("%PDF-1.4\n");
    bytes.reserve(tamano);
    // The index is multiplied and shifted, then cut to its low byte: i = 1 gives 7919 >> 3 = 989,
    // stored as 221, and i = 2 gives 1979, stored as 187. At 100 MB the product no longer fits 32
    // bits, so the index has to be a 64-bit type.
    for (qsizetype i = 0; bytes.size() < tamano; ++i)
        bytes.append(char((i * 7919) >> 3));
    return bytes;
}

// The outcome of one request. It stays empty until the service calls back, which lets a test tell
// "still open" from each of the possible results.
struct Peticion {
    std::optional<ResultadoImpresion> resultado;
};

} // namespace

// QTest keeps the values of a data column as meta types, so both structures must be declared as
// such before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(EleccionImpresion)
Q_DECLARE_METATYPE(TrabajoImpresion)

class TestImpresionCups : public QObject {
    Q_OBJECT

private:
    // One scheduler serves the whole run and its jobs pile up from test to test. Tests therefore
    // note a queue's ids first and look at what was added, instead of expecting an empty queue.
    CupsPrivado m_cups;
    QRasterWindow m_ventana;

    // Starts a request through the real service and waits for its dialog.
    QPrintDialog *pedir(DialogPrintService &servicio, const QByteArray &pdf, Peticion &p)
    {
        servicio.imprimirPdf(pdf, QStringLiteral("Vecinara"), &m_ventana,
            [&p](ResultadoImpresion r) { p.resultado = r; });
        QPrintDialog *dialogo = nullptr;
        // On a timeout the macro executes a plain return, which does not compile in a function
        // that returns a pointer; the lambda takes that return. The failure is recorded but
        // pedir() still goes on and returns null, so callers must check the dialog before using
        // it.
        [&] { QTRY_VERIFY_WITH_TIMEOUT((dialogo = dialogoImpresionVisible()), 15000); }();
        return dialogo;
    }

    // Returns the lowest id that is not in `antes`, since trabajos() is sorted: with 1 and 2
    // before and 1, 2 and 3 now, it is 3. With nothing new it returns 0, which is why callers
    // check id > 0.
    int trabajoNuevo(const QString &cola, const QList<int> &antes) const
    {
        for (int id : m_cups.trabajos(cola))
            if (!antes.contains(id))
                return id;
        return 0;
    }

private Q_SLOTS:
    // QTest runs this after each test function and each data row, also after a failed one, so a
    // dialog left open cannot be taken for the next row's.
    void cleanup() { cerrarDialogosImpresion(); }

    void initTestCase()
    {
        // A skip in initTestCase skips all the tests of the class, not just this function.
        if (!CupsPrivado::puedeIniciar())
            QSKIP("A private CUPS scheduler needs root (CI and scripts/test run as root)");
        // Comes before the window and the first dialog because it sets the environment that leads
        // libcups to the private scheduler; a thread that had already read its settings would keep
        // the earlier ones.
        QVERIFY2(m_cups.iniciar(), qPrintable(m_cups.error()));
        Services::Slot<PreferencesStore>::set(std::make_unique<MemoryPreferences>());
        m_ventana.resize(400, 300);
        m_ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_ventana));
    }

    void theDialogsChoicesReachTheQueue_data()
    {
        QTest::addColumn<EleccionImpresion>("eleccion");
        QTest::addColumn<QVariantMap>("esperado"); // an empty value: the attribute is absent
        const auto base = QVariantMap { { QStringLiteral("job-name"), QStringLiteral("Vecinara") },
            { QStringLiteral("document-format"), QStringLiteral("application/pdf") } };
        // Adds the attributes common to all rows. Inserting one map into another overwrites equal
        // keys, so a row cannot give its own job-name or document-format.
        auto con = [&](QVariantMap m) {
            m.insert(base);
            return m;
        };
        QTest::newRow("two copies, pages 2-3")
            << EleccionImpresion { QStringLiteral("vecinara"), 2, true, 2, 3 }
            << con({ { QStringLiteral("copies"), QStringLiteral("2") },
                   { QStringLiteral("page-ranges"), QStringLiteral("2-3") },
                   { QStringLiteral("multiple-document-handling"),
                       QStringLiteral("separate-documents-collated-copies") },
                   { QStringLiteral("sides"), QStringLiteral("one-sided") } });
        // No range is given, so `desde` stays 0 and the dialog's range controls are left alone;
        // the attribute must then be missing from the job.
        QTest::newRow("uncollated")
            << EleccionImpresion { QStringLiteral("vecinara"), 3, false }
            << con({ { QStringLiteral("copies"), QStringLiteral("3") },
                   { QStringLiteral("page-ranges"), QString() },
                   { QStringLiteral("multiple-document-handling"),
                       QStringLiteral("separate-documents-uncollated-copies") },
                   { QStringLiteral("sides"), QStringLiteral("one-sided") } });
        // Orientation and paper must be absent here, not sent with default values: the user
        // changed neither, so the queue's own settings apply.
        QTest::newRow("untouched")
            << EleccionImpresion { QStringLiteral("vecinara") }
            << con({ { QStringLiteral("copies"), QStringLiteral("1") },
                   { QStringLiteral("page-ranges"), QString() },
                   { QStringLiteral("orientation-requested"), QString() },
                   { QStringLiteral("media"), QString() },
                   { QStringLiteral("sides"), QStringLiteral("one-sided") } });
    }

    void theDialogsChoicesReachTheQueue()
    {
        QFETCH(EleccionImpresion, eleccion);
        QFETCH(QVariantMap, esperado);
        DialogPrintService servicio(std::make_unique<CupsPrintQueue>());
        const QByteArray pdf = documento();
        // Taken before the request, as the new job is found by comparing with this list.
        const QList<int> antes = m_cups.trabajos(QStringLiteral("vecinara"));
        Peticion p;
        QPrintDialog *dialogo = pedir(servicio, pdf, p);
        QVERIFY(dialogo);
        // Over the window that asked.
        QCOMPARE(dialogo->windowHandle()->transientParent(), &m_ventana);
        QVERIFY(elegirEnDialogo(dialogo, eleccion));
        dialogo->accept();
        // The result arrives through the event loop, which this wait keeps running; a plain check
        // after accept() would come too early.
        QTRY_VERIFY_WITH_TIMEOUT(p.resultado.has_value(), 30000);
        QCOMPARE(*p.resultado, ResultadoImpresion::Enviado);

        const int id = trabajoNuevo(QStringLiteral("vecinara"), antes);
        QVERIFY(id > 0);
        const QVariantMap atributos = m_cups.atributos(id);
        // A key missing from the map reads as an empty string, so an empty expected value passes
        // only when the attribute is absent or empty. Attributes the row does not name are not
        // checked.
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
            QCOMPARE(atributos.value(it.key()).toString(), it.value().toString());
        // The spooled document must match byte for byte, which also shows that the chosen range
        // was sent as an option and not by cutting pages out of the PDF.
        QVERIFY(m_cups.documento(id) == pdf);
    }

    // The choices in the queue's own words; only what the user set beyond the defaults.
    void jobOptions_data()
    {
        QTest::addColumn<TrabajoImpresion>("trabajo");
        QTest::addColumn<QString>("opciones");
        // Each row stores a copy of `t`, so changing it afterwards does not alter the rows already
        // added.
        TrabajoImpresion t;
        QTest::newRow("defaults") << t << QStringLiteral("copies=1 sides=one-sided");
        t.copias = 2;
        t.paginas.addRange(2, 3);
        // A single page is written as a range of its own, hence "2-3,7-7". The collation option
        // appears in this row and not in the first because there is now more than one copy.
        t.paginas.addPage(7);
        QTest::newRow("copies and ranges")
            << t
            << QStringLiteral("copies=2 multiple-document-handling=separate-documents-collated-"
                              "copies page-ranges=2-3,7-7 sides=one-sided");
        t = {};
        // The automatic mode has to be settled from the orientation: with landscape it becomes the
        // short edge.
        t.duplex = QPrinter::DuplexAuto;
        t.orientacion = QPageLayout::Landscape;
        t.papel = QPageSize(QPageSize::Letter);
        QTest::newRow("landscape, auto duplex, letter")
            << t
            << QStringLiteral("copies=1 sides=two-sided-short-edge orientation-requested=4 "
                              "media=Letter");
        t = {};
        t.duplex = QPrinter::DuplexShortSide;
        t.orientacion = QPageLayout::Portrait;
        // Of these four only two get through: "job-billing" has no value, and "copies" is already
        // set by the job, so its 9 must not replace the 1. The others follow the choices in their
        // given order.
        t.otrasOpciones = { { "number-up", "2" }, { "job-billing", "" }, { "copies", "9" },
            { "ColorModel", "Gray" } };
        QTest::newRow("the dialog's other options, never over the choices")
            << t
            << QStringLiteral("copies=1 sides=two-sided-short-edge orientation-requested=3 "
                              "number-up=2 ColorModel=Gray");
    }

    void jobOptions()
    {
        QFETCH(TrabajoImpresion, trabajo);
        QFETCH(QString, opciones);
        QStringList texto;
        for (const auto &[clave, valor] : opcionesDeTrabajo(trabajo))
            texto << QString::fromUtf8(clave + '=' + valor);
        // The options are compared as one line, so an extra option or a different order fails as
        // well as a wrong value.
        QCOMPARE(texto.join(QLatin1Char(' ')), opciones);
    }

    // Orientation and paper go to the queue only where they differ from what the dialog showed.
    void onlyAChangedLayoutIsTheUsers_data()
    {
        QTest::addColumn<bool>("apaisado");
        QTest::addColumn<bool>("carta");
        QTest::newRow("untouched") << false << false;
        QTest::newRow("landscape") << true << false;
        QTest::newRow("other paper") << false << true;
    }

    void onlyAChangedLayoutIsTheUsers()
    {
        QFETCH(bool, apaisado);
        QFETCH(bool, carta);
        QPrinter printer;
        printer.setPrinterName(QStringLiteral("vecinara"));
        // Read after the printer is named, because a queue may bring its own paper, and before any
        // change below, because trabajoDesde() uses it as the reference for what the user altered.
        const QPageLayout inicial = printer.pageLayout();
        const QPageSize propio = inicial.pageSize();
        // The other paper must really differ from the queue's own or there would be no change to
        // detect: Letter normally, A5 when the queue already uses Letter.
        const QPageSize otro(propio.id() == QPageSize::Letter ? QPageSize::A5 : QPageSize::Letter);
        if (apaisado)
            printer.setPageOrientation(QPageLayout::Landscape);
        if (carta)
            printer.setPageSize(otro);
        const TrabajoImpresion t = trabajoDesde(printer, inicial);
        QCOMPARE(t.impresora, QStringLiteral("vecinara"));
        QCOMPARE(t.orientacion.has_value(), apaisado);
        QCOMPARE(t.papel.has_value(), carta);
        // Compares the dimensions and not the name, so the same paper under another name also
        // matches.
        if (carta)
            QVERIFY(t.papel->isEquivalentTo(otro));
    }

    void refusedJobs_data()
    {
        QTest::addColumn<QString>("cola");
        QTest::addColumn<int>("copias");
        QTest::newRow("stopped queue") << QStringLiteral("parada") << 1;
        QTest::newRow("queue that takes no jobs") << QStringLiteral("rechaza") << 1;
        QTest::newRow("no such printer") << QStringLiteral("fantasma") << 1;
        // This queue does take jobs, so the number of copies is the only reason left for the
        // refusal.
        QTest::newRow("bad copies") << QStringLiteral("vecinara") << 100000;
    }

    void refusedJobs()
    {
        QFETCH(QString, cola);
        QFETCH(int, copias);
        const QList<int> antes = m_cups.trabajos(cola);
        // Goes straight to the queue, with no dialog or service: enviar() returns its answer, so
        // nothing has to be waited for.
        CupsPrintQueue queue;
        TrabajoImpresion t;
        t.impresora = cola;
        t.copias = copias;
        const EnvioImpresion envio = queue.enviar(t, QStringLiteral("Vecinara"), documento());
        QVERIFY(!envio.aceptado);
        QVERIFY(!envio.motivo.isEmpty());
        // trabajos() also lists finished jobs, so one that was created and then cancelled or
        // aborted would show up here. For the unknown printer both lists are empty.
        QCOMPARE(m_cups.trabajos(cola), antes);
    }

    // Where a printer cannot take the PDF as it is, its pages are drawn for it: here onto a CUPS
    // queue, which must receive every page under the job's name and with the user's copies.
    void drawnPagesReachTheChosenPrinter()
    {
        const QList<int> antes = m_cups.trabajos(QStringLiteral("vecinara"));
        QBuffer origen;
        origen.open(QIODevice::WriteOnly);
        {
            // The writer and the painter live in their own block because the PDF is completed only
            // when painting ends; origen.data() is whole after both are gone.
            QPdfWriter escritor(&origen);
            QPainter pintor(&escritor);
            for (int i = 0; i < 3; ++i) {
                // A writer starts with its first page already open, so three pages take two calls.
                if (i > 0)
                    escritor.newPage();
                pintor.drawText(QPoint(100, 100), QStringLiteral("Página %1").arg(i + 1));
            }
        }
        TrabajoImpresion t;
        t.impresora = QStringLiteral("vecinara");
        t.copias = 2;
        // Unlike CupsPrintQueue, this queue draws the pages, so it needs a PDF that can really be
        // rendered; the bytes of documento() would not do.
        PageDrawingPrintQueue cola;
        QVERIFY(cola.enviar(t, QStringLiteral("Vecinara"), origen.data()).aceptado);
        const int id = trabajoNuevo(QStringLiteral("vecinara"), antes);
        QVERIFY(id > 0);
        QCOMPARE(m_cups.atributos(id).value(QStringLiteral("job-name")).toString(),
                 QStringLiteral("Vecinara"));
        // The copies travel as a job attribute. The document itself must still have 3 pages, as
        // checked below, and not 6.
        QCOMPARE(m_cups.atributos(id).value(QStringLiteral("copies")).toString(),
                 QStringLiteral("2"));
        // Declared before the QPdfDocument that reads from it, so it is destroyed after it.
        QBuffer recibido;
        recibido.setData(m_cups.documento(id));
        recibido.open(QIODevice::ReadOnly);
        QPdfDocument documento;
        documento.load(&recibido);
        // Loading from a device may finish later, so the status is awaited before the pages are
        // counted.
        QTRY_COMPARE(documento.status(), QPdfDocument::Status::Ready);
        QCOMPARE(documento.pageCount(), 3);

        t.impresora = QStringLiteral("fantasma");
        QVERIFY(!cola.enviar(t, QStringLiteral("Vecinara"), origen.data()).aceptado);

        // Pages the document does not have: refused, and nothing reaches the queue.
        t.impresora = QStringLiteral("vecinara");
        t.paginas.addRange(7, 9);
        const QList<int> antesDelFallo = m_cups.trabajos(QStringLiteral("vecinara"));
        QVERIFY(!cola.enviar(t, QStringLiteral("Vecinara"), origen.data()).aceptado);
        QCOMPARE(m_cups.trabajos(QStringLiteral("vecinara")), antesDelFallo);
    }

    // A dialog over a window embedded in another (the program inside the host's frame) sits
    // over the top-level window and blocks the embedded one; a service that goes closes its
    // open dialogs, which end as cancelled.
    void theDialogIsModalOverTheTopLevelWindowAndGoesWithTheService()
    {
        QRasterWindow marco;
        marco.resize(400, 300);
        // A child of `marco`, as an embedded program would be. The request names this inner
        // window, which is why the test calls the service itself: pedir() always passes m_ventana.
        QRasterWindow contenido(&marco);
        contenido.setGeometry(0, 0, 400, 300);
        marco.show();
        QVERIFY(QTest::qWaitForWindowExposed(&marco));
        // Held by pointer so that the test can destroy the service while its dialog is still open.
        auto servicio = std::make_unique<DialogPrintService>(makePrintQueue());
        Peticion p;
        servicio->imprimirPdf(documento(), QStringLiteral("Vecinara"), &contenido,
            [&p](ResultadoImpresion r) { p.resultado = r; });
        QPrintDialog *dialogo = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialogo = dialogoImpresionVisible()), 15000);
        QCOMPARE(dialogo->windowHandle()->transientParent(), &marco);
        QCOMPARE(dialogo->windowModality(), Qt::WindowModal);
        QCOMPARE(QGuiApplication::modalWindow(), dialogo->windowHandle());
        QPointer<QPrintDialog> vigilado(dialogo);
        servicio.reset();
        // No events are processed since reset(), so the dialog must be deleted by the service's
        // destructor itself; a deletion left for later would fail here. The same holds for the
        // cancelled result below.
        QVERIFY(!vigilado);
        QCOMPARE(p.resultado, ResultadoImpresion::Cancelado);
    }

    // The whole way from the bridge: only a refusal is reported, in the current language.
    void theUserHearsOnlyOfARefusal_data()
    {
        // The case doubles as the name of the queue to choose, except for "cancelar" and
        // "archivo", which the test handles apart.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<ResultadoImpresion>("resultado");
        QTest::newRow("sent") << QStringLiteral("vecinara") << ResultadoImpresion::Enviado;
        QTest::newRow("cancelled") << QStringLiteral("cancelar") << ResultadoImpresion::Cancelado;
        QTest::newRow("stopped queue") << QStringLiteral("parada") << ResultadoImpresion::Rechazado;
        QTest::newRow("queue gone meanwhile")
            << QStringLiteral("temporal") << ResultadoImpresion::Rechazado;
        QTest::newRow("file in a missing folder")
            << QStringLiteral("archivo") << ResultadoImpresion::Rechazado;
    }

    void theUserHearsOnlyOfARefusal()
    {
        QFETCH(QString, caso);
        QFETCH(ResultadoImpresion, resultado);
        // The bridge is not handed a service, so the one it is to use is registered in the slot
        // before the request is made.
        Services::Slot<PrintService>::set(
            std::make_unique<DialogPrintService>(std::make_unique<CupsPrintQueue>()));
        NoticeService avisos;
        rootNavigatorKey().attach(&avisos);
        QSignalSpy mostrados(&avisos, &NoticeService::avisoSolicitado);
        // Fixes the language to Spanish, on which the notice text expected below depends.
        TraduccionesProvider traducciones(QStringLiteral("es"));
        PuenteImpresion puente(&traducciones);
        const QList<int> antes = m_cups.trabajos(QStringLiteral("vecinara"));

        std::optional<ResultadoImpresion> fin;
        puente.imprimirPdf(documento(), &m_ventana, [&](ResultadoImpresion r) { fin = r; });
        QPrintDialog *dialogo = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialogo = dialogoImpresionVisible()), 15000);
        if (caso == QLatin1String("cancelar")) {
            dialogo->reject();
        } else {
            const bool archivo = caso == QLatin1String("archivo");
            QVERIFY(elegirEnDialogo(dialogo,
                { archivo ? QString() : caso, 1, true, 0, 0, "noDuplex",
                    QStringLiteral("/nonexistent-folder/vecinara.pdf") }));
            // The order matters: the queue must still exist when it is picked in the dialog, and
            // be gone by the time the dialog is accepted, so that the refusal comes from sending
            // the job.
            if (caso == QLatin1String("temporal"))
                QVERIFY(m_cups.quitarCola(caso));
            dialogo->accept();
        }
        QTRY_VERIFY_WITH_TIMEOUT(fin.has_value(), 30000);
        QCOMPARE(*fin, resultado);
        if (resultado == ResultadoImpresion::Rechazado) {
            QCOMPARE(mostrados.size(), 1);
            QCOMPARE(
                mostrados.first().first().toString(), QStringLiteral("No se ha podido imprimir"));
        } else {
            QCOMPARE(mostrados.size(), 0);
        }
        // Only the row that sends to "vecinara" may add a job there; a cancelled, refused or file
        // request must leave its count as it was.
        QCOMPARE(m_cups.trabajos(QStringLiteral("vecinara")).size(),
            antes.size() + (caso == QLatin1String("vecinara") ? 1 : 0));
        // `avisos` is a local object, so the key lets go of it before it goes out of scope.
        rootNavigatorKey().attach(nullptr);
        Services::Slot<PrintService>::reset();
    }

    void printingToAFileWritesTheBytesUnchanged()
    {
        QTemporaryDir dir;
        const QString archivo = dir.filePath(QStringLiteral("informe.pdf"));
        DialogPrintService servicio(std::make_unique<CupsPrintQueue>());
        const QByteArray pdf = documento();
        Peticion p;
        QPrintDialog *dialogo = pedir(servicio, pdf, p);
        QVERIFY(dialogo);
        // Copies and a range do not change the file: it is the document the page sent.
        QVERIFY(elegirEnDialogo(dialogo, { QString(), 2, true, 2, 3, "noDuplex", archivo }));
        dialogo->accept();
        QTRY_VERIFY_WITH_TIMEOUT(p.resultado.has_value(), 30000);
        QCOMPARE(*p.resultado, ResultadoImpresion::Enviado);
        QFile escrito(archivo);
        QVERIFY(escrito.open(QIODevice::ReadOnly));
        QVERIFY(escrito.readAll() == pdf);
    }

    // While a 100 MB job travels to the scheduler, the window's own timer keeps its pace.
    void theWindowKeepsAnsweringWhileALargeJobTravels()
    {
        DialogPrintService servicio(std::make_unique<CupsPrintQueue>());
        const QByteArray pdf = documento(100 * 1024 * 1024);
        const QList<int> antes = m_cups.trabajos(QStringLiteral("vecinara"));
        Peticion p;
        QPrintDialog *dialogo = pedir(servicio, pdf, p);
        QVERIFY(dialogo);
        QVERIFY(elegirEnDialogo(dialogo, { QStringLiteral("vecinara") }));

        constexpr int kPeriodo = 10;
        QTimer pulso;
        // The timer runs on the window's own thread, so a tick that comes late shows how long that
        // thread was kept from handling events.
        pulso.setInterval(kPeriodo);
        QElapsedTimer reloj;
        qint64 ultimo = 0, mayorHueco = 0;
        int pulsos = 0;
        QObject::connect(&pulso, &QTimer::timeout, &m_ventana, [&] {
            const qint64 ahora = reloj.elapsed();
            mayorHueco = std::max(mayorHueco, ahora - ultimo);
            ultimo = ahora;
            ++pulsos;
            m_ventana.update();
        });
        // `ultimo` starts at 0, so the first gap is measured from this moment. Clock and timer
        // both start before accept(), so any stall caused by accepting is measured too.
        reloj.start();
        pulso.start();
        dialogo->accept();
        QTRY_VERIFY_WITH_TIMEOUT(p.resultado.has_value(), 120000);
        const qint64 duracion = reloj.elapsed();
        pulso.stop();
        QCOMPARE(*p.resultado, ResultadoImpresion::Enviado);
        const int id = trabajoNuevo(QStringLiteral("vecinara"), antes);
        QVERIFY(id > 0);
        // The job must have arrived whole; otherwise a short transfer could pass for a responsive
        // window.
        QCOMPARE(m_cups.documento(id).size(), pdf.size());
        qInfo("100 MB job: %lld ms, %d ticks, longest gap %lld ms", duracion, pulsos, mayorHueco);
        // Generous bounds for a busy machine; a window blocked by the job would see one gap as
        // long as the whole transfer.
        QVERIFY2(mayorHueco < 1000, qPrintable(QString::number(mayorHueco)));
        // Complements the gap check, which sees one long stall but not many short ones. At least a
        // quarter of the ideal ticks is required: a transfer of 4000 ms would ideally give 400, so
        // 100 are enough.
        QVERIFY(pulsos >= duracion / kPeriodo / 4);
    }
};

QTEST_MAIN(TestImpresionCups)
#include "tst_impresion_cups.moc"
