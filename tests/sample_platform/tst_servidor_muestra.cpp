// SPDX-License-Identifier: MIT
// The sample platform's hosts, served in-process, as a browser meets them: persistent
// connections, HEAD, and the validators and lifetimes of its static files.
#include "sample_sites.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

// Checks the sample platform's server over real loopback HTTP. Qt Test runs init() and cleanup()
// around each test function and each data row, so every case gets its own server, client and
// connection count. Requests go through pedir(), which waits for the answer and copies it into a
// Respondida, and the tests compare those copies with one another. Two of the tests end by
// requiring that a single connection carried the whole exchange.
const QByteArray kPdf = "/documentos/informe.pdf?mb=1";
const QByteArray kLogin = "/es/login";

// A copy taken out of the reply, so it outlives the QNetworkReply that pedir() destroys on return
// and two answers can be held side by side.
struct Respondida {
    int estado = 0;
    QByteArray cuerpo;
    QHash<QByteArray, QByteArray> cabeceras; // names in lower case
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

} // namespace

class TestServidorMuestra : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Port 0 lets the system pick a free port. It is known only after listening, and the page
    // routes need it for the site address, so they are built and set after escuchar().
    void init()
    {
        m_servidor = std::make_unique<ServidorMuestra>(QStringLiteral("platform"));
        QVERIFY(m_servidor->escuchar(QHostAddress::LocalHost, 0));
        Sitios sitios;
        sitios.plataforma = QStringLiteral("http://127.0.0.1:%1").arg(m_servidor->puerto());
        TablaRutas rutas;
        agregarPaginasPlataforma(rutas, sitios);
        m_servidor->setRutas(std::move(rutas));
        m_conexiones = 0;
        // Connected before the client exists, so the first connection is counted too.
        for (QTcpServer *tcp : m_servidor->servers())
            connect(tcp, &QTcpServer::newConnection, this, [this] { ++m_conexiones; });
        // A new client has no connection left open from an earlier case. It is given no cache
        // either, so a 304 reaches the test as the server sent it.
        m_red = std::make_unique<QNetworkAccessManager>();
    }

    void cleanup()
    {
        // The client goes first, so its connection is dropped while the server still exists.
        m_red.reset();
        m_servidor.reset();
    }

    // A browser keeps one connection for its requests; a HEAD answer carries the GET answer's
    // head and no body (a body there would be read as the next answer's start).
    void requestsShareOneConnectionAndHeadHasNoBody()
    {
        const Respondida pagina = pedir("GET", kLogin);
        QCOMPARE(pagina.estado, 200);
        QVERIFY(pagina.cuerpo.contains("Vecinara"));
        const Respondida cabeza = pedir("HEAD", kLogin);
        QCOMPARE(cabeza.estado, 200);
        QVERIFY(cabeza.cuerpo.isEmpty());
        // The length a HEAD states is that of the GET body, not of its own empty one: for a page
        // of 5000 bytes it must say "5000" while nothing follows.
        QCOMPARE(
            cabeza.cabeceras.value("content-length"), QByteArray::number(pagina.cuerpo.size()));
        QCOMPARE(cabeza.cabeceras.value("content-type"), pagina.cabeceras.value("content-type"));
        const Respondida pdf = pedir("GET", kPdf);
        QCOMPARE(pdf.estado, 200);
        QVERIFY(pdf.cuerpo.startsWith("%PDF-1.4"));
        // Asking again for the first page after the HEAD and the PDF shows that no stray bytes
        // shifted the later answers on the connection.
        QCOMPARE(pedir("GET", kLogin).cuerpo, pagina.cuerpo);
        // Four requests were made by now, two for the page, one HEAD and one for the PDF, and they
        // must have shared one connection.
        QCOMPARE(m_conexiones, 1);
    }

    void pagesAreNeverStoredAndFilesCarryValidators()
    {
        const Respondida pagina = pedir("GET", kLogin);
        QCOMPARE(pagina.cabeceras.value("cache-control"), QByteArray("no-store"));
        QVERIFY(!pagina.cabeceras.contains("etag"));

        const Respondida pdf = pedir("GET", kPdf);
        QCOMPARE(pdf.cabeceras.value("cache-control"), QByteArray("public, max-age=3600"));
        const QByteArray etag = pdf.cabeceras.value("etag");
        // A size over 2 rules out a tag that is just the two quotes, and the leading quote rules
        // out a weak tag, which would begin with W/.
        QVERIFY2(etag.size() > 2 && etag.startsWith('"') && etag.endsWith('"'), etag.constData());
        QVERIFY(!pdf.cabeceras.value("last-modified").isEmpty());
        // The same file again: the same bytes under the same validators.
        const Respondida otra = pedir("GET", kPdf);
        QCOMPARE(otra.cuerpo, pdf.cuerpo);
        QCOMPARE(otra.cabeceras.value("etag"), etag);
        QCOMPARE(otra.cabeceras.value("last-modified"), pdf.cabeceras.value("last-modified"));
        // Another size is another file.
        QVERIFY(pedir("GET", "/documentos/informe.pdf?mb=2").cabeceras.value("etag") != etag);
    }

    // What the browser sends back decides between 304 (no body) and the whole file.
    void conditionalRequests_data()
    {
        // An empty value in either header column means that the header is not sent at all, not
        // that it is sent empty.
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QByteArray>("ruta");
        QTest::addColumn<QByteArray>("ifNoneMatch"); // $ETAG stands for the file's own tag
        QTest::addColumn<QByteArray>("ifModifiedSince"); // $LM for its Last-Modified
        QTest::addColumn<int>("estado");

        QTest::newRow("its tag") << QByteArray("GET") << kPdf << QByteArray("$ETAG") << QByteArray()
                                 << 304;
        QTest::newRow("its tag, HEAD")
            << QByteArray("HEAD") << kPdf << QByteArray("$ETAG") << QByteArray() << 304;
        // If-None-Match compares tags weakly, so W/"abc" matches a file whose tag is "abc".
        QTest::newRow("its tag marked weak")
            << QByteArray("GET") << kPdf << QByteArray("W/$ETAG") << QByteArray() << 304;
        QTest::newRow("its tag in a list")
            << QByteArray("GET") << kPdf << QByteArray("\"otra\", $ETAG") << QByteArray() << 304;
        QTest::newRow("any tag") << QByteArray("GET") << kPdf << QByteArray("*") << QByteArray()
                                 << 304;
        QTest::newRow("another tag")
            << QByteArray("GET") << kPdf << QByteArray("\"otra\"") << QByteArray() << 200;
        // When both headers come, If-None-Match decides alone: the date matches here and would
        // give 304 by itself, yet the answer is 200.
        QTest::newRow("another tag wins over the date")
            << QByteArray("GET") << kPdf << QByteArray("\"otra\"") << QByteArray("$LM") << 200;
        QTest::newRow("its date") << QByteArray("GET") << kPdf << QByteArray() << QByteArray("$LM")
                                  << 304;
        // Any date at or after the file's own means that the browser's copy is current, so the
        // dates need not be equal.
        QTest::newRow("a later date") << QByteArray("GET") << kPdf << QByteArray()
                                      << QByteArray("Fri, 31 Dec 2100 23:59:59 GMT") << 304;
        QTest::newRow("an earlier date") << QByteArray("GET") << kPdf << QByteArray()
                                         << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << 200;
        // A date that cannot be parsed is ignored, as if the header were absent, and the file
        // comes whole.
        QTest::newRow("a date that is no date")
            << QByteArray("GET") << kPdf << QByteArray() << QByteArray("ayer") << 200;
        // With neither tag nor date to compare, even "*" and a date far ahead must bring the whole
        // page.
        QTest::newRow("a page has no validators")
            << QByteArray("GET") << kLogin << QByteArray("*")
            << QByteArray("Fri, 31 Dec 2100 23:59:59 GMT") << 200;
    }

    void conditionalRequests()
    {
        QFETCH(QByteArray, metodo);
        QFETCH(QByteArray, ruta);
        QFETCH(QByteArray, ifNoneMatch);
        QFETCH(QByteArray, ifModifiedSince);
        QFETCH(int, estado);
        // A plain GET comes first because the real tag and date are known only from the server's
        // answer. It is also the reference for the comparisons below.
        const Respondida original = pedir("GET", ruta);
        QCOMPARE(original.estado, 200);
        // Works on its own copy of the value: with a tag "abc", the list "otra", $ETAG becomes
        // "otra", "abc".
        const auto sustituir = [&](QByteArray valor) {
            return valor.replace("$ETAG", original.cabeceras.value("etag"))
                .replace("$LM", original.cabeceras.value("last-modified"));
        };
        HttpHeaders extra;
        if (!ifNoneMatch.isEmpty())
            extra.append({ "If-None-Match", sustituir(ifNoneMatch) });
        if (!ifModifiedSince.isEmpty())
            extra.append({ "If-Modified-Since", sustituir(ifModifiedSince) });

        const Respondida r = pedir(metodo, ruta, extra);
        QCOMPARE(r.estado, estado);
        if (estado == 304) {
            QVERIFY(r.cuerpo.isEmpty());
            // The validators and the lifetime come again, so the browser can refresh its copy.
            for (const QByteArray nombre : { "etag", "last-modified", "cache-control" })
                QCOMPARE(r.cabeceras.value(nombre), original.cabeceras.value(nombre));
        } else {
            QCOMPARE(r.cuerpo.size(), metodo == "HEAD" ? 0 : original.cuerpo.size());
        }
        // The connection still serves the next request.
        QCOMPARE(pedir("GET", ruta).cuerpo, original.cuerpo);
        // The plain GET, the conditional request and the GET after it must all have used one
        // connection, so a 304 may not close it.
        QCOMPARE(m_conexiones, 1);
    }

private:
    using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

    // Sends one request and blocks until it finishes, whatever its HTTP status. With no answer in
    // 20 seconds it ends the whole run through qFatal, since QVERIFY returns without a value and
    // cannot be used in a function that must return one.
    Respondida pedir(
        const QByteArray &metodo, const QByteArray &ruta, const HttpHeaders &extra = {})
    {
        QNetworkRequest peticion(
            QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_servidor->puerto())
                + QString::fromLatin1(ruta)));
        for (const auto &[nombre, valor] : extra)
            peticion.setRawHeader(nombre, valor);
        // Qt's client knows a HEAD answer has no body only when asked through head().
        std::unique_ptr<QNetworkReply> reply(
            metodo == "HEAD" ? m_red->head(peticion) : m_red->sendCustomRequest(peticion, metodo));
        // The spy is set up before isFinished() is looked at, so the signal cannot slip between
        // the two. Without that check, a reply already finished would keep wait() going for the
        // full 20 seconds.
        QSignalSpy terminada(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished() && !terminada.wait(20000))
            qFatal("no answer to %s %s", metodo.constData(), ruta.constData());
        Respondida r;
        // With no HTTP status the attribute is invalid and toInt() gives 0, which matches none of
        // the statuses expected here.
        r.estado = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.cuerpo = reply->readAll();
        r.error = reply->error();
        for (const auto &[nombre, valor] : reply->rawHeaderPairs())
            r.cabeceras.insert(nombre.toLower(), valor);
        return r;
    }

    std::unique_ptr<ServidorMuestra> m_servidor;
    std::unique_ptr<QNetworkAccessManager> m_red;
    int m_conexiones = 0;
};

QTEST_GUILESS_MAIN(TestServidorMuestra)
#include "tst_servidor_muestra.moc"
