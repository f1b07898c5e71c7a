// SPDX-License-Identifier: MIT
// Download, verification and start of the installer against a real local server and real files.
#include "core/process_launcher.h"
#include "fixtures.h"
#include "support/faulty_http_server.h"
#include "support/test_http_server.h"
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
    }

    void cleanup()
    {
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
        QCOMPARE(QFileInfo(res.fichero).absolutePath(), QFileInfo(m_env->tmp()).absoluteFilePath());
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
            QVERIFY(!QFile::exists(m_env->tmp() + QStringLiteral("/big.sh")));
            return;
        }
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        QCOMPARE(QFileInfo(res.fichero).size(), publicado.size());
    }

    void aBadOrMissingDigestLeavesNoFile_data()
    {
        QTest::addColumn<QString>("digest");
        QTest::newRow("wrong") << QString(64, QLatin1Char('0'));
        QTest::newRow("missing") << QString();
        QTest::newRow("empty") << QStringLiteral("\"\"");
    }

    void aBadOrMissingDigestLeavesNoFile()
    {
        QFETCH(QString, digest);
        m_server->answer(
            QStringLiteral("/i/a.sh"), { 200, "application/octet-stream", cuerpo(3000) });
        const Resultado res = descargar(release(m_server->url(QStringLiteral("/i/a.sh")), digest));
        QCOMPARE(res.mensaje(), QStringLiteral("El instalador descargado no es válido"));
        QVERIFY(!QFile::exists(m_env->tmp() + QStringLiteral("/a.sh")));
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
        QVERIFY(QDir(m_env->tmp()).isEmpty());
    }

    void aBodyThatBreaksOffLeavesAPartialFileTheNextAttemptOverwrites()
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
        QFile partial(m_env->tmp() + QStringLiteral("/a.sh"));
        QVERIFY(partial.exists());
        QCOMPARE(partial.size(), 1500);

        // A smaller complete file must not keep the tail of the partial one.
        const QByteArray corto = cuerpo(700);
        m_server->answer(QStringLiteral("/i/a.sh"), { 200, "application/octet-stream", corto });
        const Resultado again
            = descargar(release(m_server->url(QStringLiteral("/i/a.sh")), hex(corto)));
        QVERIFY2(!again.fallo, qPrintable(again.mensaje()));
        QVERIFY(partial.open(QIODevice::ReadOnly));
        QCOMPARE(partial.readAll(), corto);
    }

    void aNameWithABackslashStaysInTheFolder()
    {
        const QByteArray data = cuerpo(100);
        m_server->answer(
            QStringLiteral("/i/..\\..\\x.sh"), { 200, "application/octet-stream", data });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/..%5C..%5Cx.sh")), hex(data)));
        QVERIFY2(!res.fallo, qPrintable(res.mensaje()));
        QCOMPARE(res.fichero, m_env->tmp() + QStringLiteral("/x.sh"));
        QVERIFY(QFile::exists(res.fichero));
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
        QVERIFY(QDir(m_env->tmp()).isEmpty());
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

    void noTemporaryFolderFailsPlainly()
    {
        Services::Slot<StandardFolders>::set(std::make_unique<CarpetaTemporal>(std::nullopt));
        m_server->answer(QStringLiteral("/i/a.sh"), { 200, "application/octet-stream", "x" });
        const Resultado res
            = descargar(release(m_server->url(QStringLiteral("/i/a.sh")), hex("x")));
        QCOMPARE(res.mensaje(), QStringLiteral("other: Unable to get temporary directory"));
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
};

QTEST_GUILESS_MAIN(TestUpdateDownload)
#include "tst_update_download.moc"
