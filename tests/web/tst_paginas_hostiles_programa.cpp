// SPDX-License-Identifier: MIT
// The real program against the sample platform's pages that misbehave, driven by keys and
// clicks as a person would: a page cannot hand addresses to other programs, flood the user with
// prints, stall its channel, pass other bytes off as a PDF or tie up the window; a form sent to
// a new window keeps its body; the print dialog over the program blocks it; and the connection
// notice goes when the server answers. What the program would open on the desktop goes to a
// file of the test's own; what the page saw comes back as requests the platform logs.
#include "../update/pantalla_x11.h"
#include "sample_platform_process.h"
#include "support/program_process.h"
#include "support/x11_windows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString kTitulo = QStringLiteral("Vecinara - Gestión de comunidades");
// The print dialog carries the document's name.
const QString kTituloDialogo = QStringLiteral("Vecinara");
const QString kPrefijo = QStringLiteral("/pruebas/hostil/programa");
constexpr int kEspera = 30000;

// Starts the program for a fresh user of `home` with the platform at `plataforma`, the welcome
// seen and Spanish chosen; what it would open on the desktop goes to `lanzador`.
bool iniciarPrograma(QProcess &programa, const QTemporaryDir &home, const QString &plataforma,
    const QString &lanzador)
{
    QDir().mkpath(home.filePath(QStringLiteral("config")));
    QFile prefs(home.filePath(QStringLiteral("config/preferences.json")));
    if (!prefs.open(QIODevice::WriteOnly)
        || prefs.write("{\"format\": 1, \"values\": {\"welcome_shown\": {\"flag\": true},"
                       " \"selected_language\": {\"text\": \"es\"}}}")
            <= 0)
        return false;
    prefs.close();
    QProcessEnvironment env = programEnvironment(home, plataforma);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("VECINARA_PRUEBA_LANZADOR"), lanzador);
    programa.setProcessEnvironment(env);
    programa.setProcessChannelMode(QProcess::ForwardedChannels);
    programa.start(programPath(), {});
    return programa.waitForStarted();
}

std::optional<X11Windows::Window> ventanaVisible(const QString &titulo)
{
    for (const X11Windows::Window &v : X11Windows::findAllByTitle(titulo)) {
        if (v.viewable)
            return v;
    }
    return std::nullopt;
}

int dialogosVisibles()
{
    int n = 0;
    for (const X11Windows::Window &v : X11Windows::findAllByTitle(kTituloDialogo))
        n += v.viewable;
    return n;
}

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

void cerrar(QProcess &programa, std::uint32_t ventana)
{
    if (programa.state() != QProcess::Running)
        return;
    X11Windows::requestClose(ventana);
    if (!programa.waitForFinished(20000))
        programa.kill();
    programa.waitForFinished(5000);
}

} // namespace

class TestPaginasHostilesPrograma : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    SamplePlatformProcess m_plataforma;
    QProcess m_programa;
    X11Windows::Window m_ventana;
    int m_pintadas = 0;

    [[nodiscard]] QString lanzador() const { return m_home.filePath(QStringLiteral("lanzador")); }

    // What the program handed to the desktop so far, in order.
    [[nodiscard]] QStringList lanzadas() const
    {
        QFile f(lanzador());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    [[nodiscard]] QString paginaPrincipal() const
    {
        return m_plataforma.platform + kPrefijo + QStringLiteral("/es/login");
    }

    // What the page reported for `que`, in order.
    [[nodiscard]] QStringList valores(const QString &que) const
    {
        QStringList r;
        static const QRegularExpression linea(
            QStringLiteral("^REQUEST platform GET /pruebas/hostil/resultado\\?(\\S*)$"),
            QRegularExpression::MultilineOption);
        auto it = linea.globalMatch(m_plataforma.log());
        while (it.hasNext()) {
            const QUrlQuery q(it.next().captured(1));
            if (q.queryItemValue(QStringLiteral("que")) == que)
                r << q.queryItemValue(QStringLiteral("valor"), QUrl::FullyDecoded);
        }
        return r;
    }

    [[nodiscard]] int veces(const QString &metodoYRuta) const
    {
        return m_plataforma.count(QStringLiteral("platform ") + metodoYRuta);
    }

    // Keys as a person presses them, with the pointer resting on the window's corner (without a
    // window manager the keyboard follows the pointer).
    bool teclear(const QStringList &teclas)
    {
        return PantallaX11::teclear(m_ventana.frame.topLeft() + QPoint(300, 200), teclas);
    }

    bool esperarPintada()
    {
        ++m_pintadas;
        return QTest::qWaitFor(
            [&] { return veces(QStringLiteral("GET /pintada")) >= m_pintadas; }, kEspera);
    }

    // Keys and clicks in the first half second after a page has painted (at start, after a
    // reload) do not reach it, in a bare Qt WebEngine view as much as in the program, with or
    // without a window manager: a key that does nothing is pressed until the page has seen one.
    bool asegurarTeclado()
    {
        const qsizetype antes = valores(QStringLiteral("tecla")).size();
        return QTest::qWaitFor(
            [&] {
                return valores(QStringLiteral("tecla")).size() > antes
                    || (teclear({ QStringLiteral("z") }), false);
            },
            kEspera);
    }

    // A fresh document of the page, as the next case needs it.
    bool recargar()
    {
        return asegurarTeclado() && teclear({ QStringLiteral("F5") }) && esperarPintada()
            && asegurarTeclado();
    }

    // The pop-up's close button: at the right end of its title bar, inside the veil's margin.
    // The main page reloads behind it.
    bool cerrarVentanaEmergente()
    {
        const QPoint boton
            = m_ventana.frame.topLeft() + QPoint(m_ventana.frame.width() - 24 - 4 - 20, 24 + 22);
        return PantallaX11::clic(boton) && esperarPintada() && asegurarTeclado();
    }

    // The transient notice at the bottom of the window, in the light or the dark appearance.
    [[nodiscard]] bool avisoVisible() const
    {
        const QRect franja = m_ventana.frame.adjusted(0, m_ventana.frame.height() - 120, 0, 0);
        return X11Windows::countColour(franja, 0x212121) + X11Windows::countColour(franja, 0xE2E8F0)
            > 2000;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_plataforma.start());
        QVERIFY(iniciarPrograma(m_programa, m_home, m_plataforma.platform + kPrefijo, lanzador()));
        std::optional<X11Windows::Window> ventana;
        QTRY_VERIFY_WITH_TIMEOUT((ventana = ventanaVisible(kTitulo)).has_value(), kEspera);
        m_ventana = *ventana;
        QVERIFY(esperarPintada());
        QVERIFY(asegurarTeclado());
    }

    // A case that failed shows what the platform saw last.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning().noquote() << m_plataforma.log().right(3000);
    }

    void cleanupTestCase() { cerrar(m_programa, m_ventana.id); }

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
            mayor = std::max(mayor, dialogosVisibles());
            return mayor;
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            (contar(), veces(QStringLiteral("GET /pruebas/hostil/tras?de=fin")) == 2), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(contar() >= 1, kEspera);
        QCOMPARE(dialogosVisibles(), 1);
        const std::optional<X11Windows::Window> dialogo = ventanaVisible(kTituloDialogo);
        QVERIFY(dialogo);
        // Closed as its title bar's button would.
        QVERIFY(X11Windows::requestClose(dialogo->id));
        QTRY_COMPARE_WITH_TIMEOUT(dialogosVisibles(), 0, kEspera);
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
        QTRY_VERIFY_WITH_TIMEOUT((dialogo = ventanaVisible(kTituloDialogo)).has_value(), 60000);
        QCOMPARE(transitoriaDe(dialogo->id), m_ventana.id);
        // A point of the page away from the dialog, which sits in the middle of the window.
        const QPoint pagina = m_ventana.frame.bottomRight() - QPoint(40, 40);
        QVERIFY(!dialogo->frame.contains(pagina));
        QVERIFY(PantallaX11::clic(pagina));
        QVERIFY(X11Windows::requestClose(dialogo->id));
        QTRY_COMPARE_WITH_TIMEOUT(dialogosVisibles(), 0, kEspera);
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

    // A page made in memory is no PDF and no address the browser could open: printing it tells
    // the user it could not print, and nothing is handed to the desktop.
    void aPageMadeInMemoryCannotBePrinted()
    {
        const qsizetype antes = lanzadas().size();
        // The notice of an earlier print has gone.
        QTRY_VERIFY_WITH_TIMEOUT(!avisoVisible(), kEspera);
        QVERIFY(teclear({ QStringLiteral("b") }));
        QTRY_VERIFY_WITH_TIMEOUT(avisoVisible(), kEspera);
        QCOMPARE(lanzadas().size(), antes);
        // Any key takes the page in memory back to the platform's page.
        ++m_pintadas;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return veces(QStringLiteral("GET /pintada")) >= m_pintadas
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
        QVERIFY(
            iniciarPrograma(programa, home, plataforma, home.filePath(QStringLiteral("lanzador"))));
        const auto terminar = qScopeGuard([&] {
            if (const auto v = ventanaVisible(kTitulo))
                cerrar(programa, v->id);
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
        QTRY_VERIFY_WITH_TIMEOUT((ventana = ventanaVisible(kTitulo)).has_value(), kEspera);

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
