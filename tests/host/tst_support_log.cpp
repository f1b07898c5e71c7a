// SPDX-License-Identifier: MIT
// The support log: which messages it keeps, what it leaves out of them, its size, its rights
// and its repeated lines.
#include "support_log.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

Q_LOGGING_CATEGORY(lcPrueba, "vecinara.prueba")
Q_LOGGING_CATEGORY(lcAjena, "qt.prueba")

// The rights on a file or folder, without Qt's copy of the owner's for the current user.
QFileDevice::Permissions permisos(const QString &path)
{
    return QFile::permissions(path)
        & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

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

    // The folders it makes and the file are its user's alone from the moment they exist,
    // whatever the process's umask lets through: never readable by others for an instant.
    void naceSoloParaSuUsuario()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("state/Vecinara/vecinara.log"));
        const mode_t antes = ::umask(0);
        {
            SupportLog log(path);
            QVERIFY(log.write(QtWarningMsg, "vecinara.web", QStringLiteral("x")));
        }
        ::umask(antes);
        const QFileDevice::Permissions privada
            = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        for (const QString &carpeta : { QStringLiteral("state"), QStringLiteral("state/Vecinara") })
            QCOMPARE(permisos(dir.filePath(carpeta)), privada);
        QCOMPARE(permisos(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // What an earlier version made readable by others, its own folder and its file, is made
    // its user's alone; the folders above it are not the log's to change.
    void loDeAntesQuedaSoloParaSuUsuario()
    {
        QTemporaryDir dir;
        const QString carpeta = dir.filePath(QStringLiteral("state/Vecinara"));
        QVERIFY(QDir().mkpath(carpeta));
        const QFileDevice::Permissions abierta = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("state")), abierta));
        QVERIFY(QFile::setPermissions(carpeta, abierta));
        const QString path = carpeta + QStringLiteral("/vecinara.log");
        QFile viejo(path);
        QVERIFY(viejo.open(QIODevice::WriteOnly));
        viejo.write("antes\n");
        viejo.close();
        QVERIFY(QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        SupportLog log(path);
        QVERIFY(log.write(QtWarningMsg, "vecinara.web", QStringLiteral("x")));
        QCOMPARE(permisos(carpeta),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(permisos(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(permisos(dir.filePath(QStringLiteral("state"))), abierta);
        QVERIFY(contenido(path).startsWith(QStringLiteral("antes\n")));
    }

    // A line that repeats the one before is counted, not written: the count comes when another
    // line does, when the log closes, and once a minute while the run goes on. Only the same
    // kind, category and text (once cleaned) make a repeat.
    void lasLineasRepetidasSeCuentan_data()
    {
        QTest::addColumn<QStringList>("pasos"); // "[+ms ]category: message"
        QTest::addColumn<QStringList>("lineas"); // as written, after the time and process

        const QString a
            = QStringLiteral("vecinara.downloads: download failed: x https://a.example/f");
        const QString la = QStringLiteral("warning ") + a;
        const QString veces = QStringLiteral("warning vecinara.downloads: (the line before, %1)");
        QTest::newRow("a run, then another line")
            << QStringList { a, a, a, QStringLiteral("vecinara.web: other") }
            << QStringList { la, veces.arg(QStringLiteral("2 more times")),
                   QStringLiteral("warning vecinara.web: other") };
        QTest::newRow("one repeat, then the log closes")
            << QStringList { a, a } << QStringList { la, veces.arg(QStringLiteral("once more")) };
        QTest::newRow("not one after the other")
            << QStringList { a, QStringLiteral("vecinara.web: other"), a }
            << QStringList { la, QStringLiteral("warning vecinara.web: other"), la };
        QTest::newRow("the same text in another category")
            << QStringList { a,
                   QStringLiteral("vecinara.web: download failed: x https://a.example/f") }
            << QStringList { la,
                   QStringLiteral("warning vecinara.web: download failed: x https://a.example/f") };
        QTest::newRow("the same once its query is gone")
            << QStringList { a + QStringLiteral("?id=1"), a + QStringLiteral("?id=2") }
            << QStringList { la, veces.arg(QStringLiteral("once more")) };
        QTest::newRow("a run that goes on is counted every minute")
            << QStringList { a, QStringLiteral("+30000 ") + a, QStringLiteral("+29999 ") + a,
                   QStringLiteral("+1 ") + a, QStringLiteral("+1000 ") + a,
                   QStringLiteral("+1000 ") + a }
            << QStringList { la, veces.arg(QStringLiteral("3 more times")),
                   veces.arg(QStringLiteral("2 more times")) };
    }

    void lasLineasRepetidasSeCuentan()
    {
        QFETCH(QStringList, pasos);
        QFETCH(QStringList, lineas);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vecinara.log"));
        QDateTime ahora = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
        {
            SupportLog log(path, SupportLog::kDefaultLimit, [&ahora] { return ahora; });
            for (QString paso : pasos) {
                if (paso.startsWith(QLatin1Char('+'))) {
                    const qsizetype espacio = paso.indexOf(QLatin1Char(' '));
                    ahora = ahora.addMSecs(paso.mid(1, espacio - 1).toLongLong());
                    paso = paso.mid(espacio + 1);
                }
                const qsizetype dos = paso.indexOf(QLatin1String(": "));
                QVERIFY(log.write(
                    QtWarningMsg, paso.left(dos).toUtf8().constData(), paso.mid(dos + 2)));
            }
        }
        QStringList escritas;
        for (const QString &linea : contenido(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            escritas.append(linea.section(QLatin1Char(' '), 2));
        QCOMPARE(escritas, lineas);
    }

    // A page that fails in a loop no longer pushes everything else out of the log.
    void unBucleNoEchaLoDemas()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vecinara.log"));
        SupportLog log(path, 10'000);
        QVERIFY(log.write(QtWarningMsg, "vecinara.web", QStringLiteral("what happened before")));
        for (int i = 0; i < 100'000; ++i)
            log.write(QtWarningMsg, "vecinara.downloads", QStringLiteral("download failed: x"));
        QVERIFY(contenido(path).contains(QStringLiteral("what happened before")));
        QVERIFY(!QFile::exists(path + QStringLiteral(".1")));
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
