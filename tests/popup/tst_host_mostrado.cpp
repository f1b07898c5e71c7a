// SPDX-License-Identifier: MIT
// The site a page is from, as the program names it: Unicode only where no label could pass for
// another name, ASCII otherwise; and a long one cut at its start, never into its registrable
// domain or port. As one table of addresses.
#include "web/dialogs/dialogos_script.h"
#include "web/popup/host_mostrado.h"
#include "web/popup/titulo_ventana.h"

#include <QTest>

class TestHostMostrado : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theHostShown_data()
    {
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("sitio");

        // Plain names and what an address carries besides its host.
        QTest::newRow("plain") << "https://app.vecinara.com/es/login"
                               << "app.vecinara.com"
                               << "app.vecinara.com";
        QTest::newRow("capitals") << "https://Docs.Example.COM/"
                                  << "docs.example.com"
                                  << "docs.example.com";
        QTest::newRow("user, query and fragment left out")
            << "http://ana:secreto@docs.example/a?token=1#x"
            << "docs.example"
            << "docs.example";
        QTest::newRow("final dot kept") << "https://vecinara.com./"
                                        << "vecinara.com."
                                        << "vecinara.com.";

        // Ports: the scheme's own is not shown.
        QTest::newRow("default port written") << "https://app.vecinara.com:443/"
                                              << "app.vecinara.com"
                                              << "app.vecinara.com";
        QTest::newRow("http's own") << "http://docs.example:80/"
                                    << "docs.example"
                                    << "docs.example";
        QTest::newRow("another port") << "https://docs.example.com:8443/doc/7"
                                      << "docs.example.com"
                                      << "docs.example.com:8443";
        QTest::newRow("https on 80") << "https://docs.example:80/"
                                     << "docs.example"
                                     << "docs.example:80";

        // Addresses.
        QTest::newRow("IPv4") << "http://127.0.0.1:8470/"
                              << "127.0.0.1"
                              << "127.0.0.1:8470";
        QTest::newRow("IPv6") << "http://[::1]:81/"
                              << "[::1]"
                              << "[::1]:81";
        QTest::newRow("IPv6, default port") << "https://[2001:db8::7]/"
                                            << "[2001:db8::7]"
                                            << "[2001:db8::7]";
        QTest::newRow("no host") << "data:text/html,hola"
                                 << ""
                                 << "";
        QTest::newRow("empty host") << "http:///doc"
                                    << ""
                                    << "";

        // Names in Unicode that read as what they are.
        QTest::newRow("German") << "https://xn--mnchen-3ya.de/"
                                << "münchen.de"
                                << "münchen.de";
        QTest::newRow("French accent") << "https://xn--caf-dma.fr/"
                                       << "café.fr"
                                       << "café.fr";
        QTest::newRow("Japanese") << "https://xn--wgv71a119e.jp/"
                                  << "日本語.jp"
                                  << "日本語.jp";
        QTest::newRow("Japanese kana and Latin") << "https://xn--abc-r73b4fvb9j.jp/"
                                                 << "abcひらがな.jp"
                                                 << "abcひらがな.jp";
        QTest::newRow("Cyrillic word") << "https://xn--e1afmkfd.xn--p1ai/"
                                       << "пример.рф"
                                       << "пример.рф";
        QTest::newRow("Greek word") << "https://xn--kxae4bpq.gr/"
                                    << "σοφία.gr"
                                    << "σοφία.gr";

        // Homographs: they stay in ASCII.
        QTest::newRow("Cyrillic a in a Latin name") << "https://xn--pple-43d.com/"
                                                    << "xn--pple-43d.com"
                                                    << "xn--pple-43d.com";
        QTest::newRow("all Cyrillic, looks like apple") << "https://xn--80ak6aa92e.com/"
                                                        << "xn--80ak6aa92e.com"
                                                        << "xn--80ak6aa92e.com";
        QTest::newRow("Cyrillic e in example") << "https://xn--xample-2of.com/"
                                               << "xn--xample-2of.com"
                                               << "xn--xample-2of.com";
        QTest::newRow("Latin script g") << "https://xn--oogle-qmc.com/"
                                        << "xn--oogle-qmc.com"
                                        << "xn--oogle-qmc.com";
        QTest::newRow("dotless i") << "https://xn--gmal-nza.com/"
                                   << "xn--gmal-nza.com"
                                   << "xn--gmal-nza.com";
        QTest::newRow("Greek omicron alone") << "https://xn--0xa.com/"
                                             << "xn--0xa.com"
                                             << "xn--0xa.com";
        QTest::newRow("invisible joiner") << "https://xn--abc-fn0a.com/"
                                          << "xn--abc-fn0a.com"
                                          << "xn--abc-fn0a.com";
        QTest::newRow("digits of two systems") << "https://xn--1-fqc.com/"
                                               << "xn--1-fqc.com"
                                               << "xn--1-fqc.com";
        // Under a top-level domain of its own script, a word that looks Latin is just a word.
        QTest::newRow("Cyrillic look-alike under a Cyrillic domain")
            << "https://xn--80a5ak.xn--p1ai/"
            << "рау.рф"
            << "рау.рф";
        // Each label on its own: a safe one shows in Unicode beside a homograph.
        QTest::newRow("one label of two") << "https://xn--pple-43d.xn--mnchen-3ya.de/"
                                          << "xn--pple-43d.münchen.de"
                                          << "xn--pple-43d.münchen.de";
        QTest::newRow("undecodable punycode") << "https://xn--zz.com/"
                                              << "xn--zz.com"
                                              << "xn--zz.com";
    }

    void theHostShown()
    {
        QFETCH(QString, direccion);
        QFETCH(QString, host);
        QFETCH(QString, sitio);
        const QUrl url(direccion);
        QCOMPARE(HostMostrado::host(url), host);
        QCOMPARE(HostMostrado::sitio(url), sitio);
        // The pop-up's title and the dialogs' site say the same.
        QCOMPARE(TituloVentana::de(direccion), host);
        QCOMPARE(DialogosScript::sitioDe(url), sitio);
    }

    // The page the pop-up shows now is named by its address, not by its text: an address
    // whose text does not parse again would otherwise show whole, its end chosen by the page.
    void thePagesTitleComesFromItsAddress()
    {
        const QUrl pagina(QStringLiteral("https://evil.example/x%20y/app.vecinara.com"));
        QVERIFY(!QUrl(pagina.toString(), QUrl::StrictMode).isValid());
        QCOMPARE(TituloVentana::dePagina(pagina), QStringLiteral("evil.example"));
        QCOMPARE(TituloVentana::dePagina(QUrl(QStringLiteral("https://xn--pple-43d.com/"))),
            QStringLiteral("xn--pple-43d.com"));
        QCOMPARE(TituloVentana::dePagina(QUrl()), QString());
    }

    void theRegistrableDomainIsFound_data()
    {
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<QString>("subdominio");
        QTest::addColumn<QString>("dominio");
        QTest::newRow("one level") << "https://app.vecinara.com/"
                                   << "app."
                                   << "vecinara.com";
        QTest::newRow("two-part suffix") << "https://a.b.example.co.uk/"
                                         << "a.b."
                                         << "example.co.uk";
        QTest::newRow("a private suffix") << "https://ana.github.io/"
                                          << ""
                                          << "ana.github.io";
        QTest::newRow("just the domain") << "https://vecinara.com/"
                                         << ""
                                         << "vecinara.com";
        QTest::newRow("unknown top level") << "https://vecinara.com.check.example/"
                                           << "vecinara.com."
                                           << "check.example";
        QTest::newRow("a suffix itself") << "https://co.uk/"
                                         << ""
                                         << "co.uk";
        QTest::newRow("one label") << "http://localhost:8080/"
                                   << ""
                                   << "localhost";
        QTest::newRow("an address is whole") << "http://10.0.0.1/"
                                             << ""
                                             << "10.0.0.1";
        QTest::newRow("IDN suffix") << "https://www.xn--e1afmkfd.xn--p1ai/"
                                    << "www."
                                    << "пример.рф";
    }

    void theRegistrableDomainIsFound()
    {
        QFETCH(QString, direccion);
        QFETCH(QString, subdominio);
        QFETCH(QString, dominio);
        const HostMostrado::Partes p = HostMostrado::partes(QUrl(direccion));
        QCOMPARE(p.subdominio, subdominio);
        QCOMPARE(p.dominio, dominio);
    }

    void aLongHostIsCutAtItsStart_data()
    {
        const QString largo = QStringLiteral("check-") + QString(50, QLatin1Char('a'));
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<int>("maximo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("short enough stays whole")
            << "https://app.vecinara.com:8443/" << 30 << "app.vecinara.com:8443";
        QTest::newRow("the deceptive start goes")
            << QStringLiteral("https://vecinara.com.%1.example/").arg(largo) << 60
            << QStringLiteral("…%1.example").arg(largo);
        QTest::newRow("part of the subdomain stays")
            << "https://vecinara.com.login.seguro.example.co.uk:8443/" << 40
            << "…ara.com.login.seguro.example.co.uk:8443";
        QTest::newRow("a registrable domain longer than the room shows whole")
            << QStringLiteral("https://www.%1.com/").arg(largo) << 20
            << QStringLiteral("…%1.com").arg(largo);
        // A Unicode subdomain is cut between characters, never inside one.
        QTest::newRow("astral characters")
            << "https://xn--j50icd.xn--j50icd.xn--wgv71a119e.jp/" << 13 << "…𠀁𠀂.日本語.jp";
    }

    void aLongHostIsCutAtItsStart()
    {
        QFETCH(QString, direccion);
        QFETCH(int, maximo);
        QFETCH(QString, esperado);
        const QString cortado = HostMostrado::sitioRecortado(QUrl(direccion), maximo);
        QCOMPARE(cortado, esperado);
        for (qsizetype i = 0; i < cortado.size(); ++i)
            QVERIFY(
                !cortado.at(i).isLowSurrogate() || (i > 0 && cortado.at(i - 1).isHighSurrogate()));
    }

    // The dialogs' title: what the user reads first is whose page asks.
    void theDialogsSiteKeepsItsEnd()
    {
        const QUrl url(QStringLiteral("https://vecinara.com.") + QString(40, QLatin1Char('x'))
            + QLatin1Char('.') + QString(40, QLatin1Char('y'))
            + QStringLiteral(".ejemplo.es:8443"));
        const QString sitio = DialogosScript::sitioDe(url);
        QVERIFY(sitio.size() <= DialogosScript::kSitioMaximo);
        QVERIFY(sitio.startsWith(QChar(0x2026)));
        QVERIFY(sitio.endsWith(QStringLiteral(".ejemplo.es:8443")));
        QVERIFY(!sitio.contains(QStringLiteral("vecinara")));
    }
};

QTEST_GUILESS_MAIN(TestHostMostrado)
#include "tst_host_mostrado.moc"
