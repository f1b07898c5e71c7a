// SPDX-License-Identifier: MIT
// The real program's support log when the process drawing its page is killed: the page comes
// back by itself, and the log says how the process ended and where, without the address's query
// or anything of the user's session.
#include "support/program_process.h"
#include "support/test_http_server.h"
#include "support/x11_windows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString kTitle = QStringLiteral("Vecinara - Gestión de comunidades");

// The processes that draw the pages of the program started with this environment: those the
// engine's zygotes forked. They need not lie below the program in the process tree, nor carry a
// command line of their own, but they carry its environment; the program's direct children are
// the zygotes themselves.
QList<qint64> renderers(qint64 program, const QProcessEnvironment &env)
{
    const QByteArray mark = "\0VECINARA_DATA_DIR="
        + QFile::encodeName(env.value(QStringLiteral("VECINARA_DATA_DIR"))) + '\0';
    QList<qint64> found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &name : pids) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains("QtWebEngineProcess"))
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly) || !('\0' + environ.readAll()).contains(mark))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so read after its ')'.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest.at(1).toLongLong() != program)
            found.append(pid);
    }
    return found;
}

} // namespace

class TestRegistroPrograma : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void elRegistroDiceComoTerminoLaPagina()
    {
        QTemporaryDir home;
        QVERIFY(storeWelcomeSeen(home));
        TestHttpServer platform;
        QVERIFY(platform.listen());
        // The page the user is on carries a token and their data in its address.
        platform.answer(QStringLiteral("/es/login"),
            { 302, {}, {}, { { "Location", "/es/panel?token=S3CR3T0&comunidad=4#cuotas" } } });
        // Its document, once in the process that draws it, says so with a request of its own.
        platform.page(QStringLiteral("/es/panel"),
            "<!DOCTYPE html><html><head><title>Panel</title></head><body>Panel<script>"
            "new Image().src = '/dibujada?' + Date.now()</script></body></html>");
        platform.answer(QStringLiteral("/dibujada"), { 204, {}, {} });
        QProcessEnvironment env = programEnvironment(home, platform.origin());
        env.insert(QStringLiteral("LANG"), QStringLiteral("es_ES.UTF-8"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(programPath(), {});
        QVERIFY(program.waitForStarted());
        const auto cleanup = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(platform.hits(QStringLiteral("/dibujada")) == 1, 60000);
        QCOMPARE(platform.hits(QStringLiteral("/es/panel")), 1);
        QList<qint64> drawing = renderers(program.processId(), env);
        QVERIFY(!drawing.isEmpty());

        QElapsedTimer t;
        t.start();
        for (qint64 pid : std::as_const(drawing))
            ::kill(pid_t(pid), SIGKILL);
        // Asked for again by itself, query and all: it is the user's page.
        QTRY_COMPARE_WITH_TIMEOUT(platform.hits(QStringLiteral("/es/panel")), 2, 30000);
        qInfo("the page was asked for again %lld ms after its process was killed", t.elapsed());
        QCOMPARE(platform.requestsTo(QStringLiteral("/es/panel")).constLast().path,
            QStringLiteral("/es/panel?token=S3CR3T0&comunidad=4"));

        const auto logged = [&home] {
            QFile log(supportLogPath(home));
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        };
        const QString written = logged();
        const QRegularExpression ended(
            QStringLiteral("warning vecinara\\.web: the page's process ended: (killed|crashed) "
                           "exit code \\d+ page %1 - the page is loaded again\n")
                .arg(QRegularExpression::escape(platform.url(QStringLiteral("/es/panel")))));
        QVERIFY2(written.contains(ended), qPrintable(written));
        for (const char *secret : { "S3CR3T0", "comunidad", "cuotas", "/es/panel?", "/es/panel#" })
            QVERIFY2(!written.contains(QLatin1String(secret)), secret);

        // Killed again within the minute: the notice shows instead of another load.
        QTRY_COMPARE_WITH_TIMEOUT(platform.hits(QStringLiteral("/dibujada")), 2, 30000);
        drawing = renderers(program.processId(), env);
        QVERIFY(!drawing.isEmpty());
        for (qint64 pid : std::as_const(drawing))
            ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(logged().contains(QStringLiteral("- the notice shows\n")), 30000);
        QVERIFY(!logged().contains(QStringLiteral("S3CR3T0")));
        QCOMPARE(platform.hits(QStringLiteral("/es/panel")), 2);

        const auto window = X11Windows::findByTitle(kTitle);
        QVERIFY(window);
        QVERIFY(X11Windows::requestClose(window->id));
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRegistroPrograma)
#include "tst_registro_programa.moc"
