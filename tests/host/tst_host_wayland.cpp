// SPDX-License-Identifier: MIT
// The real program on Wayland, in a Weston of the test's own: nested in the test's X display as
// a desktop with a keyboard and a pointer, and headless, with no input device at all. What the
// compositor was told comes from the program's side of the connection (WAYLAND_DEBUG); what a
// person sees, from the nested compositor's screen on the X display.
#include "support/program_process.h"
#include "support/weston_process.h"
#include "support/x11_windows.h"
#include "web/sample_platform_process.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kTitle = QStringLiteral("Vecinara - Gestión de comunidades");
const QString kAppId = QStringLiteral("com.vecinara.Desktop");
constexpr std::uint32_t kDialogButton = 0x2563EB; // the update offer's main button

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
        m_platform = std::make_unique<SamplePlatformProcess>();
        return m_platform->start(QStringLiteral("0,0,0"), arguments);
    }

    // A returning user (no welcome), in Spanish, with the protocol traced to a file.
    void startProgram()
    {
        QVERIFY(storeWelcomeSeen(*m_home));
        QProcessEnvironment env = programEnvironment(*m_home, m_platform->platform);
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
    QProcess m_program;
};

QTEST_GUILESS_MAIN(TestHostWayland)
#include "tst_host_wayland.moc"
