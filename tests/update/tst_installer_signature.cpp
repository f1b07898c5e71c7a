// SPDX-License-Identifier: MIT
// The publisher's signature on a release: the check itself over bytes, over the release's
// statement (build, platform, size, digest), the manifest field that carries it, the whole
// download through the update service with a key and without one, and the release-signing
// script whose output the program checks.
#include "fixtures.h"
#include "publicacion.h"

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

// Release signatures are tested in layers: over plain bytes, over the statement of a release, as a
// manifest field, through a whole download, and finally against the output of the signing script.
// The helpers read the test keys from the source tree, and initTestCase stops the run if they
// cannot be used. Each row of a data table then gets a new folder environment and HTTP server from
// init(). The metatype declarations let those tables hold verdicts and optional strings.
Q_DECLARE_METATYPE(Veredicto)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QString fuente(const QString &relativa)
{
    // With the variable unset the path begins at the root, the key files are not found, and
    // initTestCase reports it.
    return qEnvironmentVariable("VECINARA_SOURCE_DIR") + QLatin1Char('/') + relativa;
}

QByteArray leer(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so callers that need the content must check for
    // that.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The test key pair's public half, as the build setting takes it.
QByteArray clavePublicaDePrueba()
{
    // Comment lines and blank lines are skipped; of the lines left, the last one is the key.
    QString b64;
    for (const QByteArray &linea :
        leer(fuente(QStringLiteral("tests/update/keys/test-update-public.b64"))).split('\n'))
        if (!linea.startsWith('#') && !linea.trimmed().isEmpty())
            b64 = QString::fromLatin1(linea.trimmed());
    // Text that is not a key becomes an empty array, which the size check in initTestCase catches.
    return FirmaInstalador::claveDeBase64(b64).value_or(QByteArray());
}

// The private half of a second pair. It makes well-formed signatures that must still fail against
// the test public key.
QByteArray otraClavePrivada()
{
    return leer(fuente(QStringLiteral("tests/update/keys/test-update-other-private.pem")));
}

// 25 bytes long. Rows that change "installed" to "installeD" keep that length, so only the content
// differs.
const QByteArray kInstalador = "#!/bin/sh\necho installed\n";

// Signs the bytes as they are. A release needs a signature over its statement instead, which
// firmaPublicacion makes.
QString firmaDePrueba(const QByteArray &datos)
{
    return FirmaPublicacion::firmar(datos, FirmaPublicacion::claveDePrueba());
}

// Turns the outcome of a call into text that a table can hold. No error gives an empty string, an
// UpdateException its own message, and another standard exception its text after "other: ", so the
// two kinds cannot be confused.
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
        // Many rows expect a refusal, and an empty signature would be refused as well. Without
        // this check, broken signing could let those rows pass for the wrong reason.
        QVERIFY(!firmaDePrueba(kInstalador).isEmpty());
    }

    void init()
    {
        // The environment comes first because it fills the service slots for version, clock,
        // preferences and folders that the code under test may look up.
        m_env = std::make_unique<EntornoActualizacion>();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
    }

    void cleanup()
    {
        // One test puts a recording launcher in this slot; clearing it keeps that launcher out of
        // the tests that follow.
        Services::Slot<ProcessLauncher>::reset();
        m_server.reset();
        // Destroying the environment also deletes its temporary folder with everything the test
        // wrote there.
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
        // The 64 signature bytes as 128 hexadecimal digits. These are all Base64 characters too
        // and would decode to 96 bytes, so the text is not refused for its alphabet.
        const QString cruda = QString::fromLatin1(QByteArray::fromBase64(buena.toLatin1()).toHex());
        QTest::newRow("good") << kInstalador << std::optional(buena) << clave << Veredicto::Valida;
        // A file of zero bytes can be signed like any other, so emptiness alone is no reason to
        // refuse.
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
        // This key has the right length, so the row does not depend on the size check that the
        // last row is about.
        QTest::newRow("checked with another key")
            << kInstalador << std::optional(buena) << QByteArray(32, '\x01') << Veredicto::Invalida;
        // A signature of 64 bytes takes 88 characters. Without the last four, 84 are left, which
        // is complete Base64 for 63 bytes, so the text still decodes.
        QTest::newRow("truncated text")
            << kInstalador << std::optional(buena.left(buena.size() - 4)) << clave
            << Veredicto::Invalida;
        QTest::newRow("truncated bytes")
            << kInstalador
            << std::optional(QString::fromLatin1(
                   QByteArray::fromBase64(buena.toLatin1()).left(63).toBase64()))
            << clave << Veredicto::Invalida;
        // 65 bytes also encode to 88 characters, the same as a genuine signature, so the length of
        // the text cannot reveal the extra byte; the decoded size must.
        QTest::newRow("one byte too many")
            << kInstalador
            << std::optional(QString::fromLatin1(
                   (QByteArray::fromBase64(buena.toLatin1()) + '\0').toBase64()))
            << clave << Veredicto::Invalida;
        QTest::newRow("empty") << kInstalador << std::optional(QString()) << clave
                               << Veredicto::Invalida;
        // Unlike the row before, there is no value at all rather than an empty one. Both must give
        // a verdict of invalid.
        QTest::newRow("missing") << kInstalador << std::optional<QString>() << clave
                                 << Veredicto::Invalida;
        // The usual 88 characters, but none from the Base64 alphabet.
        QTest::newRow("not Base64") << kInstalador << std::optional(QString(88, QLatin1Char('%')))
                                    << clave << Veredicto::Invalida;
        QTest::newRow("hexadecimal instead")
            << kInstalador << std::optional(cruda) << clave << Veredicto::Invalida;
        // A lenient decoder gets the same 64 bytes from this text. It must still fail, because
        // only the canonical spelling is accepted.
        QTest::newRow("Base64 without its padding")
            << kInstalador << std::optional(QString(buena).remove(QLatin1Char('='))) << clave
            << Veredicto::Invalida;
        // Qt's decoder skips foreign characters by default, so a line break would go unnoticed
        // unless the check is strict about the text.
        QTest::newRow("with a line break")
            << kInstalador << std::optional(buena.left(40) + QLatin1Char('\n') + buena.mid(40))
            << clave << Veredicto::Invalida;
        // 31 bytes instead of 32: a key of the wrong size must lead to a refusal, not to a check
        // with whatever bytes there are.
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

    // The statement binds what the manifest says about the installer: a release holds only
    // with every field as signed, by the publisher's key, under "release_signature". The
    // signature over the installer's bytes that older programs check ("signature") is no
    // signature of the release.
    void theReleaseHoldsOnlyAsItWasSigned_data()
    {
        QTest::addColumn<QVariantMap>("cambios"); // to the signed entry; an invalid value drops
        QTest::addColumn<qint64>("build"); // announced by the manifest
        QTest::addColumn<Veredicto>("esperado");

        // An invalid QVariant marks a field to be removed; the test function tells it apart from a
        // replacement with isValid().
        const QVariant nada;
        QTest::newRow("as signed") << QVariantMap() << qint64(14) << Veredicto::Valida;
        // The case of hexadecimal digits carries no meaning, so this digest names the same file
        // and the signature must still hold.
        QTest::newRow("the digest in upper case")
            << QVariantMap { { QStringLiteral("sha256"), hex(kInstalador).toUpper() } }
            << qint64(14) << Veredicto::Valida;
        // The entry is signed for build 14 and nothing in it changes; only the number the manifest
        // announces is 99.
        QTest::newRow("relabelled as a newer build")
            << QVariantMap() << qint64(99) << Veredicto::Invalida;
        // 26 is announced where 25 was signed.
        QTest::newRow("another size")
            << QVariantMap { { QStringLiteral("size"), kInstalador.size() + 1 } } << qint64(14)
            << Veredicto::Invalida;
        QTest::newRow("another installer's digest")
            << QVariantMap { { QStringLiteral("sha256"), hex("#!/bin/sh\necho other\n") } }
            << qint64(14) << Veredicto::Invalida;
        // Picks whichever of the two platforms is not the current one, so the row means the same
        // wherever the tests run.
        QTest::newRow("signed for the other platform") << QVariantMap {
            { QStringLiteral("release_signature"),
                FirmaPublicacion::firmarPublicacion(
                    UpdateInfo::platformKey() == QLatin1String("linux") ? QStringLiteral("windows")
                                                                        : QStringLiteral("linux"),
                    14, kInstalador, FirmaPublicacion::claveDePrueba()) }
        } << qint64(14) << Veredicto::Invalida;
        QTest::newRow("signed by another key")
            << QVariantMap { { QStringLiteral("release_signature"),
                   FirmaPublicacion::firmarPublicacion(
                       UpdateInfo::platformKey(), 14, kInstalador, otraClavePrivada()) } }
            << qint64(14) << Veredicto::Invalida;
        // A statement needs the size, so without it there is nothing to hold the signature
        // against. The manifest itself must still be readable, as the test function requires
        // before it asks for the verdict.
        QTest::newRow("no size") << QVariantMap { { QStringLiteral("size"), nada } } << qint64(14)
                                 << Veredicto::Invalida;
        QTest::newRow("no digest") << QVariantMap { { QStringLiteral("sha256"), nada } }
                                   << qint64(14) << Veredicto::Invalida;
        QTest::newRow("no release signature")
            << QVariantMap { { QStringLiteral("release_signature"), nada } } << qint64(14)
            << Veredicto::Invalida;
        QTest::newRow("only the signature over the installer's bytes")
            << QVariantMap { { QStringLiteral("release_signature"), nada },
                   { QStringLiteral("signature"), firmaDePrueba(kInstalador) } }
            << qint64(14) << Veredicto::Invalida;
        // The right key and the right field, but the signature covers the installer's bytes and
        // not the release's statement.
        QTest::newRow("the installer's signature as the release's")
            << QVariantMap { { QStringLiteral("release_signature"), firmaDePrueba(kInstalador) } }
            << qint64(14) << Veredicto::Invalida;
    }

    void theReleaseHoldsOnlyAsItWasSigned()
    {
        QFETCH(QVariantMap, cambios);
        QFETCH(qint64, build);
        QFETCH(Veredicto, esperado);
        QVariantMap entrada
            = entradaFirmada(QStringLiteral("https://x.test/setup.sh"), kInstalador);
        // Each row starts from an entry that would hold and changes only what it names, so a
        // refusal can be traced to that change.
        for (auto it = cambios.cbegin(); it != cambios.cend(); ++it) {
            if (it.value().isValid())
                entrada.insert(it.key(), it.value());
            else
                entrada.remove(it.key());
        }
        // `build` goes only into the manifest. The signature made above stays at 14, the default
        // of entradaFirmada.
        const std::optional<UpdateInfo> info = publicacion(entrada, build);
        QVERIFY(info);
        QCOMPARE(FirmaInstalador::comprobarPublicacion(*info, clavePublicaDePrueba()), esperado);
    }

    // The manifest's platform entry carries the signature as text; without one the release is
    // still read; a signature of another type makes the manifest malformed like any other field.
    void theManifestCarriesTheSignature_data()
    {
        QTest::addColumn<QByteArray>("nombre");
        // JSON source placed in the manifest as it stands, quotes included; an empty value leaves
        // the field out.
        QTest::addColumn<QByteArray>("valor");
        QTest::addColumn<bool>("leido");
        QTest::addColumn<std::optional<QString>>("firma");
        for (const QByteArray nombre :
            { QByteArray("release_signature"), QByteArray("signature") }) {
            // Starts a row with its name and first column, for example "signature, null", and
            // returns it so that the caller can stream in the other three.
            const auto fila = [&](const char *caso) -> QTestData & {
                return QTest::addRow("%s, %s", nombre.constData(), caso) << nombre;
            };
            // Any text will do here: reading the manifest does not check the signature.
            fila("text") << QByteArray("\"QUJD\"") << true << std::optional(QStringLiteral("QUJD"));
            fila("absent") << QByteArray() << true << std::optional<QString>();
            fila("null") << QByteArray("null") << true << std::optional<QString>();
            fila("a number") << QByteArray("12") << false << std::optional<QString>();
            fila("an array") << QByteArray("[\"QUJD\"]") << false << std::optional<QString>();
        }
    }

    void theManifestCarriesTheSignature()
    {
        QFETCH(QByteArray, nombre);
        QFETCH(QByteArray, valor);
        QFETCH(bool, leido);
        QFETCH(std::optional<QString>, firma);
        // For the name "signature" and the value 12 this gives `, "signature": 12`, which
        // continues the entry after its digest.
        const QByteArray campo = valor.isEmpty() ? QByteArray() : ", \"" + nombre + "\": " + valor;
        const QByteArray m = "{\"build\": 14, \"platforms\": {\""
            + UpdateInfo::platformKey().toLatin1()
            + "\": {\"url\": \"http://x.test/a.sh\", \"sha256\": \"ab\"" + campo + "}}}";
        const std::optional<UpdateInfo> info = UpdateInfo::fromManifest(m, "application/json");
        QCOMPARE(info.has_value(), leido);
        // The two names have separate accessors, and they can be asked only if the manifest was
        // read.
        if (info)
            QCOMPARE(nombre == "signature" ? info->signature() : info->releaseSignature(), firma);
    }

    // The whole download through the update service. With a key, only the release as its
    // publisher signed it is fetched and handed over. One relabelled as a newer build, one
    // whose installer was replaced on the server (its new digest published beside the genuine
    // signature) and one published unsigned are refused at once, with nothing requested; one
    // served other bytes than its signed digest is refused once they are in. Without a key
    // nothing is ever fetched or handed over, signed or not. Nothing of a refused one stays.
    void theServiceHandsOverOnlyTheSignedRelease_data()
    {
        QTest::addColumn<QByteArray>("servido");
        QTest::addColumn<QString>("digest"); // published; empty: the served file's
        QTest::addColumn<qint64>("build"); // published; the release is signed as 14
        QTest::addColumn<bool>("firmado");
        QTest::addColumn<bool>("conClave");
        QTest::addColumn<int>("pedidos"); // installer requests
        QTest::addColumn<QString>("fallo"); // empty: handed over
        const QByteArray otro = "#!/bin/sh\necho not the publisher's\n";
        const QString invalido = QStringLiteral("El instalador descargado no es válido");
        // The prefix comes from mensaje(): a missing key is expected as an ordinary exception, not
        // as an UpdateException.
        const QString sinClave = QStringLiteral("other: This build has no update key");
        QTest::newRow("genuine, key")
            << kInstalador << QString() << qint64(14) << true << true << 1 << QString();
        QTest::newRow("relabelled as build 99, key")
            << kInstalador << QString() << qint64(99) << true << true << 0 << invalido;
        // The empty digest column publishes the hash of the replacement, while the signature still
        // covers kInstalador. The mismatch shows in the manifest alone, hence zero requests.
        QTest::newRow("replaced with its own digest, key")
            << otro << QString() << qint64(14) << true << true << 0 << invalido;
        // The manifest is exactly as signed and the size matches too, so the file has to be
        // requested once before its digest can give it away.
        QTest::newRow("other bytes of the same size served, key")
            << QByteArray(kInstalador).replace("installed", "installeD") << hex(kInstalador)
            << qint64(14) << true << true << 1 << invalido;
        QTest::newRow("unsigned, key")
            << kInstalador << QString() << qint64(14) << false << true << 0 << invalido;
        QTest::newRow("genuine, no key")
            << kInstalador << QString() << qint64(14) << true << false << 0 << sinClave;
        QTest::newRow("unsigned, no key")
            << kInstalador << QString() << qint64(14) << false << false << 0 << sinClave;
    }

    void theServiceHandsOverOnlyTheSignedRelease()
    {
        QFETCH(QByteArray, servido);
        QFETCH(QString, digest);
        QFETCH(qint64, build);
        QFETCH(bool, firmado);
        QFETCH(bool, conClave);
        QFETCH(int, pedidos);
        QFETCH(QString, fallo);
        const QString ruta = QStringLiteral("/i/setup.sh");
        // The file is on offer in every row, so a count of zero means that the service did not ask
        // for it.
        m_server->answer(ruta, { 200, "application/octet-stream", servido });
        QVariantMap entrada = entradaFirmada(m_server->url(ruta), kInstalador);
        // Set after signing, so the signature goes on covering the digest of kInstalador whatever
        // is published here.
        entrada.insert(QStringLiteral("sha256"), digest.isEmpty() ? hex(servido) : digest);
        if (!firmado)
            entrada.remove(QStringLiteral("release_signature"));
        const std::optional<UpdateInfo> info = publicacion(entrada, build);
        QVERIFY(info);

        // Taken before the service exists, so anything a refused download leaves behind shows up
        // in the later comparison.
        const QStringList antes = m_env->ficheros();
        auto launcher = std::make_unique<RecordingProcessLauncher>();
        // The slot takes ownership of the launcher; this pointer stays usable until cleanup()
        // resets the slot.
        RecordingProcessLauncher *lanzados = launcher.get();
        Services::Slot<ProcessLauncher>::set(std::move(launcher));
        UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
        // An empty key stands for a build without one, and puedeInstalar() must then answer no.
        service.setUpdatePublicKey(conClave ? clavePublicaDePrueba() : QByteArray());
        QCOMPARE(service.puedeInstalar(), conClave);
        bool terminado = false;
        QString fichero;
        std::exception_ptr error;
        service.descargar(
            *info, [](std::optional<double>) {},
            [&](const QString &f, std::exception_ptr e) {
                terminado = true;
                fichero = f;
                error = e;
            });
        // The result must arrive later through the event loop, even for a refusal that needs no
        // request. A caller can rely on its callback not running inside descargar.
        QVERIFY(!terminado);
        QTRY_VERIFY_WITH_TIMEOUT(terminado, 20000);
        QCOMPARE(m_server->hits(ruta), pedidos);
        QCOMPARE(mensaje(error), fallo);
        if (fallo.isEmpty()) {
            // Success means that the file handed over holds the very bytes served. The checks
            // further down are for refusals only.
            QCOMPARE(leer(fichero), servido);
            return;
        }
        QVERIFY(fichero.isEmpty());
        QCOMPARE(m_env->ficheros(), antes);
        // Nor does anything start, whatever the caller hands over.
        bool hecho = false;
        std::exception_ptr alInstalar;
        // The test has not created a file at this path. The call must still finish by reporting an
        // error, and the recording launcher must have started nothing.
        service.instalar(m_env->tmp() + QStringLiteral("/setup.sh"), [&](std::exception_ptr e) {
            hecho = true;
            alInstalar = e;
        });
        QTRY_VERIFY(hecho);
        QVERIFY(alInstalar);
        QVERIFY(lanzados->started.isEmpty());
    }

    // The key is the build's alone: the program's environment cannot change or remove it.
    void theEnvironmentCannotChangeTheKey()
    {
        const QByteArray construida = BuildSettings::updatePublicKey();
        // A build may have no key at all; if it has one, the size must be right.
        QVERIFY(construida.isEmpty() || construida.size() == FirmaInstalador::kTamanoClave);
        // Tries an empty value, which could remove a key, and then another key, which could
        // replace it.
        for (const QByteArray &valor :
            { QByteArray(), QByteArray("ahsaERF9Cx3Qgk7xUYTGVBGwJuUiMisX9DVZP/Ww/h0=") }) {
            qputenv("VECINARA_UPDATE_PUBLIC_KEY", valor);
            QCOMPARE(BuildSettings::updatePublicKey(), construida);
        }
        // Child processes inherit the environment, so the variable must not remain for the script
        // test that follows.
        qunsetenv("VECINARA_UPDATE_PUBLIC_KEY");
    }

    // The release script as a publisher runs it: a new key pair, then the values of the
    // manifest's entry for an installer, which the program accepts with the printed public key
    // for the platform and build signed, and for no other; its statement is the program's. An
    // existing key is never overwritten; a build or platform it cannot sign stops it.
    void theReleaseScriptMakesWhatTheProgramChecks()
    {
        const QString script = fuente(QStringLiteral("scripts/sign-release"));
        // The folder lies inside the test's own, so the new private key disappears with the
        // environment.
        const QString carpeta = m_env->home.filePath(QStringLiteral("keys"));
        // Returns the script's exit code, or -1 if it did not start, crashed or took more than 30
        // seconds. `salida` receives standard output only, so messages on the error channel cannot
        // mix with the values parsed from it.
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
            // Finds a line such as "size: 300008" or "NAME=value" and returns the part after the
            // separator, or an empty string if there is none. The anchor at the line start
            // matters: without it, "signature" would also match inside "release_signature".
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
        // Masks out the owner's bits; whatever remains would be access for the group or for
        // others.
        QCOMPARE(QFile::permissions(privada) & otros, QFileDevice::Permissions());
        // Kept to prove later that a second --new-key leaves the file as it was.
        const QByteArray antes = leer(privada);

        const QString instalador = m_env->tmp() + QStringLiteral("/vecinara_1.0.3_amd64.deb");
        QFile f(instalador);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 8 bytes of header and 300000 of filling, so the script should print a size of 300008.
        const QByteArray contenido = "!<arch>\n" + QByteArray(300000, 'd');
        f.write(contenido);
        // Closing writes out buffered data; the script runs as another process and has to find the
        // whole file.
        f.close();
        const QString plataforma = UpdateInfo::platformKey();
        QCOMPARE(correr({ instalador, privada, plataforma, QStringLiteral("14") }, &salida), 0);
        QCOMPARE(valor(salida, QStringLiteral("sha256")), hex(contenido));
        QCOMPARE(valor(salida, QStringLiteral("size")), QString::number(contenido.size()));
        // Apart from the address, the entry is built only from what the script printed, so a wrong
        // value there makes the check below fail.
        const QVariantMap entrada { { QStringLiteral("url"),
                                        QStringLiteral("https://x.test/a.deb") },
            { QStringLiteral("sha256"), valor(salida, QStringLiteral("sha256")) },
            { QStringLiteral("size"), valor(salida, QStringLiteral("size")).toLongLong() },
            { QStringLiteral("release_signature"),
                valor(salida, QStringLiteral("release_signature")) } };
        const std::optional<UpdateInfo> info = publicacion(entrada, 14);
        QVERIFY(info);
        // If no statement can be made, "none" takes its place and the comparison fails with the
        // script's output as the message.
        QByteArray declaracion = info->declaracion().value_or("none");
        declaracion.chop(1);
        // The script prints the statement indented by two spaces. Dropping the final newline first
        // and then indenting after each remaining one turns "a\nb\n" into "  a\n  b\n", the layout
        // searched for.
        QVERIFY2(salida.contains("statement:\n  " + declaracion.replace("\n", "\n  ") + "\n"),
            salida.constData());
        QCOMPARE(FirmaInstalador::comprobarPublicacion(*info, *clave), Veredicto::Valida);
        // The same entry announced as build 15: the signature for 14 must not carry over.
        QCOMPARE(FirmaInstalador::comprobarPublicacion(*publicacion(entrada, 15), *clave),
            Veredicto::Invalida);
        // The script made a new pair, so the repository's test key must not accept its signature.
        QCOMPARE(FirmaInstalador::comprobarPublicacion(*info, clavePublicaDePrueba()),
            Veredicto::Invalida);
        // What programs up to build 13 check: the installer's own bytes.
        QCOMPARE(FirmaInstalador::comprobar(
                     contenido, valor(salida, QStringLiteral("signature")), *clave),
            Veredicto::Valida);

        // The folder already holds a key, so the script must fail, and the comparison after it
        // shows that the old key is untouched.
        QVERIFY(correr({ QStringLiteral("--new-key"), carpeta }, &salida) != 0);
        QCOMPARE(leer(privada), antes);
        // In turn: platform and build missing, a build with a leading zero, a negative build, and
        // a platform the script does not know.
        for (const QStringList &args : { QStringList { instalador, privada },
                 QStringList { instalador, privada, plataforma, QStringLiteral("014") },
                 QStringList { instalador, privada, plataforma, QStringLiteral("-1") },
                 QStringList {
                     instalador, privada, QStringLiteral("macos"), QStringLiteral("14") } })
            QVERIFY2(correr(args, &salida) != 0, qPrintable(args.join(QLatin1Char(' '))));
    }

private:
    std::unique_ptr<EntornoActualizacion> m_env;
    std::unique_ptr<TestHttpServer> m_server;
};

// Runs the tests with an event loop but no graphical application, so no display is needed.
QTEST_GUILESS_MAIN(TestInstallerSignature)
#include "tst_installer_signature.moc"
