// SPDX-License-Identifier: MIT
// Cleaning and acceptance of pop-up messages, and the steps a view runs at a load end.
#include "web/browser/cef_webview.h"
#include "web/browser/page_scripts.h"

#include <QSignalSpy>
#include <QTest>

// Checks text functions of CefWebviewLogica and PaginaScripts without starting a browser. Each
// table row gives limpieza a raw message, the text url must make of it, and the address
// direccionVentana must return, empty when the message is refused. Both functions get the same raw
// message, so a row shows whether cleaning or acceptance decided its outcome. The script test
// treats the generated JavaScript as plain text and looks for exact literals in it.
class TestCefWebviewUrl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void limpieza_data()
    {
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QString>("limpio");
        QTest::addColumn<QString>("aceptado");
        const QString a = QStringLiteral("https://docs.example.com/auth/token?token=1");
        QTest::newRow("plain") << a << a << a;
        QTest::newRow("quotes and spaces") << QStringLiteral("  \"%1\"\n").arg(a) << a << a;
        // Quotes go from the middle too, not just from the ends: x"y becomes xy.
        QTest::newRow("quote inside") << QStringLiteral("http://a.example/x\"y") << QStringLiteral("http://a.example/xy")
                                      << QStringLiteral("http://a.example/xy");
        // Outer white space is trimmed before the quotes go, with no second trim: the space behind
        // the opening quote stays in the cleaned text and costs the address its acceptance.
        QTest::newRow("space inside quotes") << QStringLiteral("\" http://a.example/\"")
                                             << QStringLiteral(" http://a.example/") << QString();
        // QUrl lower-cases a scheme when parsing, so a check on the parsed scheme alone would
        // accept this row and the next.
        QTest::newRow("capital scheme") << QStringLiteral("HTTPS://a.example/") << QStringLiteral("HTTPS://a.example/")
                                        << QString();
        QTest::newRow("mixed case scheme") << QStringLiteral("Http://a.example/")
                                           << QStringLiteral("Http://a.example/") << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("only quotes") << QStringLiteral(" \"\" ") << QString() << QString();
        // A bare test for the prefix http would let this row and the next through.
        QTest::newRow("http-like scheme") << QStringLiteral("httpfoo://a.example/")
                                          << QStringLiteral("httpfoo://a.example/") << QString();
        QTest::newRow("https-like scheme") << QStringLiteral("https-evil:alert(1)")
                                           << QStringLiteral("https-evil:alert(1)") << QString();
        QTest::newRow("no host") << QStringLiteral("http:///path") << QStringLiteral("http:///path") << QString();
        QTest::newRow("relative") << QStringLiteral("http") << QStringLiteral("http") << QString();
        QTest::newRow("blob") << QStringLiteral("blob:http://a.example/1") << QStringLiteral("blob:http://a.example/1")
                              << QString();
        QTest::newRow("plain http with port") << QStringLiteral("\"http://127.0.0.1:8470/es/ayuda\"")
                                              << QStringLiteral("http://127.0.0.1:8470/es/ayuda")
                                              << QStringLiteral("http://127.0.0.1:8470/es/ayuda");
    }

    void limpieza()
    {
        QFETCH(QString, mensaje);
        QFETCH(QString, limpio);
        QFETCH(QString, aceptado);
        QCOMPARE(CefWebviewLogica::url(mensaje), limpio);
        QCOMPARE(CefWebviewLogica::direccionVentana(mensaje), aceptado);
    }

    // The domain is written into the interception script as a string literal, whatever it holds.
    void dominioComoLiteral()
    {
        // The input closes the string and the call, adds a call of its own and ends in a
        // backslash. Each quote and the backslash must gain a backslash, or the text would end the
        // literal early and run as code.
        const QString script = PaginaScripts::scriptCef(QStringLiteral("a\"); alert(1); (\"\\"));
        QVERIFY(script.contains(QStringLiteral("String(\"a\\\"); alert(1); (\\\"\\\\\")")));
        QVERIFY(!script.contains(QStringLiteral("__VECINARA_DOMINIO__")));
        QVERIFY(script.contains(QStringLiteral("String(\"\")")));
        // The second argument needs the same escaping: its trailing quote must not close the
        // literal.
        const QString conOrigen = PaginaScripts::scriptCef(
            QStringLiteral("example.com"), QStringLiteral("https://app.example.com\""));
        QVERIFY(conOrigen.contains(QStringLiteral("String(\"https://app.example.com\\\"\")")));
        QVERIFY(!conOrigen.contains(QStringLiteral("__VECINARA_ORIGEN__")));
        QVERIFY(PaginaScripts::canal().contains(QStringLiteral("QWebChannel")));
        QVERIFY(!PaginaScripts::canal().contains(QStringLiteral("/*QWEBCHANNEL*/")));
    }
};

QTEST_GUILESS_MAIN(TestCefWebviewUrl)
#include "tst_cef_webview_url.moc"
