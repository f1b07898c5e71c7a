// SPDX-License-Identifier: MIT
// The real program's file inputs through the desktop's own file dialog, as a GNOME or KDE user
// with Qt's desktop-portal theme gets it: the program runs on a private session bus whose file
// chooser portal is the test's own, and the page's form uploads what the portal answered. The
// sample platform reports every upload's files by name, size and digest.
#include "../update/pantalla_x11.h"
#include "../web/sample_platform_process.h"
#include "informes_pagina.h"
#include "portal_archivos.h"
#include "support/bus_privado.h"
#include "support/program_process.h"
#include "support/x11_windows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kTitulo = QStringLiteral("Vecinara - Gestión de comunidades");
constexpr int kEspera = 30000;

} // namespace

class TestArchivosPortalPrograma : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_archivos;
    SamplePlatformProcess m_plataforma;
    BusPrivado m_bus;
    std::unique_ptr<PortalArchivos> m_portal;
    QProcess m_programa;
    X11Windows::Window m_ventana;
    int m_pintadas = 0;

    QStringList valores(const QString &que) const
    {
        return valoresInformados(m_plataforma.log(), que);
    }
    QString uri(const QString &nombre) const
    {
        return QUrl::fromLocalFile(m_archivos.filePath(nombre)).toString();
    }
    // Keys as a person presses them, with the pointer resting on the window's corner.
    bool teclear(const QString &tecla)
    {
        return PantallaX11::teclear(m_ventana.frame.topLeft() + QPoint(4, 4), { tecla });
    }
    // The portal has been asked `n` times.
    bool pedidos(qsizetype n)
    {
        return QTest::qWaitFor([&] { return m_portal->peticiones.size() >= n; }, kEspera)
            && m_portal->peticiones.size() == n;
    }

    // Starts the program with Qt's desktop-portal theme on the private bus; answers whether its
    // window shows the page.
    bool arrancar()
    {
        const int pintadas = m_plataforma.count(QStringLiteral("platform GET /pintada"));
        QProcessEnvironment env = programEnvironment(
            m_home, m_plataforma.platform + QStringLiteral("/pruebas/dialogos"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.direccion);
        env.insert(QStringLiteral("HOME"), m_home.path());
        // Qt's theme that hands file dialogs to the desktop portal.
        env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("xdgdesktopportal"));
        m_programa.setProcessEnvironment(env);
        m_programa.setProcessChannelMode(QProcess::ForwardedChannels);
        m_programa.start(programPath(), {});
        if (!m_programa.waitForStarted())
            return false;
        std::optional<X11Windows::Window> ventana;
        if (!QTest::qWaitFor(
                [&] { return (ventana = X11Windows::findByTitle(kTitulo)) && ventana->viewable; },
                kEspera))
            return false;
        m_ventana = *ventana;
        return QTest::qWaitFor(
            [&] { return m_plataforma.count(QStringLiteral("platform GET /pintada")) > pintadas; },
            kEspera);
    }

    void cerrar()
    {
        if (m_programa.state() != QProcess::Running)
            return;
        X11Windows::requestClose(m_ventana.id);
        if (!m_programa.waitForFinished(20000))
            m_programa.kill();
        m_programa.waitForFinished(5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_archivos.isValid());
        QVERIFY(m_plataforma.start());
        QVERIFY(m_bus.iniciar());
        QDBusConnection bus
            = QDBusConnection::connectToBus(m_bus.direccion, QStringLiteral("portal"));
        QVERIFY(bus.isConnected());
        m_portal = std::make_unique<PortalArchivos>(bus);
        QVERIFY(m_portal->registrar());

        QVERIFY(QDir().mkpath(m_archivos.filePath(QStringLiteral("actas"))));
        for (const auto &[nombre, datos] : { std::pair { QStringLiteral("factura.bin"), kFactura },
                 std::pair { QStringLiteral("extracto.bin"), extracto() },
                 std::pair { QStringLiteral("actas/junta.txt"), QByteArray("Acta\r\n\0", 7) },
                 std::pair { QStringLiteral("actas/firmas.bin"), extracto().left(4097) } }) {
            QFile f(m_archivos.filePath(nombre));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size());
        }
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("config"))));
        QFile prefs(m_home.filePath(QStringLiteral("config/preferences.json")));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write("{\"format\": 1, \"values\": {\"welcome_shown\": {\"flag\": true},"
                    " \"selected_language\": {\"text\": \"es\"}}}");
        prefs.close();

        QVERIFY(arrancar());
    }

    void cleanup() { m_portal->cancelarPendientes(); }

    void cleanupTestCase()
    {
        cerrar();
        m_portal.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }

    void twoFilesChosenInTheDesktopsDialogAreUploadedUnchanged()
    {
        QVERIFY(teclear(QStringLiteral("m")));
        QVERIFY(pedidos(1));
        const PortalArchivos::Peticion p = m_portal->peticiones.constFirst();
        QCOMPARE(p.titulo, QStringLiteral("Elegir archivos"));
        QCOMPARE(p.opciones.value(QStringLiteral("multiple")).toBool(), true);
        QCOMPARE(p.opciones.value(QStringLiteral("directory")).toBool(), false);
        QCOMPARE(p.filtros, QStringList { QStringLiteral("Todos los archivos (*)") });

        QVERIFY(m_portal->responder(
            0, 0, { uri(QStringLiteral("factura.bin")), uri(QStringLiteral("extracto.bin")) }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("varios")),
            QStringList { resumen(QStringLiteral("factura.bin"), kFactura) + QLatin1Char('\n')
                + resumen(QStringLiteral("extracto.bin"), extracto()) },
            kEspera);
    }

    // The input's accepted types are the dialog's first filter, "all files" the other; a
    // cancelled dialog leaves the input with the file it had, and the page sees no change.
    void aCancelledDialogLeavesTheInputAsItWas()
    {
        const qsizetype antes = m_portal->peticiones.size();
        QVERIFY(teclear(QStringLiteral("u")));
        QVERIFY(pedidos(antes + 1));
        const PortalArchivos::Peticion p = m_portal->peticiones.constLast();
        QCOMPARE(p.titulo, QStringLiteral("Elegir un archivo"));
        QCOMPARE(p.opciones.value(QStringLiteral("multiple")).toBool(), false);
        QCOMPARE(p.filtros.size(), 2);
        QVERIFY2(p.filtros.constFirst().startsWith(QStringLiteral("Archivos admitidos (")),
            qPrintable(p.filtros.constFirst()));
        QVERIFY(p.filtros.constFirst().contains(QStringLiteral("*.bin")));
        QVERIFY(p.filtros.constFirst().contains(QStringLiteral("*.pdf")));
        QCOMPARE(p.filtros.constLast(), QStringLiteral("Todos los archivos (*)"));
        QVERIFY(m_portal->responder(antes, 0, { uri(QStringLiteral("factura.bin")) }));
        const QStringList elegido { resumen(QStringLiteral("factura.bin"), kFactura) };
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("uno")), elegido, kEspera);

        QVERIFY(teclear(QStringLiteral("u")));
        QVERIFY(pedidos(antes + 2));
        QVERIFY(m_portal->responder(antes + 1, 1));
        // The page opens its chooser again only once the cancelled one is over.
        QVERIFY(teclear(QStringLiteral("u")));
        QVERIFY(pedidos(antes + 3));
        QVERIFY(teclear(QStringLiteral("e")));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("elegidos")),
            QStringList { QStringLiteral("factura.bin|factura.bin+extracto.bin|") }, kEspera);
        QVERIFY(teclear(QStringLiteral("s")));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("formulario")).size(), 1, kEspera);
        QCOMPARE(
            valores(QStringLiteral("formulario")).constFirst().split(QLatin1Char('\n')).mid(0, 3),
            (QStringList { resumen(QStringLiteral("factura.bin"), kFactura),
                resumen(QStringLiteral("factura.bin"), kFactura),
                resumen(QStringLiteral("extracto.bin"), extracto()) }));
        QVERIFY(m_portal->responder(antes + 2, 1));
        // No change reached the page: its one upload is the file chosen.
        QVERIFY(teclear(QStringLiteral("e")));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("elegidos")).size(), 2, kEspera);
        QCOMPARE(valores(QStringLiteral("elegidos")).constLast(),
            QStringLiteral("factura.bin|factura.bin+extracto.bin|"));
        QCOMPARE(valores(QStringLiteral("uno")), elegido);
    }

    void aFolderChosenInTheDesktopsDialogUploadsItsFiles()
    {
        const qsizetype antes = m_portal->peticiones.size();
        QVERIFY(teclear(QStringLiteral("d")));
        QVERIFY(pedidos(antes + 1));
        const PortalArchivos::Peticion p = m_portal->peticiones.constLast();
        QCOMPARE(p.titulo, QStringLiteral("Elegir una carpeta"));
        QCOMPARE(p.opciones.value(QStringLiteral("directory")).toBool(), true);
        QVERIFY(m_portal->responder(antes, 0, { uri(QStringLiteral("actas")) }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("carpeta")).size(), 1, kEspera);
        QStringList recibidos
            = valores(QStringLiteral("carpeta")).constFirst().split(QLatin1Char('\n'));
        recibidos.sort();
        QCOMPARE(recibidos,
            (QStringList { resumen(QStringLiteral("firmas.bin"), extracto().left(4097)),
                resumen(QStringLiteral("junta.txt"), QByteArray("Acta\r\n\0", 7)) }));
    }

    // A desktop that selects Qt's portal theme but runs no portal still gets a dialog, Qt's own,
    // rather than a refusal of every file input.
    void withoutAPortalQtsOwnDialogShows()
    {
        cerrar();
        QVERIFY(m_portal->retirar());
        QVERIFY(arrancar());
        const qsizetype pedidas = m_portal->peticiones.size();
        const QImage antes = PantallaX11::capturar(m_ventana.frame);
        QVERIFY(teclear(QStringLiteral("m")));
        // Qt's dialog covers part of the window; it opens in the folder last chosen, "actas",
        // whose files are listed by name: firmas.bin, then junta.txt.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QImage ahora = PantallaX11::capturar(m_ventana.frame);
                int cambios = 0;
                for (int y = 0; y < ahora.height(); y += 4) {
                    for (int x = 0; x < ahora.width(); x += 4)
                        cambios += ahora.pixel(x, y) != antes.pixel(x, y);
                }
                return cambios > ahora.width() * ahora.height() / 16 / 20;
            },
            kEspera));
        // Its list is filled a moment later, from a thread of its own: the keys wait until the
        // window has stopped changing.
        QImage previa;
        QElapsedTimer quieta;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QImage ahora = PantallaX11::capturar(m_ventana.frame);
                if (ahora != previa) {
                    previa = ahora;
                    quieta.start();
                }
                return quieta.elapsed() >= 500;
            },
            kEspera));
        QVERIFY(PantallaX11::teclear(m_ventana.frame.topLeft() + QPoint(4, 4),
            { QStringLiteral("Down"), QStringLiteral("Return") }));
        QTRY_COMPARE_WITH_TIMEOUT(valores(QStringLiteral("varios")).size(), 2, kEspera);
        QCOMPARE(valores(QStringLiteral("varios")).constLast(),
            resumen(QStringLiteral("junta.txt"), QByteArray("Acta\r\n\0", 7)));
        QCOMPARE(m_portal->peticiones.size(), pedidas);
    }
};

QTEST_GUILESS_MAIN(TestArchivosPortalPrograma)
#include "tst_archivos_portal_programa.moc"
