// SPDX-License-Identifier: MIT
// The support log: which messages it keeps, what it leaves out of them, and its size.
#include "support_log.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

namespace {

Q_LOGGING_CATEGORY(lcPrueba, "vecinara.prueba")
Q_LOGGING_CATEGORY(lcAjena, "qt.prueba")

QString contenido(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What the handler before the log saw.
QStringList g_vistos;
void anterior(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_vistos.append(message);
}

} // namespace

class TestSupportLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cualesGuarda_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("categoria");
        QTest::addColumn<bool>("guardado");
        QTest::newRow("warning") << int(QtWarningMsg) << "vecinara.web" << true;
        QTest::newRow("critical") << int(QtCriticalMsg) << "vecinara.update" << true;
        QTest::newRow("the bare name") << int(QtWarningMsg) << "vecinara" << true;
        QTest::newRow("debug") << int(QtDebugMsg) << "vecinara.web" << false;
        QTest::newRow("info") << int(QtInfoMsg) << "vecinara.web" << false;
        QTest::newRow("Qt's own") << int(QtWarningMsg) << "qt.network.ssl" << false;
        QTest::newRow("pages' console") << int(QtWarningMsg) << "js" << false;
        QTest::newRow("default") << int(QtCriticalMsg) << "default" << false;
        QTest::newRow("a name that only begins alike")
            << int(QtWarningMsg) << "vecinaraweb" << false;
    }

    void cualesGuarda()
    {
        QFETCH(int, tipo);
        QFETCH(QString, categoria);
        QFETCH(bool, guardado);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("state/Vecinara/vecinara.log"));
        SupportLog log(path);
        QCOMPARE(log.write(QtMsgType(tipo), categoria.toUtf8().constData(), QStringLiteral("x")),
            guardado);
        QCOMPARE(QFile::exists(path), guardado);
    }

    void loQueDeja_data()
    {
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QString>("guardado");
        QTest::newRow("query and fragment")
            << "load failed: https://app.example.com/es/login?token=abc&next=/x#top code -102"
            << "load failed: https://app.example.com/es/login code -102";
        QTest::newRow("user part") << "at http://ana:clave@127.0.0.1:8080/api/v1?x=1"
                                   << "at http://127.0.0.1:8080/api/v1";
        QTest::newRow("as QDebug quotes an address")
            << "QUrl(\"https://docs.example.com/auth/token?token=abc&redirect=/doc/7\") refused"
            << "QUrl(\"https://docs.example.com/auth/token\") refused";
        QTest::newRow("several addresses")
            << "from https://a.example/p?q=1 to https://b.example/?r=2"
            << "from https://a.example/p to https://b.example/";
        QTest::newRow("a host alone") << "https://a.example?t=1"
                                      << "https://a.example";
        QTest::newRow("a cookie header") << "sent Cookie: auth_token=abc; lang=es"
                                         << "sent Cookie: […]";
        QTest::newRow("a bearer token") << "Authorization: Bearer eyJabc.def.ghi"
                                        << "Authorization: […]";
        QTest::newRow("a bearer alone") << "with bearer AbC123== now"
                                        << "with bearer […] now";
        QTest::newRow("names of secrets")
            << "auth_token=abc password: hunter2 \"api_key\":\"k1\" sessionId='s 1'"
            << "auth_token=[…] password: […] \"api_key\":[…] sessionId=[…]";
        QTest::newRow("a token alone") << "got eyJhbGciOi.eyJzdWIiOi.sIgNaTuRe ok"
                                       << "got […] ok";
        QTest::newRow("data and mail addresses")
            << "data:text/html;base64,PGh0bWw+ mailto:ana@example.com?subject=x"
            << "data:[…] mailto:[…]";
        QTest::newRow("one line") << "first\nsecond\r\nthird\tend"
                                  << "first\\nsecond\\nthird end";
        QTest::newRow("nothing to remove")
            << "the page's process ended: killed exit code 9 page https://a.example/es/login"
            << "the page's process ended: killed exit code 9 page https://a.example/es/login";
    }

    void loQueDeja()
    {
        QFETCH(QString, mensaje);
        QFETCH(QString, guardado);
        QCOMPARE(SupportLog::sanitized(mensaje), guardado);
    }

    void unMensajeLargoSeCorta()
    {
        const QString largo(100'000, QLatin1Char('a'));
        QVERIFY(SupportLog::sanitized(largo).size() < 5'000);
    }

    // Past the limit the file moves aside once, replacing the older one: two files at most, each
    // within the limit, and the newest lines in the current one.
    void rotaAlLimite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vecinara.log"));
        constexpr qint64 kLimite = 1000;
        SupportLog log(path, kLimite);
        for (int i = 0; i < 60; ++i)
            QVERIFY(log.write(QtWarningMsg, "vecinara.web", QStringLiteral("line %1").arg(i)));
        QVERIFY(QFileInfo(path).size() <= kLimite);
        QVERIFY(QFileInfo(path + QStringLiteral(".1")).size() <= kLimite);
        QVERIFY(QFileInfo(path + QStringLiteral(".1")).size() > kLimite / 2);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
        QVERIFY(contenido(path).endsWith(QStringLiteral("vecinara.web: line 59\n")));
        QVERIFY(!contenido(path).contains(QStringLiteral("line 0\n")));
        // Only its user may read it.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
    }

    // A later run adds to what an earlier one wrote, counting its size.
    void otraEjecucionSigue()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vecinara.log"));
        {
            SupportLog log(path, 1000);
            for (int i = 0; i < 12; ++i)
                log.write(QtWarningMsg, "vecinara.web", QStringLiteral("antes %1").arg(i));
        }
        const qint64 antes = QFileInfo(path).size();
        SupportLog log(path, 1000);
        for (int i = 0; i < 12; ++i)
            log.write(QtWarningMsg, "vecinara.web", QStringLiteral("despues %1").arg(i));
        QVERIFY(QFileInfo(path).size() <= 1000);
        QVERIFY(antes + QFileInfo(path).size() > 1000); // so it had to move aside
        QVERIFY(contenido(path + QStringLiteral(".1")).contains(QStringLiteral("antes 0")));
    }

    void unaCarpetaQueNoSePuedeCrear()
    {
        QTemporaryDir dir;
        QFile bloqueo(dir.filePath(QStringLiteral("state")));
        QVERIFY(bloqueo.open(QIODevice::WriteOnly)); // a file where the folder should be
        SupportLog log(dir.filePath(QStringLiteral("state/Vecinara/vecinara.log")));
        QVERIFY(!log.write(QtWarningMsg, "vecinara.web", QStringLiteral("x")));
    }

    // Installed, it keeps the program's own warnings, and the handler before it still sees every
    // message.
    void instalado()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vecinara.log"));
        g_vistos.clear();
        const QtMessageHandler antes = qInstallMessageHandler(anterior);
        {
            SupportLog log(path);
            SupportLog::install(log);
            qCWarning(lcPrueba) << "renderer ended at"
                                << QUrl(QStringLiteral("https://a.example/p?token=abc"));
            qCWarning(lcAjena) << "not ours";
        }
        qCWarning(lcPrueba) << "after the log went";
        qInstallMessageHandler(antes);
        const QString escrito = contenido(path);
        QVERIFY2(escrito.contains(QStringLiteral(
                     "warning vecinara.prueba: renderer ended at QUrl(\"https://a.example/p\")\n")),
            qPrintable(escrito));
        QVERIFY(!escrito.contains(QStringLiteral("abc")));
        QVERIFY(!escrito.contains(QStringLiteral("not ours")));
        QVERIFY(!escrito.contains(QStringLiteral("after")));
        QCOMPARE(g_vistos.size(), 3);
    }

    void dondeVive()
    {
        const QByteArray antes = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", "/var/estado");
        QCOMPARE(SupportLog::defaultPath(), QStringLiteral("/var/estado/Vecinara/vecinara.log"));
        qputenv("XDG_STATE_HOME", "relativo");
        QCOMPARE(SupportLog::defaultPath(),
            QDir::homePath() + QStringLiteral("/.local/state/Vecinara/vecinara.log"));
        qunsetenv("XDG_STATE_HOME");
        QCOMPARE(SupportLog::defaultPath(),
            QDir::homePath() + QStringLiteral("/.local/state/Vecinara/vecinara.log"));
        if (!antes.isNull())
            qputenv("XDG_STATE_HOME", antes);
    }
};

QTEST_GUILESS_MAIN(TestSupportLog)
#include "tst_support_log.moc"
