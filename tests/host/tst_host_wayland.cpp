// SPDX-License-Identifier: MIT
// The real program on Wayland, in a Weston of the test's own: nested in the test's X display as
// a desktop with a keyboard and a pointer, and headless, with no input device at all. What the
// compositor was told comes from the program's side of the connection (WAYLAND_DEBUG); what a
// person sees, from the nested compositor's screen on the X display. Controls are pressed through
// the accessibility bus, never with synthetic input, whose way to the program depends on where
// the compositor put the keyboard focus by then.
#include "support/accesibilidad_privada.h"
#include "support/bus_privado.h"
#include "support/program_process.h"
#include "support/weston_process.h"
#include "support/x11_windows.h"
#include "web/sample_platform_process.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kTitle = QStringLiteral("Vecinara - Gestión de comunidades");
const QString kAppId = QStringLiteral("com.vecinara.Desktop");
constexpr std::uint32_t kDialogButton = 0x2563EB; // the update offer's main button
constexpr std::uint32_t kPageBackground = 0x1F4E8C; // the sample platform's login page
constexpr std::uint32_t kPopUpTitleBar = 0xF5F5F5; // the pop-up's title bar, light theme

// A top-level window as the program announced it to the compositor.
struct TopLevel {
    QString title;
    QString appId;
    QSize size; // the last window geometry given, frame included
    bool drawn = false; // a buffer was attached to its surface
};

// The program's top-level windows, read from its protocol trace (WAYLAND_DEBUG=client).
QList<TopLevel> topLevels(const QString &trace)
{
    QFile f(trace);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression request(QStringLiteral("-> (\\w+@\\d+)\\.(\\w+)\\((.*)\\)$"));
    static const QRegularExpression ids(QStringLiteral("\\w+@\\d+"));
    QList<TopLevel> found;
    QHash<QString, QString> surfaceOf; // xdg_surface -> wl_surface
    QHash<QString, qsizetype> bySurface, byXdgSurface, byTopLevel;
    while (!f.atEnd()) {
        const auto m = request.match(QString::fromUtf8(f.readLine()).trimmed());
        if (!m.hasMatch())
            continue;
        const QString object = m.captured(1);
        const QString method = m.captured(2);
        const QString args = m.captured(3);
        QStringList named;
        for (auto it = ids.globalMatch(args); it.hasNext();)
            named << it.next().captured();
        if (method == QLatin1String("get_xdg_surface") && named.size() == 2) {
            surfaceOf.insert(named.at(0), named.at(1));
        } else if (method == QLatin1String("get_toplevel") && named.size() == 1) {
            found.append(TopLevel {});
            byTopLevel.insert(named.at(0), found.size() - 1);
            byXdgSurface.insert(object, found.size() - 1);
            bySurface.insert(surfaceOf.value(object), found.size() - 1);
        } else if (byTopLevel.contains(object)) {
            TopLevel &t = found[byTopLevel.value(object)];
            const QString text = args.mid(1, args.size() - 2);
            if (method == QLatin1String("set_title"))
                t.title = text;
            else if (method == QLatin1String("set_app_id"))
                t.appId = text;
            else if (method == QLatin1String("destroy"))
                bySurface.remove(bySurface.key(byTopLevel.take(object)));
        } else if (method == QLatin1String("set_window_geometry")
            && byXdgSurface.contains(object)) {
            const QStringList n = args.split(QStringLiteral(", "));
            if (n.size() == 4)
                found[byXdgSurface.value(object)].size = QSize(n.at(2).toInt(), n.at(3).toInt());
        } else if (method == QLatin1String("attach") && bySurface.contains(object)
            && !args.startsWith(QLatin1String("nil"))) {
            found[bySurface.value(object)].drawn = true;
        }
    }
    return found;
}

std::optional<TopLevel> mainWindow(const QString &trace)
{
    for (const TopLevel &t : topLevels(trace)) {
        if (t.title == kTitle)
            return t;
    }
    return std::nullopt;
}

} // namespace

class TestHostWayland : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        m_trace = m_home->filePath(QStringLiteral("wayland-trace.log"));
    }

    void cleanup()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
        m_weston.reset();
        m_platform.reset();
        m_accessibility.reset();
        m_bus.reset();
    }

    // A person's desktop: the window shows at once, under the program's id and size, with the
    // login page and the update offer over it.
    void onADesktopTheWindowShowsWithThePageAndTheUpdateOffer()
    {
        QVERIFY(startWeston(WestonProcess::Backend::NestedInX11));
        QVERIFY(startPlatform({ QStringLiteral("--release"), QStringLiteral("99") }));
        startProgram();

        // Mapped: its top-level surface has a buffer, under the program's title and id, at the
        // size asked for (frame included).
        const std::optional<TopLevel> window = waitForWindow();
        QVERIFY(window);
        QCOMPARE(window->appId, kAppId);
        QTRY_COMPARE_WITH_TIMEOUT(mainWindow(m_trace)->size, QSize(1280, 720), 20000);

        const auto output = X11Windows::findByTitle(WestonProcess::kScreenTitle);
        QVERIFY(output);
        const QRect screen = output->frame;
        // The login page painted, and the update offer over it.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_platform->count(QStringLiteral("REQUEST platform GET /pintada")), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(X11Windows::countColour(screen, kDialogButton) > 500, 60000);
    }

    // The pop-up on a person's desktop: the page opens it by itself once loaded, it shows over
    // the veiled page, and its close button takes it away and reloads the page, uncovered.
    void onADesktopThePopUpOpensAndCloses()
    {
        QVERIFY(startWeston(WestonProcess::Backend::NestedInX11));
        QVERIFY(startPlatform());
        startAccessibleProgram(QStringLiteral("/pruebas/ventana-al-cargar"));
        QVERIFY(waitForWindow());
        const auto output = X11Windows::findByTitle(WestonProcess::kScreenTitle);
        QVERIFY(output);
        const QRect screen = output->frame;

        // Open: its page asked for, its close button there, its title bar on screen and the
        // page under the veil.
        const QString documents = QStringLiteral("REQUEST docs GET /documentos/acta");
        QTRY_COMPARE_WITH_TIMEOUT(m_platform->count(documents), 1, 60000);
        std::optional<AccesibilidadPrivada::Objeto> close;
        QTRY_VERIFY_WITH_TIMEOUT(
            (close = m_accessibility->boton(QStringLiteral("Cerrar"))), 30000);
        const int titleBar = (1280 - 2 * 24) * 44;
        QTRY_VERIFY_WITH_TIMEOUT(
            X11Windows::countColour(screen, kPopUpTitleBar) > titleBar * 3 / 4, 30000);
        QCOMPARE(X11Windows::countColour(screen, kPageBackground), 0);

        // Closed: the page loads again and shows uncovered; the pop-up is not opened again.
        const QString login
            = QStringLiteral("REQUEST platform GET /pruebas/ventana-al-cargar/es/login");
        const int loads = m_platform->count(login);
        QCOMPARE(loads, 1);
        QVERIFY(m_accessibility->pulsar(*close));
        QTRY_COMPARE_WITH_TIMEOUT(m_platform->count(login), loads + 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(
            X11Windows::countColour(screen, kPageBackground) > 1000 * 500, 30000);
        QVERIFY(X11Windows::countColour(screen, kPopUpTitleBar) < titleBar / 4);
        QVERIFY(!m_accessibility->boton(QStringLiteral("Cerrar")));
        QCOMPARE(m_platform->count(documents), 1);
        QCOMPARE(m_program.state(), QProcess::Running);
    }

    // A new user on a person's desktop: the welcome shows alone and hands over in the language
    // chosen there; then what the page copies reaches the desktop's clipboard, where another
    // program pastes it.
    void onADesktopAFirstStartWelcomesAndThePageCopiesToTheDesktop()
    {
        QVERIFY(startWeston(WestonProcess::Backend::NestedInX11));
        QVERIFY(startPlatform());
        startAccessibleProgram(QStringLiteral("/pruebas/copia-al-cargar"), false);
        QVERIFY(waitForWindow());

        // The welcome, in the system's language, and no page behind it yet.
        QTRY_VERIFY_WITH_TIMEOUT(m_accessibility->boton(QStringLiteral("Empezar")), 60000);
        const auto english = m_accessibility->boton(QStringLiteral("English"));
        QVERIFY(english);
        QVERIFY(!m_platform->log().contains(QLatin1String("/login")));
        QVERIFY(m_accessibility->pulsar(*english));
        std::optional<AccesibilidadPrivada::Objeto> start;
        QTRY_VERIFY_WITH_TIMEOUT(
            (start = m_accessibility->boton(QStringLiteral("Get started"))), 30000);
        QVERIFY(m_accessibility->pulsar(*start));

        // The page in English, on screen, and its copy in the clipboard.
        QTRY_COMPARE_WITH_TIMEOUT(m_platform->count(QStringLiteral(
                                      "REQUEST platform GET /pruebas/copia-al-cargar/en/login")),
            1, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_platform->count(QStringLiteral("REQUEST platform GET /pruebas/copia-hecha")), 1,
            60000);
        const auto output = X11Windows::findByTitle(WestonProcess::kScreenTitle);
        QVERIFY(output);
        QTRY_VERIFY_WITH_TIMEOUT(
            X11Windows::countColour(output->frame, kPageBackground) > 1000 * 500, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(paste(), QStringLiteral("VEC-2026-COPIA"), 30000);
        QVERIFY(!m_accessibility->boton(QStringLiteral("Get started")));
    }

    // The platform out of reach at start: the connection notice shows over the window, and the
    // page comes by itself once the platform answers.
    void onADesktopTheConnectionNoticeShowsUntilThePlatformAnswers()
    {
        QVERIFY(startWeston(WestonProcess::Backend::NestedInX11));
        const quint16 port = SamplePlatformProcess::puertoLibre();
        startAccessibleProgram({}, true, QStringLiteral("http://127.0.0.1:%1").arg(port));
        QVERIFY(waitForWindow());
        QTRY_VERIFY_WITH_TIMEOUT(m_accessibility->boton(QStringLiteral("Reintentar")), 60000);

        QVERIFY(startPlatform(QStringLiteral("%1,0,0").arg(port)));
        QTRY_VERIFY_WITH_TIMEOUT(
            m_platform->count(QStringLiteral("REQUEST platform GET /pintada")), 90000);
        const auto output = X11Windows::findByTitle(WestonProcess::kScreenTitle);
        QVERIFY(output);
        QTRY_VERIFY_WITH_TIMEOUT(
            X11Windows::countColour(output->frame, kPageBackground) > 1000 * 500, 30000);
        QVERIFY(!m_accessibility->boton(QStringLiteral("Reintentar")));
    }

    // On a person's desktop, where a program cannot place its window itself: the size it was
    // left at comes back, and so does the maximised state, which the compositor then fills.
    void onADesktopTheWindowComesBackAtItsSizeAndMaximised()
    {
        QVERIFY(startWeston(WestonProcess::Backend::NestedInX11));
        const QString nowhere = QStringLiteral("http://127.0.0.1:9");
        keepPlacement(QSize(900, 600), false);
        startProgram({}, {}, false, nowhere);
        QVERIFY(waitForWindow());
        QTRY_COMPARE_WITH_TIMEOUT(mainWindow(m_trace)->size, QSize(900, 600), 20000);
        m_program.kill();
        QVERIFY(m_program.waitForFinished());

        keepPlacement(QSize(900, 600), true);
        startProgram({}, {}, false, nowhere);
        QVERIFY(waitForWindow());
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow(m_trace)->size.width() == 1400, 20000);
        QVERIFY(mainWindow(m_trace)->size.height() > 800);
        QFile trace(m_trace);
        QVERIFY(trace.open(QIODevice::ReadOnly));
        QVERIFY(trace.readAll().contains(".set_maximized()"));
    }

    // A kiosk or a headless session: no keyboard, no pointer, and still the window and the page.
    void withoutAnyInputDeviceTheProgramStartsAndShowsItsWindow()
    {
        QVERIFY(startWeston(WestonProcess::Backend::Headless));
        QVERIFY(startPlatform());
        startProgram();

        const std::optional<TopLevel> window = waitForWindow();
        QVERIFY(window);
        QCOMPARE(window->appId, kAppId);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_platform->count(QStringLiteral("REQUEST platform GET /pintada")), 60000);
        QCOMPARE(m_program.state(), QProcess::Running);
        // The compositor really offered no seat: no keyboard, no pointer.
        QFile trace(m_trace);
        QVERIFY(trace.open(QIODevice::ReadOnly));
        const QByteArray all = trace.readAll();
        QVERIFY(all.contains("\"xdg_wm_base\""));
        QVERIFY(!all.contains("\"wl_seat\""));
    }

private:
    // The main window once a buffer is attached to its surface; none when the program ended
    // (and said so) or the window never came.
    std::optional<TopLevel> waitForWindow()
    {
        std::optional<TopLevel> window;
        QTest::qWaitFor(
            [&] {
                return ((window = mainWindow(m_trace)) && window->drawn)
                    || m_program.state() == QProcess::NotRunning;
            },
            60000);
        if (m_program.state() == QProcess::NotRunning) {
            qWarning("the program ended: status %d, code %d", int(m_program.exitStatus()),
                m_program.exitCode());
            return std::nullopt;
        }
        return window && window->drawn ? window : std::nullopt;
    }

    bool startWeston(WestonProcess::Backend backend)
    {
        m_weston = std::make_unique<WestonProcess>();
        return m_weston->start(backend, m_home->path(), QSize(1400, 900));
    }

    bool startPlatform(const QStringList &arguments = {})
    {
        return startPlatform(QStringLiteral("0,0,0"), arguments);
    }
    bool startPlatform(const QString &ports, const QStringList &arguments = {})
    {
        m_platform = std::make_unique<SamplePlatformProcess>();
        return m_platform->start(ports, arguments);
    }

    // The program as startProgram starts it, with its controls on an accessibility bus of the
    // test's own, where the test presses them.
    void startAccessibleProgram(
        const QString &path, bool welcomeSeen = true, const QString &platform = {})
    {
        m_bus = std::make_unique<BusPrivado>();
        QVERIFY(m_bus->iniciar());
        m_accessibility = std::make_unique<AccesibilidadPrivada>();
        QVERIFY(m_accessibility->iniciar(m_bus->direccion));
        QProcessEnvironment extra;
        m_accessibility->anadirEntorno(extra, m_bus->direccion);
        startProgram(path, extra, welcomeSeen, platform);
    }

    // The preferences of a returning user whose window was left at `size`, maximised or not.
    void keepPlacement(QSize size, bool maximized)
    {
        QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("config"))));
        QFile prefs(m_home->filePath(QStringLiteral("config/preferences.json")));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        const QString placement
            = QStringLiteral(R"({"x":0,"y":0,"width":%1,"height":%2,"maximized":%3,"screen":""})")
                  .arg(size.width())
                  .arg(size.height())
                  .arg(maximized ? QStringLiteral("true") : QStringLiteral("false"));
        QJsonObject values { { QStringLiteral("welcome_shown"),
                                 QJsonObject { { QStringLiteral("flag"), true } } },
            { QStringLiteral("window_placement"),
                QJsonObject { { QStringLiteral("text"), placement } } } };
        prefs.write(QJsonDocument(
            QJsonObject { { QStringLiteral("format"), 1 }, { QStringLiteral("values"), values } })
                        .toJson());
    }

    // What another program of the desktop pastes from the clipboard now.
    QString paste()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        m_weston->addClientEnvironment(env);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("wl-paste"), { QStringLiteral("--no-newline") });
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // A user in Spanish, returning (no welcome) unless `welcomeSeen` is false, with the protocol
    // traced to a file; the platform at `path` on the sample platform's host (or at `platform`),
    // and `extra` added to the environment.
    void startProgram(const QString &path = {}, const QProcessEnvironment &extra = {},
        bool welcomeSeen = true, const QString &platform = {})
    {
        if (welcomeSeen)
            QVERIFY(storeWelcomeSeen(*m_home));
        QProcessEnvironment env = programEnvironment(
            *m_home, platform.isEmpty() ? m_platform->platform + path : platform);
        env.insert(extra);
        if (m_platform)
            env.insert(QStringLiteral("VECINARA_DOCUMENTS_HOST"), m_platform->docs);
        env.insert(QStringLiteral("VECINARA_PLATFORM_DOMAIN"), QStringLiteral("localhost"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("es_ES.UTF-8"));
        env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        m_weston->addClientEnvironment(env);
        m_program.setProcessEnvironment(env);
        m_program.setStandardErrorFile(m_trace);
        m_program.start(programPath(), {});
        QVERIFY(m_program.waitForStarted());
    }

    std::unique_ptr<QTemporaryDir> m_home;
    QString m_trace;
    std::unique_ptr<WestonProcess> m_weston;
    std::unique_ptr<SamplePlatformProcess> m_platform;
    std::unique_ptr<BusPrivado> m_bus;
    std::unique_ptr<AccesibilidadPrivada> m_accessibility;
    QProcess m_program;
};

QTEST_GUILESS_MAIN(TestHostWayland)
#include "tst_host_wayland.moc"
