// SPDX-License-Identifier: MIT
// One program per profile, on the real lock file and local socket: where they lie, the first
// start, a later one handing over its request, a lock left by a program that died, and one held
// by a program that does not answer.
#include "single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    LocalSingleInstance::Places places() const
    {
        return LocalSingleInstance::placesFor(
            m_dir.filePath(QStringLiteral("perfil")), m_dir.path());
    }

private Q_SLOTS:
    void dondeEstan()
    {
        const QString run = QStringLiteral("/run/user/1000");
        const auto a = LocalSingleInstance::placesFor(
            QStringLiteral("/home/ana/.local/share/Vecinara"), run);
        // The same profile written otherwise is the same profile.
        const auto mismo = LocalSingleInstance::placesFor(
            QStringLiteral("/home/ana/.local/share/./Vecinara/"), run);
        const auto otro = LocalSingleInstance::placesFor(QStringLiteral("/tmp/prueba/data"), run);
        QVERIFY(a.lockFile.startsWith(run + QStringLiteral("/vecinara-")));
        QVERIFY(a.serverName.startsWith(run + QStringLiteral("/vecinara-")));
        QVERIFY(a.lockFile != a.serverName);
        QCOMPARE(mismo.lockFile, a.lockFile);
        QCOMPARE(mismo.serverName, a.serverName);
        QVERIFY(otro.lockFile != a.lockFile);
        QVERIFY(otro.serverName != a.serverName);
        // Without a runtime folder, the profile's own folder.
        const auto sinRun = LocalSingleInstance::placesFor(QStringLiteral("/tmp/prueba/data"), {});
        QCOMPARE(sinRun.lockFile, QStringLiteral("/tmp/prueba/data/vecinara.lock"));
        QCOMPARE(sinRun.serverName, QStringLiteral("/tmp/prueba/data/vecinara.sock"));
    }

    void elPrimeroYLosSiguientes()
    {
        LocalSingleInstance primero(places());
        QCOMPARE(primero.claim(1s), SingleInstance::Role::First);
        QVERIFY(!primero.tookOverStaleLock());
        int mostrar = 0;
        primero.setShowRequested([&mostrar](const QStringList &) { ++mostrar; });
        for (int i = 0; i < 3; ++i) {
            LocalSingleInstance despues(places());
            QCOMPARE(despues.claim(1s), SingleInstance::Role::Later);
        }
        QTRY_COMPARE(mostrar, 3);
        // The lock and the socket stay the first one's: the later starts took nothing away.
        LocalSingleInstance otro(places());
        QCOMPARE(otro.claim(1s), SingleInstance::Role::Later);
        QTRY_COMPARE(mostrar, 4);
    }

    // A later start hands over what it was started with, as it was written, in order; one
    // whose arguments do not fit still brings the window forward.
    void losArgumentosLlegan()
    {
        LocalSingleInstance primero(places());
        QCOMPARE(primero.claim(1s), SingleInstance::Role::First);
        QList<QStringList> recibidos;
        primero.setShowRequested([&](const QStringList &a) { recibidos.append(a); });
        const QStringList argumentos { QStringLiteral("vecinara:/es/x?y=1"),
            QStringLiteral("dos palabras\ny otra línea"), QString(), QStringLiteral("ñ€😀") };
        for (const QStringList &enviados : { argumentos, QStringList {},
                 QStringList { QString(70 * 1024, QLatin1Char('a')), QStringLiteral("corto") } }) {
            LocalSingleInstance despues(places());
            despues.setArguments(enviados);
            QCOMPARE(despues.claim(1s), SingleInstance::Role::Later);
        }
        QTRY_COMPARE(recibidos.size(), 3);
        QCOMPARE(recibidos.at(0), argumentos);
        QCOMPARE(recibidos.at(1), QStringList {});
        QCOMPARE(recibidos.at(2), QStringList { QStringLiteral("corto") });
    }

    // The lock goes in the runtime folder only when it is this user's alone; anywhere else
    // another user could take it first.
    void soloUnaCarpetaPrivada_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<int>("modo");
        QTest::addColumn<bool>("privada");
        QTest::newRow("0700, mine") << "privada" << 0700 << true;
        QTest::newRow("0755") << "abierta" << 0755 << false;
        QTest::newRow("0770") << "grupo" << 0770 << false;
        QTest::newRow("1777, as /tmp") << "tmp" << 01777 << false;
        QTest::newRow("0700, another user's") << "ajena" << 0700 << false;
        QTest::newRow("a file") << "archivo" << 0700 << false;
        QTest::newRow("missing") << "no-existe" << 0700 << false;
    }

    void soloUnaCarpetaPrivada()
    {
        QFETCH(QString, nombre);
        QFETCH(int, modo);
        QFETCH(bool, privada);
        const QString ruta = m_dir.filePath(nombre);
        if (nombre == QLatin1String("archivo")) {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (nombre != QLatin1String("no-existe")) {
            QVERIFY(QDir().mkpath(ruta));
        }
        if (QFile::exists(ruta))
            QCOMPARE(::chmod(QFile::encodeName(ruta).constData(), mode_t(modo)), 0);
        if (nombre == QLatin1String("ajena")) {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            QCOMPARE(::chown(QFile::encodeName(ruta).constData(), 65534, 65534), 0);
        }
        QCOMPARE(LocalSingleInstance::isPrivateFolder(ruta), privada);

        // The user's places follow: the runtime folder, else the profile's folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(ruta));
        qputenv("VECINARA_DATA_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("perfil"))));
        const LocalSingleInstance::Places lugares = LocalSingleInstance::userPlaces();
        QCOMPARE(lugares.lockFile.startsWith(ruta + QLatin1Char('/')), privada);
        if (!privada) {
            QCOMPARE(lugares.lockFile, m_dir.filePath(QStringLiteral("perfil/vecinara.lock")));
        }
        QVERIFY(!LocalSingleInstance::isPrivateFolder(QStringLiteral("relativa")));
    }

    // Whatever else reaches the socket does not bring the window forward, nor stops the next
    // request from doing so.
    void otrasPeticiones()
    {
        LocalSingleInstance primero(places());
        QCOMPARE(primero.claim(1s), SingleInstance::Role::First);
        int mostrar = 0;
        primero.setShowRequested([&mostrar](const QStringList &) { ++mostrar; });
        for (const QByteArray &basura :
            { QByteArray("borrar\n"), QByteArray(500, 'x'), QByteArray() }) {
            QLocalSocket s;
            s.connectToServer(places().serverName);
            QVERIFY(s.waitForConnected(1000));
            s.write(basura);
            s.waitForBytesWritten(1000);
            s.disconnectFromServer();
        }
        LocalSingleInstance despues(places());
        QCOMPARE(despues.claim(1s), SingleInstance::Role::Later);
        QTRY_COMPARE(mostrar, 1);
        QTest::qWait(100);
        QCOMPARE(mostrar, 1);
    }

    void alTerminarQuedaLibre()
    {
        {
            LocalSingleInstance primero(places());
            QCOMPARE(primero.claim(1s), SingleInstance::Role::First);
        }
        QVERIFY(!QFile::exists(places().lockFile));
        LocalSingleInstance siguiente(places());
        QCOMPARE(siguiente.claim(1s), SingleInstance::Role::First);
        QVERIFY(!siguiente.tookOverStaleLock());
    }

    // A program killed leaves its lock file and its socket's file: the next start takes both
    // over and is reachable.
    void seQuedaConLoQueDejoUnoMuerto()
    {
        // A lock file as the lock writes it, for a process that has ended.
        QByteArray contenido;
        {
            QLockFile muestra(m_dir.filePath(QStringLiteral("muestra.lock")));
            QVERIFY(muestra.tryLock(0));
            QFile f(m_dir.filePath(QStringLiteral("muestra.lock")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            contenido = f.readAll();
        }
        QProcess terminado;
        terminado.start(QStringLiteral("sleep"), { QStringLiteral("0.1") });
        QVERIFY(terminado.waitForStarted());
        const QByteArray pid = QByteArray::number(terminado.processId());
        QVERIFY(terminado.waitForFinished());
        QVERIFY(pid != "0");
        contenido.replace(0, contenido.indexOf('\n'), pid);
        QFile lock(places().lockFile);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(contenido);
        lock.close();
        QFile socket(places().serverName);
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();

        LocalSingleInstance nuevo(places());
        QCOMPARE(nuevo.claim(1s), SingleInstance::Role::First);
        QVERIFY(nuevo.tookOverStaleLock());
        int mostrar = 0;
        nuevo.setShowRequested([&mostrar](const QStringList &) { ++mostrar; });
        LocalSingleInstance despues(places());
        QCOMPARE(despues.claim(1s), SingleInstance::Role::Later);
        QTRY_COMPARE(mostrar, 1);
    }

    // The lock held by a program that nobody can reach: a later start gives up after its
    // patience rather than sharing the profile.
    void unDuenoQueNoContesta()
    {
        QLockFile ajeno(places().lockFile);
        QVERIFY(ajeno.tryLock(0));
        LocalSingleInstance despues(places());
        QCOMPARE(despues.claim(200ms), SingleInstance::Role::Failed);
        QVERIFY(QFile::exists(places().lockFile));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
