// SPDX-License-Identifier: MIT
// The real program against the sample platform's pages that misbehave, driven by keys and
// clicks as a person would: a page cannot hand addresses to other programs, flood the user with
// prints, stall its channel, pass other bytes off as a PDF or tie up the window; a form sent to
// a new window keeps its body; the print dialog over the program blocks it; and the connection
// notice goes when the server answers. What the program would open on the desktop goes to a
// file of the test's own; what the page saw comes back as requests the platform logs.
#include "programa_paginas.h"

#include <QElapsedTimer>
#include <QImage>
#include <QScopeGuard>

namespace {

const QString kPrefijo = QStringLiteral("/pruebas/hostil");
constexpr int kEspera = ProgramaPaginas::kEspera;

// The window a window says it belongs to (WM_TRANSIENT_FOR), as xprop reads it; 0 for none.
std::uint32_t transitoriaDe(std::uint32_t ventana)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(ventana), QStringLiteral("WM_TRANSIENT_FOR") });
    if (!xprop.waitForFinished(10000))
        return 0;
    static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
    const auto m = id.match(QString::fromLatin1(xprop.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toUInt(nullptr, 16) : 0;
}

} // namespace

class TestPaginasHostilesPrograma : public QObject {
    Q_OBJECT

    SamplePlatformProcess m_plataforma;
    ProgramaPaginas m_p { m_plataforma, kPrefijo };
    X11Windows::Window m_ventana;

    [[nodiscard]] QStringList lanzadas() const { return m_p.lanzadas(); }
    [[nodiscard]] QString paginaPrincipal() const { return m_p.paginaPrincipal(); }
    [[nodiscard]] QStringList valores(const QString &que) const { return m_p.valores(que); }
    [[nodiscard]] int veces(const QString &metodoYRuta) const { return m_p.veces(metodoYRuta); }
    bool teclear(const QStringList &teclas) { return m_p.teclear(teclas); }
    bool asegurarTeclado() { return m_p.asegurarTeclado(); }
    bool recargar() { return m_p.recargar(); }
    bool cerrarVentanaEmergente() { return m_p.cerrarVentanaEmergente(); }
    [[nodiscard]] bool avisoVisible() const { return m_p.avisoVisible(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_plataforma.start());
        QVERIFY(m_p.iniciar());
        m_ventana = m_p.ventana();
    }

    // A case that failed shows what the platform saw last.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning().noquote() << m_plataforma.log().right(3000);
    }

    void cleanupTestCase() { m_p.cerrar(); }

    // A form sent to a new window opens in the pop-up with its own request: the platform
    // receives the POST with its body, once.
    void aFormSentToANewWindowKeepsItsBody()
    {
        QVERIFY(teclear({ QStringLiteral("f") }));
        static const QRegularExpression recibido(
            QStringLiteral("^REQUEST platform GET /pruebas/hostil/formulario-recibido\\?(\\S*)$"),
            QRegularExpression::MultilineOption);
        QRegularExpressionMatch m;
        QTRY_VERIFY_WITH_TIMEOUT((m = recibido.match(m_plataforma.log())).hasMatch(), kEspera);
        const QUrlQuery q(m.captured(1));
        QCOMPARE(q.queryItemValue(QStringLiteral("metodo")), QStringLiteral("POST"));
        QCOMPARE(q.queryItemValue(QStringLiteral("cuerpo"), QUrl::FullyDecoded),
            QStringLiteral("asunto=Junta+de+marzo&importe=1250"));
        // The platform's page that sent the form is not the pop-up page's to move.
        QTRY_COMPARE_WITH_TIMEOUT(
            valores(QStringLiteral("opener")), QStringList { QStringLiteral("ninguno") }, kEspera);
        QCOMPARE(veces(QStringLiteral("POST /pruebas/hostil/formulario")), 1);
        QCOMPARE(veces(QStringLiteral("GET /pruebas/hostil/formulario")), 0);
        QVERIFY(cerrarVentanaEmergente());
    }

    // A click, then the page hands a file share's address to the browser: nothing opens. An
    // address for mail still reaches the desktop, and the page stays.
    void onlyMailLeavesForTheDesktop()
    {
        QVERIFY(PantallaX11::clic(m_ventana.frame.topLeft() + QPoint(120, 80)));
        QVERIFY(teclear({ QStringLiteral("m") }));
        QTRY_VERIFY_WITH_TIMEOUT(!lanzadas().isEmpty(), kEspera);
        QCOMPARE(lanzadas(), QStringList { QStringLiteral("mailto:admin@example.com") });
        QVERIFY(teclear({ QStringLiteral("d") }));
        QTRY_COMPARE_WITH_TIMEOUT(
            valores(QStringLiteral("donde")), QStringList { paginaPrincipal() }, kEspera);
    }

    // print() every 50 ms for ten seconds: a few browser tabs at most, each for the page itself.
    void endlessPrintsOpenFewTabs()
    {
        const qsizetype antes = lanzadas().size();
        QVERIFY(teclear({ QStringLiteral("p") }));
        QTRY_VERIFY_WITH_TIMEOUT(
            veces(QStringLiteral("GET /pruebas/hostil/tras?de=fin")) == 1, kEspera);
        QCOMPARE(valores(QStringLiteral("pedidas")).size(), 1);
        QVERIFY(valores(QStringLiteral("pedidas")).constFirst().toInt() > 100);
        const QStringList abiertas = lanzadas().mid(antes);
        QVERIFY2(abiertas.size() >= 1 && abiertas.size() <= 5, qPrintable(abiertas.join(u' ')));
        for (const QString &abierta : abiertas)
            QCOMPARE(abierta, paginaPrincipal());
        QVERIFY(cerrarVentanaEmergente());
    }

    // The same over a PDF: one print dialog at most, the page's other requests add none.
    void endlessPrintsOfAPdfOpenOneDialog()
    {
        QVERIFY(teclear({ QStringLiteral("q") }));
        // The most print dialogs seen at once, looked at while the page asks and after.
        int mayor = 0;
        const auto contar = [&mayor] {
            mayor = std::max(mayor, dialogosImpresionVisibles());
            return mayor;
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            (contar(), veces(QStringLiteral("GET /pruebas/hostil/tras?de=fin")) == 2), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(contar() >= 1, kEspera);
        QCOMPARE(dialogosImpresionVisibles(), 1);
        const std::optional<X11Windows::Window> dialogo = ventanaVisible(kTituloDialogoImpresion);
        QVERIFY(dialogo);
        // Closed as its title bar's button would.
        QVERIFY(X11Windows::requestClose(dialogo->id));
        QTRY_COMPARE_WITH_TIMEOUT(dialogosImpresionVisibles(), 0, kEspera);
        QCOMPARE(mayor, 1);
        QVERIFY(cerrarVentanaEmergente());
    }

    // The system's print dialog belongs to the program's top-level window and blocks it: a
    // click on the page behind it does not reach the page; once it is closed, clicks do.
    void thePrintDialogBlocksThePage()
    {
        const qsizetype clics = valores(QStringLiteral("clic")).size();
        QVERIFY(teclear({ QStringLiteral("i") }));
        std::optional<X11Windows::Window> dialogo;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialogo = ventanaVisible(kTituloDialogoImpresion)).has_value(), 60000);
        QCOMPARE(transitoriaDe(dialogo->id), m_ventana.id);
        // A point of the page away from the dialog, which sits in the middle of the window.
        const QPoint pagina = m_ventana.frame.bottomRight() - QPoint(40, 40);
        QVERIFY(!dialogo->frame.contains(pagina));
        QVERIFY(PantallaX11::clic(pagina));
        QVERIFY(X11Windows::requestClose(dialogo->id));
        QTRY_COMPARE_WITH_TIMEOUT(dialogosImpresionVisibles(), 0, kEspera);
        QVERIFY(PantallaX11::clic(pagina));
        QTRY_VERIFY_WITH_TIMEOUT(valores(QStringLiteral("clic")).size() > clics, kEspera);
        // The page logs its clicks in order: the first click would have come before.
        QCOMPARE(valores(QStringLiteral("clic")).size(), clics + 1);
        QVERIFY(recargar());
    }

    // A PDF whose body stops coming is given up within 15 s: the page is printed in the browser
    // instead, and the channel is free again, so a window the page opened behind it opens.
    void aStalledPdfFreesTheChannel()
    {
        const qsizetype antes = lanzadas().size();
        QElapsedTimer reloj;
        reloj.start();
        QVERIFY(teclear({ QStringLiteral("l") }));
        QTRY_VERIFY_WITH_TIMEOUT(
            veces(QStringLiteral("GET /pruebas/hostil/tras?de=pdf")) == 1, kEspera);
        // It waited behind the document's message (the page opened it two seconds after the
        // print), and not for ever.
        QVERIFY2(reloj.elapsed() > 10000 && reloj.elapsed() < 20000,
            qPrintable(QString::number(reloj.elapsed())));
        QVERIFY(veces(QStringLiteral("GET /pruebas/hostil/pdf-lento")) >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(
            lanzadas().mid(antes), QStringList { paginaPrincipal() }, kEspera);
        QVERIFY(cerrarVentanaEmergente());
    }

    // A page made in memory has no address another program could open: its print shows the
    // print dialog with the page as the engine lays it out, and nothing goes to the desktop.
    void aPageMadeInMemoryIsPrintedAsDrawn()
    {
        const qsizetype antes = lanzadas().size();
        // The notice of an earlier print has gone.
        QTRY_VERIFY_WITH_TIMEOUT(!avisoVisible(), kEspera);
        QVERIFY(teclear({ QStringLiteral("b") }));
        std::optional<X11Windows::Window> dialogo;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialogo = ventanaVisible(kTituloDialogoImpresion)).has_value(), kEspera);
        QCOMPARE(transitoriaDe(dialogo->id), m_ventana.id);
        QVERIFY(X11Windows::requestClose(dialogo->id));
        QTRY_COMPARE_WITH_TIMEOUT(dialogosImpresionVisibles(), 0, kEspera);
        QVERIFY(!avisoVisible());
        QCOMPARE(lanzadas().size(), antes);
        // Without a window manager the keyboard stays with the dialog's window once it has gone:
        // a click gives it back to the page. Then any key takes the page in memory back to the
        // platform's page.
        QVERIFY(PantallaX11::clic(m_ventana.frame.center()));
        m_p.contarPintada();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return veces(QStringLiteral("GET /pintada")) >= m_p.pintadas()
                    || (teclear({ QStringLiteral("x") }), false);
            },
            kEspera));
        QVERIFY(asegurarTeclado());
    }

    // A window message of 3 MB is refused without a stall of the window: the page's blinking
    // square keeps changing on screen, and the message after it opens the pop-up.
    void aHugeWindowMessageIsRefused()
    {
        const QRect latido(m_ventana.frame.topRight() + QPoint(-120, 40), QSize(40, 40));
        auto color = [&] { return PantallaX11::capturar(latido).pixel(20, 20) & 0xffffff; };
        QVERIFY(teclear({ QStringLiteral("w") }));
        QElapsedTimer desde;
        desde.start();
        QRgb visto = color();
        qint64 mayorHueco = 0;
        int cambios = 0;
        // Looks at the square once; true once the pop-up behind the long message was opened.
        const auto mirar = [&] {
            const QRgb ahora = color();
            if (ahora != visto) {
                visto = ahora;
                ++cambios;
                mayorHueco = std::max(mayorHueco, desde.restart());
            }
            return veces(QStringLiteral("GET /pruebas/hostil/tras?de=enorme")) == 1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(mirar(), kEspera);
        QVERIFY2(cambios >= 3, qPrintable(QString::number(cambios)));
        QVERIFY2(mayorHueco < 1000, qPrintable(QString::number(mayorHueco)));
        QVERIFY(!m_plataforma.log().contains(QStringLiteral("GET /?x")));
        QVERIFY(cerrarVentanaEmergente());
    }

    // After an offline start, the address answers with the server's 404 page: that page shows,
    // and the connection notice goes.
    void theServersErrorPageEndsTheNotice()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const quint16 puerto = SamplePlatformProcess::puertoLibre();
        const QString plataforma
            = QStringLiteral("http://127.0.0.1:%1/pruebas/hostil/ausente").arg(puerto);
        QProcess programa;
        QVERIFY(ProgramaPaginas::iniciarEn(programa, home, plataforma));
        const auto terminar = qScopeGuard([&] {
            if (const auto v = ventanaVisible(kTituloPrograma))
                X11Windows::requestClose(v->id);
            if (!programa.waitForFinished(20000))
                programa.kill();
            programa.waitForFinished(5000);
        });
        // The first load failed: the notice is up.
        const auto fallida = [&home] {
            QFile registro(supportLogPath(home));
            return registro.open(QIODevice::ReadOnly)
                && registro.readAll().contains("a page failed to load");
        };
        QTRY_VERIFY_WITH_TIMEOUT(fallida(), kEspera);
        std::optional<X11Windows::Window> ventana;
        QTRY_VERIFY_WITH_TIMEOUT((ventana = ventanaVisible(kTituloPrograma)).has_value(), kEspera);

        SamplePlatformProcess tarde;
        QVERIFY(tarde.start(QStringLiteral("%1,0,0").arg(puerto)));
        const int area = ventana->frame.width() * ventana->frame.height();
        QVERIFY(QTest::qWaitFor(
            [&] { return X11Windows::countColour(ventana->frame, 0x7C3AED) > area * 8 / 10; },
            kEspera));
        QVERIFY(tarde.count(QStringLiteral("platform GET /pruebas/hostil/ausente/es/login")) >= 1);
    }
};

QTEST_GUILESS_MAIN(TestPaginasHostilesPrograma)
#include "tst_paginas_hostiles_programa.moc"
