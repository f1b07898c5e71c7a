// SPDX-License-Identifier: MIT
// The real program started again while it runs, under the test's X display: the later start
// brings the first program's window to the front and ends; many starts at once leave one
// program; a program killed leaves nothing that stops the next start.
#include "support/program_process.h"
#include "support/x11_windows.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

const QString kTitle = QStringLiteral("Vecinara - Gestión de comunidades");

// The test's programs; whatever still runs at the end is killed.
struct Programs {
    std::vector<std::unique_ptr<QProcess>> list;
    QProcess &start(const QProcessEnvironment &env)
    {
        auto &p = list.emplace_back(std::make_unique<QProcess>());
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(programPath(), {});
        return *p;
    }
    ~Programs()
    {
        for (auto &p : list) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
};

std::optional<X11Windows::Window> shownWindow()
{
    const auto window = X11Windows::findByTitle(kTitle);
    return window && window->viewable ? window : std::nullopt;
}

} // namespace

class TestOneProgram : public QObject {
    Q_OBJECT

    // Nothing listens there: the program opens its window whatever the network does.
    QProcessEnvironment environment(const QTemporaryDir &home)
    {
        return programEnvironment(home, QStringLiteral("http://127.0.0.1:9"));
    }

private Q_SLOTS:
    void init() { QVERIFY(!X11Windows::findByTitle(kTitle)); }

    void aLaterStartBringsTheFirstForwardAndEnds()
    {
        QTemporaryDir home;
        Programs programs;
        QProcess &first = programs.start(environment(home));
        std::optional<X11Windows::Window> window;
        QTRY_VERIFY_WITH_TIMEOUT((window = shownWindow()), 60000);

        X11Windows::CoveringWindow cover(window->frame);
        QVERIFY(cover.ok());
        QVERIFY(!cover.hasFocusIn(window->id));
        QVERIFY(cover.isAbove(cover.id(), window->id));

        QElapsedTimer took;
        took.start();
        QProcess &later = programs.start(environment(home));
        QVERIFY(later.waitForFinished(30000));
        qInfo("the later start ended after %lld ms", took.elapsed());
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);

        // The first program's window is in front of the other one and has the keyboard.
        QTRY_VERIFY_WITH_TIMEOUT(cover.isAbove(window->id, cover.id()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(cover.hasFocusIn(window->id), 10000);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(X11Windows::findByTitle(kTitle)->id, window->id);

        QVERIFY(X11Windows::requestClose(window->id));
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
    }

    // Five starts at the same moment for one profile: one program, the others end with 0. A
    // program of another profile started with them runs beside it.
    void fiveStartsAtOnceLeaveOneProgram()
    {
        QTemporaryDir home, otherHome;
        Programs programs;
        for (int i = 0; i < 5; ++i)
            programs.start(environment(home));
        QProcess &other = programs.start(environment(otherHome));

        const auto ended = [&programs] {
            int n = 0;
            for (int i = 0; i < 5; ++i)
                n += programs.list.at(i)->state() == QProcess::NotRunning;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(ended(), 4, 60000);
        for (int i = 0; i < 5; ++i) {
            const QProcess &p = *programs.list.at(i);
            if (p.state() == QProcess::NotRunning) {
                QCOMPARE(p.exitStatus(), QProcess::NormalExit);
                QCOMPARE(p.exitCode(), 0);
            }
        }
        QCOMPARE(other.state(), QProcess::Running);
        // Both programs get as far as their windows, and none of the others ever did.
        const auto shown = [] {
            int n = 0;
            for (const auto &w : X11Windows::findAllByTitle(kTitle))
                n += w.viewable;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(shown(), 2, 60000);
        QCOMPARE(X11Windows::findAllByTitle(kTitle).size(), 2);
        QCOMPARE(ended(), 4);
    }

    // A program killed keeps its lock file; the next start takes it over, says so in the
    // support log, and runs.
    void aKilledProgramDoesNotStopTheNextStart()
    {
        QTemporaryDir home;
        Programs programs;
        QProcess &killed = programs.start(environment(home));
        QTRY_VERIFY_WITH_TIMEOUT(shownWindow(), 60000);
        const QStringList leftBefore
            = QDir(home.path()).entryList({ QStringLiteral("vecinara-*.lock") });
        QCOMPARE(leftBefore.size(), 1);
        killed.kill();
        QVERIFY(killed.waitForFinished(30000));
        QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(home.filePath(leftBefore.constFirst())));
        QTRY_VERIFY_WITH_TIMEOUT(!X11Windows::findByTitle(kTitle), 30000);

        QProcess &next = programs.start(environment(home));
        std::optional<X11Windows::Window> window;
        QTRY_VERIFY_WITH_TIMEOUT((window = shownWindow()), 60000);
        QFile log(supportLogPath(home));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("vecinara.host: took over the lock left by a program"));

        QVERIFY(X11Windows::requestClose(window->id));
        QVERIFY(next.waitForFinished(30000));
        QCOMPARE(next.exitCode(), 0);
        // Ended well: nothing left for the next start to take over.
        QVERIFY(QDir(home.path()).entryList({ QStringLiteral("vecinara-*") }).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOneProgram)
#include "tst_one_program.moc"
