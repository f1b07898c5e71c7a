// SPDX-License-Identifier: MIT
// One program per profile, on the real lock file and local socket: where they lie, the first
// start, a later one handing over its request, a lock left by a program that died, and one held
// by a program that does not answer.
#include "single_instance.h"

#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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
        primero.setShowRequested([&mostrar] { ++mostrar; });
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

    // Whatever else reaches the socket does not bring the window forward, nor stops the next
    // request from doing so.
    void otrasPeticiones()
    {
        LocalSingleInstance primero(places());
        QCOMPARE(primero.claim(1s), SingleInstance::Role::First);
        int mostrar = 0;
        primero.setShowRequested([&mostrar] { ++mostrar; });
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
        nuevo.setShowRequested([&mostrar] { ++mostrar; });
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
