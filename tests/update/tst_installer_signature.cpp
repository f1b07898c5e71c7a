// SPDX-License-Identifier: MIT
// The publisher's signature on an installer: the check itself over bytes and over a file on
// disk, the manifest field that carries it, the whole download through the update service with
// and without a key built in, and the release-signing script whose output the program checks.
#include "fixtures.h"

#include "core/build_settings.h"
#include "release_signing.h"
#include "support/test_http_server.h"
#include "update/installer_signature.h"
#include "update/update_exception.h"
#include "update/update_http_client.h"
#include "update/update_info.h"
#include "update/update_service.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using FirmaInstalador::Veredicto;

Q_DECLARE_METATYPE(Veredicto)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QString fuente(const QString &relativa)
{
    return qEnvironmentVariable("VECINARA_SOURCE_DIR") + QLatin1Char('/') + relativa;
}

QByteArray leer(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The test key pair's public half, as the build setting takes it.
QByteArray clavePublicaDePrueba()
{
    QString b64;
    for (const QByteArray &linea :
        leer(fuente(QStringLiteral("tests/update/keys/test-update-public.b64"))).split('\n'))
        if (!linea.startsWith('#') && !linea.trimmed().isEmpty())
            b64 = QString::fromLatin1(linea.trimmed());
    return FirmaInstalador::claveDeBase64(b64).value_or(QByteArray());
}

QByteArray otraClavePrivada()
{
    return leer(fuente(QStringLiteral("tests/update/keys/test-update-other-private.pem")));
}

const QByteArray kInstalador = "#!/bin/sh\necho installed\n";

QString firmaDePrueba(const QByteArray &datos)
{
    return FirmaPublicacion::firmar(datos, FirmaPublicacion::claveDePrueba());
}

QString mensaje(std::exception_ptr fallo)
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

} // namespace

class TestInstallerSignature : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(clavePublicaDePrueba().size() == FirmaInstalador::kTamanoClave,
            "the repository's test public key does not read");
        QVERIFY(!otraClavePrivada().isEmpty());
        QVERIFY(!firmaDePrueba(kInstalador).isEmpty());
    }

    void init()
    {
        m_env = std::make_unique<EntornoActualizacion>();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
    }

    void cleanup()
    {
        m_server.reset();
        m_env.reset();
    }

    // Only the publisher's signature over exactly these bytes, in canonical Base64, holds.
    void theSignatureHoldsOnlyForTheseBytesAndThisKey_data()
    {
        QTest::addColumn<QByteArray>("datos");
        QTest::addColumn<std::optional<QString>>("firma");
        QTest::addColumn<QByteArray>("clave");
        QTest::addColumn<Veredicto>("esperado");

        const QByteArray clave = clavePublicaDePrueba();
        const QString buena = firmaDePrueba(kInstalador);
        const QString cruda = QString::fromLatin1(QByteArray::fromBase64(buena.toLatin1()).toHex());
        QTest::newRow("good") << kInstalador << std::optional(buena) << clave << Veredicto::Valida;
        QTest::newRow("an empty installer, signed")
            << QByteArray() << std::optional(firmaDePrueba({})) << clave << Veredicto::Valida;
        QTest::newRow("of another file")
            << kInstalador << std::optional(firmaDePrueba("#!/bin/sh\necho other\n")) << clave
            << Veredicto::Invalida;
        QTest::newRow("one byte of the file changed")
            << QByteArray(kInstalador).replace("installed", "installeD") << std::optional(buena)
            << clave << Veredicto::Invalida;
        QTest::newRow("by another key")
            << kInstalador
            << std::optional(FirmaPublicacion::firmar(kInstalador, otraClavePrivada())) << clave
            << Veredicto::Invalida;
        QTest::newRow("checked with another key")
            << kInstalador << std::optional(buena) << QByteArray(32, '\x01') << Veredicto::Invalida;
        QTest::newRow("truncated text")
            << kInstalador << std::optional(buena.left(buena.size() - 4)) << clave
            << Veredicto::Invalida;
        QTest::newRow("truncated bytes")
            << kInstalador
            << std::optional(QString::fromLatin1(
                   QByteArray::fromBase64(buena.toLatin1()).left(63).toBase64()))
            << clave << Veredicto::Invalida;
        QTest::newRow("one byte too many")
            << kInstalador
            << std::optional(QString::fromLatin1(
                   (QByteArray::fromBase64(buena.toLatin1()) + '\0').toBase64()))
            << clave << Veredicto::Invalida;
        QTest::newRow("empty") << kInstalador << std::optional(QString()) << clave
                               << Veredicto::Invalida;
        QTest::newRow("missing") << kInstalador << std::optional<QString>() << clave
                                 << Veredicto::Invalida;
        QTest::newRow("not Base64") << kInstalador << std::optional(QString(88, QLatin1Char('%')))
                                    << clave << Veredicto::Invalida;
        QTest::newRow("hexadecimal instead")
            << kInstalador << std::optional(cruda) << clave << Veredicto::Invalida;
        QTest::newRow("Base64 without its padding")
            << kInstalador << std::optional(QString(buena).remove(QLatin1Char('='))) << clave
            << Veredicto::Invalida;
        QTest::newRow("with a line break")
            << kInstalador << std::optional(buena.left(40) + QLatin1Char('\n') + buena.mid(40))
            << clave << Veredicto::Invalida;
        QTest::newRow("a key of the wrong size")
            << kInstalador << std::optional(buena) << clave.left(31) << Veredicto::Invalida;
    }

    void theSignatureHoldsOnlyForTheseBytesAndThisKey()
    {
        QFETCH(QByteArray, datos);
        QFETCH(std::optional<QString>, firma);
        QFETCH(QByteArray, clave);
        QFETCH(Veredicto, esperado);
        QCOMPARE(FirmaInstalador::comprobar(datos, firma, clave), esperado);
    }

    // Over a file on disk: a good one stays, a bad one is removed; without a key built in
    // every file passes, signed or not.
    void aFileIsKeptOnlyWhenItsSignatureHolds_data()
    {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<std::optional<QString>>("firma");
        QTest::addColumn<bool>("conClave");
        QTest::addColumn<QString>("fallo"); // empty: accepted

        const QString invalido = QStringLiteral("El instalador descargado no es válido");
        const QString buena = firmaDePrueba(kInstalador);
        QTest::newRow("good") << kInstalador << std::optional(buena) << true << QString();
        QTest::newRow("an empty file, signed")
            << QByteArray() << std::optional(firmaDePrueba({})) << true << QString();
        QTest::newRow("another file")
            << QByteArray(kInstalador + "rm -rf ~\n") << std::optional(buena) << true << invalido;
        // Large enough that the pages already read are handed back while the check runs.
        QByteArray grande(48 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < grande.size(); ++i)
            grande[i] = char((i * 2654435761u) >> 24);
        const QString firmaGrande = firmaDePrueba(grande);
        QTest::newRow("a large file") << grande << std::optional(firmaGrande) << true << QString();
        grande[grande.size() - 1] = char(grande.at(grande.size() - 1) ^ 1);
        QTest::newRow("a large file, its last byte changed")
            << grande << std::optional(firmaGrande) << true << invalido;
        QTest::newRow("no signature, a key built in")
            << kInstalador << std::optional<QString>() << true << invalido;
        QTest::newRow("no signature, no key")
            << kInstalador << std::optional<QString>() << false << QString();
        QTest::newRow("a bad signature, no key")
            << kInstalador << std::optional(QStringLiteral("???")) << false << QString();
    }

    void aFileIsKeptOnlyWhenItsSignatureHolds()
    {
        QFETCH(QByteArray, contenido);
        QFETCH(std::optional<QString>, firma);
        QFETCH(bool, conClave);
        QFETCH(QString, fallo);
        const QString path = m_env->tmp() + QStringLiteral("/setup.sh");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(contenido), contenido.size());
        f.close();

        QObject contexto;
        std::optional<std::exception_ptr> hecho;
        FirmaInstalador::verificar(&contexto, path, firma,
            conClave ? clavePublicaDePrueba() : QByteArray(),
            [&](std::exception_ptr e) { hecho = e; });
        QVERIFY2(!hecho, "answered from inside the call");
        QTRY_VERIFY(hecho.has_value());
        QCOMPARE(*hecho ? mensaje(*hecho) : QString(), fallo);
        QCOMPARE(QFile::exists(path), fallo.isEmpty());
    }

    // The manifest's platform entry carries the signature as text; without one the release is
    // still read; a signature of another type makes the manifest malformed like any other field.
    void theManifestCarriesTheSignature_data()
    {
        QTest::addColumn<QByteArray>("campo");
        QTest::addColumn<bool>("leido");
        QTest::addColumn<std::optional<QString>>("firma");
        QTest::newRow("text") << QByteArray(", \"signature\": \"QUJD\"") << true
                              << std::optional(QStringLiteral("QUJD"));
        QTest::newRow("absent") << QByteArray() << true << std::optional<QString>();
        QTest::newRow("null") << QByteArray(", \"signature\": null") << true
                              << std::optional<QString>();
        QTest::newRow("a number") << QByteArray(", \"signature\": 12") << false
                                  << std::optional<QString>();
        QTest::newRow("an array") << QByteArray(", \"signature\": [\"QUJD\"]") << false
                                  << std::optional<QString>();
    }

    void theManifestCarriesTheSignature()
    {
        QFETCH(QByteArray, campo);
        QFETCH(bool, leido);
        QFETCH(std::optional<QString>, firma);
        const QByteArray m = "{\"build\": 14, \"platforms\": {\""
            + UpdateInfo::platformKey().toLatin1()
            + "\": {\"url\": \"http://x.test/a.sh\", \"sha256\": \"ab\"" + campo + "}}}";
        const std::optional<UpdateInfo> info = UpdateInfo::fromManifest(m, "application/json");
        QCOMPARE(info.has_value(), leido);
        if (info)
            QCOMPARE(info->signature(), firma);
    }

    // The whole download through the update service: with a key, only the genuine installer
    // is handed over; one replaced on the server (its new digest published beside the old
    // signature) or published unsigned fails as an invalid installer, and nothing of it stays.
    // Without a key the service behaves as it always has.
    void theServiceHandsOverOnlyTheSignedInstaller_data()
    {
        QTest::addColumn<QByteArray>("servido");
        QTest::addColumn<bool>("firmado");
        QTest::addColumn<bool>("conClave");
        QTest::addColumn<bool>("aceptado");
        const QByteArray otro = "#!/bin/sh\necho not the publisher's\n";
        QTest::newRow("genuine, key") << kInstalador << true << true << true;
        QTest::newRow("replaced, key") << otro << true << true << false;
        QTest::newRow("unsigned, key") << kInstalador << false << true << false;
        QTest::newRow("unsigned, no key") << kInstalador << false << false << true;
        QTest::newRow("replaced, no key") << otro << true << false << true;
    }

    void theServiceHandsOverOnlyTheSignedInstaller()
    {
        QFETCH(QByteArray, servido);
        QFETCH(bool, firmado);
        QFETCH(bool, conClave);
        QFETCH(bool, aceptado);
        m_server->answer(
            QStringLiteral("/i/setup.sh"), { 200, "application/octet-stream", servido });
        QVariantMap entrada { { QStringLiteral("url"),
                                  m_server->url(QStringLiteral("/i/setup.sh")) },
            { QStringLiteral("sha256"), hex(servido) } };
        if (firmado)
            entrada.insert(QStringLiteral("signature"), firmaDePrueba(kInstalador));
        const auto info = UpdateInfo::fromJson({ { QStringLiteral("build"), qint64(14) },
            { QStringLiteral("platforms"),
                QVariantMap { { UpdateInfo::platformKey(), entrada } } } });
        QVERIFY(info);

        const QStringList antes = m_env->ficheros();
        UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
        service.setUpdatePublicKey(conClave ? clavePublicaDePrueba() : QByteArray());
        bool terminado = false;
        QString fichero;
        std::exception_ptr fallo;
        service.descargar(
            *info, [](std::optional<double>) {},
            [&](const QString &f, std::exception_ptr e) {
                terminado = true;
                fichero = f;
                fallo = e;
            });
        QTRY_VERIFY_WITH_TIMEOUT(terminado, 20000);
        if (aceptado) {
            QVERIFY2(!fallo, qPrintable(mensaje(fallo)));
            QCOMPARE(leer(fichero), servido);
            return;
        }
        QVERIFY(fallo);
        QCOMPARE(mensaje(fallo), QStringLiteral("El instalador descargado no es válido"));
        QVERIFY(fichero.isEmpty());
        QCOMPARE(m_env->ficheros(), antes);
    }

    // The key is the build's alone: the program's environment cannot change or remove it.
    void theEnvironmentCannotChangeTheKey()
    {
        const QByteArray construida = BuildSettings::updatePublicKey();
        QVERIFY(construida.isEmpty() || construida.size() == FirmaInstalador::kTamanoClave);
        for (const QByteArray &valor :
            { QByteArray(), QByteArray("ahsaERF9Cx3Qgk7xUYTGVBGwJuUiMisX9DVZP/Ww/h0=") }) {
            qputenv("VECINARA_UPDATE_PUBLIC_KEY", valor);
            QCOMPARE(BuildSettings::updatePublicKey(), construida);
        }
        qunsetenv("VECINARA_UPDATE_PUBLIC_KEY");
    }

    // The release script as a publisher runs it: a new key pair, then a signature and digest
    // for an installer that the program accepts with the printed public key; an existing key
    // is never overwritten.
    void theReleaseScriptMakesWhatTheProgramChecks()
    {
        const QString script = fuente(QStringLiteral("scripts/sign-release"));
        const QString carpeta = m_env->home.filePath(QStringLiteral("keys"));
        const auto correr = [&](const QStringList &args, QByteArray *salida) {
            QProcess p;
            p.setProcessChannelMode(QProcess::SeparateChannels);
            p.start(script, args);
            if (!p.waitForFinished(30000))
                return -1;
            *salida = p.readAllStandardOutput();
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        const auto valor = [](const QByteArray &salida, const QString &nombre) {
            const QRegularExpression re(QStringLiteral("^%1[:=] ?(\\S+)$").arg(nombre),
                QRegularExpression::MultilineOption);
            return re.match(QString::fromUtf8(salida)).captured(1);
        };

        QByteArray salida;
        QCOMPARE(correr({ QStringLiteral("--new-key"), carpeta }, &salida), 0);
        const QString publica = valor(salida, QStringLiteral("VECINARA_UPDATE_PUBLIC_KEY"));
        const std::optional<QByteArray> clave = FirmaInstalador::claveDeBase64(publica);
        QVERIFY2(clave, salida.constData());
        const QString privada = carpeta + QStringLiteral("/update-private.pem");
        // Only its owner may read the signing key.
        const QFileDevice::Permissions otros = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(privada) & otros, QFileDevice::Permissions());
        const QByteArray antes = leer(privada);

        const QString instalador = m_env->tmp() + QStringLiteral("/vecinara_1.0.3_amd64.deb");
        QFile f(instalador);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray contenido = "!<arch>\n" + QByteArray(300000, 'd');
        f.write(contenido);
        f.close();
        QCOMPARE(correr({ instalador, privada }, &salida), 0);
        QCOMPARE(valor(salida, QStringLiteral("sha256")), hex(contenido));
        const QString firma = valor(salida, QStringLiteral("signature"));
        QCOMPARE(FirmaInstalador::comprobar(contenido, firma, *clave), Veredicto::Valida);
        QCOMPARE(FirmaInstalador::comprobar(contenido, firma, clavePublicaDePrueba()),
            Veredicto::Invalida);

        QVERIFY(correr({ QStringLiteral("--new-key"), carpeta }, &salida) != 0);
        QCOMPARE(leer(privada), antes);
        QVERIFY(correr({ instalador }, &salida) != 0);
    }

private:
    std::unique_ptr<EntornoActualizacion> m_env;
    std::unique_ptr<TestHttpServer> m_server;
};

QTEST_GUILESS_MAIN(TestInstallerSignature)
#include "tst_installer_signature.moc"
