// SPDX-License-Identifier: MIT
// Download, verification and start of the installer against a real local server and real files.
#include "core/process_launcher.h"
#include "fixtures.h"
#include "support/faulty_http_server.h"
#include "support/test_http_server.h"
#include "update/installer_folder.h"
#include "update/package_installer.h"
#include "update/update_exception.h"
#include "update/update_http_client.h"
#include "update/update_info.h"
#include "update/update_service.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

struct Resultado {
    bool terminado = false;
    QString fichero;
    std::exception_ptr fallo;
    QList<std::optional<double>> progreso;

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

QByteArray cuerpo(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char('a' + i % 26);
    return b;
}

} // namespace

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
        Services::Slot<ProcessLauncher>::set(std::make_unique<DetachedProcessLauncher>());
        m_entorno.clear();
        for (const char *name : { "PATH", "TMPDIR", "XDG_RUNTIME_DIR" })
            m_entorno.append({ name, qgetenv(name) });
    }

    void cleanup()
    {
        for (const auto &[name, value] : std::as_const(m_entorno))
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
        m_faulty.reset();
        m_server.reset();
        m_env.reset();
    }

    void progressFollowsTheTotal_data()
    {
        QTest::addColumn<bool>("declared");
        QTest::addColumn<QVariant>("size"); // manifest "size", invalid for none
        QTest::addColumn<QList<double>>("expected"); // -1 for none, one per piece
        QTest::newRow("known length") << true << QVariant() << QList<double> { 0.5, 1.0 };
        QTest::newRow("length wins over size")
            << true << QVariant(4000) << QList<double> { 0.5, 1.0 };
        QTest::newRow("unknown length, no size") << false << QVariant() << QList<double> { -1, -1 };
        QTest::newRow("size fallback") << false << QVariant(1000) << QList<double> { 0.5, 1.0 };
        QTest::newRow("more bytes than the size")
            << false << QVariant(400) << QList<double> { 1.0, 1.0 };
    }

    void progressFollowsTheTotal()
    {
        QFETCH(bool, declared);
        QFETCH(QVariant, size);
        QFETCH(QList<double>, expected);
        const QByteArray data = cuerpo(1000);
        ScriptedAnswer r { 200, "application/octet-stream", data };
        r.lengthKnown = declared;
        r.splitAt = { 500 };
        r.pauseMs = 150;
        m_server->answer(QStringLiteral("/i/setup.sh"), r);
        const UpdateInfo info
            = release(m_server->url(QStringLiteral("/i/setup.sh")), hex(data), tamano(size));
        const Resultado res = descargar(info);
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        QList<double> got;
        for (const auto &p : res.progreso)
            got.append(p.value_or(-1));
        QCOMPARE(got, expected);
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
        const Resultado res = descargar(
            release(m_faulty->url(QStringLiteral("/i/setup.sh")), hex(QByteArray()), tamano(1000)));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        QCOMPARE(res.progreso, QList<std::optional<double>> {});
        QCOMPARE(QFileInfo(res.fichero).size(), 0);
    }

    void anUpperCaseDigestMatches()
    {
        const QByteArray data = cuerpo(5000);
        m_server->answer(QStringLiteral("/i/a.sh"), { 200, "application/octet-stream", data });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/a.sh")), hex(data).toUpper()));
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
        const QByteArray publicado = cuerpo(9 * 1024 * 1024 + 123);
        QByteArray servido = publicado;
        if (lastByteDiffers)
            servido[servido.size() - 1] = '#';
        m_server->answer(QStringLiteral("/i/big.sh"),
            ScriptedAnswer { 200, "application/octet-stream", servido });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/big.sh")), hex(publicado)));
        if (lastByteDiffers) {
            QCOMPARE(res.mensaje(), QStringLiteral("El instalador descargado no es válido"));
            QCOMPARE(m_env->ficheros(), kCarpetasVacias);
            return;
        }
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        QCOMPARE(QFileInfo(res.fichero).size(), publicado.size());
    }

    void aBadOrMissingDigestLeavesNoFileAndNoFolder_data()
    {
        QTest::addColumn<QString>("digest");
        QTest::newRow("wrong") << QString(64, QLatin1Char('0'));
        QTest::newRow("missing") << QString();
        QTest::newRow("empty") << QStringLiteral("\"\"");
    }

    void aBadOrMissingDigestLeavesNoFileAndNoFolder()
    {
        QFETCH(QString, digest);
        m_server->answer(
            QStringLiteral("/i/a.sh"), { 200, "application/octet-stream", cuerpo(3000) });
        const Resultado res = descargar(release(m_server->url(QStringLiteral("/i/a.sh")), digest));
        QCOMPARE(res.mensaje(), QStringLiteral("El instalador descargado no es válido"));
        QCOMPARE(m_env->ficheros(), kCarpetasVacias);
    }

    void aBadStatusFailsBeforeAnyFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("503") << 503;
        QTest::newRow("204") << 204;
    }

    void aBadStatusFailsBeforeAnyFile()
    {
        QFETCH(int, status);
        m_server->answer(QStringLiteral("/i/a.sh"), { status, "text/plain", "no" });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/a.sh")), hex("no")));
        QCOMPARE(res.mensaje(), QStringLiteral("Descarga fallida (HTTP %1)").arg(status));
        QCOMPARE(m_env->ficheros(), kCarpetasVacias);
    }

    // Each attempt has a folder of its own: a broken one takes it along, the next starts anew.
    void aBodyThatBreaksOffLeavesNothingAndTheNextAttemptStartsAnew()
    {
        const QByteArray data = cuerpo(4000);
        m_faulty->fault(QStringLiteral("/i/a.sh"),
            { FaultyHttpServer::head(200, "application/octet-stream", data.size())
                    + data.left(1500),
                FaultyHttpServer::End::Abort });
        const Resultado res
            = descargar(release(m_faulty->url(QStringLiteral("/i/a.sh")), hex(data)));
        QVERIFY(res.fallo);
        QVERIFY(res.mensaje().startsWith(QStringLiteral("other: ")));
        QCOMPARE(m_env->ficheros(), kCarpetasVacias);

        const QByteArray corto = cuerpo(700);
        m_server->answer(QStringLiteral("/i/a.sh"), { 200, "application/octet-stream", corto });
        const Resultado again
            = descargar(release(m_server->url(QStringLiteral("/i/a.sh")), hex(corto)));
        QVERIFY2(!again.fallo, qPrintable(again.mensaje()));
        QFile file(again.fichero);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), corto);
        const Resultado third
            = descargar(release(m_server->url(QStringLiteral("/i/a.sh")), hex(corto)));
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
        QVERIFY2(enCarpetaPropia(*dir + QStringLiteral("/x"), m_env->home.filePath(base)),
            qPrintable(*dir));
    }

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
        Services::Slot<StandardFolders>::reset();
        Services::registerPlatformServices();

        const QString shared = m_env->tmp() + QStringLiteral("/setup.sh");
        const QString victim = m_env->home.filePath(QStringLiteral("victim.txt"));
        const QByteArray planted = "#!/bin/sh\necho planted\n";
        for (const QString &f : { link ? victim : shared }) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(planted) == planted.size());
        }
        if (link)
            QVERIFY(QFile::link(victim, shared));
        const QDateTime antes = QFileInfo(link ? victim : shared).lastModified();

        const QString marker = m_env->home.filePath(QStringLiteral("marker"));
        const QByteArray script = "#!/bin/sh\necho \"$0\" > '" + marker.toUtf8()
            + ".tmp'\n"
              "mv '"
            + marker.toUtf8() + ".tmp' '" + marker.toUtf8() + "'\n";
        m_server->answer(
            QStringLiteral("/i/setup.sh"), { 200, "application/octet-stream", script });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/setup.sh")), hex(script)));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
        QVERIFY(service.instalar(res.fichero));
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
            if (!link && f == victim)
                continue;
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), planted);
            QVERIFY(!(file.permissions() & QFileDevice::ExeOwner));
        }
        QCOMPARE(QFileInfo(link ? victim : shared).lastModified(), antes);
    }

    void aNameWithABackslashStaysInTheFolder()
    {
        const QByteArray data = cuerpo(100);
        m_server->answer(
            QStringLiteral("/i/..\\..\\x.sh"), { 200, "application/octet-stream", data });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/..%5C..%5Cx.sh")), hex(data)));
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
        if (redirected) {
            m_server->answer(QStringLiteral("/i/secret.sh"),
                { 302, "text/plain", "moved", { { "Location", url.toUtf8() } } });
            url = m_server->url(QStringLiteral("/i/secret.sh"));
        }
        const Resultado res = descargar(release(url, hex(secret)));
        QVERIFY(res.fallo);
        // A redirection is an answer like any other that is not 200.
        const QString esperado = redirected ? QStringLiteral("Descarga fallida (HTTP 302)")
                                            : QStringLiteral("other: ");
        QVERIFY2(res.mensaje().startsWith(esperado), qPrintable(res.mensaje()));
        QStringList quedan = kCarpetasVacias + QStringList { QStringLiteral("secret.sh") };
        quedan.sort();
        QCOMPARE(m_env->ficheros(), quedan);
    }

    void aStalledServerFailsAfterTheIdleLimit()
    {
        m_faulty->fault(QStringLiteral("/i/a.sh"),
            { FaultyHttpServer::head(200, "application/octet-stream", 1000) + cuerpo(200),
                FaultyHttpServer::End::Stall });
        const Resultado res
            = descargar(release(m_faulty->url(QStringLiteral("/i/a.sh")), hex(cuerpo(1000))), 400);
        QVERIFY(res.fallo);
        QVERIFY(res.mensaje().startsWith(QStringLiteral("other: ")));
    }

    void noFolderFailsPlainly()
    {
        Services::Slot<StandardFolders>::set(std::make_unique<CarpetaTemporal>(m_env->tmp()));
        m_server->answer(QStringLiteral("/i/a.sh"), { 200, "application/octet-stream", "x" });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/a.sh")), hex("x")));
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
        UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/setup.sh")), hex(script)));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        QVERIFY(!(QFile::permissions(res.fichero) & QFileDevice::ExeOwner));
        QVERIFY(service.instalar(res.fichero));
        QVERIFY(QFile::permissions(res.fichero) & QFileDevice::ExeOwner);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
        QFile m(marker);
        QVERIFY(m.open(QIODevice::ReadOnly));
        QCOMPARE(m.readAll().trimmed(), QByteArray("args=0 in="));
    }

    // Who installs a package, by what is installed; every name not listed is missing.
    void thePackageGoesToTheSystemsInstaller_data()
    {
        QTest::addColumn<QStringList>("instalados");
        QTest::addColumn<QString>("programa"); // empty: nothing can install it
        QTest::addColumn<QStringList>("argumentos");
        const QString deb
            = QStringLiteral("/run/user/1000/vecinara-update-a1b2c3/vecinara_1.0.3_amd64.deb");
        const QStringList apt { QStringLiteral("/b/apt-get"), QStringLiteral("install"),
            QStringLiteral("-y"), deb };
        const QStringList todo { QStringLiteral("pkexec"), QStringLiteral("apt-get"),
            QStringLiteral("gnome-software"), QStringLiteral("plasma-discover"),
            QStringLiteral("xdg-open") };
        QTest::newRow("prompt under GNOME")
            << todo + QStringList { QStringLiteral("gnome-shell") } << "/b/pkexec" << apt;
        QTest::newRow("prompt by a desktop's agent") << QStringList { QStringLiteral("pkexec"),
            QStringLiteral("apt-get"), QStringLiteral("polkit-kde-authentication-agent-1") }
                                                     << "/b/pkexec" << apt;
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

    // The verified package reaches the installer found on this system with its exact path,
    // and is not made a program; a program download starts by itself.
    void instalarStartsTheRightProgram_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QStringList>("enPath");
        QTest::addColumn<QString>("programa"); // relative to the bin folder, or "$file"
        QTest::addColumn<QStringList>("argumentos");
        const QStringList prompt { QStringLiteral("pkexec"), QStringLiteral("apt-get"),
            QStringLiteral("lxpolkit") };
        QTest::newRow("package") << "vecinara_1.0.3_amd64.deb" << prompt << "pkexec"
                                 << QStringList { QStringLiteral("$bin/apt-get"),
                                        QStringLiteral("install"), QStringLiteral("-y"),
                                        QStringLiteral("$file") };
        QTest::newRow("package, upper case")
            << "Vecinara.DEB" << prompt << "pkexec"
            << QStringList { QStringLiteral("$bin/apt-get"), QStringLiteral("install"),
                   QStringLiteral("-y"), QStringLiteral("$file") };
        QTest::newRow("program") << "vecinara-setup.sh" << prompt << "$file" << QStringList();
    }

    void instalarStartsTheRightProgram()
    {
        QFETCH(QString, nombre);
        QFETCH(QStringList, enPath);
        QFETCH(QString, programa);
        QFETCH(QStringList, argumentos);
        const QString bin = m_env->home.filePath(QStringLiteral("bin"));
        RecordingProcessLauncher *started = soloEstosProgramas(enPath);

        const QByteArray data = cuerpo(300);
        m_server->answer(QStringLiteral("/i/") + nombre, { 200, "application/octet-stream", data });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/") + nombre), hex(data)));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
        QVERIFY(service.instalar(res.fichero));

        const auto expand = [&](QString s) {
            return s.replace(QStringLiteral("$bin"), bin)
                .replace(QStringLiteral("$file"), res.fichero);
        };
        QCOMPARE(started->started.size(), 1);
        QCOMPARE(started->started.constFirst().program,
            programa == QLatin1String("$file") ? res.fichero : bin + QLatin1Char('/') + programa);
        QStringList esperados;
        for (const QString &a : argumentos)
            esperados.append(expand(a));
        QCOMPARE(started->started.constFirst().arguments, esperados);
        QCOMPARE(bool(QFile::permissions(res.fichero) & QFileDevice::ExeOwner),
            !UpdateInfo::esNombreDePaquete(nombre));
    }

    void aPackageNothingCanInstallFails()
    {
        RecordingProcessLauncher *started = soloEstosProgramas({});
        const QString deb = m_env->run() + QStringLiteral("/v.deb");
        QFile f(deb);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
        QVERIFY_THROWS_EXCEPTION(std::exception, service.instalar(deb));
        QVERIFY(started->started.isEmpty());
    }

    void aFileThatCannotStartFails()
    {
        UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
        const QString notAProgram = m_env->tmp() + QStringLiteral("/not-a-program");
        QFile f(notAProgram);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\x7f\x45\x4c\x46garbage");
        f.close();
        QVERIFY_THROWS_EXCEPTION(std::exception, service.instalar(notAProgram));
    }

private:
    // A PATH of nothing but these programs (empty scripts in the test's bin folder), and a
    // launcher that only records what it is asked to start.
    RecordingProcessLauncher *soloEstosProgramas(const QStringList &programas)
    {
        const QString bin = m_env->home.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        for (const QString &p : programas) {
            QFile f(bin + QLatin1Char('/') + p);
            if (!f.open(QIODevice::WriteOnly) || f.write("#!/bin/sh\n") <= 0
                || !f.setPermissions(f.permissions() | QFileDevice::ExeOwner))
                qFatal("cannot write %s", qPrintable(f.fileName()));
        }
        qputenv("PATH", QFile::encodeName(bin));
        auto launcher = std::make_unique<RecordingProcessLauncher>();
        RecordingProcessLauncher *made = launcher.get();
        Services::Slot<ProcessLauncher>::set(std::move(launcher));
        return made;
    }

    // What the test's user folders hold when a download has left nothing behind.
    const QStringList kCarpetasVacias { QStringLiteral("cache"), QStringLiteral("run"),
        QStringLiteral("tmp") };

    // Whether the file lies in a folder made for it alone, right below `base`: a name nobody
    // could foresee, and only its owner may enter it.
    static bool enCarpetaPropia(const QString &fichero, const QString &base)
    {
        const QFileInfo carpeta(QFileInfo(fichero).absolutePath());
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

    // The manifest "size" field for a value, none for an invalid one.
    static QString tamano(const QVariant &size)
    {
        return size.isValid() ? QStringLiteral(", \"size\": %1").arg(size.toInt()) : QString();
    }

    static UpdateInfo release(const QString &url, const QString &digest, const QString &extra = {})
    {
        QString windows = QStringLiteral("\"url\": \"%1\"").arg(url);
        if (!digest.isEmpty())
            windows += digest.startsWith(QLatin1Char('"')) ? QStringLiteral(", \"sha256\": %1").arg(digest)
                                                            : QStringLiteral(", \"sha256\": \"%1\"").arg(digest);
        windows += extra;
        const QByteArray m = QStringLiteral("{\"build\": 14, \"platforms\": {\"linux\": {%1}}}").arg(windows).toUtf8();
        const auto info = UpdateInfo::fromJson(QJsonDocument::fromJson(m).toVariant().toMap());
        if (!info)
            qFatal("bad test manifest %s", m.constData());
        return *info;
    }

    Resultado descargar(const UpdateInfo &info, int idleLimitMs = UpdateService::kIdleLimitMs)
    {
        UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
        service.setIdleLimit(idleLimitMs);
        // The download and its digest, whatever key the build has: the signature has its own
        // tests.
        service.setUpdatePublicKey({});
        Resultado r;
        service.descargar(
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
    // The environment the test changes, as it was.
    QList<QPair<const char *, QByteArray>> m_entorno;
};

QTEST_GUILESS_MAIN(TestUpdateDownload)
#include "tst_update_download.moc"
