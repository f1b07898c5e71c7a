// SPDX-License-Identifier: MIT
// The real program against the sample platform's page that asks things, driven by keys and
// clicks as a person would: its script dialogs (through the QML engine's collections, over the
// pop-up, and an advert's loop stopped on its own), the pop-up's "leave this page?", the
// desktop's file dialog with a form upload and the page's own "remove file", notifications
// through a notification service of the test's own on a private session bus, and a page that
// stops answering. The page reports every answer as a request the platform logs; a dialog (or
// notice) on screen is seen by its blue button.
#include "../update/pantalla_x11.h"
#include "../web/sample_platform_process.h"
#include "informes_pagina.h"
#include "servicio_grabador.h"
#include "support/bus_privado.h"
#include "support/program_process.h"
#include "support/x11_windows.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString kTitulo = QStringLiteral("Vecinara - Gestión de comunidades");
constexpr QRgb kAzul = 0x2563EB;
constexpr int kEspera = 30000;

} // namespace

class TestDialogosPrograma : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_archivos;
    SamplePlatformProcess m_plataforma;
    BusPrivado m_bus;
    std::unique_ptr<ServicioGrabador> m_servicio;
    std::unique_ptr<PortalApariencia> m_portal;
    QProcess m_programa;
    X11Windows::Window m_ventana;

    // What the page reported for `que`, in order, from the host `host`.
    QStringList valores(const QString &que, const QString &host = QStringLiteral("platform")) const
    {
        return valoresInformados(m_plataforma.log(), que, host);
    }

    [[nodiscard]] int veces(const QString &metodoYRuta) const
    {
        return m_plataforma.count(metodoYRuta);
    }

    // Keys as a person presses them, with the pointer resting on the window's corner (without a
    // window manager the keyboard follows the pointer).
    bool teclear(const QStringList &teclas)
    {
        return PantallaX11::teclear(m_ventana.frame.topLeft() + QPoint(4, 4), teclas);
    }
    bool escribir(const QString &texto)
    {
        return QProcess::execute(QStringLiteral("xdotool"),
                   { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"),
                       texto })
            == 0;
    }

    // Where the dialog's blue accept button is on screen, if a dialog shows.
    std::optional<QRect> botonAceptar() const
    {
        const QImage imagen = PantallaX11::capturar(m_ventana.frame);
        QRect r;
        int puntos = 0;
        for (int y = 0; y < imagen.height(); ++y) {
            const auto *fila = reinterpret_cast<const QRgb *>(imagen.constScanLine(y));
            for (int x = 0; x < imagen.width(); ++x) {
                if ((fila[x] & 0xffffff) == kAzul) {
                    r |= QRect(x, y, 1, 1);
                    ++puntos;
                }
            }
        }
        if (puntos < 400)
            return std::nullopt;
        return r;
    }
    bool dialogoVisible()
    {
        return QTest::qWaitFor([&] { return botonAceptar().has_value(); }, kEspera);
    }
    bool dialogoCerrado()
    {
        return QTest::qWaitFor([&] { return !botonAceptar().has_value(); }, kEspera);
    }

    int m_pintadas = 0;

    // With VECINARA_CAPTURAS set to a folder, the dialogs are saved there as pictures, in the
    // appearance VECINARA_CAPTURAS_OSCURO chooses; a normal run saves nothing.
    static bool oscuro() { return qEnvironmentVariableIntValue("VECINARA_CAPTURAS_OSCURO") == 1; }
    void capturar(const QString &nombre)
    {
        const QString carpeta = qEnvironmentVariable("VECINARA_CAPTURAS");
        if (carpeta.isEmpty())
            return;
        QDir().mkpath(carpeta);
        QTest::qWait(700); // pictures only: the dialog's last frame painted
        PantallaX11::capturar(m_ventana.frame)
            .scaledToWidth(960, Qt::SmoothTransformation)
            .save(QDir(carpeta).filePath(
                QStringLiteral("%1-%2.png")
                    .arg(nombre, oscuro() ? QStringLiteral("dark") : QStringLiteral("light"))));
    }

    // The pop-up's close button: at the right end of its title bar, inside the veil's margin.
    QPoint botonCerrarVentana() const
    {
        return m_ventana.frame.topLeft() + QPoint(m_ventana.frame.width() - 24 - 4 - 20, 24 + 22);
    }

    // Waits until the window shows something else than `antes` over a good part of it (a
    // dialog opened), or shows `antes` again (it closed).
    bool esperarPantalla(const QImage &antes, bool distinta)
    {
        return QTest::qWaitFor(
            [&] {
                const QImage ahora = PantallaX11::capturar(m_ventana.frame);
                if (ahora.size() != antes.size())
                    return false;
                int cambios = 0;
                for (int y = 0; y < ahora.height(); y += 2) {
                    for (int x = 0; x < ahora.width(); x += 2)
                        cambios += ahora.pixel(x, y) != antes.pixel(x, y);
                }
                const int umbral = ahora.width() * ahora.height() / 4 / 20;
                return distinta ? cambios > umbral : cambios == 0;
            },
            kEspera);
    }

    [[nodiscard]] int pintadas() const
    {
        return veces(QStringLiteral("platform GET /pintada"))
            + veces(QStringLiteral("foreign GET /pintada"));
    }

    bool esperarPintada()
    {
        ++m_pintadas;
        return QTest::qWaitFor([&] { return pintadas() >= m_pintadas; }, kEspera);
    }

    // The QML engine's collections so far, as the program notes them.
    [[nodiscard]] qint64 recolecciones() const
    {
        return QFileInfo(m_home.filePath(QStringLiteral("recoleccion.txt"))).size() / 3;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_archivos.isValid());
        QVERIFY(m_plataforma.start());
        QVERIFY(m_bus.iniciar());
        QDBusConnection bus
            = QDBusConnection::connectToBus(m_bus.direccion, QStringLiteral("servicio"));
        QVERIFY(bus.isConnected());
        m_servicio = std::make_unique<ServicioGrabador>(bus);
        QVERIFY(m_servicio->registrar());
        // The desktop's light or dark appearance, as the run chose (light by default).
        m_portal = std::make_unique<PortalApariencia>(bus, oscuro());
        QVERIFY(m_portal->registrar());

        for (const auto &[nombre, datos] : { std::pair { QStringLiteral("factura.bin"), kFactura },
                 std::pair { QStringLiteral("extracto.bin"), extracto() } }) {
            QFile f(m_archivos.filePath(nombre));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size());
        }
        // Spanish, the welcome seen, and the file dialog's last folder: the test's files.
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("config"))));
        QFile prefs(m_home.filePath(QStringLiteral("config/preferences.json")));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write(
            QStringLiteral("{\"format\": 1, \"values\": {\"welcome_shown\": {\"flag\": true},"
                           " \"selected_language\": {\"text\": \"es\"}, \"file_dialog_folder\": "
                           "{\"text\": \"%1\"}}}")
                .arg(m_archivos.path())
                .toUtf8());
        prefs.close();

        QProcessEnvironment env = programEnvironment(
            m_home, m_plataforma.platform + QStringLiteral("/pruebas/dialogos"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.direccion);
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        // The QML engine collects its garbage five times a second, and says so.
        env.insert(QStringLiteral("VECINARA_PRUEBA_RECOLECCION"),
            m_home.filePath(QStringLiteral("recoleccion.txt")));
        m_programa.setProcessEnvironment(env);
        m_programa.setProcessChannelMode(QProcess::ForwardedChannels);
        m_programa.start(programPath(), {});
        QVERIFY(m_programa.waitForStarted());
        std::optional<X11Windows::Window> ventana;
        QTRY_VERIFY_WITH_TIMEOUT(
            (ventana = X11Windows::findByTitle(kTitulo)) && ventana->viewable, kEspera);
        m_ventana = *ventana;
        QVERIFY(esperarPintada());
    }

    void cleanupTestCase()
    {
        if (m_programa.state() == QProcess::Running) {
            X11Windows::requestClose(m_ventana.id);
            if (!m_programa.waitForFinished(20000))
                m_programa.kill();
            m_programa.waitForFinished(5000);
        }
        m_servicio.reset();
        m_portal.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("servicio"));
    }

    void confirmIsAnsweredWithEnterAndEscape()
    {
        QVERIFY(teclear({ QStringLiteral("c") }));
        QVERIFY(dialogoVisible());
        capturar(QStringLiteral("confirm"));
        QVERIFY(teclear({ QStringLiteral("Return") }));
        QTRY_COMPARE_WITH_TIMEOUT(
            valores(QStringLiteral("confirm")), QStringList { QStringLiteral("true") }, kEspera);
        QVERIFY(dialogoCerrado());

        QVERIFY(teclear({ QStringLiteral("c") }));
        QVERIFY(dialogoVisible());
        QVERIFY(teclear({ QStringLiteral("Escape") }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("confirm")),
            (QStringList { QStringLiteral("true"), QStringLiteral("false") }), kEspera);
        QVERIFY(dialogoCerrado());
    }

    void thePromptsTypedTextReachesThePage()
    {
        QVERIFY(teclear({ QStringLiteral("p") }));
        QVERIFY(dialogoVisible());
        // The page's default is selected, so typing replaces it.
        QVERIFY(escribir(QStringLiteral("Juan")));
        capturar(QStringLiteral("prompt"));
        QVERIFY(teclear({ QStringLiteral("Return") }));
        QTRY_COMPARE_WITH_TIMEOUT(
            valores(QStringLiteral("prompt")), QStringList { QStringLiteral("Juan") }, kEspera);
        QVERIFY(dialogoCerrado());
    }

    void anAlertHoldsThePagesScriptUntilClosed()
    {
        QVERIFY(teclear({ QStringLiteral("a") }));
        QVERIFY(dialogoVisible());
        QElapsedTimer visto;
        visto.start();
        // Still on screen a moment later, with the page's script still waiting in it.
        QVERIFY(botonAceptar().has_value());
        QVERIFY(valores(QStringLiteral("alert")).isEmpty());
        const qint64 mostrado = visto.elapsed();
        QVERIFY(teclear({ QStringLiteral("Return") }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("alert")).size(), 1, kEspera);
        QVERIFY2(valores(QStringLiteral("alert")).constFirst().toLongLong() >= mostrado,
            qPrintable(valores(QStringLiteral("alert")).constFirst()));
        QVERIFY(dialogoCerrado());
    }

    // The QML engine collects its garbage while the alert is up; the page still gets its
    // answer when the user closes it.
    void anAlertLivesThroughTheEnginesCollections()
    {
        QVERIFY(teclear({ QStringLiteral("a") }));
        QVERIFY(dialogoVisible());
        const qint64 antes = recolecciones();
        QTRY_VERIFY_WITH_TIMEOUT(recolecciones() >= antes + 3, kEspera);
        QVERIFY(botonAceptar().has_value());
        QCOMPARE(valores(QStringLiteral("alert")).size(), 1);
        QVERIFY(teclear({ QStringLiteral("Return") }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("alert")).size(), 2, kEspera);
        QVERIFY(dialogoCerrado());
    }

    // An advert's frame (another site) alerts in a loop: its second alert offers the stop,
    // which stops that site only. The platform's own question still reaches the user, and the
    // advert stays stopped after a reload.
    void anAdvertThatAsksInALoopIsStoppedAlone()
    {
        QVERIFY(teclear({ QStringLiteral("b") }));
        QVERIFY(dialogoVisible());
        const QRect primero = *botonAceptar();
        QVERIFY(teclear({ QStringLiteral("Return") }));
        // The second one carries the check box, so its button sits lower.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto b = botonAceptar();
                return b && b->top() > primero.top() + 10;
            },
            kEspera));
        QVERIFY(
            teclear({ QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("Return") }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("bucle"), QStringLiteral("foreign")),
            QStringList { QStringLiteral("300") }, kEspera);
        QVERIFY(dialogoCerrado());

        // The platform asks, and is asked for real.
        QVERIFY(teclear({ QStringLiteral("c") }));
        QVERIFY(dialogoVisible());
        QVERIFY(teclear({ QStringLiteral("Return") }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("confirm")).size(), 3, kEspera);
        QCOMPARE(valores(QStringLiteral("confirm")).constLast(), QStringLiteral("true"));
        QVERIFY(dialogoCerrado());

        // A reload does not lift the advert's stop: its loop now runs through with no dialog.
        const int cargas = veces(QStringLiteral("platform GET /pruebas/dialogos/es/login"));
        QVERIFY(teclear({ QStringLiteral("F5") }));
        QTRY_VERIFY_WITH_TIMEOUT(
            veces(QStringLiteral("platform GET /pruebas/dialogos/es/login")) > cargas, kEspera);
        QVERIFY(esperarPintada());
        QVERIFY(teclear({ QStringLiteral("b") }));
        QTRY_COMPARE_WITH_TIMEOUT(
            valores(QStringLiteral("bucle"), QStringLiteral("foreign")).size(), 2, kEspera);
        QVERIFY(!botonAceptar());
    }

    void thePlatformsNotificationsReachTheDesktop()
    {
        QVERIFY(teclear({ QStringLiteral("n") }));
        QTRY_COMPARE_WITH_TIMEOUT(
            valores(QStringLiteral("permiso")), QStringList { QStringLiteral("granted") }, kEspera);
        QTRY_COMPARE_WITH_TIMEOUT(m_servicio->avisos.size(), 1, kEspera);
        const ServicioGrabador::Aviso aviso = m_servicio->avisos.constFirst();
        QCOMPARE(aviso.titulo, QStringLiteral("Recibo emitido"));
        QCOMPARE(
            aviso.cuerpo, QStringLiteral("Cuota de marzo &lt;b&gt;pagada&lt;/b&gt; &amp; cerrada"));
        QCOMPARE(aviso.programa, QStringLiteral("Vecinara"));
        // A click on it reaches the page.
        m_servicio->pulsar(41);
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("notificacion")),
            QStringList { QStringLiteral("pulsada") }, kEspera);
    }

    void closingThePopUpAsksItsPageFirst()
    {
        QVERIFY(teclear({ QStringLiteral("v") }));
        QTRY_COMPARE_WITH_TIMEOUT(
            veces(QStringLiteral("platform GET /pruebas/dialogos-salida")), 1, kEspera);
        QVERIFY(esperarPintada());
        // A key in the page: the user has worked in it, so it may ask before it is left.
        QVERIFY(teclear({ QStringLiteral("k") }));
        QTRY_COMPARE_WITH_TIMEOUT(
            valores(QStringLiteral("salida")), QStringList { QStringLiteral("sigo") }, kEspera);

        QVERIFY(PantallaX11::clic(botonCerrarVentana()));
        QVERIFY(dialogoVisible());
        QTRY_VERIFY_WITH_TIMEOUT(
            valores(QStringLiteral("salida")).contains(QStringLiteral("preguntada")), kEspera);
        QVERIFY(teclear({ QStringLiteral("Escape") }));
        QVERIFY(dialogoCerrado());
        // Staying keeps the page, and the main page was not reloaded.
        const int cargas = veces(QStringLiteral("platform GET /pruebas/dialogos/es/login"));
        QVERIFY(teclear({ QStringLiteral("k") }));
        QTRY_COMPARE_WITH_TIMEOUT(
            valores(QStringLiteral("salida")).count(QStringLiteral("sigo")), 2, kEspera);

        QVERIFY(PantallaX11::clic(botonCerrarVentana()));
        QVERIFY(dialogoVisible());
        QVERIFY(teclear({ QStringLiteral("Return") }));
        QVERIFY(dialogoCerrado());
        // The pop-up closed: the main page reloads, as after every closing.
        QTRY_VERIFY_WITH_TIMEOUT(
            veces(QStringLiteral("platform GET /pruebas/dialogos/es/login")) > cargas, kEspera);
        QCOMPARE(cargas, veces(QStringLiteral("platform GET /pruebas/dialogos/es/login")) - 1);
        QVERIFY(esperarPintada());
    }

    // The main page asks while the pop-up is open: its question shows over the pop-up's veil,
    // takes the keyboard, and gives it back to the pop-up's page once answered.
    void theMainPagesQuestionShowsOverThePopUp()
    {
        const int ventanas = veces(QStringLiteral("platform GET /pruebas/dialogos-salida"));
        QVERIFY(teclear({ QStringLiteral("x") }));
        QTRY_COMPARE_WITH_TIMEOUT(
            veces(QStringLiteral("platform GET /pruebas/dialogos-salida")), ventanas + 1, kEspera);
        QVERIFY(esperarPintada());
        // Its blue is the page's own blue: nothing lies over it.
        QVERIFY(dialogoVisible());
        capturar(QStringLiteral("confirm-over-popup"));
        QVERIFY(teclear({ QStringLiteral("Return") }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("confirmTrasVentana")),
            QStringList { QStringLiteral("true") }, kEspera);
        QVERIFY(dialogoCerrado());
        const qsizetype sigo = valores(QStringLiteral("salida")).count(QStringLiteral("sigo"));
        QVERIFY(teclear({ QStringLiteral("k") }));
        QTRY_COMPARE_WITH_TIMEOUT(
            valores(QStringLiteral("salida")).count(QStringLiteral("sigo")), sigo + 1, kEspera);

        // Closed: the pop-up's page asks first (it was used), then the main page reloads.
        const int cargas = veces(QStringLiteral("platform GET /pruebas/dialogos/es/login"));
        QVERIFY(PantallaX11::clic(botonCerrarVentana()));
        QVERIFY(dialogoVisible());
        QVERIFY(teclear({ QStringLiteral("Return") }));
        QVERIFY(dialogoCerrado());
        QTRY_VERIFY_WITH_TIMEOUT(
            veces(QStringLiteral("platform GET /pruebas/dialogos/es/login")) > cargas, kEspera);
        QVERIFY(esperarPintada());
    }

    void aFileIsPickedWithKeysAndUploadedUnchanged()
    {
        const QImage antes = PantallaX11::capturar(m_ventana.frame);
        QVERIFY(teclear({ QStringLiteral("u") }));
        QVERIFY(esperarPantalla(antes, true));
        capturar(QStringLiteral("file-dialog"));
        // The dialog opens in the folder last used, the test's, whose files are listed by
        // name: extracto.bin, then factura.bin.
        QVERIFY(teclear({ QStringLiteral("Down"), QStringLiteral("Return") }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("uno")),
            QStringList { resumen(QStringLiteral("factura.bin"), kFactura) }, kEspera);
    }

    // A cancelled dialog leaves the input with the file picked before, and the page is told of
    // no change: the form still uploads that file.
    void aCancelledDialogLeavesTheInputAsItWas()
    {
        // Each cancel is followed by a look at the input once the page has the keyboard again;
        // the second dialog opens only after the page is done with the first one's cancel.
        for (int vez = 0; vez < 2; ++vez) {
            const QImage antes = PantallaX11::capturar(m_ventana.frame);
            const qsizetype vistos = valores(QStringLiteral("elegidos")).size();
            QVERIFY(teclear({ QStringLiteral("u") }));
            QVERIFY(esperarPantalla(antes, true));
            QVERIFY(teclear({ QStringLiteral("Escape") }));
            QTRY_VERIFY_WITH_TIMEOUT(valores(QStringLiteral("elegidos")).size() > vistos
                    || (teclear({ QStringLiteral("e") }), false),
                kEspera);
        }
        QCOMPARE(valores(QStringLiteral("elegidos")).constLast(), QStringLiteral("factura.bin||"));
        QCOMPARE(valores(QStringLiteral("uno")),
            QStringList { resumen(QStringLiteral("factura.bin"), kFactura) });
        QVERIFY(teclear({ QStringLiteral("s") }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("formulario")).size(), 1, kEspera);
        QCOMPARE(
            valores(QStringLiteral("formulario")).constFirst().section(QLatin1Char('\n'), 0, 0),
            resumen(QStringLiteral("factura.bin"), kFactura));
        // And the page goes on: its keys still work.
        QVERIFY(teclear({ QStringLiteral("c") }));
        QVERIFY(dialogoVisible());
        QVERIFY(teclear({ QStringLiteral("Escape") }));
        QVERIFY(dialogoCerrado());
    }

    // The page's own "remove file" empties the input and says so with a change event of its
    // own making: the input stays empty, and the form sends no file.
    void aPagesOwnRemoveKeepsTheInputEmpty()
    {
        QCOMPARE(valores(QStringLiteral("elegidos")).constLast(), QStringLiteral("factura.bin||"));
        QVERIFY(teclear({ QStringLiteral("r") }));
        QTRY_COMPARE_WITH_TIMEOUT(
            valores(QStringLiteral("quitado")), QStringList { QStringLiteral("0") }, kEspera);
        const qsizetype vistos = valores(QStringLiteral("elegidos")).size();
        QVERIFY(teclear({ QStringLiteral("e") }));
        QTRY_VERIFY_WITH_TIMEOUT(valores(QStringLiteral("elegidos")).size() > vistos, kEspera);
        QCOMPARE(valores(QStringLiteral("elegidos")).constLast(), QStringLiteral("||"));
        const qsizetype enviados = valores(QStringLiteral("formulario")).size();
        QVERIFY(teclear({ QStringLiteral("s") }));
        QTRY_COMPARE_WITH_TIMEOUT(
            valores(QStringLiteral("formulario")).size(), enviados + 1, kEspera);
        QCOMPARE(valores(QStringLiteral("formulario")).constLast().section(QLatin1Char('\n'), 0, 0),
            resumen(QString(), QByteArray()));
    }

    void aFullScreenElementFillsTheWindowUntilEscape()
    {
        constexpr std::uint32_t kMorado = 0x7C3AED;
        const int area = m_ventana.frame.width() * m_ventana.frame.height();
        QVERIFY(teclear({ QStringLiteral("g") }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("pantalla")),
            QStringList { QStringLiteral("completa") }, kEspera);
        QVERIFY(QTest::qWaitFor(
            [&] { return X11Windows::countColour(m_ventana.frame, kMorado) > area * 9 / 10; },
            kEspera));
        QVERIFY(teclear({ QStringLiteral("Escape") }));
        QVERIFY(QTest::qWaitFor(
            [&] { return X11Windows::countColour(m_ventana.frame, kMorado) < area / 20; },
            kEspera));
        // The page has the keyboard again.
        QVERIFY(teclear({ QStringLiteral("c") }));
        QVERIFY(dialogoVisible());
        QVERIFY(teclear({ QStringLiteral("Escape") }));
        QVERIFY(dialogoCerrado());
    }

    // A page stuck in its script: after ten silent seconds the notice shows; F5, which the page
    // can no longer see, ends it and loads it again. Stuck once more, F5 before any notice does
    // it too (pressed again if the first press came too soon to tell).
    void aHungPageIsReloadedWithF5()
    {
        const QString login = QStringLiteral("platform GET /pruebas/dialogos/es/login");
        const int cargas = veces(login);
        QVERIFY(teclear({ QStringLiteral("h") }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("colgada")).size(), 1, kEspera);
        QVERIFY(dialogoVisible()); // the notice's button
        capturar(QStringLiteral("unresponsive"));
        QVERIFY(teclear({ QStringLiteral("F5") }));
        QTRY_VERIFY_WITH_TIMEOUT(veces(login) > cargas, kEspera);
        QVERIFY(esperarPintada());
        QVERIFY(dialogoCerrado());
        // The page answers keys again.
        QVERIFY(teclear({ QStringLiteral("c") }));
        QVERIFY(dialogoVisible());
        QVERIFY(teclear({ QStringLiteral("Escape") }));
        QVERIFY(dialogoCerrado());

        QVERIFY(teclear({ QStringLiteral("h") }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("colgada")).size(), 2, kEspera);
        const int antes = pintadas();
        bool recargada = false;
        for (int vez = 0; vez < 10 && !recargada; ++vez) {
            QVERIFY(teclear({ QStringLiteral("F5") }));
            recargada = QTest::qWaitFor([&] { return pintadas() > antes; }, 3000);
        }
        QVERIFY(recargada);
        m_pintadas = pintadas();
        QVERIFY(teclear({ QStringLiteral("c") }));
        QVERIFY(dialogoVisible());
        QVERIFY(teclear({ QStringLiteral("Escape") }));
        QVERIFY(dialogoCerrado());
    }

    // A pop-up at a host made to look like the platform's: its title bar keeps the end of the
    // name, whose it really is (seen in the pictures; the name itself is tested on its own).
    void aLongDeceptiveHostInThePopUp()
    {
        const int ventanas = veces(QStringLiteral("platform GET /pruebas/dialogos-salida"));
        QVERIFY(teclear({ QStringLiteral("l") }));
        QTRY_COMPARE_WITH_TIMEOUT(
            veces(QStringLiteral("platform GET /pruebas/dialogos-salida")), ventanas + 1, kEspera);
        QVERIFY(esperarPintada());
        capturar(QStringLiteral("popup-long-host"));
        const int cargas = veces(QStringLiteral("platform GET /pruebas/dialogos/es/login"));
        QVERIFY(PantallaX11::clic(botonCerrarVentana()));
        QTRY_VERIFY_WITH_TIMEOUT(
            veces(QStringLiteral("platform GET /pruebas/dialogos/es/login")) > cargas, kEspera);
        QVERIFY(esperarPintada());
    }

    void aForeignPageIsDeniedAtOnce()
    {
        QVERIFY(teclear({ QStringLiteral("w") }));
        QTRY_COMPARE_WITH_TIMEOUT(
            veces(QStringLiteral("foreign GET /pruebas/dialogos-ajena")), 1, kEspera);
        QVERIFY(esperarPintada());
        QVERIFY(teclear({ QStringLiteral("n") }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("permiso"), QStringLiteral("foreign")),
            QStringList { QStringLiteral("denied") }, kEspera);
        QCOMPARE(m_servicio->avisos.size(), 1);
        const int cargas = veces(QStringLiteral("platform GET /pruebas/dialogos/es/login"));
        QVERIFY(PantallaX11::clic(botonCerrarVentana()));
        QTRY_VERIFY_WITH_TIMEOUT(
            veces(QStringLiteral("platform GET /pruebas/dialogos/es/login")) > cargas, kEspera);
        QVERIFY(esperarPintada());
    }
};

QTEST_GUILESS_MAIN(TestDialogosPrograma)
#include "tst_dialogos_programa.moc"
