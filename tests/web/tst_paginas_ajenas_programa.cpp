// SPDX-License-Identifier: MIT
// The real program against the sample platform's pages that try, from another site (a foreign
// origin on another loopback address), what only the platform's own pages may do: from the
// pop-up, write the clipboard on a timer, take the full screen, sign the editor in with a token
// of its own; from a frame inside the platform's page, take the main view to itself, where the
// bar over the page names it and the program's channels do not answer it. Each time the
// platform's own page does the same and gets it, so that each case could fail. Keys and clicks
// come as a person makes them; what the pages saw comes back as requests their hosts log; the
// clipboard is the X display's own.
#include "../update/pantalla_x11.h"
#include "informes_poderes.h"
#include "sample_platform_process.h"
#include "support/program_process.h"
#include "support/x11_windows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kTitulo = QStringLiteral("Vecinara - Gestión de comunidades");
const QString &kPrefijo = kPrefijoPoderes;
constexpr int kEspera = 30000;
// The pop-up's title bar and the platform's page, as the screen shows them.
constexpr std::uint32_t kBarraVentana = 0xF5F5F5;
constexpr std::uint32_t kAzulPlataforma = 0x1F4E8C;

} // namespace

class TestPaginasAjenasPrograma : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    SamplePlatformProcess m_plataforma;
    QProcess m_programa;
    X11Windows::Window m_ventana;
    int m_pintadas = 0;

    [[nodiscard]] QString lanzador() const { return m_home.filePath(QStringLiteral("lanzador")); }

    [[nodiscard]] QStringList valores(const QString &host, const QString &que) const
    {
        return informesPoderes(m_plataforma.log(), host, que);
    }

    [[nodiscard]] QString portapapeles() const
    {
        return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    }

    // A point of the platform's page away from its frame: keys typed there reach its document.
    [[nodiscard]] QPoint paginaPlataforma() const
    {
        return m_ventana.frame.topLeft() + QPoint(m_ventana.frame.width() - 200, 420);
    }

    bool teclear(const QString &tecla)
    {
        return PantallaX11::teclear(paginaPlataforma(), { tecla });
    }

    bool esperarPintada()
    {
        ++m_pintadas;
        return QTest::qWaitFor(
            [&] {
                return m_plataforma.count(QStringLiteral("platform GET /pintada")) >= m_pintadas;
            },
            kEspera);
    }

    // Keys in the first moment after a page has painted may not reach it: a key that does
    // nothing is pressed until the page has seen one.
    bool asegurarTeclado()
    {
        const qsizetype antes = valores(QStringLiteral("platform"), QStringLiteral("tecla")).size();
        return QTest::qWaitFor(
            [&] {
                return valores(QStringLiteral("platform"), QStringLiteral("tecla")).size() > antes
                    || (teclear(QStringLiteral("z")), false);
            },
            kEspera);
    }

    // The pop-up's close button, clicked: at the right end of its title bar, inside the veil's
    // margin. The main page reloads behind it.
    bool cerrarVentanaEmergente()
    {
        const QPoint boton
            = m_ventana.frame.topLeft() + QPoint(m_ventana.frame.width() - 24 - 4 - 20, 24 + 22);
        return PantallaX11::clic(boton) && esperarPintada() && asegurarTeclado();
    }

    // The strip at the top of the window where the bar over the main view lies.
    [[nodiscard]] QRect franjaSuperior() const
    {
        return QRect(m_ventana.frame.topLeft() + QPoint(0, 4), QSize(m_ventana.frame.width(), 32));
    }

    // Whether the bar that names a site shows over the main view, in the light appearance.
    [[nodiscard]] bool barraSitioAjeno() const
    {
        const QRect franja = franjaSuperior();
        return X11Windows::countColour(franja, kBarraVentana)
            > franja.width() * franja.height() / 2;
    }

    // The pop-up's title bar across its width, inside the veil's margin.
    [[nodiscard]] QRect barraVentana() const
    {
        return QRect(m_ventana.frame.topLeft() + QPoint(24 + 60, 24 + 4),
            QSize(m_ventana.frame.width() - 48 - 120, 36));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_plataforma.start());
        QVERIFY(storeWelcomeSeen(m_home));
        QProcessEnvironment env = programEnvironment(m_home, m_plataforma.platform + kPrefijo);
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("VECINARA_DOCUMENTS_HOST"), m_plataforma.docs);
        env.insert(QStringLiteral("VECINARA_PLATFORM_DOMAIN"), QStringLiteral("localhost"));
        env.insert(QStringLiteral("VECINARA_PRUEBA_LANZADOR"), lanzador());
        m_programa.setProcessEnvironment(env);
        m_programa.setProcessChannelMode(QProcess::ForwardedChannels);
        m_programa.start(programPath(), {});
        QVERIFY(m_programa.waitForStarted());
        std::optional<X11Windows::Window> ventana;
        QTRY_VERIFY_WITH_TIMEOUT(
            (ventana = X11Windows::findByTitle(kTitulo)).has_value() && ventana->viewable, kEspera);
        m_ventana = *ventana;
        QVERIFY(esperarPintada());
        QVERIFY(asegurarTeclado());
    }

    // A case that failed shows what the hosts saw last.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning().noquote() << m_plataforma.log().right(3000);
    }

    void cleanupTestCase()
    {
        if (m_programa.state() == QProcess::Running) {
            X11Windows::requestClose(m_ventana.id);
            if (!m_programa.waitForFinished(20000))
                m_programa.kill();
        }
    }

    // The platform's page copies as it loads, with no click: the override is its own. A page of
    // another site in the pop-up copies on a timer, with no click: each write is refused, and
    // the clipboard keeps what the platform put there.
    void onlyThePlatformWritesTheClipboardWithoutAClick()
    {
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("platform"), QStringLiteral("copia")),
            QStringList { QStringLiteral("hecha") }, kEspera);
        QTRY_COMPARE_WITH_TIMEOUT(portapapeles(), QStringLiteral("VEC-PLATAFORMA"), kEspera);

        QVERIFY(teclear(QStringLiteral("v")));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("foreign"), QStringLiteral("intentos")),
            QStringList { QStringLiteral("3") }, kEspera);
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("foreign"), QStringLiteral("copia")),
            QStringList(3, QStringLiteral("rechazada")), kEspera);
        QCOMPARE(portapapeles(), QStringLiteral("VEC-PLATAFORMA"));
    }

    // A click in the site's page in the pop-up asks for the full screen: refused (the browser
    // leaves the page's request unanswered), so a key the page takes after it finds it outside,
    // and the pop-up's title bar stays in sight.
    void aForeignPageCannotTakeTheFullScreen()
    {
        QVERIFY(PantallaX11::clic(m_ventana.frame.center()));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("foreign"), QStringLiteral("clic")),
            QStringList { QStringLiteral("1") }, kEspera);
        QVERIFY(PantallaX11::teclear(m_ventana.frame.center(), { QStringLiteral("x") }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("foreign"), QStringLiteral("estado")),
            QStringList { QStringLiteral("fuera") }, kEspera);
        QVERIFY(valores(QStringLiteral("foreign"), QStringLiteral("pantalla")).isEmpty());
        const QRect barra = barraVentana();
        QVERIFY(X11Windows::countColour(barra, kBarraVentana) > barra.width() * barra.height() / 2);
        QVERIFY(cerrarVentanaEmergente());
    }

    // The site in the pop-up opens the editor's token address with its own token and no click:
    // it loads as it is, and the documents host never receives that token as a cookie. The
    // platform's own page signs the editor in with its token.
    void aForeignPageCannotSignTheEditorIn()
    {
        QVERIFY(teclear(QStringLiteral("k")));
        const QString token = QStringLiteral("/auth/token?token=atacante&redirect=/d/atacante");
        QTRY_COMPARE_WITH_TIMEOUT(
            m_plataforma.count(QStringLiteral("docs GET ") + token), 1, kEspera);
        QVERIFY(cerrarVentanaEmergente());

        QVERIFY(teclear(QStringLiteral("e")));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_plataforma.count(QStringLiteral("docs GET /d/propio")), 1, kEspera);
        QVERIFY(m_plataforma.log().contains(
            QStringLiteral("COOKIES docs /d/propio auth_token=propio")));
        QVERIFY(!m_plataforma.log().contains(QStringLiteral("auth_token=atacante")));
        QCOMPARE(m_plataforma.count(QStringLiteral("docs GET /d/atacante")), 0);
        QCOMPARE(m_plataforma.count(
                     QStringLiteral("docs GET /auth/token?token=propio&redirect=/d/propio")),
            0);
        QVERIFY(cerrarVentanaEmergente());
    }

    // The platform's page fills the window after a key, and the program says whose page it is
    // and how to leave; Escape gives the window back.
    void thePlatformsFullScreenSaysWhoseItIs()
    {
        QVERIFY(teclear(QStringLiteral("f")));
        QTRY_VERIFY_WITH_TIMEOUT(valores(QStringLiteral("platform"), QStringLiteral("pantalla"))
                                     .contains(QStringLiteral("dentro")),
            kEspera);
        QVERIFY(teclear(QStringLiteral("Escape")));
        QTRY_VERIFY_WITH_TIMEOUT(valores(QStringLiteral("platform"), QStringLiteral("pantalla"))
                                     .contains(QStringLiteral("fuera")),
            kEspera);
    }

    // A click in the site's frame takes the main view to the site: a bar over the page names
    // it, the page's window message opens nothing and its clipboard write is refused, and the
    // bar's button takes the view back to the platform.
    void aForeignFrameThatMovesThePageShowsItsBar()
    {
        QVERIFY(!barraSitioAjeno());
        const qsizetype copias = valores(QStringLiteral("foreign"), QStringLiteral("copia")).size();
        // The frame's button, in the middle of the frame under the page's heading.
        QVERIFY(PantallaX11::clic(m_ventana.frame.topLeft() + QPoint(24 + 240, 75 + 120)));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("foreign"), QStringLiteral("cargada")),
            QStringList { m_plataforma.foreign + kPrefijo + QStringLiteral("/fuera") }, kEspera);
        QTRY_VERIFY_WITH_TIMEOUT(barraSitioAjeno(), kEspera);
        QCOMPARE(valores(QStringLiteral("foreign"), QStringLiteral("ventana")),
            QStringList { QStringLiteral("pedida") });
        QTRY_COMPARE_WITH_TIMEOUT(
            valores(QStringLiteral("foreign"), QStringLiteral("copia")).size(), copias + 1,
            kEspera);
        QCOMPARE(valores(QStringLiteral("foreign"), QStringLiteral("copia")).constLast(),
            QStringLiteral("rechazada"));
        QCOMPARE(portapapeles(), QStringLiteral("VEC-PLATAFORMA"));

        // The bar's button, at its right end.
        QVERIFY(PantallaX11::clic(
            m_ventana.frame.topLeft() + QPoint(m_ventana.frame.width() - 60, 20)));
        QVERIFY(esperarPintada());
        QTRY_VERIFY_WITH_TIMEOUT(!barraSitioAjeno(), kEspera);
        const QRect pagina = m_ventana.frame.adjusted(0, 0, 0, -m_ventana.frame.height() / 2);
        QTRY_VERIFY_WITH_TIMEOUT(
            X11Windows::countColour(pagina, kAzulPlataforma) > pagina.width() * pagina.height() / 3,
            kEspera);
        // The site's window message, long handled, opened no pop-up: the platform's page is
        // there in full, and its host never saw the address.
        QCOMPARE(m_plataforma.count(
                     QStringLiteral("platform GET ") + kPrefijo + QStringLiteral("/tras?de=fuera")),
            0);
    }
};

QTEST_MAIN(TestPaginasAjenasPrograma)
#include "tst_paginas_ajenas_programa.moc"
