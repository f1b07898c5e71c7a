// SPDX-License-Identifier: MIT
// The real program among the desktop's other programs, under the test's X display and on a
// private session bus with a notification service of the test's own: a platform link it is
// started with, the badge a page sets on its icon, a notification replaced by its tag and
// clicked (the window comes to the front and the page hears the click), platform links handed
// over by later starts (and one that would leave the platform, refused), and the badge gone
// at the end.
#include "dialogs/servicio_grabador.h"
#include "support/bus_privado.h"
#include "support/program_process.h"
#include "support/x11_windows.h"
#include "web/sample_platform_process.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

namespace {

const QString kTitle = QStringLiteral("Vecinara - Gestión de comunidades");
constexpr int kWait = 60000;

// What the docks hear of the program's launcher entry.
class Lanzador : public QObject {
    Q_OBJECT

public:
    struct Cambio {
        QString aplicacion;
        QVariantMap propiedades;
    };
    QList<Cambio> cambios;

    bool escuchar(QDBusConnection bus)
    {
        return bus.connect(QString(), QString(),
            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"), this,
            SLOT(actualizado(QString, QVariantMap)));
    }

public Q_SLOTS:
    void actualizado(const QString &aplicacion, const QVariantMap &propiedades)
    {
        cambios.append({ aplicacion, propiedades });
    }
};

std::optional<X11Windows::Window> shownWindow()
{
    const auto window = X11Windows::findByTitle(kTitle);
    return window && window->viewable ? window : std::nullopt;
}

} // namespace

class TestEscritorio : public QObject {
    Q_OBJECT

    QProcessEnvironment entorno(
        const QTemporaryDir &home, const QString &plataforma, const QString &bus)
    {
        QProcessEnvironment env = programEnvironment(home, plataforma);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        env.insert(QStringLiteral("LANG"), QStringLiteral("es_ES.UTF-8"));
        // What the page downloads goes to the test's home, never the tester's.
        env.insert(QStringLiteral("HOME"), home.path());
        return env;
    }

    // A later start of the program with one argument; answers once it has ended, with 0.
    static bool otroArranque(const QProcessEnvironment &env, const QString &argumento)
    {
        QProcess despues;
        despues.setProcessEnvironment(env);
        despues.setProcessChannelMode(QProcess::ForwardedChannels);
        despues.start(programPath(), { argumento });
        return despues.waitForFinished(30000) && despues.exitStatus() == QProcess::NormalExit
            && despues.exitCode() == 0;
    }

private Q_SLOTS:
    void init() { QVERIFY(!X11Windows::findByTitle(kTitle)); }

    void elProgramaEntreLosDelEscritorio()
    {
        QTemporaryDir home;
        QVERIFY(storeWelcomeSeen(home));
        BusPrivado bus;
        QVERIFY(bus.iniciar());
        QDBusConnection lado
            = QDBusConnection::connectToBus(bus.direccion, QStringLiteral("prueba"));
        QVERIFY(lado.isConnected());
        ServicioGrabador avisos(lado);
        QVERIFY(avisos.registrar());
        Lanzador lanzador;
        QVERIFY(lanzador.escuchar(lado));
        SamplePlatformProcess plataforma;
        QVERIFY(plataforma.start());
        const QString raiz = QStringLiteral("/pruebas/escritorio");
        const QProcessEnvironment env = entorno(home, plataforma.platform + raiz, bus.direccion);

        // Started by a platform link: its page instead of the login page.
        QProcess programa;
        programa.setProcessEnvironment(env);
        programa.setProcessChannelMode(QProcess::ForwardedChannels);
        programa.start(programPath(), { QStringLiteral("vecinara:/es/login?desde=enlace") });
        const auto pedida = [&plataforma, &raiz](const QString &ruta) {
            return plataforma.count(QStringLiteral("REQUEST platform GET ") + raiz + ruta);
        };
        QTRY_COMPARE_WITH_TIMEOUT(pedida(QStringLiteral("/es/login?desde=enlace")), 1, kWait);
        QCOMPARE(pedida(QStringLiteral("/es/login")), 0);
        std::optional<X11Windows::Window> ventana;
        QTRY_VERIFY_WITH_TIMEOUT((ventana = shownWindow()), kWait);

        // The page's badge reaches the docks as the launcher entry's count; one that is no
        // count is refused to the page as the standard says, and reaches nobody.
        QTRY_VERIFY_WITH_TIMEOUT(!lanzador.cambios.isEmpty(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(
            plataforma.count(QStringLiteral("REQUEST platform GET /pruebas/escritorio-informe"
                                            "?que=insignia&valor=TypeError")),
            1, kWait);
        QCOMPARE(lanzador.cambios.size(), 1);
        QCOMPARE(lanzador.cambios.constFirst().aplicacion,
            QStringLiteral("application://com.vecinara.Desktop.desktop"));
        QCOMPARE(
            lanzador.cambios.constFirst().propiedades.value(QStringLiteral("count")).toLongLong(),
            3);
        QVERIFY(lanzador.cambios.constFirst()
                    .propiedades.value(QStringLiteral("count-visible"))
                    .toBool());

        // The second notification of the incident takes the place of the first on the desktop.
        QTRY_COMPARE_WITH_TIMEOUT(
            plataforma.count(
                QStringLiteral("REQUEST platform GET "
                               "/pruebas/escritorio-informe?que=notificacion&valor=mostrada")),
            1, kWait);
        QCOMPARE(avisos.avisos.size(), 2);
        QCOMPARE(avisos.avisos.at(0).reemplaza, quint32(0));
        QCOMPARE(avisos.avisos.at(1).reemplaza, quint32(41));
        QCOMPARE(avisos.avisos.at(1).cuerpo, QStringLiteral("Técnico en camino"));
        QCOMPARE(avisos.avisos.at(1).programa, QStringLiteral("Vecinara"));
        QCOMPARE(avisos.avisos.at(1).icono, QStringLiteral("com.vecinara.Desktop"));
        QVERIFY(avisos.cerrados.isEmpty());

        // Another program over the window; a click on the notification brings the window to
        // the front with the keyboard, and the page hears the click.
        X11Windows::CoveringWindow otra(ventana->frame);
        QVERIFY(otra.ok());
        QVERIFY(otra.isAbove(otra.id(), ventana->id));
        // Still there: the page changed its address and offered a download, but it is the same
        // document.
        QTRY_COMPARE_WITH_TIMEOUT(
            plataforma.count(QStringLiteral("REQUEST platform GET /descargas/cuotas.csv")), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(home.filePath(QStringLiteral("Downloads/cuotas.csv"))), kWait);
        QVERIFY(avisos.cerrados.isEmpty());
        avisos.pulsar(41, QStringLiteral("testigo-de-prueba"));
        QTRY_COMPARE_WITH_TIMEOUT(
            plataforma.count(QStringLiteral(
                "REQUEST platform GET /pruebas/escritorio-informe?que=notificacion&valor=pulsada")),
            1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(otra.isAbove(ventana->id, otra.id()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(otra.hasFocusIn(ventana->id), 10000);

        // A later start hands its link over and ends; the first program shows the page. The
        // notification's page has gone, and the notification with it.
        QVERIFY(otroArranque(env, QStringLiteral("vecinara:/es/x?y=1")));
        QTRY_COMPARE_WITH_TIMEOUT(pedida(QStringLiteral("/es/x?y=1")), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(avisos.cerrados, QList<quint32> { 41 }, kWait);

        // One that would leave the platform opens nothing and is logged; the next one opens.
        QVERIFY(otroArranque(env, QStringLiteral("vecinara://evil.example/")));
        QVERIFY(otroArranque(env, QStringLiteral("vecinara:/es/z")));
        QTRY_COMPARE_WITH_TIMEOUT(pedida(QStringLiteral("/es/z")), 1, kWait);
        QFile registro(supportLogPath(home));
        QVERIFY(registro.open(QIODevice::ReadOnly));
        QVERIFY(registro.readAll().contains(
            "refused to open an address the program was given, since it names a host or no path"
            " - vecinara://evil.example"));
        const QString pagina = QStringLiteral("REQUEST platform GET ") + raiz;
        QCOMPARE(plataforma.log().split(QLatin1Char('\n')).filter(pagina + QStringLiteral("/es/")),
            QStringList({ pagina + QStringLiteral("/es/login?desde=enlace"),
                pagina + QStringLiteral("/es/x?y=1"), pagina + QStringLiteral("/es/z") }));
        QCOMPARE(programa.state(), QProcess::Running);

        // Closed: the badge goes with the program.
        const qsizetype antes = lanzador.cambios.size();
        QVERIFY(X11Windows::requestClose(ventana->id));
        QVERIFY(programa.waitForFinished(30000));
        QCOMPARE(programa.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lanzador.cambios.size(), antes + 1, 10000);
        QVERIFY(!lanzador.cambios.constLast()
                     .propiedades.value(QStringLiteral("count-visible"))
                     .toBool());
        QDBusConnection::disconnectFromBus(QStringLiteral("prueba"));
    }
};

QTEST_GUILESS_MAIN(TestEscritorio)
#include "tst_escritorio.moc"
