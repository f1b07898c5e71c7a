// SPDX-License-Identifier: MIT
// Print messages: how they are read, and what the bridge does with each form; the hidden windows
// a page writes to print.
#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "printing_fakes.h"
#include "root/notice_service.h"
#include "support/fakes.h"
#include "web/printing/impresion.h"
#include "web/printing/puente_impresion.h"
#include "web/printing/ventanas_ocultas.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

// Drives the print bridge with messages such as a page would send and checks three outcomes: a job
// in a recording print service, an address in a recording browser, or a notice to the user.
// Message text is built from small JSON helpers, decoded by Impresion and then acted on by
// PuenteImpresion, with the sending page passed beside it because origin, view and recent user
// action decide what is allowed. The fakes sit in the global Services slots and are renewed before
// every test function and table row, so counts start from zero. Tests about time put in a manual
// clock and take it out again. VentanasOcultas is tested alone, through its signals and callbacks.
Q_DECLARE_METATYPE(PoliticaPagina::Vista)

namespace {

// JSON written with single quotes, which keeps the tables readable.
QString json(const char *text)
{
    // Every single quote becomes a double one, so a table text cannot hold an apostrophe.
    // Backslashes pass through untouched: "\\n" in the C++ source reaches the JSON reader as the
    // escape \n.
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

// Builds the compact form, with no spaces and with tipo before datos. The tests of in-place
// decoding and of long messages rely on exactly this layout; a space added here would send them to
// the general reader.
QString pdfMessage(const QByteArray &bytes)
{
    return json("{'tipo':'pdf','datos':'%1'}").arg(QString::fromLatin1(bytes.toBase64()));
}

// The page that sent the messages of these tests: the platform's, in the main view, printing by
// itself.
const QUrl kPagina(QStringLiteral("https://app.example/es/recibo?id=4"));
// The last value is the recent user action. It is false here, so requests from this page are
// subject to the pause that follows a cancelled or failed print.
const PoliticaPagina::Pagina kPlataforma { kPagina, {}, PoliticaPagina::Vista::Principal, false,
    false };
// The same page printing as the user asked: never paused.
const PoliticaPagina::Pagina kPedida { kPagina, {}, PoliticaPagina::Vista::Principal, false, true };

} // namespace

// Qt Test runs each private slot as a test, and a slot with the same name plus _data fills its
// table first. A new test needs only a new slot here.
class TestPuenteImpresion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("VECINARA_PLATFORM_HOST", "https://app.example");
        Services::Slot<PreferencesStore>::set(std::make_unique<MemoryPreferences>());
    }

    // Runs before every test function and every table row. It also repairs what single tests leave
    // behind: an emptied print service slot, or a notice area detached with attach(nullptr).
    void init()
    {
        auto service = std::make_unique<RecordingPrintService>();
        // The plain pointer has to be taken before the move, since the slot owns the fake from
        // then on. It stays valid until the slot is set again or reset.
        m_service = service.get();
        Services::Slot<PrintService>::set(std::move(service));
        auto browser = std::make_unique<RecordingExternalBrowser>();
        m_browser = browser.get();
        Services::Slot<ExternalBrowser>::set(std::move(browser));
        m_notices = std::make_unique<NoticeService>();
        rootNavigatorKey().attach(m_notices.get());
    }

    // An empty pdf column stands for "no PDF expected". That is unambiguous because a message with
    // empty datos does not parse at all.
    void parsing_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<QVariant>("pagina"); // invalid: none

        // The length is given because the zero byte at index 9 would end a plain C string there.
        // The text has 19 bytes, so the twentieth is the literal's own terminator, which must
        // survive decoding too.
        const QByteArray bytes("%PDF-1.4\n\x00\xff\x80 binary", 20);
        QTest::newRow("pdf with data") << pdfMessage(bytes) << true << bytes << QVariant();
        QTest::newRow("pdf, empty datos") << json("{'tipo':'pdf','datos':''}") << false << QByteArray() << QVariant();
        QTest::newRow("pdf, no datos") << json("{'tipo':'pdf'}") << false << QByteArray() << QVariant();
        QTest::newRow("pdf, datos not text") << json("{'tipo':'pdf','datos':12}") << false << QByteArray() << QVariant();
        QTest::newRow("pdf, invalid base64") << json("{'tipo':'pdf','datos':'JVBE*Rg=='}") << false << QByteArray()
                                             << QVariant();
        // The ñ takes two bytes in UTF-8, and neither belongs to the base64 alphabet.
        QTest::newRow("pdf, non-latin base64") << json("{'tipo':'pdf','datos':'JVBERñ=='}") << false << QByteArray()
                                               << QVariant();
        // One base64 character carries 6 bits, less than a byte, so a lone one left over cannot be
        // decoded.
        QTest::newRow("pdf, one character") << json("{'tipo':'pdf','datos':'J'}") << false << QByteArray() << QVariant();
        // JVBE and Ri0x decode to "%PDF-1", and the ninth character is left alone. The compact row
        // and the spaced one below take different readers, which must agree on refusing it.
        QTest::newRow("pdf, character after the last group")
            << json("{'tipo':'pdf','datos':'JVBERi0xx'}") << false << QByteArray() << QVariant();
        QTest::newRow("pdf, character after the last group, spaced")
            << json("{ 'tipo' : 'pdf', 'datos' : 'JVBERi0xx' }") << false << QByteArray() << QVariant();
        // Beyond one slice of the plain form's reader.
        QByteArray grande;
        // The i / 256 term shifts the pattern from one block of 256 bytes to the next, so a slice
        // that is lost, repeated or swapped changes the result. The 200000 bytes become 266668
        // base64 characters.
        for (int i = 0; i < 200000; ++i)
            grande.append(char(i * 13 + i / 256));
        QTest::newRow("large pdf") << pdfMessage(grande) << true << grande << QVariant();
        QString relleno = pdfMessage(grande);
        // Four characters are added, so datos keeps a length that is a multiple of four: 266668
        // becomes 266672. A check of the length alone would pass; the reader has to notice padding
        // that is followed by more data.
        relleno.insert(relleno.size() / 2 & ~3, QStringLiteral("QQ=="));
        QTest::newRow("large pdf, padding inside")
            << relleno << false << QByteArray() << QVariant();
        // The decoded bytes are just "%PDF", too short a header to be printed. Parsing accepts
        // them all the same, because whether the bytes are a PDF is judged later, by the bridge.
        QTest::newRow("pdf, spaces between fields")
            << json("{ 'tipo' : 'pdf', 'datos' : 'JVBERg==' }") << true << QByteArray("%PDF")
            << QVariant();
        // JSON may write a slash as \/, so datos is really P/8=. Its values 15, 63 and 60 give the
        // bytes 0x3F, which is '?', and 0xFF. Decoding the raw text without undoing the escape
        // would meet a backslash.
        QTest::newRow("pdf, escaped slash") << json("{'tipo':'pdf','datos':'P\\/8='}") << true
                                            << QByteArray("?\xff") << QVariant();
        QTest::newRow("pdf, fields the other way round")
            << json("{'datos':'JVBERg==','tipo':'pdf'}") << true << QByteArray("%PDF")
            << QVariant();
        // Padding may be left out: the two characters Rg hold 12 bits, enough for the final F.
        // Contrast the single leftover character above, which is refused.
        QTest::newRow("pdf, missing padding") << json("{'tipo':'pdf','datos':'JVBERg'}") << true
                                              << QByteArray("%PDF") << QVariant();
        // The escape turns into a real line break inside datos. Some base64 readers skip those;
        // this one must refuse it.
        QTest::newRow("pdf, line break in datos") << json("{'tipo':'pdf','datos':'JVBE\\nRg=='}")
                                                  << false << QByteArray() << QVariant();
        QTest::newRow("pagina with url") << json("{'tipo':'pagina','url':'https://a.example/x'}") << true
                                         << QByteArray() << QVariant(QStringLiteral("https://a.example/x"));
        // A page message without an address still parses, with neither a PDF nor a page in the
        // result. The bridge then has nothing to open and stays silent.
        QTest::newRow("pagina without url") << json("{'tipo':'pagina'}") << true << QByteArray() << QVariant();
        QTest::newRow("pagina, url not text") << json("{'tipo':'pagina','url':5}") << true << QByteArray() << QVariant();
        // Only tipo 'pdf' is special here: an unknown or missing tipo is read as a page message,
        // and its url is kept.
        QTest::newRow("unknown tipo, http url") << json("{'tipo':'otro','url':'http://a.example/'}") << true
                                                << QByteArray() << QVariant(QStringLiteral("http://a.example/"));
        QTest::newRow("missing tipo") << json("{'url':'http://a.example/'}") << true << QByteArray()
                                      << QVariant(QStringLiteral("http://a.example/"));
        QTest::newRow("not json") << QStringLiteral("tipo=pdf") << false << QByteArray() << QVariant();
        // The outermost value has to be an object, so a valid PDF message wrapped in an array is
        // refused.
        QTest::newRow("array") << json("[{'tipo':'pdf','datos':'JVBERg=='}]") << false << QByteArray() << QVariant();
        QTest::newRow("string") << json("'https://a.example/'") << false << QByteArray() << QVariant();
        QTest::newRow("empty") << QString() << false << QByteArray() << QVariant();
    }

    void parsing()
    {
        QFETCH(QString, message);
        QFETCH(bool, parsed);
        QFETCH(QByteArray, pdf);
        QFETCH(QVariant, pagina);
        const std::optional<Impresion> result = Impresion::desde(message);
        QCOMPARE(result.has_value(), parsed);
        // Rows that expect no result end here; going on would read an empty optional.
        if (!result)
            return;
        QCOMPARE(result->pdf.has_value(), !pdf.isEmpty());
        if (result->pdf)
            QCOMPARE(*result->pdf, pdf);
        QCOMPARE(result->pagina.has_value(), pagina.isValid());
        if (result->pagina)
            QCOMPARE(*result->pagina, pagina.toString());
    }

    // A large document must not exist twice: the page's own form is decoded in the message's
    // memory, and a message someone else still holds is left as it was.
    void thePagesFormIsDecodedInItsOwnMemory()
    {
        // The 100000 bytes make a message of over 133000 characters, well past the limit for other
        // forms, so only the reader of the compact form can have handled it.
        QByteArray bytes;
        for (int i = 0; i < 100000; ++i)
            bytes.append(char(i * 31 + i / 7));
        QByteArray mensaje = pdfMessage(bytes).toUtf8();
        // constData() does not detach, so this is the address of the message's real buffer. After
        // the move the pointer is only compared, not read.
        const char *memoria = mensaje.constData();
        const std::optional<Impresion> propia = Impresion::desde(std::move(mensaje));
        QVERIFY(propia && propia->pdf);
        QCOMPARE(*propia->pdf, bytes);
        // Equal addresses prove that the decoded bytes were written over the base64 text from its
        // first byte on. That works because four characters read yield at most three bytes
        // written.
        QCOMPARE(propia->pdf->constData(), memoria);

        const QByteArray compartido = pdfMessage(bytes).toUtf8();
        // This copy shares its buffer with compartido, so the decoder does not hold the only
        // reference and must write somewhere else.
        const QByteArray copia = compartido;
        const std::optional<Impresion> ajena = Impresion::desde(compartido);
        QVERIFY(ajena && ajena->pdf);
        QCOMPARE(*ajena->pdf, bytes);
        QCOMPARE(compartido, pdfMessage(bytes).toUtf8());
        // Had decoding made compartido detach, the two addresses would differ even with equal
        // contents. The line above checks the contents, this one the sharing.
        QCOMPARE(copia.constData(), compartido.constData());
    }

    // The bytes after the header run through all 256 values, zero included, so any step that
    // treated them as text would show. The bridge also has no translations here: passing null must
    // not stop a job.
    void aPdfReachesThePrintServiceUnchanged()
    {
        QByteArray bytes("%PDF-1.7\n");
        for (int i = 0; i < 70000; ++i)
            bytes.append(char(i * 7));
        PuenteImpresion bridge(nullptr);
        QWindow ventana;
        bridge.imprimir(pdfMessage(bytes).toUtf8(), &ventana, kPlataforma);
        QCOMPARE(m_service->jobs.size(), 1);
        QCOMPARE(m_service->jobs.first().pdf, bytes);
        QCOMPARE(m_service->jobs.first().nombre, QStringLiteral("Vecinara"));
        QCOMPARE(m_service->jobs.first().ventana, &ventana);
        QVERIFY(m_browser->opened.isEmpty());
    }

    // The system's queue reports a job's progress; the program speaks only when it was refused.
    void onlyARefusedJobIsReported_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<ResultadoImpresion>("resultado");
        QTest::addColumn<QString>("notice"); // empty: none
        QTest::newRow("sent") << "es" << ResultadoImpresion::Enviado << QString();
        QTest::newRow("cancelled") << "es" << ResultadoImpresion::Cancelado << QString();
        QTest::newRow("refused, es") << "es" << ResultadoImpresion::Rechazado
                                     << QStringLiteral("No se ha podido imprimir");
        QTest::newRow("refused, it") << "it" << ResultadoImpresion::Rechazado
                                     << QStringLiteral("Impossibile stampare");
    }

    void onlyARefusedJobIsReported()
    {
        QFETCH(QString, idioma);
        QFETCH(ResultadoImpresion, resultado);
        QFETCH(QString, notice);
        TraduccionesProvider traducciones(idioma);
        PuenteImpresion bridge(&traducciones);
        QSignalSpy notices(m_notices.get(), &NoticeService::avisoSolicitado);
        m_service->resultado = resultado;
        std::optional<ResultadoImpresion> fin;
        // Calls the bridge below the message level, with bytes already decoded and a callback for
        // the outcome. The fake finishes the job before the call returns, which is why fin can be
        // checked at once without running the event loop.
        bridge.imprimirPdf(QByteArrayLiteral("%PDF-1.4"), nullptr,
                           [&](ResultadoImpresion r) { fin = r; });
        // fin starts empty, so this fails both on a wrong outcome and on a callback that was not
        // called.
        QCOMPARE(fin, resultado);
        QCOMPARE(notices.count(), notice.isEmpty() ? 0 : 1);
        if (!notice.isEmpty())
            QCOMPARE(notices.first().first().toString(), notice);
    }

    // Without a print service the request cannot be carried out: the user is told.
    void withoutAPrintServiceTheUserIsTold()
    {
        // Leaves the slot empty and destroys the fake, so m_service must not be used in the rest
        // of this test. init() installs a new one for the next.
        Services::Slot<PrintService>::reset();
        TraduccionesProvider traducciones(QStringLiteral("en"));
        PuenteImpresion bridge(&traducciones);
        QSignalSpy notices(m_notices.get(), &NoticeService::avisoSolicitado);
        bridge.imprimir(pdfMessage("%PDF-1.4").toUtf8(), nullptr, kPlataforma);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().first().toString(), QStringLiteral("Could not print"));
    }

    void thePageOpensInTheBrowserWithANoticeInTheCurrentLanguage_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("notice");
        QTest::newRow("es yes") << "es" << true << QStringLiteral("Abriendo la página en el navegador para imprimirla…");
        QTest::newRow("es no") << "es" << false << QStringLiteral("No se ha podido imprimir");
        QTest::newRow("en yes") << "en" << true << QStringLiteral("Opening the page in your browser to print it…");
        QTest::newRow("en no") << "en" << false << QStringLiteral("Could not print");
        QTest::newRow("it yes") << "it" << true << QStringLiteral("Apertura della pagina nel browser per stamparla…");
        QTest::newRow("it no") << "it" << false << QStringLiteral("Impossibile stampare");
    }

    void thePageOpensInTheBrowserWithANoticeInTheCurrentLanguage()
    {
        QFETCH(QString, idioma);
        QFETCH(bool, answer);
        QFETCH(QString, notice);
        TraduccionesProvider traducciones(QStringLiteral("es"));
        // The provider starts in Spanish and is switched afterwards, so the notice must follow the
        // current language and not the one given to the constructor.
        traducciones.setIdioma(idioma);
        PuenteImpresion bridge(&traducciones);
        m_browser->answer = answer;
        QSignalSpy notices(m_notices.get(), &NoticeService::avisoSolicitado);
        bridge.imprimir(
            json("{'tipo':'pagina','url':'https://app.example/es/recibo?id=4&p=1'}").toUtf8(),
            nullptr, kPlataforma);
        // The address opened has &p=1, which the sending page's own address lacks. What counts is
        // that both share an origin, not that they are equal, and the query must arrive intact.
        QCOMPARE(m_browser->opened, QList<QUrl>{QUrl(QStringLiteral("https://app.example/es/recibo?id=4&p=1"))});
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().first().toString(), notice);
        QVERIFY(m_service->jobs.isEmpty());
    }

    // Only the sending page's own web address is opened. One that means nothing outside the
    // program (a page made in memory, a file, a text that only looks like an address) tells the
    // user it could not print; another site's address is dropped, as is a message without one.
    void onlyThePagesOwnAddressIsOpened_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("errorNotice");
        QTest::newRow("blob") << json("{'tipo':'pagina','url':'blob:https://app.example/1-2'}")
                              << true;
        QTest::newRow("data") << json("{'tipo':'pagina','url':'data:text/html,x'}") << true;
        QTest::newRow("file") << json("{'tipo':'pagina','url':'file:///etc/passwd'}") << true;
        // The scheme is matched as written, in lower case, so this text is refused with a notice
        // although a browser would take it as the same site.
        QTest::newRow("capital scheme")
            << json("{'tipo':'pagina','url':'HTTPS://app.example/'}") << true;
        QTest::newRow("relative") << json("{'tipo':'pagina','url':'/es/recibo'}") << true;
        QTest::newRow("http-like scheme")
            << json("{'tipo':'pagina','url':'httpx://app.example/'}") << true;
        QTest::newRow("no host") << json("{'tipo':'pagina','url':'http:recibo'}") << true;
        QTest::newRow("unparsable") << json("{'tipo':'pagina','url':'http://exa mple/'}") << true;
        QTest::newRow("another site")
            << json("{'tipo':'pagina','url':'https://evil.example/'}") << false;
        // An origin is scheme, host and port together. This row changes the scheme and the next
        // one the port; either is enough to make it another site.
        QTest::newRow("same host, plain http")
            << json("{'tipo':'pagina','url':'http://app.example/es/recibo'}") << false;
        QTest::newRow("same host, another port")
            << json("{'tipo':'pagina','url':'https://app.example:8443/es/recibo'}") << false;
        QTest::newRow("empty url") << json("{'tipo':'pagina','url':''}") << false;
        QTest::newRow("no url") << json("{'tipo':'pagina'}") << false;
    }

    void onlyThePagesOwnAddressIsOpened()
    {
        QFETCH(QString, message);
        QFETCH(bool, errorNotice);
        TraduccionesProvider traducciones(QStringLiteral("en"));
        PuenteImpresion bridge(&traducciones);
        QSignalSpy notices(m_notices.get(), &NoticeService::avisoSolicitado);
        bridge.imprimir(message.toUtf8(), nullptr, kPlataforma);
        QVERIFY(m_browser->opened.isEmpty());
        QVERIFY(m_service->jobs.isEmpty());
        QCOMPARE(notices.count(), errorNotice ? 1 : 0);
        if (errorNotice)
            QCOMPARE(notices.first().first().toString(), QStringLiteral("Could not print"));
        // Without the sending page nothing is opened either.
        bridge.imprimir(json("{'tipo':'pagina','url':'https://app.example/'}").toUtf8(), nullptr,
            PoliticaPagina::Pagina {});
        QVERIFY(m_browser->opened.isEmpty());
    }

    // A page that prints again and again opens one tab every two seconds at most.
    void pageOpeningsAreSpacedOut()
    {
        auto reloj = std::make_unique<ManualClock>();
        ManualClock *r = reloj.get();
        Services::Slot<Clock>::set(std::move(reloj));
        // Runs on every way out of the function, a failed check included. init() does not touch
        // the clock, so a manual one left behind would stop time for the tests that follow. The
        // guard is declared before the bridge and so acts after the bridge is gone.
        const auto restaurar = qScopeGuard([] { Services::Slot<Clock>::reset(); });
        PuenteImpresion bridge(nullptr);
        const QByteArray pagina = json("{'tipo':'pagina','url':'https://app.example/a'}").toUtf8();
        // Each step is added to the clock before the request, giving the times 0, 1, 1999, 2000,
        // 2001, 4501, 6500 and 6501. The page opens at 0, 2000, 4501 and 6501. The two seconds
        // count from the last opening, so refused requests do not prolong the wait, and exactly
        // 2000 ms is enough.
        const QList<qint64> pasos { 0, 1, 1998, 1, 1, 2500, 1999, 1 };
        QList<bool> abiertas;
        for (qint64 paso : pasos) {
            r->advance(paso);
            const qsizetype antes = m_browser->opened.size();
            bridge.imprimir(pagina, nullptr, kPlataforma);
            abiertas.append(m_browser->opened.size() > antes);
        }
        QCOMPARE(abiertas, (QList<bool> { true, false, false, true, false, true, false, true }));
    }

    // A stranger's page opens the user's browser only right after a user action; the platform's
    // own page in the main view needs none.
    void aStrangersPageOpensTheBrowserOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("pagina");
        // The metatype declaration at the top of the file is there so that this enum can travel
        // through a test table.
        QTest::addColumn<PoliticaPagina::Vista>("vista");
        QTest::addColumn<bool>("accion");
        QTest::addColumn<bool>("abierta");
        const auto P = PoliticaPagina::Vista::Principal;
        const auto E = PoliticaPagina::Vista::Emergente;
        const QString app = QStringLiteral("https://app.example/es/recibo");
        const QString ajena = QStringLiteral("http://127.0.0.2:8472/informe");
        QTest::newRow("platform, main view") << app << P << false << true;
        // Being the platform's page is not enough by itself: in a pop-up it needs a user action
        // just as a foreign page does.
        QTest::newRow("platform, pop-up") << app << E << false << false;
        QTest::newRow("platform, pop-up, asked") << app << E << true << true;
        QTest::newRow("foreign, pop-up") << ajena << E << false << false;
        QTest::newRow("foreign, pop-up, asked") << ajena << E << true << true;
    }

    void aStrangersPageOpensTheBrowserOnlyWhenAsked()
    {
        QFETCH(QString, pagina);
        QFETCH(PoliticaPagina::Vista, vista);
        QFETCH(bool, accion);
        QFETCH(bool, abierta);
        PuenteImpresion bridge(nullptr);
        const QString mensaje = json("{'tipo':'pagina','url':'%1'}").arg(pagina);
        // The message names the sending page's own address, so the origin rule is met in every row
        // and only the view and the user action can decide.
        bridge.imprimir(mensaje.toUtf8(), nullptr, { QUrl(pagina), {}, vista, false, accion });
        QCOMPARE(m_browser->opened, abierta ? QList<QUrl> { QUrl(pagina) } : QList<QUrl> {});
    }

    // After each print the user cancelled or that failed, requests no user action made wait a
    // pause: 2 s, then twice as long each time up to a minute; a job sent ends it. The user's
    // own requests never wait, and another origin has a pause of its own.
    void unaskedRequestsWaitAGrowingPause()
    {
        auto reloj = std::make_unique<ManualClock>();
        ManualClock *r = reloj.get();
        Services::Slot<Clock>::set(std::move(reloj));
        const auto restaurar = qScopeGuard([] { Services::Slot<Clock>::reset(); });
        // Makes the fake keep each job open until terminar() ends it, so that the test chooses how
        // every print finishes.
        m_service->retener = true;
        PuenteImpresion bridge(nullptr);
        const QByteArray pdf = pdfMessage("%PDF-1.4 x").toUtf8();
        const PoliticaPagina::Pagina ajena { QUrl(QStringLiteral("http://127.0.0.2:8472/a")), {},
            PoliticaPagina::Vista::Emergente, false, false };
        PoliticaPagina::Pagina pedida = ajena;
        pedida.accionReciente = true;
        // Asks once; answers whether the print service got it, and ends it as told.
        const auto pedir = [&](const PoliticaPagina::Pagina &p, ResultadoImpresion fin) {
            const qsizetype antes = m_service->jobs.size();
            bridge.imprimir(pdf, nullptr, p);
            if (m_service->jobs.size() == antes)
                return false;
            m_service->terminar(antes, fin);
            return true;
        };
        QVERIFY(pedir(ajena, ResultadoImpresion::Cancelado));
        // Each round tries 1 ms before the pause ends, then exactly at its end, and the cancel
        // there starts the next one. After 32000 ms doubling would give 64000, but the limit is
        // 60000; it is listed twice to show that it stays there. The try that was held back
        // neither restarts nor lengthens the pause.
        for (const qint64 pausa : { 2000, 4000, 8000, 16000, 32000, 60000, 60000 }) {
            r->advance(pausa - 1);
            QVERIFY2(
                !pedir(ajena, ResultadoImpresion::Cancelado), qPrintable(QString::number(pausa)));
            // Another origin's requests are not held back.
            QVERIFY(pedir(kPlataforma, ResultadoImpresion::Enviado));
            r->advance(1);
            QVERIFY2(
                pedir(ajena, ResultadoImpresion::Cancelado), qPrintable(QString::number(pausa)));
        }
        // The user's own request goes ahead in a pause; its cancel lengthens it too.
        r->advance(60000);
        // This job is sent, so the count starts afresh: the cancel on the next line brings a pause
        // of 2000 ms, not 60000.
        QVERIFY(pedir(ajena, ResultadoImpresion::Enviado));
        QVERIFY(pedir(ajena, ResultadoImpresion::Cancelado));
        r->advance(1000);
        QVERIFY(!pedir(ajena, ResultadoImpresion::Cancelado));
        // The user's request passes 1000 ms into the 2000 ms pause. Its cancel doubles the pause
        // to 4000 ms counted from now, which the steps of 3999 and 1 confirm.
        QVERIFY(pedir(pedida, ResultadoImpresion::Cancelado));
        r->advance(3999);
        QVERIFY(!pedir(ajena, ResultadoImpresion::Cancelado));
        r->advance(1);
        // A refused job counts as a cancelled one; a job sent ends the pause.
        QVERIFY(pedir(ajena, ResultadoImpresion::Rechazado));
        r->advance(7999);
        QVERIFY(!pedir(ajena, ResultadoImpresion::Enviado));
        QVERIFY(pedir(pedida, ResultadoImpresion::Enviado));
        QVERIFY(pedir(ajena, ResultadoImpresion::Enviado));
    }

    // A document the engine renders: printed as the PDF it renders to, one at a time per window;
    // one that cannot be rendered, or never is, tells the user and frees the window.
    void aRenderedDocumentIsPrinted()
    {
        m_service->retener = true;
        TraduccionesProvider traducciones(QStringLiteral("en"));
        PuenteImpresion bridge(&traducciones);
        QSignalSpy notices(m_notices.get(), &NoticeService::avisoSolicitado);
        QWindow ventana;
        // Holds the completion callbacks the bridge hands out, in order of request. The test plays
        // the renderer by calling them when and with what it likes.
        QList<PuenteImpresion::Renderizado> pedidos;
        const auto renderizar
            = [&](PuenteImpresion::Renderizado fin) { pedidos.append(std::move(fin)); };
        // True means that the request was taken and the window is now busy. kPedida carries a user
        // action, so no pause can interfere with what this test checks.
        QVERIFY(bridge.imprimirRenderizado(&ventana, kPedida, renderizar));
        // While it renders, the window is printing: the page's next request adds nothing.
        QVERIFY(!bridge.imprimirRenderizado(&ventana, kPedida, renderizar));
        bridge.imprimir(pdfMessage("%PDF-1.4 y").toUtf8(), &ventana, kPedida);
        QCOMPARE(pedidos.size(), 1);
        QVERIFY(m_service->jobs.isEmpty());
        // Finishing the render is what creates the job, and the window stays busy until that job
        // ends as well. Hence the terminar() call below before the next request.
        pedidos.takeFirst()(QByteArray("%PDF-1.7 rendered"));
        QCOMPARE(m_service->jobs.size(), 1);
        QCOMPARE(m_service->jobs.first().pdf, QByteArray("%PDF-1.7 rendered"));
        QCOMPARE(m_service->jobs.first().ventana, &ventana);
        QCOMPARE(notices.count(), 0);
        m_service->terminar(0, ResultadoImpresion::Enviado);

        QVERIFY(bridge.imprimirRenderizado(&ventana, kPedida, renderizar));
        // No PDF means the rendering failed: the user is told, no job is made, and the window is
        // free again without any call to terminar().
        pedidos.takeFirst()(std::nullopt);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().first().toString(), QStringLiteral("Could not print"));
        QCOMPARE(m_service->jobs.size(), 1);

        // A renderer that never answers is given up; a late answer prints nothing.
        bridge.setPlazoRenderizado(50);
        QVERIFY(bridge.imprimirRenderizado(&ventana, kPedida, renderizar));
        // Runs the event loop until the second notice arrives, which lets the limit expire. The
        // callback of the abandoned render stays first in pedidos.
        QTRY_COMPARE(notices.count(), 2);
        QVERIFY(bridge.imprimirRenderizado(&ventana, kPedida, renderizar));
        // Answers the abandoned render while a newer one holds the same window. It must neither
        // print nor free the window or finish the newer request, which the next answer shows is
        // still alive. No event loop runs in between, so the newer one cannot run out of time.
        pedidos.takeFirst()(QByteArray("%PDF-1.7 late"));
        QCOMPARE(m_service->jobs.size(), 1);
        pedidos.takeFirst()(QByteArray("%PDF-1.7 in time"));
        QCOMPARE(m_service->jobs.size(), 2);
    }

    // A page gets a few hidden windows at a time; a document being rendered ends once, with
    // its PDF, without one when rendering failed, and without one when its view goes first.
    void hiddenWindowsAreFewAndEndTheirRenders()
    {
        VentanasOcultas ocultas;
        QSignalSpy activa(&ocultas, &VentanasOcultas::activaChanged);
        QSignalSpy todas(&ocultas, &VentanasOcultas::cerrarTodasPedido);
        // Leaving a page that has no hidden windows asks for nothing to be closed.
        ocultas.paginaDejada();
        QCOMPARE(todas.count(), 0);
        for (int i = 0; i < VentanasOcultas::kMaximo; ++i)
            QVERIFY(ocultas.reservar());
        QVERIFY(!ocultas.reservar());
        // The signal tells of the change from no windows to some, so it comes once however many
        // places are reserved.
        QCOMPARE(activa.count(), 1);
        // Gives back one place, and null serves for a window that has no render to end. Exactly
        // one more reservation then fits.
        ocultas.cerrada(nullptr);
        QVERIFY(ocultas.reservar());
        QVERIFY(!ocultas.reservar());
        ocultas.paginaDejada();
        QCOMPARE(todas.count(), 1);

        QSignalSpy pedidos(&ocultas, &VentanasOcultas::renderizarPedido);
        QList<std::optional<QByteArray>> fines;
        const auto anotar = [&fines](std::optional<QByteArray> pdf) { fines.append(pdf); };
        // A bare QObject can stand for the view, as a render is tied only to the object's identity
        // and lifetime.
        auto vista = std::make_unique<QObject>();
        ocultas.renderizar(vista.get(), anotar);
        QCOMPARE(pedidos.count(), 1);
        QVERIFY(ocultas.renderizando(vista.get()));
        // A second request for a view that is rendering already ends at once.
        ocultas.renderizar(vista.get(), anotar);
        QCOMPARE(fines, (QList<std::optional<QByteArray>> { std::nullopt }));
        // The first answer ends the render and the second finds nothing waiting. fines therefore
        // holds two entries: the empty one from the duplicate request and this PDF.
        ocultas.renderizada(vista.get(), "%PDF-1.7");
        ocultas.renderizada(vista.get(), "%PDF-1.7 again");
        QCOMPARE(fines.size(), 2);
        QCOMPARE(fines.last(), std::optional<QByteArray>("%PDF-1.7"));
        QVERIFY(!ocultas.renderizando(vista.get()));
        ocultas.renderizar(vista.get(), anotar);
        // An empty byte array is how a failed rendering is reported; the callback gets no value
        // instead of an empty PDF.
        ocultas.renderizada(vista.get(), QByteArray());
        QCOMPARE(fines.last(), std::optional<QByteArray>());
        ocultas.renderizar(vista.get(), anotar);
        // Destroying the view ends its render during the destruction itself, with no event loop
        // needed. Without this the bridge's callback would wait until its time limit.
        vista.reset();
        QCOMPARE(fines.size(), 4);
        QCOMPARE(fines.last(), std::optional<QByteArray>());
    }

    void addressLessWindows_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("sinDireccion");
        QTest::newRow("none") << QUrl() << true;
        QTest::newRow("about:blank") << QUrl(QStringLiteral("about:blank")) << true;
        // A fragment does not make about:blank an address, while about:srcdoc below is not taken
        // for an empty window.
        QTest::newRow("blocked") << QUrl(QStringLiteral("about:blank#blocked")) << true;
        QTest::newRow("web") << QUrl(QStringLiteral("https://app.example/informe")) << false;
        QTest::newRow("blob") << QUrl(QStringLiteral("blob:https://app.example/1")) << false;
        QTest::newRow("other about") << QUrl(QStringLiteral("about:srcdoc")) << false;
    }

    void addressLessWindows()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, sinDireccion);
        QCOMPARE(VentanasOcultas::sinDireccion(url), sinDireccion);
    }

    // One print at a time per window: while a request is open, the same window's are dropped;
    // a request from inside a window belongs to the top-level window that holds it.
    void onePrintAtATimePerWindow()
    {
        m_service->retener = true;
        PuenteImpresion bridge(nullptr);
        QWindow marco;
        // A child of marco, so requests made with it are recorded under marco and share its one
        // place. It is declared after its parent so that it is destroyed first.
        QWindow contenido(&marco);
        QWindow otra;
        const QByteArray pdf = pdfMessage("%PDF-1.4 x").toUtf8();
        bridge.imprimir(pdf, &contenido, kPedida);
        bridge.imprimir(pdf, &contenido, kPedida);
        bridge.imprimir(pdf, &marco, kPedida);
        QCOMPARE(m_service->jobs.size(), 1);
        QCOMPARE(m_service->jobs.at(0).ventana, &marco);
        bridge.imprimir(pdf, &otra, kPedida);
        QCOMPARE(m_service->jobs.size(), 2);
        QCOMPARE(m_service->jobs.at(1).ventana, &otra);
        // Ends marco's job, which frees that window alone; the job of otra stays open. The next
        // request goes through contenido again and is accepted.
        m_service->terminar(0, ResultadoImpresion::Cancelado);
        bridge.imprimir(pdf, &contenido, kPedida);
        QCOMPARE(m_service->jobs.size(), 3);
        QCOMPARE(m_service->jobs.at(2).ventana, &marco);
    }

    // Bytes that are not a PDF (a sign-in page fetched in the document's place, a page made in
    // memory) never reach the printer: the user hears it could not print.
    void onlyAPdfReachesThePrinter_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("impreso");
        QTest::newRow("pdf") << QByteArray("%PDF-1.4\n%\xe2\xe3") << true;
        // The five bytes of "%PDF-" take positions 1019 to 1023 and just fit in the first 1024.
        // With 1020 spaces the hyphen falls on position 1024, and the document is refused.
        QTest::newRow("header after some junk") << QByteArray(1019, ' ') + "%PDF-1.4" << true;
        QTest::newRow("header beyond the first 1024 bytes")
            << QByteArray(1020, ' ') + "%PDF-1.4" << false;
        QTest::newRow("html") << QByteArray("<!doctype html><title>Login</title>") << false;
        // The four letters alone are no header: the hyphen after them is required.
        QTest::newRow("header cut short") << QByteArray("%PDF") << false;
        QTest::newRow("lower case") << QByteArray("%pdf-1.4") << false;
    }

    void onlyAPdfReachesThePrinter()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, impreso);
        TraduccionesProvider traducciones(QStringLiteral("es"));
        PuenteImpresion bridge(&traducciones);
        QSignalSpy notices(m_notices.get(), &NoticeService::avisoSolicitado);
        bridge.imprimir(pdfMessage(bytes).toUtf8(), nullptr, kPlataforma);
        // Each document leads to exactly one of the two, a job or a notice, so a refusal is never
        // silent.
        QCOMPARE(m_service->jobs.size(), impreso ? 1 : 0);
        QCOMPARE(notices.count(), impreso ? 0 : 1);
        if (!impreso)
            QCOMPARE(
                notices.first().first().toString(), QStringLiteral("No se ha podido imprimir"));
    }

    // Only the page's own PDF form may be long: any other form is read by the general reader,
    // which holds it several times over, and beyond 64 KiB it is refused with a notice.
    void longMessagesOfOtherFormsAreRefused_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("refused");
        // The filling alone is as long as the limit, so the JSON around it takes the whole message
        // over.
        const QString relleno(Impresion::kLimiteGeneral, QLatin1Char('a'));
        QTest::newRow("long page message")
            << json("{'tipo':'pagina','url':'https://app.example/a','x':'%1'}").arg(relleno)
            << true;
        // 9000 groups of 8 make 72000 characters, beyond 64 KiB. They are valid base64 without
        // padding, so length is the only reason to refuse them.
        QTest::newRow("long pdf, spaced")
            << json("{ 'tipo':'pdf','datos':'%1' }").arg(QStringLiteral("JVBERi0x").repeated(9000))
            << true;
        // Over 133000 characters once encoded, twice the limit, and still accepted because it is
        // the compact form.
        QTest::newRow("long pdf, page's own form")
            << pdfMessage(QByteArray("%PDF-1.4\n") + QByteArray(100000, 'x')) << false;
        QTest::newRow("short page message")
            << json("{'tipo':'pagina','url':'https://app.example/a'}") << false;
    }

    void longMessagesOfOtherFormsAreRefused()
    {
        QFETCH(QString, message);
        QFETCH(bool, refused);
        QCOMPARE(Impresion::demasiadoLargo(message.toUtf8()), refused);
        if (refused)
            QVERIFY(!Impresion::desde(message));
        TraduccionesProvider traducciones(QStringLiteral("en"));
        PuenteImpresion bridge(&traducciones);
        QSignalSpy notices(m_notices.get(), &NoticeService::avisoSolicitado);
        bridge.imprimir(message.toUtf8(), nullptr, kPlataforma);
        // An accepted message does one thing, a job or an opened page, so the sum is 1 in either
        // case.
        QCOMPARE(m_service->jobs.size() + m_browser->opened.size(), refused ? 0 : 1);
        // Opening a page brings its own notice while a sent PDF brings none. For the long PDF that
        // is 1 - 1 = 0, for the short page message 1 - 0 = 1.
        QCOMPARE(notices.count(), refused ? 1 : 1 - m_service->jobs.size());
        if (refused)
            QCOMPARE(notices.first().first().toString(), QStringLiteral("Could not print"));
    }

    // Notices are a courtesy: with nowhere to show one, the bridge must cope with the null and
    // still open the page.
    void withoutANoticeAreaThePageStillOpens()
    {
        rootNavigatorKey().attach(nullptr);
        TraduccionesProvider traducciones(QStringLiteral("es"));
        PuenteImpresion bridge(&traducciones);
        bridge.imprimir(
            json("{'tipo':'pagina','url':'https://app.example/a'}").toUtf8(), nullptr, kPlataforma);
        QCOMPARE(m_browser->opened.size(), 1);
    }

    // Undecodable messages are ignored in silence, unlike those that are too long or decode to
    // something other than a PDF, which raise a notice. One bridge takes all five, so a bad
    // message must not disturb the next.
    void malformedMessagesDoNothing()
    {
        TraduccionesProvider traducciones(QStringLiteral("es"));
        PuenteImpresion bridge(&traducciones);
        QSignalSpy notices(m_notices.get(), &NoticeService::avisoSolicitado);
        for (const QString &m : {json("{"), json("[]"), json("null"), json("{'tipo':'pdf','datos':'@@'}"), json("{'tipo':'pdf','datos':''}")})
            bridge.imprimir(m.toUtf8(), nullptr, kPlataforma);
        QVERIFY(m_service->jobs.isEmpty());
        QVERIFY(m_browser->opened.isEmpty());
        QCOMPARE(notices.count(), 0);
    }

private:
    // Not owned: the service slots own both fakes, and init() points these at new ones each time.
    RecordingPrintService *m_service = nullptr;
    RecordingExternalBrowser *m_browser = nullptr;
    // Owned here, while the navigator key is only given the plain pointer. The service has to live
    // as long as it is attached.
    std::unique_ptr<NoticeService> m_notices;
};

// Supplies main() with the application object that the QWindow tests need. The include below
// brings in the meta-object code, required because a Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestPuenteImpresion)
#include "tst_puente_impresion.moc"
