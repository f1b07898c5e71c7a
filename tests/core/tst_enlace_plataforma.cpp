// SPDX-License-Identifier: MIT
// Platform links the program is given on its command line or by a later start: which open a
// page of the platform, and which open nothing and are logged.
#include "programa/enlace_plataforma.h"
#include "programa/programa.h"

#include <QSignalSpy>
#include <QTest>

// Feeds raw argument strings to EnlacePlataforma::leer and checks the address and the refusal
// reason it returns. An argument ends in one of three ways: an address without a reason, a reason
// without an address, or neither when the text is no link at all. The platform host comes from an
// environment variable that the whole process shares, so it is set before the first test, and a
// test that changes it has to put it back. The last test goes through the program object instead
// and watches its signal and its log.
class TestEnlacePlataforma : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected addresses are written out with this host, so leer has to see it before the
    // first row runs.
    void initTestCase() { qputenv("VECINARA_PLATFORM_HOST", "https://app.vecinara.com"); }

    void enlaces_data()
    {
        QTest::addColumn<QString>("argumento");
        QTest::addColumn<QString>("direccion"); // empty: opens nothing
        QTest::addColumn<bool>("refusado"); // logged as refused (else: no address at all)

        const QString app = QStringLiteral("https://app.vecinara.com");
        QTest::newRow("path") << "vecinara:/es/incidencias/42"
                              << app + QStringLiteral("/es/incidencias/42") << false;
        // The escape %C3%B1 has to come back as it went in, neither decoded nor encoded a second
        // time.
        QTest::newRow("path and query")
            << "vecinara:/es/x?y=1&z=%C3%B1" << app + QStringLiteral("/es/x?y=1&z=%C3%B1") << false;
        QTest::newRow("scheme in capitals")
            << "VECINARA:/es/x" << app + QStringLiteral("/es/x") << false;
        QTest::newRow("root") << "vecinara:/" << app + QStringLiteral("/") << false;
        // The segments are not resolved. Even a climb past the root cannot reach the host part of
        // a URL, so the row opens.
        QTest::newRow("dot segments stay on the host")
            << "vecinara:/es/../../x" << app + QStringLiteral("/es/../../x") << false;
        QTest::newRow("encoded slash inside the path")
            << "vecinara:/es/a%2Fb" << app + QStringLiteral("/es/a%2Fb") << false;
        QTest::newRow("platform address")
            << "https://app.vecinara.com/es/x?y=1" << app + QStringLiteral("/es/x?y=1") << false;
        // The host is lowered to app.vecinara.com while :443 stays in the text. As 443 is the
        // default of https, it names the same place as no port; 8443 further down does not.
        QTest::newRow("platform address, default port")
            << "https://APP.vecinara.com:443/es"
            << "https://app.vecinara.com:443/es" << false;

        // Links that would leave the platform host, or carry more than a path and a query.
        QTest::newRow("a host") << "vecinara://evil.example/" << QString() << true;
        QTest::newRow("an empty host") << "vecinara:////evil.example" << QString() << true;
        QTest::newRow("two slashes") << "vecinara://" << QString() << true;
        // The string holds two backslashes, which browsers read as slashes in an https address, so
        // the rest could pass for a host.
        QTest::newRow("backslash") << "vecinara:/\\\\evil.example" << QString() << true;
        QTest::newRow("backslash inside") << "vecinara:/es\\\\..\\\\x" << QString() << true;
        // Decoded, this path starts with //evil.example. An encoded slash later in the path, as in
        // a%2Fb above, is accepted.
        QTest::newRow("encoded second slash") << "vecinara:/%2Fevil.example/" << QString() << true;
        QTest::newRow("encoded slashes") << "vecinara:%2F%2Fevil.example" << QString() << true;
        QTest::newRow("no leading slash") << "vecinara:es/x" << QString() << true;
        // This row opens although its neighbours do not: the @ comes after the first slash, so it
        // is a plain path character and the host is still app.vecinara.com.
        QTest::newRow("user name")
            << "vecinara:/@evil.example" << app + QStringLiteral("/@evil.example") << false;
        QTest::newRow("fragment") << "vecinara:/es/x#y" << QString() << true;
        QTest::newRow("white space") << "vecinara:/es/x y" << QString() << true;
        QTest::newRow("line break") << "vecinara:/es/x\nhttps://evil.example" << QString() << true;
        QTest::newRow("control character")
            << QStringLiteral("vecinara:/es/\u0001x") << QString() << true;
        QTest::newRow("bidi override")
            << QStringLiteral("vecinara:/es/\u202Ex") << QString() << true;
        // The text is kLimite + 10 characters long and its path kLimite + 1, so it is over the
        // limit whichever is measured.
        QTest::newRow("too long") << QStringLiteral("vecinara:/")
                + QString(EnlacePlataforma::kLimite, QLatin1Char('a'))
                                  << QString() << true;
        QTest::newRow("another host") << "https://evil.example/es/x" << QString() << true;
        // A check that the text merely begins with the platform address would let this one
        // through.
        QTest::newRow("look-alike host")
            << "https://app.vecinara.com.evil.example/" << QString() << true;
        QTest::newRow("plain http") << "http://app.vecinara.com/es/x" << QString() << true;
        QTest::newRow("another port") << "https://app.vecinara.com:8443/es/x" << QString() << true;
        QTest::newRow("user info") << "https://evil@app.vecinara.com/es/x" << QString() << true;

        // What is no address: options of the program or of Qt, files.
        QTest::newRow("option") << "--verbose" << QString() << false;
        QTest::newRow("file") << "/home/ana/acta.pdf" << QString() << false;
        QTest::newRow("mail") << "mailto:ana@example.com" << QString() << false;
        QTest::newRow("empty") << QString() << QString() << false;
    }

    void enlaces()
    {
        QFETCH(QString, argumento);
        QFETCH(QString, direccion);
        QFETCH(bool, refusado);
        const EnlacePlataforma::Lectura lectura = EnlacePlataforma::leer(argumento);
        // An empty QUrl turns into an empty string, so this one comparison also covers the rows
        // that open nothing.
        QCOMPARE(lectura.direccion.toString(QUrl::FullyEncoded), direccion);
        QCOMPARE(!lectura.motivo.isEmpty(), refusado);
    }

    // The platform host of a test may carry a path: links go below it.
    void plataformaConRuta()
    {
        qputenv("VECINARA_PLATFORM_HOST", "http://127.0.0.1:8470/pruebas/escritorio");
        QCOMPARE(EnlacePlataforma::leer(QStringLiteral("vecinara:/es/x?y=1")).direccion,
            QUrl(QStringLiteral("http://127.0.0.1:8470/pruebas/escritorio/es/x?y=1")));
        QVERIFY(EnlacePlataforma::leer(QStringLiteral("https://127.0.0.1:8470/es/x"))
                    .direccion.isEmpty());
        // The variable outlives this slot, and the next test expects the usual host.
        qputenv("VECINARA_PLATFORM_HOST", "https://app.vecinara.com");
    }

    // Each link among the arguments is announced, in order; a refused one is logged without
    // its path or query.
    void losArgumentosDelPrograma()
    {
        QSignalSpy abiertos(Programa::instancia(), &Programa::enlaceRecibido);
        // Has to be registered before the call that logs. Qt Test fails the slot if the message
        // never comes, and the text must match whole, so a trailing /x would fail too.
        QTest::ignoreMessage(QtWarningMsg,
            "refused to open an address the program was given, since it names a host or no path"
            " - vecinara://evil.example");
        Programa::instancia()->recibirArgumentos({ QStringLiteral("--opcion"),
            QStringLiteral("vecinara:/es/a?secreto=1"), QStringLiteral("vecinara://evil.example/x"),
            QStringLiteral("https://app.vecinara.com/es/b") });
        // Of four arguments, the option is passed over and the link with a host is refused, which
        // leaves two.
        QCOMPARE(abiertos.size(), 2);
        QCOMPARE(abiertos.at(0).at(0).toUrl(),
            QUrl(QStringLiteral("https://app.vecinara.com/es/a?secreto=1")));
        QCOMPARE(
            abiertos.at(1).at(0).toUrl(), QUrl(QStringLiteral("https://app.vecinara.com/es/b")));
    }
};

QTEST_GUILESS_MAIN(TestEnlacePlataforma)
#include "tst_enlace_plataforma.moc"
