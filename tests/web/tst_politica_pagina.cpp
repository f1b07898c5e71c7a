// SPDX-License-Identifier: MIT
// The powers a page gets, as one table: by the origin that asks, the page around it, the view
// and whether the user acted a moment ago.
#include "web/politica/politica_pagina.h"

#include "core/services.h"
#include "support/fakes.h"

#include <QTest>

using PoliticaPagina::Poder;
using PoliticaPagina::Vista;

// QTest keeps each cell of a data table by its meta type, so an enum needs one before it can be a
// column. The names are written in full because the macro specialises a template at global scope.
Q_DECLARE_METATYPE(PoliticaPagina::Poder)
Q_DECLARE_METATYPE(PoliticaPagina::Vista)

class TestPoliticaPagina : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this once, ahead of the data functions. The addresses in both tables are written
    // for these three values, so a host changed here has to change in the rows as well.
    void initTestCase()
    {
        qputenv("VECINARA_PLATFORM_HOST", "https://app.vecinara.com");
        qputenv("VECINARA_DOCUMENTS_HOST", "https://docs.vecinara.com");
        qputenv("VECINARA_PLATFORM_DOMAIN", "vecinara.com");
    }

    // A row streams its seven values in the order of the columns below. An empty `superior` goes
    // with a page that is itself the top document. Where a frame asks, `superior` holds the
    // address of the page around it and `marco` is true.
    void poderes_data()
    {
        QTest::addColumn<Poder>("poder");
        QTest::addColumn<QString>("origen");
        QTest::addColumn<QString>("superior");
        QTest::addColumn<Vista>("vista");
        QTest::addColumn<bool>("marco");
        QTest::addColumn<bool>("accion");
        QTest::addColumn<bool>("permitido");

        const QString app = QStringLiteral("https://app.vecinara.com/es/inicio");
        const QString docs = QStringLiteral("https://docs.vecinara.com/d/1");
        const QString ajeno = QStringLiteral("https://ajeno.example/");
        // Starts with the platform's whole host but belongs to ajeno.example, so a check by prefix
        // would wrongly take it for the platform.
        const QString parecido = QStringLiteral("https://app.vecinara.com.ajeno.example/");
        const auto P = Vista::Principal;
        const auto E = Vista::Emergente;

        // The pop-up and the editor's sign-in: the platform's top page in the main view only.
        for (Poder poder : {Poder::Ventana, Poder::SesionEditor}) {
            // Both passes of the loop add the same suffixes, and this prefix keeps the row names
            // apart in the test's output.
            const QByteArray n = poder == Poder::Ventana ? "ventana" : "sesion";
            // Granted with `accion` false: the platform needs no click here. The refused rows of
            // this loop, except the frame's, set `accion` to true, so their refusal can't be put
            // down to a missing click.
            QTest::newRow(n + " platform main") << poder << app << QString() << P << false << false << true;
            QTest::newRow(n + " platform pop-up") << poder << app << QString() << E << false << true << false;
            // The frame has the very address of the page around it and is still refused, so
            // matching the platform's origin is not enough for these two powers.
            QTest::newRow(n + " platform frame") << poder << app << app << P << true << false << false;
            QTest::newRow(n + " editor main") << poder << docs << QString() << P << false << true << false;
            QTest::newRow(n + " foreign main") << poder << ajeno << QString() << P << false << true << false;
            QTest::newRow(n + " foreign pop-up") << poder << ajeno << QString() << E << false << true << false;
            QTest::newRow(n + " look-alike host") << poder << parecido << QString() << P << false << true << false;
        }
        // The origin counts as scheme, host and port together: http instead of https, or port
        // 8443, makes another origin even with the right host.
        QTest::newRow("ventana http platform")
            << Poder::Ventana << QStringLiteral("http://app.vecinara.com/") << QString() << P << false << false << false;
        QTest::newRow("ventana other port")
            << Poder::Ventana << QStringLiteral("https://app.vecinara.com:8443/") << QString() << P << false << false << false;
        // Port 443 is the default of https, so writing it out changes nothing, and neither do
        // capitals in the host. A plain comparison of the address's text would fail this row.
        QTest::newRow("ventana default port written")
            << Poder::Ventana << QStringLiteral("https://APP.vecinara.com:443/x") << QString() << P << false << false << true;
        // To QUrl a blob address has the scheme blob and no host, the inner address being just its
        // path. It is refused although that inner address is the platform's.
        QTest::newRow("ventana blob of platform")
            << Poder::Ventana << QStringLiteral("blob:https://app.vecinara.com/1") << QString() << P << false << false << false;

        // The clipboard override: the platform in the main view, frames of its own origin too.
        QTest::newRow("portapapeles platform") << Poder::Portapapeles << app << QString() << P << false << false << true;
        // The same page and frame as in "ventana platform frame", with the opposite answer: this
        // power accepts a frame if its origin is the platform's.
        QTest::newRow("portapapeles own frame") << Poder::Portapapeles << app << app << P << true << false << true;
        QTest::newRow("portapapeles foreign frame") << Poder::Portapapeles << ajeno << app << P << true << true << false;
        QTest::newRow("portapapeles pop-up") << Poder::Portapapeles << app << QString() << E << false << true << false;
        QTest::newRow("portapapeles foreign top") << Poder::Portapapeles << ajeno << QString() << P << false << true << false;

        // Full screen and notifications: own origins in any view, never inside a stranger's page.
        for (Poder poder : {Poder::PantallaCompleta, Poder::Notificaciones}) {
            const QByteArray n = poder == Poder::PantallaCompleta ? "pantalla" : "notif";
            QTest::newRow(n + " platform") << poder << app << QString() << P << false << false << true;
            QTest::newRow(n + " editor pop-up") << poder << docs << QString() << E << false << false << true;
            QTest::newRow(n + " foreign") << poder << ajeno << QString() << E << false << true << false;
            // This row and the next are mirror images, and together they require both addresses to
            // be checked: here the page around is the platform's but the asker is foreign, there
            // the asker is the platform and the page around is foreign. A click helps neither.
            QTest::newRow(n + " foreign frame in platform") << poder << ajeno << app << P << true << true << false;
            QTest::newRow(n + " platform frame in foreign") << poder << app << ajeno << E << true << true << false;
        }

        // The badge: the platform's top page in the main view.
        QTest::newRow("insignia platform") << Poder::Insignia << app << QString() << P << false << false << true;
        QTest::newRow("insignia editor") << Poder::Insignia << docs << QString() << E << false << false << false;
        QTest::newRow("insignia frame") << Poder::Insignia << app << app << P << true << false << false;

        // The desktop's mail, phone and messages: the top document, after a user action.
        QTest::newRow("externa action") << Poder::AperturaExterna << ajeno << QString() << E << false << true << true;
        // Being the platform earns no exemption: its top page is refused without an action, while
        // the foreign pop-up of the row before is granted with one.
        QTest::newRow("externa no action") << Poder::AperturaExterna << app << QString() << P << false << false << false;
        QTest::newRow("externa frame") << Poder::AperturaExterna << app << app << P << true << true << false;

        // Printing in the user's browser: the platform's page, or any page the user just used.
        QTest::newRow("navegador platform") << Poder::ImpresionEnNavegador << app << QString() << P << false << false << true;
        // Differs from the next row in `accion` alone, so the click is what turns the refusal into
        // a grant for a foreign page.
        QTest::newRow("navegador foreign") << Poder::ImpresionEnNavegador << ajeno << QString() << E << false << false << false;
        QTest::newRow("navegador foreign action") << Poder::ImpresionEnNavegador << ajeno << QString() << E << false << true << true;
        // The same page that "navegador platform" grants without an action is refused here: this
        // power asks the platform for a click too.
        QTest::newRow("sin pausa no action") << Poder::ImpresionSinPausa << app << QString() << P << false << false << false;
        QTest::newRow("sin pausa action") << Poder::ImpresionSinPausa << ajeno << QString() << E << false << true << true;

        // A hidden window a page opened with no address and writes: printing, as its page, only.
        const auto O = Vista::Oculta;
        // For a hidden window the rows give one address as both `origen` and `superior`, with
        // `marco` false: it is not a frame, yet it has a page behind it.
        QTest::newRow("oculta navegador platform")
            << Poder::ImpresionEnNavegador << app << app << O << false << false << true;
        QTest::newRow("oculta navegador foreign")
            << Poder::ImpresionEnNavegador << ajeno << ajeno << O << false << false << false;
        QTest::newRow("oculta sin pausa action")
            << Poder::ImpresionSinPausa << app << app << O << false << true << true;
        QTest::newRow("oculta sin pausa no action")
            << Poder::ImpresionSinPausa << app << app << O << false << false << false;
        // Each of these is tried with the platform's address and a fresh action, the most
        // favourable case, which leaves the hidden view as the reason for the refusal.
        for (Poder poder :
            { Poder::Ventana, Poder::SesionEditor, Poder::Portapapeles, Poder::PantallaCompleta,
                Poder::Notificaciones, Poder::Insignia, Poder::AperturaExterna }) {
            // The enum has no text to print, so the row is named by the enumerator's number, and
            // reordering `Poder` renames these rows.
            QTest::newRow(qPrintable(QStringLiteral("oculta platform, power %1").arg(int(poder))))
                << poder << app << app << O << false << true << false;
        }
        // Several downloads: without asking only after a user action, whoever asks.
        QTest::newRow("descarga platform action") << Poder::DescargaSinPregunta << app << QString() << P << false << true << true;
        // The platform is refused without an action just as the foreign frame below is, while a
        // foreign pop-up with one is granted: the origin doesn't weigh here.
        QTest::newRow("descarga platform no action") << Poder::DescargaSinPregunta << app << QString() << P << false << false << false;
        QTest::newRow("descarga foreign pop-up action") << Poder::DescargaSinPregunta << ajeno << QString() << E << false << true << true;
        QTest::newRow("descarga foreign frame no action") << Poder::DescargaSinPregunta << ajeno << app << P << true << false << false;
    }

    void poderes()
    {
        QFETCH(Poder, poder);
        QFETCH(QString, origen);
        QFETCH(QString, superior);
        QFETCH(Vista, vista);
        QFETCH(bool, marco);
        QFETCH(bool, accion);
        QFETCH(bool, permitido);
        // The members are filled by position, and `marco` and `accion` are both bool: swapped,
        // they would still compile and test the wrong thing. The action comes in as plain data, so
        // the table needs no clock.
        const PoliticaPagina::Pagina pagina{QUrl(origen), QUrl(superior), vista, marco, accion};
        QCOMPARE(PoliticaPagina::permite(poder, pagina), permitido);
    }

    void dominioPropio_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("propio");
        QTest::newRow("platform") << QStringLiteral("https://app.vecinara.com/es/login") << true;
        QTest::newRow("bare domain") << QStringLiteral("https://vecinara.com/") << true;
        QTest::newRow("sub-domain") << QStringLiteral("https://pagos.vecinara.com/") << true;
        QTest::newRow("capitals") << QStringLiteral("https://Pagos.VECINARA.com/") << true;
        // Ends in "vecinara.com" but not in ".vecinara.com": the match has to fall on a whole
        // label of the host, not on its last letters.
        QTest::newRow("look-alike suffix") << QStringLiteral("https://malvecinara.com/") << false;
        QTest::newRow("domain as prefix") << QStringLiteral("https://vecinara.com.ajeno.example/") << false;
        QTest::newRow("foreign") << QStringLiteral("https://ajeno.example/") << false;
        // The host is the bare domain accepted above, so the scheme alone refuses it.
        QTest::newRow("not web") << QStringLiteral("ftp://vecinara.com/") << false;
        QTest::newRow("blob") << QStringLiteral("blob:https://app.vecinara.com/1") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void dominioPropio()
    {
        QFETCH(QString, url);
        QFETCH(bool, propio);
        QCOMPARE(PoliticaPagina::enDominioPropio(QUrl(url)), propio);
    }

    // An action counts for a moment, by the program's clock.
    void accionReciente()
    {
        auto reloj = std::make_unique<ManualClock>();
        // Kept before the move, since the slot owns the clock from then on. The pointer serves to
        // advance the time and must not be used after the reset at the end.
        ManualClock *r = reloj.get();
        Services::Slot<Clock>::set(std::move(reloj));
        r->advance(10'000);
        // Expects that nothing has registered an action yet in this process, which holds because
        // no earlier test here calls `registrar`.
        QVERIFY(!AccionUsuario::reciente());
        AccionUsuario::registrar();
        QVERIFY(AccionUsuario::reciente());
        // The limit is inclusive: at exactly `kVigenciaMs` after the action it still counts, and
        // one millisecond later it doesn't.
        r->advance(AccionUsuario::kVigenciaMs);
        QVERIFY(AccionUsuario::reciente());
        r->advance(1);
        QVERIFY(!AccionUsuario::reciente());
        Services::Slot<Clock>::reset();
    }
};

// No window or item is created here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestPoliticaPagina)
#include "tst_politica_pagina.moc"
