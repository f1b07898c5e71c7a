// SPDX-License-Identifier: MIT
// The update key of each kind of build: which keys the configuration takes and how it names
// them, which make a package (only a publisher's: scripts/package and the build's own `package`
// target refuse the test key and no key before building anything), and that a key which is no
// key stops the configuration.
#include "core/build_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QString fuente(const QString &relativa)
{
    return qEnvironmentVariable("VECINARA_SOURCE_DIR") + QLatin1Char('/') + relativa;
}

struct Salida {
    int codigo = -1;
    QString texto; // standard output and error
};

Salida correr(const QString &programa, const QStringList &argumentos,
    const QProcessEnvironment &entorno = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(entorno);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    if (!p.waitForFinished(5 * 60 * 1000) || p.exitStatus() != QProcess::NormalExit)
        return { -1, programa + QStringLiteral(" did not run: ") + p.errorString() };
    return { p.exitCode(), QString::fromUtf8(p.readAll()) };
}

QString clavePrueba()
{
    QFile f(fuente(QStringLiteral("tests/update/keys/test-update-public.b64")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &linea : f.readAll().split('\n')) {
        if (!linea.startsWith('#') && !linea.trimmed().isEmpty())
            return QString::fromLatin1(linea.trimmed());
    }
    return {};
}

// A key made now, as a publisher makes one: neither the test key nor any in the repository.
QString claveNueva()
{
    static const QString clave = [] {
        QTemporaryDir dir;
        const Salida s = correr(fuente(QStringLiteral("scripts/sign-release")),
            { QStringLiteral("--new-key"), dir.filePath(QStringLiteral("k")) });
        QFile f(dir.filePath(QStringLiteral("k/update-public.b64")));
        return s.codigo == 0 && f.open(QIODevice::ReadOnly)
            ? QString::fromLatin1(f.readLine().trimmed())
            : QString();
    }();
    return clave;
}

// The encodings of the points of small order, as the configuration lists them.
const QStringList kOrdenPequeno {
    QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="),
    QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAIA="),
    QStringLiteral("AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="),
    QStringLiteral("AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAIA="),
    QStringLiteral("JuiVj8KyJ7BFw/SJ8u+Y8NXfrAXTxjM5sTgCiG1T/AU="),
    QStringLiteral("JuiVj8KyJ7BFw/SJ8u+Y8NXfrAXTxjM5sTgCiG1T/IU="),
    QStringLiteral("xxdqcD1N2E+6PAt2DRBnDyogU/osOczGTsf9d5KsA3o="),
    QStringLiteral("xxdqcD1N2E+6PAt2DRBnDyogU/osOczGTsf9d5KsA/o="),
    QStringLiteral("7P///////////////////////////////////////38="),
    QStringLiteral("7P////////////////////////////////////////8="),
    QStringLiteral("7f///////////////////////////////////////38="),
    QStringLiteral("7f////////////////////////////////////////8="),
    QStringLiteral("7v///////////////////////////////////////38="),
    QStringLiteral("7v////////////////////////////////////////8="),
};

} // namespace

class TestUpdateKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!clavePrueba().isEmpty());
        QVERIFY2(claveNueva().size() == 44, "scripts/sign-release --new-key made no key");
    }

    // What the configuration makes of a key: its kind, or a stop with the reason.
    void theConfigurationNamesOrRefusesEachKey_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("esperado"); // "update key: <kind>", or part of the error

        QTest::newRow("none") << QString() << "update key: none";
        QTest::newRow("the test key") << clavePrueba() << "update key: test";
        QTest::newRow("a publisher's") << claveNueva() << "update key: publisher";
        const QString forma = QStringLiteral("must be the Base64 of a raw 32-byte");
        QTest::newRow("one character short") << claveNueva().left(43) << forma;
        QTest::newRow("without its padding") << claveNueva().left(43) + QLatin1Char('A') << forma;
        QTest::newRow("stray bits in the last character")
            << claveNueva().left(42) + QStringLiteral("B=") << forma;
        QTest::newRow("not Base64") << QString(43, QLatin1Char('%')) + QLatin1Char('=') << forma;
        QTest::newRow("a private key in its place")
            << QStringLiteral("-----BEGIN PRIVATE KEY-----") << forma;
        for (const QString &punto : kOrdenPequeno)
            QTest::addRow("small order %s", qPrintable(punto)) << punto << "point of small order";
    }

    void theConfigurationNamesOrRefusesEachKey()
    {
        QFETCH(QString, clave);
        QFETCH(QString, esperado);
        const Salida s = correr(QStringLiteral("cmake"),
            { QStringLiteral("-DVECINARA_UPDATE_PUBLIC_KEY=") + clave,
                QStringLiteral("-DSOURCE_DIR=") + qEnvironmentVariable("VECINARA_SOURCE_DIR"),
                QStringLiteral("-P"), fuente(QStringLiteral("cmake/VecinaraUpdateKey.cmake")) });
        // CMake wraps its messages: compared word by word.
        QVERIFY2(s.texto.simplified().contains(esperado), qPrintable(s.texto));
        QCOMPARE(s.codigo == 0, esperado.startsWith(QLatin1String("update key: ")));
    }

    // The project's own configuration uses that check, before it looks for anything else.
    void aSmallOrderKeyStopsTheConfiguration()
    {
        QTemporaryDir dir;
        const Salida s = correr(QStringLiteral("cmake"),
            { QStringLiteral("-S"), qEnvironmentVariable("VECINARA_SOURCE_DIR"),
                QStringLiteral("-B"), dir.path(), QStringLiteral("-G"), QStringLiteral("Ninja"),
                QStringLiteral("-DVECINARA_UPDATE_PUBLIC_KEY=") + kOrdenPequeno.at(4) });
        QVERIFY(s.codigo != 0);
        QVERIFY2(s.texto.simplified().contains(QLatin1String("point of small order")),
            qPrintable(s.texto));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("build.ninja"))));
    }

    // scripts/package with no key or the test key stops at once, says which setting to give,
    // and builds nothing: not even its build folder is made.
    void scriptsPackageRefusesBeforeBuilding_data()
    {
        QTest::addColumn<std::optional<QString>>("clave");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("unset") << std::optional<QString>() << "no VECINARA_UPDATE_PUBLIC_KEY";
        QTest::newRow("empty") << std::optional(QString()) << "no VECINARA_UPDATE_PUBLIC_KEY";
        QTest::newRow("the test key") << std::optional(clavePrueba())
                                      << "VECINARA_UPDATE_PUBLIC_KEY is the repository's TEST key";
    }

    void scriptsPackageRefusesBeforeBuilding()
    {
        QFETCH(std::optional<QString>, clave);
        QFETCH(QString, motivo);
        QTemporaryDir dir;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.remove(QStringLiteral("VECINARA_UPDATE_PUBLIC_KEY"));
        if (clave)
            entorno.insert(QStringLiteral("VECINARA_UPDATE_PUBLIC_KEY"), *clave);
        const QString carpeta = dir.filePath(QStringLiteral("package"));
        entorno.insert(QStringLiteral("VECINARA_PACKAGE_BUILD_DIR"), carpeta);
        entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        const Salida s = correr(fuente(QStringLiteral("scripts/package")), {}, entorno);
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.texto.contains(motivo), qPrintable(s.texto));
        QVERIFY(!QFileInfo::exists(carpeta));
    }

    // This build's own `package` target: with the test key (scripts/test) or none it says why
    // and stops, running nothing else, and there is no CPack configuration to run by hand.
    void thisBuildMakesNoPackage()
    {
        const QByteArray clave = BuildSettings::updatePublicKey();
        if (!clave.isEmpty() && clave != BuildSettings::testUpdatePublicKey())
            QSKIP("built with a publisher's key: this build makes packages");
        const QString build = qEnvironmentVariable("VECINARA_BUILD_DIR");
        rechazaElPaquete(build,
            clave.isEmpty() ? QStringLiteral("this build has no VECINARA_UPDATE_PUBLIC_KEY")
                            : QStringLiteral("is the repository's TEST key"));
    }

    // A build configured without a key, as by hand: the same refusal.
    void aKeylessBuildMakesNoPackage()
    {
        QTemporaryDir dir;
        const Salida configurada = correr(QStringLiteral("cmake"),
            { QStringLiteral("-S"), qEnvironmentVariable("VECINARA_SOURCE_DIR"),
                QStringLiteral("-B"), dir.path(), QStringLiteral("-G"), QStringLiteral("Ninja"),
                QStringLiteral("-DVECINARA_BUILD_TESTS=OFF") });
        QVERIFY2(configurada.codigo == 0, qPrintable(configurada.texto));
        rechazaElPaquete(
            dir.path(), QStringLiteral("this build has no VECINARA_UPDATE_PUBLIC_KEY"));
    }

private:
    void rechazaElPaquete(const QString &build, const QString &motivo)
    {
        QVERIFY(QFile::exists(build + QStringLiteral("/build.ninja")));
        QVERIFY(!QFile::exists(build + QStringLiteral("/CPackConfig.cmake")));
        const Salida s = correr(QStringLiteral("cmake"),
            { QStringLiteral("--build"), build, QStringLiteral("--target"),
                QStringLiteral("package") });
        QVERIFY(s.codigo != 0);
        QVERIFY2(s.texto.contains(motivo), qPrintable(s.texto));
        QVERIFY2(
            s.texto.contains(QLatin1String("VECINARA_UPDATE_PUBLIC_KEY=<key> scripts/package")),
            qPrintable(s.texto));
        // Ninja ran that one step and nothing else: no compiler, no linker.
        QVERIFY2(!s.texto.contains(QLatin1String("Building "))
                && !s.texto.contains(QLatin1String("Linking ")),
            qPrintable(s.texto));
    }
};

QTEST_GUILESS_MAIN(TestUpdateKeys)
#include "tst_update_keys.moc"
