// SPDX-License-Identifier: MIT
// Download, verification and start of the installer against a real local server and real files.
#include "core/build_settings.h"
#include "core/process_launcher.h"
#include "fixtures.h"
#include "publicacion.h"
#include "support/faulty_http_server.h"
#include "support/test_http_server.h"
#include "update/installer_digest.h"
#include "update/installer_folder.h"
#include "update/installer_launch.h"
#include "update/package_installer.h"
#include "update/update_exception.h"
#include "update/update_http_client.h"
#include "update/update_info.h"
#include "update/update_service.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <utime.h>

// Runs an UpdateService end to end: a manifest entry is signed, its installer fetched from a local
// HTTP server, checked against size and digest, and then started. A typical test scripts an answer
// on one of the two servers, builds the entry with release or releaseCon, and waits in descargar
// and then instalar, which turn the service's callbacks into plain return values. Failures travel
// as exception_ptr and are compared as text, while leftovers show when the environment's listing
// is compared with kCarpetasVacias. Other tests call the digest check, the folder code, the
// package installer choice and the process launcher directly. Environment variables and service
// slots outlive a single test, so init saves or sets them again and cleanup puts the variables
// back.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Filled in by the callbacks of one download. A null fallo means success, and terminado tells an
// attempt that has not answered yet from one that answered without a failure.
struct Resultado {
    bool terminado = false;
    QString fichero;
    std::exception_ptr fallo;
    // The fractions in the order they came. An entry without a value is kept as it is, so a report
    // with no known total can still be told from a real fraction.
    QList<std::optional<double>> progreso;

    // An exception_ptr cannot be looked into, so the exception is thrown again and caught by type.
    // An UpdateException gives its bare message, any other std::exception gets the prefix "other:
    // ", and tests use that prefix to tell the two apart. Anything not derived from either type
    // leaves this method as a throw.
    [[nodiscard]] QString mensaje() const
    {
        if (!fallo)
            return {};
        try {
            std::rethrow_exception(fallo);
        } catch (const UpdateException &e) {
            return e.message();
        } catch (const std::exception &e) {
            return QStringLiteral("other: ") + QString::fromUtf8(e.what());
        }
    }
};

// The content depends on the length alone, so a test can call this once for the served body and
// again for the published digest and get equal bytes. A shorter body is also the beginning of a
// longer one. Byte i is 'a' + i % 26: for n = 28 the last three are 'z', 'a', 'b'.
QByteArray cuerpo(qsizetype n)
{
    // The bytes start out undefined; the loop below sets each of them before the array is
    // returned.
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char('a' + i % 26);
    return b;
}

} // namespace

// QTest runs the private slots as tests and calls init and cleanup around every data row, so rows
// share no server, service or folder. The helpers in the plain private section are not slots and
// are not run as tests.
class TestUpdateDownload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<EntornoActualizacion>();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_faulty = std::make_unique<FaultyHttpServer>();
        QVERIFY(m_faulty->listen());
        // The slot is shared by the whole process, and an earlier test may have left a
        // RecordingProcessLauncher in it through pathConEstosProgramas. Without this line a later
        // test that expects its script to run would wait for a marker that does not come.
        Services::Slot<ProcessLauncher>::set(std::make_unique<DetachedProcessLauncher>());
        m_service = std::make_unique<UpdateService>(std::make_unique<NetworkUpdateHttpClient>());
        // What these tests publish is signed with the test key, whatever key the build has: the
        // signature has its own tests.
        m_service->setUpdatePublicKey(BuildSettings::testUpdatePublicKey());
        // One test object serves the whole run, so the list still holds the previous row's
        // entries. A variable that is not set is stored as a null value, which cleanup reads as an
        // order to unset it.
        m_entorno.clear();
        for (const char *name :
            { "PATH", "TMPDIR", "XDG_RUNTIME_DIR", "VECINARA_PRUEBA_RAIZ_SISTEMA" })
            m_entorno.append({ name, qgetenv(name) });
    }

    // Undoes init in reverse: the service goes before the servers it may still be connected to,
    // and the environment with its folders goes last. A test may already have reset the service
    // itself; resetting an empty pointer does nothing.
    void cleanup()
    {
        // Null and empty are different here: a variable that was missing must be removed again,
        // since setting it to an empty text would leave it present.
        for (const auto &[name, value] : std::as_const(m_entorno))
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
        m_service.reset();
        m_faulty.reset();
        m_server.reset();
        m_env.reset();
    }

    // The total is the declared length, else the published size (a signed release has one).
    void progressFollowsTheTotal_data()
    {
        QTest::addColumn<bool>("declared");
        QTest::newRow("known length") << true;
        QTest::newRow("unknown length, the size instead") << false;
    }

    // The body is sent in two parts, cut at byte 500, with a 150 ms pause so that the client sees
    // them as separate chunks. With a total of 1000 that gives 500 / 1000 = 0.5 and then 1000 /
    // 1000 = 1.0, whether the total came from the header or from the release.
    void progressFollowsTheTotal()
    {
        QFETCH(bool, declared);
        const QByteArray data = cuerpo(1000);
        ScriptedAnswer r { 200, "application/octet-stream", data };
        r.lengthKnown = declared;
        r.splitAt = { 500 };
        r.pauseMs = 150;
        m_server->answer(QStringLiteral("/i/setup.sh"), r);
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/setup.sh")), data));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        // A missing fraction becomes -1, which no real progress can equal, so it shows up as a
        // plain mismatch in the comparison.
        QList<double> got;
        for (const auto &p : res.progreso)
            got.append(p.value_or(-1));
        QCOMPARE(got, (QList<double> { 0.5, 1.0 }));
        QFile file(res.fichero);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), data);
        QVERIFY2(enCarpetaPropia(res.fichero, m_env->run()), qPrintable(res.fichero));
    }

    // A server that declares 0 and then sends a body anyway: the client reads nothing more, so
    // no chunk and no fraction come.
    void aDeclaredLengthOfZeroReadsNothing()
    {
        m_faulty->fault(QStringLiteral("/i/setup.sh"),
            { FaultyHttpServer::head(200, "application/octet-stream", 0) + cuerpo(1000) });
        // The release is published with size 0 and the digest of no bytes, so an empty file is the
        // right result here and the attempt must succeed.
        const Resultado res
            = descargar(release(m_faulty->url(QStringLiteral("/i/setup.sh")), QByteArray()));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        QCOMPARE(res.progreso, QList<std::optional<double>> {});
        QCOMPARE(QFileInfo(res.fichero).size(), 0);
    }

    // releaseCon passes the digest on to firmaDeCampos just as it is written here, in upper case.
    // Both the signature over the statement and the later comparison with the computed digest
    // therefore have to cope with that spelling.
    void anUpperCaseDigestMatches()
    {
        const QByteArray data = cuerpo(5000);
        m_server->answer(QStringLiteral("/i/a.sh"), { 200, "application/octet-stream", data });
        const Resultado res = descargar(
            releaseCon(m_server->url(QStringLiteral("/i/a.sh")), hex(data).toUpper(), data.size()));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        QCOMPARE(QFileInfo(res.fichero).fileName(), QStringLiteral("a.sh"));
    }

    // The read-back goes in blocks of a few megabytes: every block, the short last one
    // included, must reach the digest.
    void aFileOfSeveralBlocksIsVerifiedWhole_data()
    {
        QTest::addColumn<bool>("lastByteDiffers"); // from the published installer
        QTest::newRow("same file") << false;
        QTest::newRow("last byte differs") << true;
    }

    void aFileOfSeveralBlocksIsVerifiedWhole()
    {
        QFETCH(bool, lastByteDiffers);
        // 9 MiB and 123 bytes is 9,437,307 bytes, so reading in blocks of whole megabytes leaves a
        // short block at the end.
        const QByteArray publicado = cuerpo(9 * 1024 * 1024 + 123);
        QByteArray servido = publicado;
        // The length stays the same, so the size check cannot catch the change and the digest has
        // to. '#' differs from whatever stood there, because cuerpo writes letters only.
        if (lastByteDiffers)
            servido[servido.size() - 1] = '#';
        m_server->answer(QStringLiteral("/i/big.sh"),
            ScriptedAnswer { 200, "application/octet-stream", servido });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/big.sh")), publicado));
        if (lastByteDiffers) {
            QCOMPARE(res.mensaje(), QStringLiteral("El instalador descargado no es válido"));
            QCOMPARE(m_env->ficheros(), kCarpetasVacias);
            return;
        }
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        QCOMPARE(QFileInfo(res.fichero).size(), publicado.size());
    }

    // A wrong digest (signed as published) is found once the file is in; a release without a
    // digest or a size has no statement to sign and is not fetched at all.
    void aBadOrMissingDigestLeavesNoFileAndNoFolder_data()
    {
        QTest::addColumn<QString>("digest");
        QTest::addColumn<std::optional<qint64>>("tamano");
        // How many requests the server must have seen. A 0 proves that the entry was refused
        // before anything was fetched, which the error text alone would not show.
        QTest::addColumn<int>("pedidos");
        // 64 characters is the length at which releaseCon signs the entry, so this wrong digest
        // passes as published and is found out only after the one download.
        QTest::newRow("wrong") << QString(64, QLatin1Char('0')) << std::optional<qint64>(3000) << 1;
        QTest::newRow("missing") << QString() << std::optional<qint64>(3000) << 0;
        // The text starts with a quote, so releaseCon puts it into the JSON unchanged and the key
        // is present with an empty value. The "missing" row above leaves the key out altogether.
        QTest::newRow("empty") << QStringLiteral("\"\"") << std::optional<qint64>(3000) << 0;
        QTest::newRow("no size") << hex(cuerpo(3000)) << std::optional<qint64>() << 0;
    }

    // The served body has the published 3000 bytes in the rows that have a size, so a length
    // mismatch cannot be the cause of the failure. One message covers both the refusal before the
    // request and the one after it.
    void aBadOrMissingDigestLeavesNoFileAndNoFolder()
    {
        QFETCH(QString, digest);
        QFETCH(std::optional<qint64>, tamano);
        QFETCH(int, pedidos);
        m_server->answer(
            QStringLiteral("/i/a.sh"), { 200, "application/octet-stream", cuerpo(3000) });
        const Resultado res
            = descargar(releaseCon(m_server->url(QStringLiteral("/i/a.sh")), digest, tamano));
        QCOMPARE(res.mensaje(), QStringLiteral("El instalador descargado no es válido"));
        QCOMPARE(m_server->hits(QStringLiteral("/i/a.sh")), pedidos);
        QCOMPARE(m_env->ficheros(), kCarpetasVacias);
    }

    // What is handed over is the copy the check wrote: under the installer's name in the
    // download's folder, readable by its owner alone and writable by nobody; the download it
    // was read from is gone.
    void theInstallerHandedOverIsTheCheckedCopy()
    {
        const QByteArray data = cuerpo(5 * 1024 * 1024 + 7);
        m_server->answer(QStringLiteral("/i/setup.sh"), { 200, "application/octet-stream", data });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/setup.sh")), data));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        QCOMPARE(QFileInfo(res.fichero).fileName(), QStringLiteral("setup.sh"));
        // Hidden entries are listed too, since a download kept under a dotted name would otherwise
        // go unnoticed beside the copy.
        QCOMPARE(QDir(QFileInfo(res.fichero).absolutePath())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("setup.sh") });
        // Qt reports the current user's rights in the User bits in addition to the Owner bits.
        // Those are masked out, and what remains must be exactly read for the owner: mode 0400,
        // with nothing for group or others.
        QCOMPARE(QFile::permissions(res.fichero)
                & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
            QFileDevice::ReadOwner);
        QFile file(res.fichero);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), data);
    }

    // The check reads the download through the one handle it opened, and the copy holds what
    // it read: a file put in the download's place meanwhile, or its name removed, changes
    // nothing; the same file changed, cut short (which crashed a check that mapped it) or
    // grown is another file, and nothing of it is handed over. Every block counts, and
    // nothing stays under the download's name.
    void theCheckReadsTheDownloadOnce_data()
    {
        QTest::addColumn<QString>("cambio");
        QTest::addColumn<bool>("aceptada");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("another file put in its place") << "replace" << true;
        QTest::newRow("its name removed") << "remove" << true;
        QTest::newRow("rewritten in place") << "rewrite" << false;
        QTest::newRow("cut short") << "truncate" << false;
        QTest::newRow("grown") << "append" << false;
    }

    // Calls the check directly, without a service or a server, and alters the download between the
    // call and its answer. The rows that replace or remove the name are accepted only if the file
    // is already open when verificar returns; opening it later would find the wrong file or none.
    void theCheckReadsTheDownloadOnce()
    {
        QFETCH(QString, cambio);
        QFETCH(bool, aceptada);
        const QString carpeta = m_env->run();
        const QString descarga = carpeta + QStringLiteral("/.descarga");
        const QString copia = carpeta + QStringLiteral("/setup.sh");
        const QByteArray publicado = cuerpo(9 * 1024 * 1024 + 123);
        // The open mode decides what happens to an existing file: WriteOnly empties it first,
        // ReadWrite overwrites it in place and keeps its length, Append adds to its end. A short
        // write counts as failure just as a failed open does.
        const auto escribir = [&](const QString &path, const QByteArray &data,
                                  QIODevice::OpenMode modo = QIODevice::WriteOnly) {
            QFile f(path);
            return f.open(modo) && f.write(data) == data.size();
        };
        QVERIFY(escribir(descarga, publicado));

        QObject contexto;
        std::optional<std::pair<QString, std::exception_ptr>> hecho;
        DigestInstalador::verificar(&contexto, descarga, hex(publicado), publicado.size(), copia,
            true, [&](const QString &c, std::exception_ptr e) {
                hecho = { c, e };
            });
        // The answer must come through the event loop. As no events run between here and the wait
        // below, the change to the file is made before any result can be delivered.
        QVERIFY(!hecho);
        // Same length as the published file with each 'a' turned into 'z', so nothing but the
        // content tells the two apart.
        const QByteArray otro = cuerpo(publicado.size()).replace('a', 'z');
        if (cambio == QLatin1String("replace")) {
            QVERIFY(escribir(descarga + QStringLiteral(".otro"), otro));
            // rename() points the name at another file in one step. The first file lives on for
            // whoever has it open, which is why this row still ends with the published bytes in
            // the copy.
            QVERIFY(::rename(QFile::encodeName(descarga + QStringLiteral(".otro")).constData(),
                        QFile::encodeName(descarga).constData())
                == 0);
        } else if (cambio == QLatin1String("remove")) {
            QVERIFY(QFile::remove(descarga));
        } else if (cambio == QLatin1String("rewrite")) {
            // ReadWrite keeps the same file and does not cut it to zero first, so an open handle
            // sees the new bytes at an unchanged length.
            QVERIFY(escribir(descarga, otro, QIODevice::ReadWrite));
        } else if (cambio == QLatin1String("truncate")) {
            QVERIFY(QFile::resize(descarga, 1000));
        } else if (cambio == QLatin1String("append")) {
            QVERIFY(escribir(descarga, "#", QIODevice::Append));
        }
        QTRY_VERIFY_WITH_TIMEOUT(hecho.has_value(), 20000);
        // Wraps the bare exception so that Resultado::mensaje can turn it into text.
        Resultado r;
        r.fallo = hecho->second;
        if (!aceptada) {
            QCOMPARE(r.mensaje(), QStringLiteral("El instalador descargado no es válido"));
            QVERIFY(hecho->first.isEmpty());
            QVERIFY(!QFile::exists(copia));
            return;
        }
        QVERIFY2(!r.fallo, qPrintable(r.mensaje()));
        QCOMPARE(hecho->first, copia);
        QFile f(copia);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), publicado);
        // Nothing stays under the download's name.
        QVERIFY(!QFile::exists(descarga));
    }

    // A file already at the copy's name was not written by the check: it is never handed
    // over, nor changed.
    void aFileAtTheCopysNameIsNeverUsed()
    {
        const QString descarga = m_env->run() + QStringLiteral("/.descarga");
        const QString copia = m_env->run() + QStringLiteral("/setup.sh");
        const QByteArray data = cuerpo(100);
        const QByteArray puesto = "#!/bin/sh\necho planted\n";
        for (const auto &[path, bytes] :
            { std::pair { descarga, data }, std::pair { copia, puesto } }) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        }
        QObject contexto;
        // The outer optional says whether an answer came, the pointer inside whether it was a
        // failure. With the pointer alone, a success and no answer yet would look the same.
        std::optional<std::exception_ptr> hecho;
        // Size and digest belong to the download as it stands, so the occupied name of the copy is
        // the one thing that can make this check fail.
        DigestInstalador::verificar(&contexto, descarga, hex(data), data.size(), copia, true,
            [&](const QString &, std::exception_ptr e) { hecho = e; });
        QTRY_VERIFY(hecho.has_value());
        QVERIFY(*hecho);
        QFile f(copia);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), puesto);
    }

    void aBadStatusFailsBeforeAnyFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("503") << 503;
        // 204 is a success status in HTTP, yet it must fail like the others: an installer is
        // accepted from a 200 answer alone.
        QTest::newRow("204") << 204;
    }

    void aBadStatusFailsBeforeAnyFile()
    {
        QFETCH(int, status);
        m_server->answer(QStringLiteral("/i/a.sh"), { status, "text/plain", "no" });
        // The release is published with the very bytes the server answers with, so the status is
        // the reason for the failure and not the digest.
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/a.sh")), QByteArray("no")));
        QCOMPARE(res.mensaje(), QStringLiteral("Descarga fallida (HTTP %1)").arg(status));
        QCOMPARE(m_env->ficheros(), kCarpetasVacias);
    }

    // Each attempt has a folder of its own: a broken one takes it along, the next starts anew.
    void aBodyThatBreaksOffLeavesNothingAndTheNextAttemptStartsAnew()
    {
        const QByteArray data = cuerpo(4000);
        // The header promises 4000 bytes and the connection is cut after 1500, so the client can
        // tell that the body is incomplete.
        m_faulty->fault(QStringLiteral("/i/a.sh"),
            { FaultyHttpServer::head(200, "application/octet-stream", data.size())
                    + data.left(1500),
                FaultyHttpServer::End::Abort });
        const Resultado res = descargar(release(m_faulty->url(QStringLiteral("/i/a.sh")), data));
        QVERIFY(res.fallo);
        QVERIFY(res.mensaje().startsWith(QStringLiteral("other: ")));
        QCOMPARE(m_env->ficheros(), kCarpetasVacias);

        // A shorter body under the same file name: had the 1500 bytes of the broken attempt been
        // kept and continued or only partly overwritten, the file could not equal these 700 bytes.
        const QByteArray corto = cuerpo(700);
        m_server->answer(QStringLiteral("/i/a.sh"), { 200, "application/octet-stream", corto });
        const Resultado again = descargar(release(m_server->url(QStringLiteral("/i/a.sh")), corto));
        QVERIFY2(!again.fallo, qPrintable(again.mensaje()));
        QFile file(again.fichero);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), corto);
        // The same release from the same address once more. The folder must differ even though
        // nothing about the download does.
        const Resultado third = descargar(release(m_server->url(QStringLiteral("/i/a.sh")), corto));
        QVERIFY(QFileInfo(third.fichero).absolutePath() != QFileInfo(again.fichero).absolutePath());
    }

    // Where the folder may lie: under the runtime folder, else the cache folder, and for a
    // program never on a file system that runs none; a package needs no such right.
    void theFolderIsMadeWhereTheInstallerCanRun_data()
    {
        QTest::addColumn<bool>("hayRun");
        QTest::addColumn<bool>("runEjecuta");
        QTest::addColumn<bool>("ejecutable");
        QTest::addColumn<QString>("base"); // empty: none
        QTest::newRow("runtime folder") << true << true << true << "run";
        QTest::newRow("no runtime folder") << false << true << true << "cache";
        QTest::newRow("runtime folder mounted noexec") << true << false << true << "cache";
        QTest::newRow("a package, noexec runtime folder") << true << false << false << "run";
    }

    // crearPropia gets its base folders in order of preference and asks admite whether programs
    // can run there. Passing that question in as a function lets a row act out a noexec mount
    // without mounting anything: with runEjecuta false, run is refused and cache comes next,
    // unless ejecutable is false and the answer does not matter.
    void theFolderIsMadeWhereTheInstallerCanRun()
    {
        QFETCH(bool, hayRun);
        QFETCH(bool, runEjecuta);
        QFETCH(bool, ejecutable);
        QFETCH(QString, base);
        QStringList bases { m_env->cache() };
        if (hayRun)
            bases.prepend(m_env->run());
        const auto admite = [&](const QString &dir) { return dir != m_env->run() || runEjecuta; };
        QString error;
        const std::optional<QString> dir
            = CarpetaInstalador::crearPropia(bases, ejecutable, admite, &error);
        QVERIFY2(dir, qPrintable(error));
        // enCarpetaPropia expects the path of a file and looks at its parent, so a name is added;
        // the file itself need not exist.
        QVERIFY2(enCarpetaPropia(*dir + QStringLiteral("/x"), m_env->home.filePath(base)),
            qPrintable(*dir));
    }

    // With both bases refused nothing may be left behind, so a folder made for a trial has to be
    // gone again. The last check asks the real probe about the test's runtime folder, where other
    // tests start scripts and would fail if it refused.
    void noFolderThatRunsProgramsFailsPlainly()
    {
        QString error;
        QVERIFY(!CarpetaInstalador::crearPropia(
            { m_env->run(), m_env->cache() }, true, [](const QString &) { return false; }, &error));
        QCOMPARE(error, QStringLiteral("No folder that can run the installer"));
        QCOMPARE(m_env->ficheros(), kCarpetasVacias);
        QVERIFY(CarpetaInstalador::admiteEjecucion(m_env->run()));
    }

    // Another account may have put a file, or a link to one of this user's files, at the name
    // the shared temporary folder would give the installer: neither is ever touched.
    void theSharedTemporaryPathIsNeverTouched_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a file") << false;
        QTest::newRow("a link to another file") << true;
    }

    void theSharedTemporaryPathIsNeverTouched()
    {
        QFETCH(bool, link);
        // The program's own folders, as the system gives them.
        qputenv("TMPDIR", QFile::encodeName(m_env->tmp()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_env->run()));
        // Leaves the test's own folders and takes the platform's, which is why the two variables
        // are set first. cleanup restores the variables.
        Services::Slot<StandardFolders>::reset();
        Services::registerPlatformServices();

        const QString shared = m_env->tmp() + QStringLiteral("/setup.sh");
        const QString victim = m_env->home.filePath(QStringLiteral("victim.txt"));
        const QByteArray planted = "#!/bin/sh\necho planted\n";
        // In the link row the planted bytes go into the victim file and the shared name becomes a
        // link to it; in the other row the shared name is the planted file itself.
        for (const QString &f : { link ? victim : shared }) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(planted) == planted.size());
        }
        if (link)
            QVERIFY(QFile::link(victim, shared));
        // Taken before the download, so that even a write that put the same bytes back would be
        // noticed.
        const QDateTime antes = QFileInfo(link ? victim : shared).lastModified();

        const QString marker = m_env->home.filePath(QStringLiteral("marker"));
        // The script writes its own path, $0, to a temporary name and then renames it. The rename
        // makes the marker appear complete, so the test, which waits only for it to exist, cannot
        // read it half written.
        const QByteArray script = "#!/bin/sh\necho \"$0\" > '" + marker.toUtf8()
            + ".tmp'\n"
              "mv '"
            + marker.toUtf8() + ".tmp' '" + marker.toUtf8() + "'\n";
        m_server->answer(
            QStringLiteral("/i/setup.sh"), { 200, "application/octet-stream", script });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/setup.sh")), script));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        QCOMPARE(mensaje(instalar(res.fichero)), QString());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);

        QFile ran(marker);
        QVERIFY(ran.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(ran.readAll().trimmed()), res.fichero);
        QVERIFY2(enCarpetaPropia(res.fichero, m_env->run()), qPrintable(res.fichero));
        QCOMPARE(QFileInfo(shared).isSymLink(), link);
        if (link)
            QCOMPARE(QFileInfo(shared).symLinkTarget(), victim);
        for (const QString &f : { shared, victim }) {
            QFile file(f);
            // The victim file was created in the link row only, so there is nothing to open here
            // in the other one.
            if (!link && f == victim)
                continue;
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), planted);
            // Starting an installer gives it the execute right. Finding that right on a planted
            // file would mean that the wrong path, or the link's target, had been treated as the
            // installer.
            QVERIFY(!(file.permissions() & QFileDevice::ExeOwner));
        }
        QCOMPARE(QFileInfo(link ? victim : shared).lastModified(), antes);
    }

    // The address carries the backslashes as %5C and the server knows the path with real ones. Of
    // the last segment, ..\..\x.sh, only the part after the last backslash may become the file's
    // name.
    void aNameWithABackslashStaysInTheFolder()
    {
        const QByteArray data = cuerpo(100);
        m_server->answer(
            QStringLiteral("/i/..\\..\\x.sh"), { 200, "application/octet-stream", data });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/..%5C..%5Cx.sh")), data));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        QCOMPARE(QFileInfo(res.fichero).fileName(), QStringLiteral("x.sh"));
        QVERIFY2(enCarpetaPropia(res.fichero, m_env->run()), qPrintable(res.fichero));
    }

    // An address off the web fails like an unreachable one, and nothing is read from disk: the
    // file it names exists and its digest is the published one.
    void anAddressOffTheWebFailsPlainly_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("redirected"); // the web address answers with a redirection there
        // QTest calls this function before init, when there is no environment yet, so the home
        // folder is left as %1 and the test fills it in.
        const QString secreto = QStringLiteral("%1/secret.sh");
        QTest::newRow("file") << QStringLiteral("file://") + secreto << false;
        QTest::newRow("file, upper case") << QStringLiteral("FILE://") + secreto << false;
        QTest::newRow("data") << QStringLiteral(
            "data:application/octet-stream;base64,IyEvYmluL3NoCg==")
                              << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/secret.sh") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("qrc") << QStringLiteral("qrc:/vecinara/es.json") << false;
        QTest::newRow("no scheme") << secreto << false;
        QTest::newRow("redirected to file") << QStringLiteral("file://") + secreto << true;
    }

    // The file at secretPath holds exactly the bytes the release is published with, so if it were
    // read from disk the digest would match and the download would succeed. Failing is therefore
    // proof that it was not accepted.
    void anAddressOffTheWebFailsPlainly()
    {
        QFETCH(QString, url);
        QFETCH(bool, redirected);
        const QByteArray secret = "#!/bin/sh\necho secret\n";
        const QString secretPath = m_env->home.filePath(QStringLiteral("secret.sh"));
        QFile f(secretPath);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(secret) == secret.size());
        f.close();
        url.replace(QStringLiteral("%1"), m_env->home.path());
        // The local address goes into the Location header and the release names the web address
        // instead, so following the redirection would be the only way to reach the file.
        if (redirected) {
            m_server->answer(QStringLiteral("/i/secret.sh"),
                { 302, "text/plain", "moved", { { "Location", url.toUtf8() } } });
            url = m_server->url(QStringLiteral("/i/secret.sh"));
        }
        const Resultado res = descargar(release(url, secret));
        QVERIFY(res.fallo);
        // A redirection is an answer like any other that is not 200.
        const QString esperado = redirected ? QStringLiteral("Descarga fallida (HTTP 302)")
                                            : QStringLiteral("other: ");
        QVERIFY2(res.mensaje().startsWith(esperado), qPrintable(res.mensaje()));
        // The secret file was put there by the test and has to stay. Appended it would stand after
        // "tmp"; sorting moves it between "run" and "tmp", the order in which the listing is
        // compared.
        QStringList quedan = kCarpetasVacias + QStringList { QStringLiteral("secret.sh") };
        quedan.sort();
        QCOMPARE(m_env->ficheros(), quedan);
    }

    // The server sends 200 of 1000 bytes and then keeps the connection open in silence. With a
    // limit of 400 ms the service must give up by itself, long before the 20 s after which
    // descargar aborts the run.
    void aStalledServerFailsAfterTheIdleLimit()
    {
        m_faulty->fault(QStringLiteral("/i/a.sh"),
            { FaultyHttpServer::head(200, "application/octet-stream", 1000) + cuerpo(200),
                FaultyHttpServer::End::Stall });
        const Resultado res
            = descargar(release(m_faulty->url(QStringLiteral("/i/a.sh")), cuerpo(1000)), 400);
        QVERIFY(res.fallo);
        QVERIFY(res.mensaje().startsWith(QStringLiteral("other: ")));
    }

    // The replacement folders are built from the shared temporary folder alone. The download has
    // to fail rather than fall back on it, and must leave nothing there.
    void noFolderFailsPlainly()
    {
        Services::Slot<StandardFolders>::set(std::make_unique<CarpetaTemporal>(m_env->tmp()));
        m_server->answer(QStringLiteral("/i/a.sh"), { 200, "application/octet-stream", "x" });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/a.sh")), QByteArray("x")));
        QCOMPARE(res.mensaje(), QStringLiteral("other: No folder for the download"));
        QCOMPARE(m_env->ficheros(), kCarpetasVacias);
    }

    void theVerifiedInstallerStartsDetachedAndExecutable()
    {
        const QString marker = m_env->home.filePath(QStringLiteral("marker"));
        // The script records that it ran, with what arguments and standard input.
        const QByteArray script = "#!/bin/sh\nread line; echo \"args=$# in=$line\" > '" + marker.toUtf8() + ".tmp'\n"
                                  "mv '" + marker.toUtf8() + ".tmp' '" + marker.toUtf8() + "'\n";
        m_server->answer(
            QStringLiteral("/i/setup.sh"), { 200, "application/octet-stream", script });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/setup.sh")), script));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        // The download arrives without the execute right; instalar is the one that adds it, which
        // the check after the call confirms.
        QVERIFY(!(QFile::permissions(res.fichero) & QFileDevice::ExeOwner));
        QCOMPARE(mensaje(instalar(res.fichero)), QString());
        QVERIFY(QFile::permissions(res.fichero) & QFileDevice::ExeOwner);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
        QFile m(marker);
        QVERIFY(m.open(QIODevice::ReadOnly));
        // No arguments are passed and read finds no input. A script left waiting on the test's own
        // standard input would not get as far as writing the marker, and the wait above would time
        // out.
        QCOMPARE(m.readAll().trimmed(), QByteArray("args=0 in="));
    }

    // Who installs a package, by what is installed; every name not listed is missing.
    void thePackageGoesToTheSystemsInstaller_data()
    {
        QTest::addColumn<QStringList>("instalados");
        QTest::addColumn<QString>("programa"); // empty: nothing can install it
        QTest::addColumn<QStringList>("argumentos");
        // Used as text only: orden builds a command line, so the path need not exist.
        const QString deb
            = QStringLiteral("/run/user/1000/vecinara-update-a1b2c3/vecinara_1.0.3_amd64.deb");
        const QStringList apt { QStringLiteral("/b/apt-get"), QStringLiteral("install"),
            QStringLiteral("-y"), deb };
        // Every installer there is, but no agent that could show a password prompt. Rows add an
        // agent to it or use it as it stands.
        const QStringList todo { QStringLiteral("pkexec"), QStringLiteral("apt-get"),
            QStringLiteral("gnome-software"), QStringLiteral("plasma-discover"),
            QStringLiteral("xdg-open") };
        QTest::newRow("prompt under GNOME")
            << todo + QStringList { QStringLiteral("gnome-shell") } << "/b/pkexec" << apt;
        QTest::newRow("prompt by a desktop's agent") << QStringList { QStringLiteral("pkexec"),
            QStringLiteral("apt-get"), QStringLiteral("polkit-kde-authentication-agent-1") }
                                                     << "/b/pkexec" << apt;
        // pkexec and apt-get are both present here, yet without an agent they are passed over for
        // the software centre. It takes the path joined to its option with '=', while the Discover
        // row expects option and path as two arguments.
        QTest::newRow("no agent to show the prompt")
            << todo << "/b/gnome-software"
            << QStringList { QStringLiteral("--local-filename=") + deb };
        QTest::newRow("no pkexec, Discover")
            << QStringList { QStringLiteral("apt-get"), QStringLiteral("lxpolkit"),
                   QStringLiteral("plasma-discover"), QStringLiteral("xdg-open") }
            << "/b/plasma-discover" << QStringList { QStringLiteral("--local-filename"), deb };
        QTest::newRow("no apt-get, the desktop's handler") << QStringList {
            QStringLiteral("pkexec"), QStringLiteral("lxpolkit"), QStringLiteral("xdg-open")
        } << "/b/xdg-open" << QStringList { deb };
        QTest::newRow("nothing") << QStringList { QStringLiteral("apt-get") } << QString()
                                 << QStringList();
    }

    // orden looks programs up through the function it is given, so the result depends on the row
    // and not on the machine. A listed name such as pkexec is answered with "/b/pkexec", any other
    // with an empty text, which stands for not installed.
    void thePackageGoesToTheSystemsInstaller()
    {
        QFETCH(QStringList, instalados);
        QFETCH(QString, programa);
        QFETCH(QStringList, argumentos);
        const QString deb
            = QStringLiteral("/run/user/1000/vecinara-update-a1b2c3/vecinara_1.0.3_amd64.deb");
        const auto orden = InstaladorPaquetes::orden(deb, [&](const QString &nombre) {
            return instalados.contains(nombre) ? QStringLiteral("/b/") + nombre : QString();
        });
        QCOMPARE(orden.has_value(), !programa.isEmpty());
        if (orden)
            QCOMPARE(*orden, (InstaladorPaquetes::Orden { programa, argumentos }));
    }

    // The verified package reaches the installer found in the system's own folders (here
    // the test's stand-in for the system) with its exact path, and is not made a program; a
    // program download starts by itself. The PATH, full of programs of the same names, plays
    // no part.
    void instalarStartsTheRightProgram_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QStringList>("enSistema"); // below the stand-in's usr/bin
        QTest::addColumn<QString>("programa"); // "$root/..." or "$file"; empty: nothing starts
        QTest::addColumn<QStringList>("argumentos");
        const QStringList prompt { QStringLiteral("pkexec"), QStringLiteral("apt-get"),
            QStringLiteral("lxpolkit") };
        // The placeholders $root and $file stand for paths that are known only once the test has
        // its folders and its download; expand replaces them before the comparison.
        const QStringList apt { QStringLiteral("$root/usr/bin/apt-get"), QStringLiteral("install"),
            QStringLiteral("-y"), QStringLiteral("$file") };
        QTest::newRow("package") << "vecinara_1.0.3_amd64.deb" << prompt << "$root/usr/bin/pkexec"
                                 << apt;
        QTest::newRow("package, only in the PATH")
            << "vecinara_1.0.3_amd64.deb" << QStringList() << QString() << QStringList();
        QTest::newRow("package, the desktop's handler")
            << "vecinara_1.0.3_amd64.deb" << QStringList { QStringLiteral("xdg-open") }
            << "$root/usr/bin/xdg-open" << QStringList { QStringLiteral("$file") };
        // apt takes ".deb" only: anything else is a program to start.
        QTest::newRow("upper case is no package")
            << "Vecinara.DEB" << prompt << "$file" << QStringList();
        QTest::newRow("program") << "vecinara-setup.sh" << prompt << "$file" << QStringList();
    }

    void instalarStartsTheRightProgram()
    {
        QFETCH(QString, nombre);
        QFETCH(QStringList, enSistema);
        QFETCH(QString, programa);
        QFETCH(QStringList, argumentos);
        const QString root = sistemaConEstosProgramas(enSistema);
        // The slot owns this launcher; the plain pointer is good until the slot is given another
        // one, which here is not before the next test's init.
        RecordingProcessLauncher *started = pathConEstosProgramas({ QStringLiteral("pkexec"),
            QStringLiteral("apt-get"), QStringLiteral("lxpolkit"), QStringLiteral("xdg-open") });

        const QByteArray data = cuerpo(300);
        m_server->answer(QStringLiteral("/i/") + nombre, { 200, "application/octet-stream", data });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/") + nombre), data));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        const QString fallo = mensaje(instalar(res.fichero));
        if (programa.isEmpty()) {
            QCOMPARE(fallo, QStringLiteral("other: No package installer"));
            QVERIFY(started->started.isEmpty());
            return;
        }
        QCOMPARE(fallo, QString());

        const auto expand = [&](QString s) {
            return s.replace(QStringLiteral("$root"), root)
                .replace(QStringLiteral("$file"), res.fichero);
        };
        QCOMPARE(started->started.size(), 1);
        QCOMPARE(started->started.constFirst().program, expand(programa));
        QStringList esperados;
        for (const QString &a : argumentos)
            esperados.append(expand(a));
        QCOMPARE(started->started.constFirst().arguments, esperados);
        // A package is only read by whoever installs it and must stay without the execute right,
        // while a program needs it to start. The same name test that divides the two gives the
        // expected value.
        QCOMPARE(bool(QFile::permissions(res.fichero) & QFileDevice::ExeOwner),
            !UpdateInfo::esNombreDePaquete(nombre));
    }

    // The stand-in for the system is a seam of the build folder only: beside an installed
    // library (no CMakeCache.txt two folders up) the setting is ignored.
    void theSystemsStandInServesOnlyABuildFolder()
    {
        const QString root = sistemaConEstosProgramas({ QStringLiteral("pkexec") });
        // Two folders up from this path is usr/lib, which has no CMakeCache.txt. From
        // build/bin/data it is build, where the file is created below, so only the second may
        // follow the variable.
        const QString instalada = m_env->home.filePath(QStringLiteral("usr/lib/vecinara/data"));
        const QString build = m_env->home.filePath(QStringLiteral("build/bin/data"));
        for (const QString &dir : { instalada, build })
            QVERIFY(QDir().mkpath(dir));
        QFile cache(m_env->home.filePath(QStringLiteral("build/CMakeCache.txt")));
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.close();
        QCOMPARE(InstaladorPaquetes::raizSistema(instalada), QString());
        QCOMPARE(InstaladorPaquetes::raizSistema(build), root);
        // With no root given, the list begins with the real system folder.
        QCOMPARE(InstaladorPaquetes::carpetasDelSistema(QString()).constFirst(),
            QStringLiteral("/usr/bin"));
        qunsetenv("VECINARA_PRUEBA_RAIZ_SISTEMA");
        QCOMPARE(InstaladorPaquetes::raizSistema(build), QString());
    }

    // The package installer's end decides: 0 installs, and the attempt's folder goes with the
    // installed package; a cancelled prompt or apt's failure fails the attempt and takes the
    // folder too.
    void thePackageInstallersStatusDecides_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("installed") << 0 << QString();
        QTest::newRow("prompt cancelled") << 126 << QStringLiteral("status 126");
        QTest::newRow("apt failed") << 100 << QStringLiteral("status 100");
        QTest::newRow("could not start") << -1 << QStringLiteral("status -1");
    }

    void thePackageInstallersStatusDecides()
    {
        QFETCH(int, status);
        QFETCH(QString, esperado);
        sistemaConEstosProgramas(
            { QStringLiteral("pkexec"), QStringLiteral("apt-get"), QStringLiteral("lxpolkit") });
        RecordingProcessLauncher *started = pathConEstosProgramas({});
        started->watchedStatus = status;
        started->watchedError = QStringLiteral("Reading package lists...\nE: Broken package\n");
        const QByteArray data = cuerpo(300);
        m_server->answer(QStringLiteral("/i/v.deb"), { 200, "application/octet-stream", data });
        const Resultado res = descargar(release(m_server->url(QStringLiteral("/i/v.deb")), data));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        // QTest fails a test whose expected message does not arrive, so the warning is announced
        // for the failing rows only. Its text holds the status and the error line picked from the
        // output: for status 100 it ends in "status 100: E: Broken package".
        if (status != 0)
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(QStringLiteral("status %1: E: Broken package$").arg(status)));
        QCOMPARE(mensaje(instalar(res.fichero)), esperado);
        QCOMPARE(started->started.size(), 1);
        QCOMPARE(carpetasDeUsuario(), kCarpetasVacias);
    }

    // What a failed start leaves: nothing, neither the file nor its folder.
    void aFailedStartLeavesNoFolder()
    {
        const QByteArray basura = "\x7f\x45\x4c\x46garbage";
        m_server->answer(QStringLiteral("/i/setup"), { 200, "application/octet-stream", basura });
        const Resultado res = descargar(release(m_server->url(QStringLiteral("/i/setup")), basura));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        QVERIFY(mensaje(instalar(res.fichero)).startsWith(QStringLiteral("other: ")));
        QCOMPARE(m_env->ficheros(), kCarpetasVacias);
    }

    // The real launcher: the watched program is a child of this one, its status and its last
    // error lines come back, and one that is not there fails with -1.
    void aWatchedProgramReportsItsEnd_data()
    {
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("linea");
        // $PPID is the parent of the shell. It equals this process's id only if the launcher
        // started the shell as a direct child, with no detached step in between. The word "out"
        // goes to standard output, so the error line must come from standard error.
        QTest::newRow("parent and status")
            << "/bin/sh"
            << QStringList { QStringLiteral("-c"),
                   QStringLiteral("echo out; echo \"E: parent $PPID\" >&2; exit 100") }
            << 100 << QStringLiteral("E: parent %1").arg(QCoreApplication::applicationPid());
        QTest::newRow("success") << "/bin/sh"
                                 << QStringList { QStringLiteral("-c"), QStringLiteral("true") }
                                 << 0 << QString();
        QTest::newRow("no such program")
            << "/nonexistent/pkexec" << QStringList() << -1 << QString();
    }

    void aWatchedProgramReportsItsEnd()
    {
        QFETCH(QString, programa);
        QFETCH(QStringList, argumentos);
        QFETCH(int, status);
        QFETCH(QString, linea);
        DetachedProcessLauncher launcher;
        std::optional<std::pair<int, QString>> fin;
        QObject contexto;
        launcher.startWatched(programa, argumentos, &contexto, [&](int s, const QString &error) {
            fin = { s, error };
        });
        QVERIFY(!fin); // never from inside the call
        QTRY_VERIFY_WITH_TIMEOUT(fin.has_value(), 10000);
        QCOMPARE(fin->first, status);
        // The rows without an expected line skip this, since a program that is missing may bring
        // an error text of the launcher's own.
        if (!linea.isEmpty())
            QCOMPARE(InicioInstalador::lineaDeError(fin->second), linea);
    }

    // The program closes while the installer runs: the installer is neither killed nor waited
    // for, and runs to its end; nothing is reported to the owner that has gone.
    void aWatchedProgramOutlivesItsOwner()
    {
        const QString go = m_env->home.filePath(QStringLiteral("go"));
        const QString done = m_env->home.filePath(QStringLiteral("done"));
        DetachedProcessLauncher launcher;
        bool reported = false;
        auto contexto = std::make_unique<QObject>();
        // The shell checks every 0.05 s for the file "go" and creates "done" once it is there.
        // This keeps it running for as long as the test needs to remove the owner first.
        launcher.startWatched(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"),
                QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done; touch '%2'")
                    .arg(go, done) },
            contexto.get(), [&](int, const QString &) { reported = true; });
        // The owner goes while the shell is certainly still in its loop, as "go" does not exist
        // yet. Creating that file afterwards lets it finish, so "done" proves that it outlived the
        // owner.
        contexto.reset();
        QFile(go).open(QIODevice::WriteOnly);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), 10000);
        // Lets events that are already waiting run, so a report on its way to the test would
        // arrive before the check that none came.
        QTest::qWait(0);
        QVERIFY(!reported);
    }

    void theErrorLineIsAptsLastError_data()
    {
        QTest::addColumn<QString>("salida");
        QTest::addColumn<QString>("linea");
        QTest::newRow("apt's error among notes")
            << "W: first\nE: Unable to locate package\nN: see above\n"
            << "E: Unable to locate package";
        QTest::newRow("the last of two errors") << "E: one\nE: two\n"
                                                << "E: two";
        // Without a line that starts with "E:" the line with text is taken instead, and the blank
        // one after it is ignored. Output made of blanks alone gives an empty line, as the next
        // row shows.
        QTest::newRow("no error line") << "Error executing command as another user\n\n"
                                       << "Error executing command as another user";
        QTest::newRow("nothing") << "\n  \n"
                                 << "";
    }

    void theErrorLineIsAptsLastError()
    {
        QFETCH(QString, salida);
        QFETCH(QString, linea);
        QCOMPARE(InicioInstalador::lineaDeError(salida), linea);
    }

    // A download outside its bounds fails at once and leaves nothing: more bytes than the
    // manifest's size, a declared length other than it, an endless body; a published size past
    // the cap (lowered here), 50 GB say, fails before anything is asked for.
    void aDownloadPastItsBoundsLeavesNothing_data()
    {
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<int>("fin"); // FaultyHttpServer::End
        QTest::addColumn<qint64>("tamano");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<int>("pedidos");
        // No Content-Length is sent, so the body ends when the connection does. The client cannot
        // know the length beforehand and has to count the bytes as they arrive.
        const QByteArray sinLongitud = "HTTP/1.1 200 OK\r\nContent-Type: "
                                       "application/octet-stream\r\nConnection: close\r\n\r\n";
        QTest::newRow("past the size")
            << QByteArray(sinLongitud + cuerpo(3000)) << int(FaultyHttpServer::End::Close)
            << qint64(1000) << "other: The download went past 1000 bytes" << 1;
        // The header alone betrays this one: 2000 is announced against a published 1000, so the
        // message speaks of the announcement and not of bytes that went past the limit.
        QTest::newRow("a length other than the size")
            << QByteArray(
                   FaultyHttpServer::head(200, "application/octet-stream", 2000) + cuerpo(2000))
            << int(FaultyHttpServer::End::Close) << qint64(1000)
            << "other: The server announced 2000 bytes, not 1000" << 1;
        QTest::newRow("endless past the size")
            << sinLongitud << int(FaultyHttpServer::End::Endless) << qint64(5000)
            << "other: The download went past 5000 bytes" << 1;
        QTest::newRow("a size past the cap")
            << sinLongitud << int(FaultyHttpServer::End::Endless) << qint64(50'000'000'000)
            << "other: The release's size, 50000000000 bytes, is past the most a download may "
               "bring, 300000"
            << 0;
    }

    // The digest is that of cuerpo(1000), which is also how the longer bodies begin. A client that
    // merely stopped reading at 1000 bytes would hold a matching file, so the test insists on a
    // failure and on its exact reason.
    void aDownloadPastItsBoundsLeavesNothing()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(int, fin);
        QFETCH(qint64, tamano);
        QFETCH(QString, motivo);
        QFETCH(int, pedidos);
        m_faulty->fault(QStringLiteral("/i/a.sh"), { respuesta, FaultyHttpServer::End(fin) });
        // 300000 lies above the sizes 1000 and 5000 of the other rows, so the cap decides in the
        // last row only, where 50,000,000,000 is refused with no request made.
        m_service->setDownloadCap(300000);
        const Resultado res = descargar(
            releaseCon(m_faulty->url(QStringLiteral("/i/a.sh")), hex(cuerpo(1000)), tamano));
        QCOMPARE(res.mensaje(), motivo);
        QCOMPARE(m_faulty->hits(QStringLiteral("/i/a.sh")), pedidos);
        QCOMPARE(m_env->ficheros(), kCarpetasVacias);
    }

    // "Cancelar" mid-download: the attempt ends as failed, with no file and no folder left.
    void aCancelledDownloadLeavesNothing()
    {
        m_faulty->fault(QStringLiteral("/i/a.sh"),
            { FaultyHttpServer::head(200, "application/octet-stream", 100000) + cuerpo(20000),
                FaultyHttpServer::End::Stall });
        Resultado r;
        m_service->descargar(
            release(m_faulty->url(QStringLiteral("/i/a.sh")), cuerpo(100000)),
            [&](std::optional<double> p) { r.progreso.append(p); },
            [&](const QString &file, std::exception_ptr failure) {
                r.terminado = true;
                r.fichero = file;
                r.fallo = failure;
            });
        QTRY_VERIFY_WITH_TIMEOUT(!r.progreso.isEmpty(), 10000);
        // Shows that there is something to remove: three empty folders plus two entries make five.
        // Without this the final comparison could pass for a download that had not yet written a
        // file.
        QCOMPARE(m_env->ficheros().size(), kCarpetasVacias.size() + 2); // the folder, its file
        m_service->cancelarDescarga();
        QTRY_VERIFY_WITH_TIMEOUT(r.terminado, 5000);
        QVERIFY(r.fallo);
        QCOMPARE(m_env->ficheros(), kCarpetasVacias);
    }

    // The program closes (the service goes) during a download, or after one that was never
    // started: its folder goes too.
    void aClosedProgramLeavesNoFolder_data()
    {
        QTest::addColumn<bool>("terminada");
        QTest::newRow("mid-download") << false;
        QTest::newRow("verified, not started") << true;
    }

    // A finished download may keep its folder, because the installer in it has yet to be started;
    // a running one has its partial file there. In both cases two entries exist before the service
    // is destroyed and none may remain afterwards, with no event loop run in between.
    void aClosedProgramLeavesNoFolder()
    {
        QFETCH(bool, terminada);
        if (terminada) {
            m_server->answer(
                QStringLiteral("/i/a.sh"), { 200, "application/octet-stream", cuerpo(500) });
            const Resultado res
                = descargar(release(m_server->url(QStringLiteral("/i/a.sh")), cuerpo(500)));
            QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        } else {
            m_faulty->fault(QStringLiteral("/i/a.sh"),
                { FaultyHttpServer::head(200, "application/octet-stream", 100000) + cuerpo(20000),
                    FaultyHttpServer::End::Stall });
            bool progreso = false;
            m_service->descargar(
                release(m_faulty->url(QStringLiteral("/i/a.sh")), cuerpo(100000)),
                [&](std::optional<double>) { progreso = true; },
                [](const QString &, std::exception_ptr) {});
            QTRY_VERIFY_WITH_TIMEOUT(progreso, 10000);
        }
        QCOMPARE(m_env->ficheros().size(), kCarpetasVacias.size() + 2);
        m_service.reset();
        QCOMPARE(m_env->ficheros(), kCarpetasVacias);
    }

    // At start, what earlier runs left: folders older than a day go, unless in use; recent
    // ones, others' names and links stay.
    void oldFoldersAreSwept()
    {
        const QDateTime ahora = QDateTime::currentDateTime();
        // Makes a folder with one file in it and sets the times of both back by edadMs.
        const auto carpeta = [&](const QString &base, const QString &nombre, qint64 edadMs) {
            const QString dir = base + QLatin1Char('/') + nombre;
            QDir().mkpath(dir);
            QFile f(dir + QStringLiteral("/setup.sh"));
            if (!f.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(f.fileName()));
            f.close();
            const time_t cuando = time_t(ahora.addMSecs(-edadMs).toSecsSinceEpoch());
            const utimbuf tiempos { cuando, cuando };
            // The file has to exist before the folder is dated, because creating it renews the
            // folder's own modification time and would make an old folder look new.
            for (const QString &p : { f.fileName(), dir }) {
                if (::utime(QFile::encodeName(p).constData(), &tiempos) != 0)
                    qFatal("cannot date %s", qPrintable(p));
            }
            return dir;
        };
        const qint64 dia = CarpetaInstalador::kEdadBarridoMs;
        const QString vieja
            = carpeta(m_env->run(), QStringLiteral("vecinara-update-aaa111"), 2 * dia);
        // One minute over the limit, in the second base folder: it must go. The recent one below
        // is one minute under the limit and must stay, so the two pin the boundary from both
        // sides.
        const QString enCache
            = carpeta(m_env->cache(), QStringLiteral("vecinara-update-bbb222"), dia + 60000);
        const QString reciente
            = carpeta(m_env->run(), QStringLiteral("vecinara-update-ccc333"), dia - 60000);
        const QString usada
            = carpeta(m_env->run(), QStringLiteral("vecinara-update-ddd444"), 2 * dia);
        // As old as the one that is removed, but its name lacks the prefix. The link below has the
        // prefix and points here, so neither the link nor what it leads to may be touched.
        const QString ajena = carpeta(m_env->run(), QStringLiteral("otra-cosa"), 2 * dia);
        const QString enlace = m_env->run() + QStringLiteral("/vecinara-update-eee555");
        QVERIFY(QFile::link(ajena, enlace));

        // The in-use question is passed in as a function, so no process has to be started; here it
        // singles out one folder that age alone would have condemned.
        QStringList retiradas = CarpetaInstalador::barrer({ m_env->run(), m_env->cache() }, ahora,
            dia, [&](const QString &dir) { return dir == usada; });
        // Sorted so that the order in which folders are visited does not matter; the path under
        // cache comes before the one under run.
        retiradas.sort();
        QCOMPARE(retiradas, (QStringList { enCache, vieja }));
        for (const QString &queda : { reciente, usada, ajena })
            QVERIFY2(QFileInfo::exists(queda + QStringLiteral("/setup.sh")), qPrintable(queda));
        QVERIFY(QFileInfo(enlace).isSymLink());
    }

    // In use: a process of this user works in the folder or holds one of its files open.
    void aFolderInUseIsSeen()
    {
        const QString dir = m_env->run() + QStringLiteral("/vecinara-update-fff666");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(!CarpetaInstalador::enUso(dir));
        // The shell waits in read until its input closes, with the folder as its working
        // directory. It holds no file in it open, so the working directory alone has to be
        // recognised.
        QProcess proceso;
        proceso.setWorkingDirectory(dir);
        proceso.start(
            QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("read x") });
        QVERIFY(proceso.waitForStarted());
        QVERIFY(CarpetaInstalador::enUso(dir));
        QVERIFY(!CarpetaInstalador::enUso(m_env->cache()));
        // Closing the channel ends the read and with it the shell. The folder must count as free
        // again only after the process has finished, hence the wait before the last check.
        proceso.closeWriteChannel();
        QVERIFY(proceso.waitForFinished());
        QVERIFY(!CarpetaInstalador::enUso(dir));
    }

private:
    // A stand-in for the system whose usr/bin holds these programs (empty scripts), in use
    // through the test seam; answers its root.
    QString sistemaConEstosProgramas(const QStringList &programas)
    {
        const QString root = m_env->home.filePath(QStringLiteral("sistema"));
        escribirProgramas(root + QStringLiteral("/usr/bin"), programas);
        qputenv("VECINARA_PRUEBA_RAIZ_SISTEMA", QFile::encodeName(root));
        return root;
    }

    // A PATH of nothing but these programs (empty scripts in the test's bin folder), and a
    // launcher that only records what it is asked to start.
    RecordingProcessLauncher *pathConEstosProgramas(const QStringList &programas)
    {
        const QString bin = m_env->home.filePath(QStringLiteral("bin"));
        escribirProgramas(bin, programas);
        qputenv("PATH", QFile::encodeName(bin));
        auto launcher = std::make_unique<RecordingProcessLauncher>();
        RecordingProcessLauncher *made = launcher.get();
        Services::Slot<ProcessLauncher>::set(std::move(launcher));
        return made;
    }

    static void escribirProgramas(const QString &carpeta, const QStringList &programas)
    {
        QDir().mkpath(carpeta);
        for (const QString &p : programas) {
            QFile f(carpeta + QLatin1Char('/') + p);
            // The execute right is added because a lookup of programs skips files without it. A
            // failure ends the run, since a check macro would only return from this helper and let
            // the test go on with a program missing.
            if (!f.open(QIODevice::WriteOnly) || f.write("#!/bin/sh\n") <= 0
                || !f.setPermissions(f.permissions() | QFileDevice::ExeOwner))
                qFatal("cannot write %s", qPrintable(f.fileName()));
        }
    }

    // Starts the installer through the test's service and waits for the answer.
    std::exception_ptr instalar(const QString &fichero)
    {
        bool hecho = false;
        std::exception_ptr fallo;
        m_service->instalar(fichero, [&](std::exception_ptr f) {
            hecho = true;
            fallo = f;
        });
        if (hecho)
            qFatal("instalar answered from inside the call");
        if (!QTest::qWaitFor([&] { return hecho; }, 20000))
            qFatal("the installer never answered");
        return fallo;
    }

    // An InstalacionFallida carries the exit status and becomes, for instance, "status 126"; it is
    // caught first so that it does not end up under the general prefix. Any other failure goes
    // through Resultado::mensaje, and no failure gives an empty text.
    static QString mensaje(std::exception_ptr fallo)
    {
        Resultado r;
        r.fallo = fallo;
        if (!fallo)
            return {};
        try {
            std::rethrow_exception(fallo);
        } catch (const InstalacionFallida &e) {
            return QStringLiteral("status %1").arg(e.status());
        } catch (...) {
            return r.mensaje();
        }
    }

    // What the user's folders hold, without the test's stand-ins for the system and the PATH.
    QStringList carpetasDeUsuario() const
    {
        QStringList found;
        for (const QString &f : m_env->ficheros()) {
            if (!f.startsWith(QLatin1String("sistema")) && !f.startsWith(QLatin1String("bin")))
                found.append(f);
        }
        return found;
    }

    // What the test's user folders hold when a download has left nothing behind.
    const QStringList kCarpetasVacias { QStringLiteral("cache"), QStringLiteral("run"),
        QStringLiteral("tmp") };

    // Whether the file lies in a folder made for it alone, right below `base`: a name nobody
    // could foresee, and only its owner may enter it.
    static bool enCarpetaPropia(const QString &fichero, const QString &base)
    {
        const QFileInfo carpeta(QFileInfo(fichero).absolutePath());
        // Leaves out the User bits that Qt reports beside these, so the comparison below means
        // exactly mode 0700.
        const QFileDevice::Permissions todos = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther;
        return carpeta.absolutePath() == QFileInfo(base).absoluteFilePath()
            && carpeta.fileName().startsWith(QLatin1String("vecinara-update-"))
            && carpeta.fileName().size() > int(qstrlen("vecinara-update-")) && !carpeta.isSymLink()
            && (carpeta.permissions() & todos)
            == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A release of `publicado` at `url`, build 14, as its publisher signs it: its digest, its
    // size and the statement's signature.
    static UpdateInfo release(const QString &url, const QByteArray &publicado)
    {
        return releaseCon(url, hex(publicado), publicado.size());
    }

    // The same with the entry's digest (a JSON value when it starts with a quote; none when
    // empty) and size as given, signed whenever they make a statement.
    static UpdateInfo releaseCon(
        const QString &url, const QString &digest, std::optional<qint64> tamano)
    {
        QString entrada = QStringLiteral("\"url\": \"%1\"").arg(url);
        // The parts are appended one by one rather than filled in by a chain of arg calls: an
        // address with "%5C" in it contains what arg would take for the place marker %5.
        if (!digest.isEmpty())
            entrada += digest.startsWith(QLatin1Char('"'))
                ? QStringLiteral(", \"sha256\": %1").arg(digest)
                : QStringLiteral(", \"sha256\": \"%1\"").arg(digest);
        if (tamano)
            entrada += QStringLiteral(", \"size\": %1").arg(*tamano);
        if (tamano && digest.size() == 64)
            entrada += QStringLiteral(", \"release_signature\": \"%1\"")
                           .arg(firmaDeCampos(14, *tamano, digest));
        // Both values go into a single arg call, which replaces the markers in one pass and does
        // not search the inserted entry for more of them.
        const QByteArray m = QStringLiteral("{\"build\": 14, \"platforms\": {\"%1\": {%2}}}")
                                 .arg(UpdateInfo::platformKey(), entrada)
                                 .toUtf8();
        const auto info = UpdateInfo::fromJson(QJsonDocument::fromJson(m).toVariant().toMap());
        if (!info)
            qFatal("bad test manifest %s", m.constData());
        return *info;
    }

    // The limit is set on every call, so a short one from an earlier call does not carry over to
    // the next download on the same service. The callbacks refer to the local result; a timeout
    // therefore ends the run instead of returning while the service could still call them.
    Resultado descargar(const UpdateInfo &info, int idleLimitMs = UpdateService::kIdleLimitMs)
    {
        m_service->setIdleLimit(idleLimitMs);
        Resultado r;
        m_service->descargar(
            info, [&](std::optional<double> p) { r.progreso.append(p); },
            [&](const QString &file, std::exception_ptr failure) {
                r.terminado = true;
                r.fichero = file;
                r.fallo = failure;
            });
        if (!QTest::qWaitFor([&] { return r.terminado; }, 20000))
            qFatal("the download never ended");
        return r;
    }

    std::unique_ptr<EntornoActualizacion> m_env;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FaultyHttpServer> m_faulty;
    // One service serves every step of a test, as one serves the dialog.
    std::unique_ptr<UpdateService> m_service;
    // The environment the test changes, as it was.
    QList<QPair<const char *, QByteArray>> m_entorno;
};

// Gives the tests an event loop without a graphical session, which is enough for sockets, timers
// and processes. The class is declared in a source file, so its generated meta-object code is
// included below it.
QTEST_GUILESS_MAIN(TestUpdateDownload)
#include "tst_update_download.moc"
