// SPDX-License-Identifier: MIT
// Signing the documents editor in before a pop-up opens, with the cookie store played by the
// test, and the pop-up's title.
#include "web/popup/pre_autenticacion.h"
#include "web/popup/titulo_ventana.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

const QUrl kDocs(QStringLiteral("https://docs.example.com"));

struct Cookie {
    QUrl origen;
    QString nombre;
    QString valor;
};

} // namespace

class TestPreAutenticacion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("token"); // empty: no cookie may be set

        const QString t = QStringLiteral("https://docs.example.com/auth/token");
        QTest::newRow("token and redirect") << t + QStringLiteral("?token=abc&redirect=/doc/7")
                                            << QStringLiteral("https://docs.example.com/doc/7") << QStringLiteral("abc");
        QTest::newRow("redirect with query") << t + QStringLiteral("?redirect=%2Fdoc%2F7%3Fmodo%3Dver&token=abc")
                                             << QStringLiteral("https://docs.example.com/doc/7?modo=ver")
                                             << QStringLiteral("abc");
        QTest::newRow("relative redirect") << t + QStringLiteral("?token=abc&redirect=doc/7")
                                           << QStringLiteral("https://docs.example.com/auth/doc/7") << QStringLiteral("abc");
        QTest::newRow("absolute redirect") << t + QStringLiteral("?token=abc&redirect=https%3A%2F%2Fother.example%2Fx")
                                           << QStringLiteral("https://other.example/x") << QStringLiteral("abc");
        QTest::newRow("no redirect") << t + QStringLiteral("?token=abc") << QStringLiteral("https://docs.example.com/")
                                     << QStringLiteral("abc");
        // A redirect that would leave the web signs in all the same and opens the editor's root.
        for (const char *fuera : {"javascript:alert(1)", "JavaScript%3Aalert(1)", "data:text/html,x",
                                  "file:///etc/passwd", "about:blank", "ftp://docs.example.com/x"}) {
            QTest::newRow(fuera) << t + QStringLiteral("?token=abc&redirect=") + QLatin1String(fuera)
                                 << QStringLiteral("https://docs.example.com/") << QStringLiteral("abc");
        }
        QTest::newRow("http redirect elsewhere") << t + QStringLiteral("?token=abc&redirect=http://other.example/x")
                                                 << QStringLiteral("http://other.example/x") << QStringLiteral("abc");
        QTest::newRow("encoded token") << t + QStringLiteral("?token=a%2Bb%3D%3D&redirect=/d")
                                       << QStringLiteral("https://docs.example.com/d") << QStringLiteral("a+b==");
        QTest::newRow("host in capitals") << QStringLiteral("https://DOCS.example.com/auth/token?token=abc")
                                          << QStringLiteral("https://docs.example.com/") << QStringLiteral("abc");
        QTest::newRow("empty token") << t + QStringLiteral("?token=&redirect=/doc/7")
                                     << t + QStringLiteral("?token=&redirect=/doc/7") << QString();
        QTest::newRow("no token") << t + QStringLiteral("?redirect=/doc/7") << t + QStringLiteral("?redirect=/doc/7")
                                  << QString();
        QTest::newRow("trailing slash") << t + QStringLiteral("/?token=abc") << t + QStringLiteral("/?token=abc")
                                        << QString();
        QTest::newRow("path below") << t + QStringLiteral("/x?token=abc") << t + QStringLiteral("/x?token=abc")
                                    << QString();
        QTest::newRow("other host") << QStringLiteral("https://app.example.com/auth/token?token=abc")
                                    << QStringLiteral("https://app.example.com/auth/token?token=abc") << QString();
        QTest::newRow("look-alike host") << QStringLiteral("https://docs.example.com.evil.test/auth/token?token=abc")
                                         << QStringLiteral("https://docs.example.com.evil.test/auth/token?token=abc")
                                         << QString();
        QTest::newRow("other port") << QStringLiteral("https://docs.example.com:8443/auth/token?token=abc")
                                    << QStringLiteral("https://docs.example.com:8443/auth/token?token=abc") << QString();
        QTest::newRow("unparsable") << QStringLiteral("https://docs.example.com:port/auth/token?token=abc")
                                    << QStringLiteral("https://docs.example.com:port/auth/token?token=abc") << QString();
        QTest::newRow("other scheme") << QStringLiteral("ftp://docs.example.com:443/auth/token?token=abc")
                                      << QStringLiteral("ftp://docs.example.com:443/auth/token?token=abc") << QString();
        QTest::newRow("no scheme") << QStringLiteral("//docs.example.com/auth/token?token=abc&redirect=/doc/7")
                                   << QStringLiteral("//docs.example.com/auth/token?token=abc&redirect=/doc/7")
                                   << QString();
        QTest::newRow("redirect to no address") << t + QStringLiteral("?token=abc&redirect=//docs..example.com/x")
                                                << QStringLiteral("https://docs.example.com/") << QStringLiteral("abc");
        // The cookie store reads the value as part of a header line.
        QTest::newRow("token with attributes")
            << t + QStringLiteral("?token=abc%3B%20Domain%3Dexample.com%3B%20Max-Age%3D99999999&redirect=/d")
            << t + QStringLiteral("?token=abc%3B%20Domain%3Dexample.com%3B%20Max-Age%3D99999999&redirect=/d")
            << QString();
        QTest::newRow("token with a line break") << t + QStringLiteral("?token=abc%0D%0ASet-Cookie:%20x=1")
                                                 << t + QStringLiteral("?token=abc%0D%0ASet-Cookie:%20x=1") << QString();
        QTest::newRow("token with a space") << t + QStringLiteral("?token=a%20b") << t + QStringLiteral("?token=a%20b")
                                            << QString();
        QTest::newRow("plain page") << QStringLiteral("https://docs.example.com/doc/1")
                                    << QStringLiteral("https://docs.example.com/doc/1") << QString();
    }

    void addresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QFETCH(QString, token);
        QList<Cookie> cookies;
        const FijarCookie fijar = [&](const QUrl &o, const QString &n, const QString &v, std::function<void(bool)> hecho) {
            cookies.append({o, n, v});
            hecho(true);
        };
        std::optional<QString> result;
        preAutenticarEditor(url, kDocs, fijar, [&](const QString &d) { result = d; });
        QVERIFY(result);
        QCOMPARE(*result, expected);
        if (token.isEmpty()) {
            QVERIFY(cookies.isEmpty());
            return;
        }
        QCOMPARE(cookies.size(), 1);
        QCOMPARE(cookies.first().origen, kDocs);
        QCOMPARE(cookies.first().nombre, QStringLiteral("auth_token"));
        QCOMPARE(cookies.first().valor, token);
    }

    void theAnswerWaitsForTheStore()
    {
        std::function<void(bool)> pending;
        const FijarCookie fijar = [&](const QUrl &, const QString &, const QString &, std::function<void(bool)> h) {
            pending = std::move(h);
        };
        int answers = 0;
        QString result;
        const std::chrono::milliseconds plazo(50);
        preAutenticarEditor(
            QStringLiteral("https://docs.example.com/auth/token?token=abc&redirect=/doc/7"), kDocs,
            fijar,
            [&](const QString &d) {
                ++answers;
                result = d;
            },
            plazo);
        QVERIFY(pending);
        QCOMPARE(answers, 0);
        pending(true);
        QCOMPARE(answers, 1);
        QCOMPARE(result, QStringLiteral("https://docs.example.com/doc/7"));
        // Past the deadline, which no longer answers: a timer started now with twice its span
        // runs out after it, whatever slack the system gives either timer.
        QTimer despues;
        despues.setSingleShot(true);
        QSignalSpy vencido(&despues, &QTimer::timeout);
        despues.start(plazo * 2);
        QVERIFY(vencido.wait());
        QCOMPARE(answers, 1);
    }

    void aRefusedCookieOpensTheTokenAddress()
    {
        const QString url = QStringLiteral("https://docs.example.com/auth/token?token=abc&redirect=/doc/7");
        const FijarCookie fijar = [](const QUrl &, const QString &, const QString &, std::function<void(bool)> h) {
            QTimer::singleShot(10, [h] { h(false); });
        };
        std::optional<QString> result;
        preAutenticarEditor(url, kDocs, fijar, [&](const QString &d) { result = d; });
        QTRY_VERIFY(result);
        QCOMPARE(*result, url);
    }

    void aSilentStoreFallsBackOnceAfterTheDeadline()
    {
        const QString url = QStringLiteral("https://docs.example.com/auth/token?token=abc");
        std::function<void(bool)> late;
        const FijarCookie fijar = [&](const QUrl &, const QString &, const QString &, std::function<void(bool)> h) {
            late = std::move(h);
        };
        QStringList results;
        preAutenticarEditor(url, kDocs, fijar, [&](const QString &d) { results.append(d); },
                            std::chrono::milliseconds(100));
        QTRY_COMPARE(results, QStringList{url});
        late(true); // too late: the pop-up has already been decided
        QCOMPARE(results, QStringList{url});
    }

    void titles_data()
    {
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("host") << QStringLiteral("https://docs.example.com:8443/doc/7?x=1") << QStringLiteral("docs.example.com");
        QTest::newRow("capitals") << QStringLiteral("https://Docs.Example.COM/") << QStringLiteral("docs.example.com");
        QTest::newRow("empty host") << QStringLiteral("http:///doc") << QString();
        QTest::newRow("no host") << QStringLiteral("about:blank") << QString();
        QTest::newRow("unparsable") << QStringLiteral("http://exa mple/") << QStringLiteral("http://exa mple/");
    }

    void titles()
    {
        QFETCH(QString, direccion);
        QFETCH(QString, titulo);
        QCOMPARE(TituloVentana::de(direccion), titulo);
    }
};

QTEST_GUILESS_MAIN(TestPreAutenticacion)
#include "tst_pre_autenticacion.moc"
