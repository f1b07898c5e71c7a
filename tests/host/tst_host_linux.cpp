// SPDX-License-Identifier: MIT
// The real program under the test's X display: its window, its close and its exit codes.
#include "support/program_process.h"
#include "support/test_http_server.h"
#include "support/x11_windows.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("Vecinara - Gestión de comunidades");
constexpr std::uint32_t kPageBackground = 0xF8FAFC; // the light theme's, as under Xvfb
constexpr std::uint32_t kAccent = 0x2563EB; // the welcome's buttons

} // namespace

class TestHostLinux : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_home.isValid());
        // Nothing listens there: the program must open its window whatever the network does.
        m_process.setProcessEnvironment(programEnvironment(m_home, QStringLiteral("http://127.0.0.1:9")));
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    }

    void cleanup()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void theWindowOpensWhereAskedAndClosingExitsWithZero()
    {
        QVERIFY(!X11Windows::findByTitle(kTitle));
        m_process.start(programPath(), {QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("ñ")});
        QVERIFY(m_process.waitForStarted());
        std::optional<X11Windows::Window> window;
        QTRY_VERIFY_WITH_TIMEOUT((window = X11Windows::findByTitle(kTitle)) && window->viewable, 60000);
        QCOMPARE(window->frame, QRect(10, 10, 1280, 720));
        // From the first look on it shows the page background, unless the welcome has already
        // been drawn over it: never the screen behind, never white.
        const int area = window->frame.width() * window->frame.height();
        QVERIFY(X11Windows::countColour(window->frame, kPageBackground) == area
            || X11Windows::countColour(window->frame, kAccent) > 0);

        QVERIFY(X11Windows::requestClose(window->id));
        QVERIFY(m_process.waitForFinished(30000));
        QCOMPARE(m_process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_process.exitCode(), 0);
        QVERIFY(!X11Windows::findByTitle(kTitle));
    }

    // A returning user on a slow platform: between the browser's creation and the page's first
    // paint the window keeps the page background; Chromium's white never shows.
    void aLaterStartShowsThePageBackgroundUntilThePageHasPainted()
    {
        TestHttpServer platform;
        QVERIFY(platform.listen());
        constexpr std::uint32_t kPageColour = 0x1F4E8C;
        // The page's head comes at once and its body late: the browser has a document and
        // nothing of the page to paint yet.
        const QByteArray head = "<!DOCTYPE html><html><head><title>Vecinara</title></head>";
        platform.answer(QStringLiteral("/es/login"),
            { 200, "text/html; charset=utf-8",
                head + "<body style=\"margin:0;background:#1f4e8c\"></body></html>", {}, 0,
                { head.size() }, 4000 });
        QVERIFY(storeWelcomeSeen(m_home));
        QProcessEnvironment env = programEnvironment(m_home, platform.origin());
        env.insert(QStringLiteral("LANG"), QStringLiteral("es_ES.UTF-8"));
        m_process.setProcessEnvironment(env);
        m_process.start(programPath(), {});
        QVERIFY(m_process.waitForStarted());

        std::optional<X11Windows::Window> window;
        QTRY_VERIFY_WITH_TIMEOUT((window = X11Windows::findByTitle(kTitle)) && window->viewable, 60000);
        // From the browser's request until the page's body has gone out, every look at the
        // window finds the page background (and the progress ring on it), never white.
        QSignalSpy sent(&platform, &TestHttpServer::answered);
        QTRY_VERIFY_WITH_TIMEOUT(platform.count(QStringLiteral("/es/login")) > 0, 60000);
        const int area = window->frame.width() * window->frame.height();
        const auto bodySent = [&sent] {
            return std::any_of(sent.cbegin(), sent.cend(), [](const QList<QVariant> &a) {
                return a.at(0).toString() == QLatin1String("/es/login");
            });
        };
        int looks = 0;
        while (!bodySent()) {
            QCOMPARE(X11Windows::countColour(window->frame, 0xFFFFFF), 0);
            QVERIFY(X11Windows::countColour(window->frame, kPageBackground) > area * 99 / 100);
            ++looks;
            sent.wait(50);
        }
        QVERIFY(looks > 1);
        // Then the page shows, uncovered.
        QTRY_VERIFY_WITH_TIMEOUT(
            X11Windows::countColour(window->frame, kPageColour) > area / 2, 60000);

        QVERIFY(X11Windows::requestClose(window->id));
        QVERIFY(m_process.waitForFinished(30000));
        QCOMPARE(m_process.exitCode(), 0);
        QTRY_VERIFY(!X11Windows::findByTitle(kTitle));
    }

    void aMissingApplicationLibraryExitsWithOneAndShowsNoWindow()
    {
        QTemporaryDir lone;
        const QString copy = lone.filePath(QStringLiteral("vecinara_app"));
        QVERIFY(QFile::copy(programPath(), copy));
        m_process.start(copy, {});
        QVERIFY(m_process.waitForStarted());
        // The window exists, unmapped, while the program tries to start: only a mapped one
        // would be shown.
        bool sawWindow = false;
        while (!m_process.waitForFinished(50)) {
            const auto window = X11Windows::findByTitle(kTitle);
            sawWindow = sawWindow || (window && window->viewable);
        }
        QCOMPARE(m_process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_process.exitCode(), 1);
        QVERIFY(!sawWindow);
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

QTEST_GUILESS_MAIN(TestHostLinux)
#include "tst_host_linux.moc"
