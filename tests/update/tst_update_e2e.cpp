// SPDX-License-Identifier: MIT
// The real program under the test's X display, against a local platform that publishes a
// mandatory release: the dialog appears over the screen, ignores a click outside it, shows the
// failure of a download that the server refuses with 503 and offers the retry, whose download
// is verified, started, and ends the program. Against the sample platform, a release runs only
// as its publisher signed it.
#include "core/build_settings.h"
#include "pantalla_x11.h"
#include "release_signing.h"
#include "support/program_process.h"
#include "support/test_http_server.h"
#include "support/x11_windows.h"
#include "update/installer_signature.h"
#include "web/sample_platform_process.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString kTitle = QStringLiteral("Vecinara - Gestión de comunidades");
// The dialog's filled primary button: the only long run of this exact blue on the screen.
constexpr QRgb kAzul = 0x2563EB;
constexpr int kRunMinima = 60;
// The error box: the error red at 10 % over the light dialog's white.
constexpr QRgb kFondoError = 0xFDECEC;
constexpr int kRunMinimaError = 200;

bool parecido(QRgb a, QRgb b, int tolerancia)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerancia
        && std::abs(qGreen(a) - qGreen(b)) <= tolerancia
        && std::abs(qBlue(a) - qBlue(b)) <= tolerancia;
}

// The bounds of every long horizontal run of a colour in a picture of the window, if any.
std::optional<QRect> zonaDeColor(const QImage &image, QRgb color, int tolerancia, int runMinima)
{
    int top = -1, bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = parecido(row[x], color, tolerancia) ? run + 1 : 0;
            if (run >= runMinima) {
                top = top < 0 ? y : top;
                bottom = y;
                left = std::min(left, x - run + 1);
                right = std::max(right, x);
            }
        }
    }
    if (top < 0)
        return std::nullopt;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The primary button, if it shows and is enabled (a disabled one is grey).
std::optional<QRect> botonPrincipal(const QImage &image)
{
    return zonaDeColor(image, kAzul, 0, kRunMinima);
}

std::optional<QRect> cajaError(const QImage &image)
{
    return zonaDeColor(image, kFondoError, 2, kRunMinimaError);
}

// A login page that keeps every key it receives and reports, at once on every key and focus
// change and ten times a second besides, whether it has the keyboard and which keys it got.
const QByteArray kPaginaQueEscucha = R"(<!doctype html><html><head><meta charset="utf-8">
<title>Acceso</title></head><body style="margin:0;background:#2E7D32">
<input id="campo" autofocus style="margin:40px">
<script>
let seq = 0;
const teclas = [];
function informar() {
  const q = new URLSearchParams({ seq: String(++seq), foco: document.hasFocus() ? "1" : "0",
                                  teclas: teclas.join(",") });
  fetch("/informe?" + q, { cache: "no-store" }).catch(() => {});
}
addEventListener("keydown", e => { teclas.push(e.key); informar(); }, true);
addEventListener("focus", informar);
addEventListener("blur", informar);
setInterval(informar, 100);
informar();
</script></body></html>)";

// A login page whose background turns from one green to another four times a second, so a
// window that still paints shows both, and that says when it has loaded.
const QByteArray kPaginaQueLate = R"(<!doctype html><html><head><meta charset="utf-8">
<title>Acceso</title></head><body style="margin:0;background:#2E7D32">
<script>
let par = false;
setInterval(() => {
  par = !par;
  document.body.style.background = par ? "#1565C0" : "#2E7D32";
}, 250);
addEventListener("load", () => fetch("/cargada", { cache: "no-store" }));
</script></body></html>)";
constexpr QRgb kVerde = 0x2E7D32;
constexpr QRgb kAzulPagina = 0x1565C0;

// The repository's test public key, which scripts/run and scripts/test build the program with.
QByteArray clavePublicaDePrueba()
{
    QFile f(qEnvironmentVariable("VECINARA_SOURCE_DIR")
        + QStringLiteral("/tests/update/keys/test-update-public.b64"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &linea : f.readAll().split('\n')) {
        if (!linea.startsWith('#') && !linea.trimmed().isEmpty())
            return FirmaInstalador::claveDeBase64(QString::fromLatin1(linea.trimmed()))
                .value_or(QByteArray());
    }
    return {};
}

// One report of that page.
struct Informe {
    int seq = 0;
    bool foco = false;
    QString teclas;
};

} // namespace

class TestUpdateEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // What these tests publish is signed with the test key: a program that requires
        // another key's signature refuses all of it, and one without a key installs nothing
        // (the test for that runs in such a build alone).
        const QByteArray clave = BuildSettings::updatePublicKey();
        const QLatin1String prueba(QTest::currentTestFunction());
        if (prueba == QLatin1String("aKeylessProgramStartsNothingAndOffersThePage")) {
            if (!clave.isEmpty())
                QSKIP("built with an update key (a build without one: "
                      "VECINARA_UPDATE_PUBLIC_KEY= scripts/test)");
        } else if (clave != clavePublicaDePrueba()
            && prueba != QLatin1String("hostileManifestsNeitherFreezeNorMislead")) {
            QSKIP("built without the repository's test update key (scripts/test builds with it)");
        }
        m_home = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_home->isValid());
        QVERIFY(m_server->listen());
        // Seen the welcome already, so the platform and the update check come at once.
        QVERIFY(storeWelcomeSeen(*m_home));
        QDir().mkpath(m_home->filePath(QStringLiteral("tmp")));

        QProcessEnvironment env = programEnvironment(*m_home, m_server->origin());
        env.insert(QStringLiteral("TMPDIR"), m_home->filePath(QStringLiteral("tmp")));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    }

    void cleanup()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void aRefusedDownloadIsShownAndTheRetryRunsTheInstaller()
    {
        const QString marker = m_home->filePath(QStringLiteral("installer-ran"));
        const QByteArray installer = "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n";
        const QString path = QStringLiteral("/downloads/vecinara-installer.sh");
        m_server->answerOnce(path, { 503, "text/plain", "Service Unavailable" });
        m_server->answer(path, { 200, "application/octet-stream", installer });
        publicar(QStringLiteral("\"version\": \"1.0.3\", \"mandatory\": true"), path, installer);

        std::optional<X11Windows::Window> window;
        arrancar(window, false);
        if (QTest::currentTestFailed())
            return;

        // Each wait keeps the picture in which it first saw what it waited for.
        std::optional<QRect> instalar;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return (instalar = botonPrincipal(PantallaX11::capturar(window->frame)))
                    .has_value();
            },
            60000));
        QCOMPARE(m_server->hits(QStringLiteral("/downloads/latest.json")), 1);
        QVERIFY(!cajaError(PantallaX11::capturar(window->frame)));

        // A mandatory release: a click beside the dialog leaves it where it is, so the install
        // click that follows reaches its button, and the failure shows inside it.
        const QPoint fuera = window->frame.topLeft() + QPoint(30, 30);
        QVERIFY(PantallaX11::clic(fuera));

        // The server refuses the installer: the dialog shows the failure and the button, enabled
        // again, now offers the retry (a shorter label than the install one).
        QVERIFY(PantallaX11::clic(window->frame.topLeft() + instalar->center()));
        QVERIFY(PantallaX11::mover(fuera));
        QImage fallo;
        std::optional<QRect> reintentar;
        QVERIFY(QTest::qWaitFor(
            [&] {
                fallo = PantallaX11::capturar(window->frame);
                return cajaError(fallo) && (reintentar = botonPrincipal(fallo)).has_value();
            },
            30000));
        // One request: the click beside the dialog started nothing.
        QCOMPARE(m_server->hits(path), 1);
        QVERIFY2(reintentar->width() < instalar->width(),
                 qPrintable(QStringLiteral("%1 vs %2").arg(reintentar->width())
                                .arg(instalar->width())));
        QCOMPARE(descargas(), QStringList());
        if (const QString capturas = qEnvironmentVariable("VECINARA_CAPTURAS"); !capturas.isEmpty())
            fallo.save(capturas + QStringLiteral("/update-e2e-503.png"));

        QVERIFY(PantallaX11::clic(window->frame.topLeft() + reintentar->center()));
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(marker),
            qPrintable(QStringLiteral("installer requests: %1").arg(m_server->hits(path))), 30000);
        QCOMPARE(m_server->hits(path), 2);
        QElapsedTimer sinceInstaller;
        sinceInstaller.start();
        QVERIFY(m_process.waitForFinished(15000));
        const qint64 waited = sinceInstaller.elapsed();
        QCOMPARE(m_process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_process.exitCode(), 0);
        // About one second after the start (the marker appears a little after the start).
        QVERIFY2(waited >= 300 && waited <= 5000, qPrintable(QString::number(waited)));
        // Kept in a folder of its own under the session's runtime folder; nothing in the shared
        // temporary folder.
        const QStringList kept = descargas();
        QCOMPARE(kept.size(), 1);
        QVERIFY2(kept.constFirst().endsWith(QLatin1String("/vecinara-installer.sh")),
            qPrintable(kept.constFirst()));
        QVERIFY(QFile::permissions(m_home->filePath(kept.constFirst())) & QFileDevice::ExeOwner);
        QVERIFY(QDir(m_home->filePath(QStringLiteral("tmp"))).isEmpty());
    }

    // A keyboard user meets the mandatory dialog: it has the keyboard as soon as it shows (the
    // page reports that it has lost it), Tab reaches "Instalar" and Return presses it, and none
    // of the keys typed meanwhile reaches the page, which has the keyboard back once the
    // dialog has closed, before the program ends.
    void theMandatoryDialogIsDrivenByTheKeyboardAlone()
    {
        const QString marker = m_home->filePath(QStringLiteral("installer-ran"));
        const QByteArray installer = "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n";
        const QString path = QStringLiteral("/downloads/vecinara-installer.sh");
        m_server->page(QStringLiteral("/es/login"), kPaginaQueEscucha);
        m_server->answer(QStringLiteral("/informe"), { 204, {}, {} });
        m_server->answer(path, { 200, "application/octet-stream", installer });
        publicar(QStringLiteral("\"mandatory\": true"), path, installer);

        std::optional<X11Windows::Window> window;
        arrancar(window, true);
        if (QTest::currentTestFailed())
            return;

        // From a report made after the dialog showed: the page has not the keyboard.
        const int antes = int(informes().size());
        int sinFoco = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<Informe> todos = informes();
                for (qsizetype i = antes; i < todos.size(); ++i) {
                    if (!todos.at(i).foco)
                        return (sinFoco = todos.at(i).seq) > 0;
                }
                return false;
            }(),
            60000);

        QVERIFY(PantallaX11::teclear(window->frame.center(),
            { QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("Tab"),
                QStringLiteral("Return") }));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 30000);
        // The page has the keyboard again, and had none of the keys.
        std::optional<Informe> vuelta;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const Informe &i : informes()) {
                    if (i.seq > sinFoco && i.foco)
                        return (vuelta = i).has_value();
                }
                return false;
            }(),
            15000);
        QCOMPARE(vuelta->teclas, QString());
        QVERIFY(m_process.waitForFinished(15000));
        QCOMPARE(m_process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_process.exitCode(), 0);
    }

    // A release published as a Debian package: once verified it goes, with its exact path, to
    // the system's package installer behind the privilege prompt. Here the system is a
    // stand-in folder, whose pkexec behaves as the real one does about its parent: it refuses
    // (127) unless its parent is alive and is the program. It records what it was asked to
    // run, then answers as the user did: 0 installs and the program ends with 0; 126 (the
    // prompt dismissed) shows in the dialog, with the retry, and the program stays open.
    void aDebianPackageGoesToThePrivilegedInstaller_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("installed") << 0;
        QTest::newRow("prompt dismissed") << 126;
    }

    void aDebianPackageGoesToThePrivilegedInstaller()
    {
        QFETCH(int, status);
        const QString root = m_home->filePath(QStringLiteral("sistema"));
        const QString bin = root + QStringLiteral("/usr/bin");
        const QString recorded = m_home->filePath(QStringLiteral("pkexec-args"));
        const QString refused = m_home->filePath(QStringLiteral("pkexec-refused"));
        QVERIFY(QDir().mkpath(bin));
        const auto programa
            = [&](const QString &carpeta, const QString &nombre, const QByteArray &script) {
                  QFile f(carpeta + QLatin1Char('/') + nombre);
                  return f.open(QIODevice::WriteOnly) && f.write(script) == script.size()
                      && f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
              };
        const QByteArray program = QFile::encodeName(QFileInfo(programPath()).canonicalFilePath());
        QVERIFY(programa(bin, QStringLiteral("pkexec"),
            "#!/bin/sh\n"
            "if [ \"$PPID\" -eq 1 ] || [ \"$(readlink /proc/$PPID/exe)\" != '"
                + program
                + "' ]; then\n"
                  "  echo \"parent $PPID\" > '"
                + refused.toUtf8()
                + "'\n"
                  "  echo 'Refusing to render service to dead parents.' >&2\n"
                  "  exit 127\n"
                  "fi\n"
                  "cp \"$4\" '"
                + recorded.toUtf8()
                + ".deb'\n"
                  "printf '%s\\n' \"$@\" > '"
                + recorded.toUtf8()
                + ".tmp'\n"
                  "mv '"
                + recorded.toUtf8() + ".tmp' '" + recorded.toUtf8()
                + "'\n"
                  "exit "
                + QByteArray::number(status) + "\n"));
        QVERIFY(programa(bin, QStringLiteral("apt-get"), "#!/bin/sh\nexit 100\n"));
        QVERIFY(programa(bin, QStringLiteral("lxpolkit"), "#!/bin/sh\n"));
        // Programs of the same names first in the PATH: never the ones run.
        const QString path = m_home->filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(path));
        for (const QString &nombre : { QStringLiteral("pkexec"), QStringLiteral("apt-get") })
            QVERIFY(
                programa(path, nombre, "#!/bin/sh\ntouch '" + refused.toUtf8() + "'\nexit 0\n"));
        QProcessEnvironment env = m_process.processEnvironment();
        env.insert(QStringLiteral("VECINARA_PRUEBA_RAIZ_SISTEMA"), root);
        env.insert(
            QStringLiteral("PATH"), path + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        m_process.setProcessEnvironment(env);

        const QByteArray paquete = "!<arch>\ndebian-binary   " + QByteArray(5000, 'd');
        const QString ruta = QStringLiteral("/downloads/vecinara_1.0.3_amd64.deb");
        m_server->answer(ruta, { 200, "application/vnd.debian.binary-package", paquete });
        publicar(QStringLiteral("\"mandatory\": true"), ruta, paquete);

        std::optional<X11Windows::Window> window;
        arrancar(window, true);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(PantallaX11::teclear(
            window->frame.center(), { QStringLiteral("Tab"), QStringLiteral("Return") }));

        QTRY_VERIFY2_WITH_TIMEOUT(
            QFile::exists(recorded) || QFile::exists(refused), "pkexec was never asked", 30000);
        QVERIFY2(!QFile::exists(refused), "pkexec refused its parent, or the PATH's ran");
        QFile args(recorded);
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QStringList got
            = QString::fromLocal8Bit(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(got.size(), 4);
        QCOMPARE(got.mid(0, 3),
            (QStringList { bin + QStringLiteral("/apt-get"), QStringLiteral("install"),
                QStringLiteral("-y") }));
        QVERIFY2(got.at(3).startsWith(m_home->path() + QStringLiteral("/vecinara-update-"))
                && got.at(3).endsWith(QLatin1String("/vecinara_1.0.3_amd64.deb")),
            qPrintable(got.at(3)));
        QFile verified(recorded + QStringLiteral(".deb"));
        QVERIFY(verified.open(QIODevice::ReadOnly));
        QCOMPARE(verified.readAll(), paquete);

        if (status == 0) {
            QVERIFY(m_process.waitForFinished(15000));
            QCOMPARE(m_process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(m_process.exitCode(), 0);
            // The installed package's folder went with it.
            QCOMPARE(carpetasDeDescarga(), QStringList());
            return;
        }
        // The failure shows in the dialog and the retry is offered; the program stays.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage imagen = PantallaX11::capturar(window->frame);
                return cajaError(imagen) && botonPrincipal(imagen);
            }(),
            30000);
        QCOMPARE(m_process.state(), QProcess::Running);
        QCOMPARE(carpetasDeDescarga(), QStringList());
    }

    // Manifests made to hurt: the program reads no further than a manifest may be, shows no
    // offer for a malformed one, and all the while its window paints and the page loads; one
    // with the largest notes allowed is offered at once.
    void hostileManifestsNeitherFreezeNorMislead_data()
    {
        QTest::addColumn<QByteArray>("campos");
        QTest::addColumn<int>("relleno"); // bytes of notes
        QTest::addColumn<bool>("ofrecida");
        QTest::newRow("a version of 1 MB")
            << QByteArray("\"version\": \"" + QByteArray(1'000'000, '9') + "\"") << 0 << false;
        QTest::newRow("notes of 20 MB")
            << QByteArray("\"version\": \"1.0.3\"") << 20'000'000 << false;
        QTest::newRow("a manifest of 2 MiB")
            << QByteArray("\"version\": \"1.0.3\"") << 2 * 1024 * 1024 << false;
        QTest::newRow("notes of 900 kB")
            << QByteArray("\"version\": \"<h1>9</h1>\"") << 900'000 << true;
    }

    void hostileManifestsNeitherFreezeNorMislead()
    {
        QFETCH(QByteArray, campos);
        QFETCH(int, relleno);
        QFETCH(bool, ofrecida);
        m_server->page(QStringLiteral("/es/login"), kPaginaQueLate);
        m_server->answer(QStringLiteral("/cargada"), { 204, {}, {} });
        QByteArray manifiesto = "{\"build\": 14, " + campos
            + ", \"platforms\": {\"linux\": {\"url\": \""
            + m_server->url(QStringLiteral("/i.sh")).toUtf8() + "\"}}";
        if (relleno > 0)
            manifiesto += ", \"notes\": {\"es\": \"" + QByteArray(relleno, 'n') + "\"}";
        manifiesto += "}";
        ScriptedAnswer r { 200, "application/json", manifiesto };
        r.lengthKnown = false;
        m_server->answer(QStringLiteral("/downloads/latest.json"), r);
        QSignalSpy answered(m_server.get(), &TestHttpServer::answered);

        std::optional<X11Windows::Window> window;
        arrancar(window, false);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(m_server->hits(QStringLiteral("/cargada")) == 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(answered.cbegin(), answered.cend(),
                                     [](const QList<QVariant> &a) {
                                         return a.at(0).toString()
                                             == QLatin1String("/downloads/latest.json");
                                     }),
            60000);
        if (ofrecida) {
            QTRY_VERIFY_WITH_TIMEOUT(botonPrincipal(PantallaX11::capturar(window->frame)), 30000);
            return;
        }
        // Past the manifest's end, the window shows the page's next colours, and no offer. A
        // colour once seen counts as seen: the page changes it four times a second, and the
        // wait looks at the screen again after the loop that saw it.
        for (const QRgb color : { kVerde, kAzulPagina, kVerde }) {
            bool visto = false;
            QTRY_VERIFY_WITH_TIMEOUT(
                visto = visto || zonaDeColor(PantallaX11::capturar(window->frame), color, 0, 200),
                30000);
        }
        QVERIFY(!botonPrincipal(PantallaX11::capturar(window->frame)));
    }

    // The sample platform publishes its demo release signed with the test key: as published
    // it installs; with its installer replaced on the server (the new program's digest in the
    // manifest beside the genuine signature), or relabelled as a newer build than the one it was
    // signed for, it is refused with the dialog's message before anything is downloaded, kept
    // nowhere, and nothing is started.
    void aReleaseRunsOnlyAsItsPublisherSignedIt_data()
    {
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<bool>("aceptada");
        QTest::newRow("as signed")
            << QStringList { QStringLiteral("--release"), QStringLiteral("14") } << true;
        QTest::newRow("installer replaced on the server")
            << QStringList { QStringLiteral("--release"), QStringLiteral("14"),
                   QStringLiteral("--replaced-installer") }
            << false;
        QTest::newRow("build 14 relabelled as 99") << QStringList { QStringLiteral("--release"),
            QStringLiteral("99"), QStringLiteral("--signed-for"), QStringLiteral("14") }
                                                   << false;
    }

    void aReleaseRunsOnlyAsItsPublisherSignedIt()
    {
        QFETCH(QStringList, opciones);
        QFETCH(bool, aceptada);
        if (BuildSettings::updatePublicKey() != clavePublicaDePrueba())
            QSKIP("built without the repository's test update key (scripts/test builds with it)");
        SamplePlatformProcess muestra;
        QVERIFY(muestra.start(QStringLiteral("0,0,0"), opciones));
        QProcessEnvironment env = m_process.processEnvironment();
        env.insert(QStringLiteral("VECINARA_PLATFORM_HOST"), muestra.platform);
        env.insert(QStringLiteral("VECINARA_DOCUMENTS_HOST"), muestra.docs);
        env.insert(QStringLiteral("VECINARA_PLATFORM_DOMAIN"), QStringLiteral("localhost"));
        m_process.setProcessEnvironment(env);
        const QString tmp = m_home->filePath(QStringLiteral("tmp"));
        const QString genuino = tmp + QStringLiteral("/vecinara-demo-installer.log");
        const QString otro = tmp + QStringLiteral("/vecinara-replaced-installer.log");

        std::optional<X11Windows::Window> window;
        arrancar(window, true);
        if (QTest::currentTestFailed())
            return;
        const std::optional<QRect> instalar = botonPrincipal(PantallaX11::capturar(window->frame));
        QVERIFY(instalar);
        QVERIFY(PantallaX11::clic(window->frame.topLeft() + instalar->center()));
        QVERIFY(PantallaX11::mover(window->frame.topLeft() + QPoint(30, 30)));

        const QString descarga = QStringLiteral("GET /downloads/vecinara-demo-installer.sh");
        if (aceptada) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(genuino), 30000);
            QVERIFY(m_process.waitForFinished(15000));
            QCOMPARE(m_process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(m_process.exitCode(), 0);
            QCOMPARE(muestra.count(descarga), 1);
            QCOMPARE(descargas().size(), 1);
            return;
        }
        // The dialog shows the failure with the retry, and nothing was asked for.
        QImage fallo;
        QTRY_VERIFY_WITH_TIMEOUT(
            cajaError(fallo = PantallaX11::capturar(window->frame)).has_value(), 30000);
        QCOMPARE(muestra.count(descarga), 0);
        if (const QString capturas = qEnvironmentVariable("VECINARA_CAPTURAS"); !capturas.isEmpty())
            fallo.save(capturas
                + QStringLiteral("/update-e2e-%1.png")
                      .arg(QString::fromLatin1(QTest::currentDataTag())
                               .replace(QLatin1Char(' '), QLatin1Char('-'))));
        QCOMPARE(descargas(), QStringList());
        QVERIFY(QDir(tmp).isEmpty());
        QVERIFY(!QFile::exists(otro));
        QVERIFY(!QFile::exists(genuino));
        QCOMPARE(m_process.state(), QProcess::Running);
    }

    // A program built without an update key, offered an unsigned release whose digest and
    // size are those of the file served: it downloads and starts nothing, and its one button
    // hands the release's page to the desktop (here the recording launcher); the optional
    // offer then closes and the program runs on.
    void aKeylessProgramStartsNothingAndOffersThePage()
    {
        const QString marker = m_home->filePath(QStringLiteral("installer-ran"));
        const QByteArray installer = "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n";
        const QString path = QStringLiteral("/downloads/vecinara-installer.sh");
        m_server->answer(path, { 200, "application/octet-stream", installer });
        const QString pagina = m_server->url(QStringLiteral("/downloads/1.0.3"));
        m_server->answer(QStringLiteral("/downloads/latest.json"),
            { 200, "application/json",
                QStringLiteral("{\"build\": 14, \"page\": \"%1\", \"platforms\": {\"linux\": "
                               "{\"url\": \"%2\", \"sha256\": \"%3\", \"size\": %4}}}")
                    .arg(pagina, m_server->url(path),
                        QString::fromLatin1(
                            QCryptographicHash::hash(installer, QCryptographicHash::Sha256)
                                .toHex()))
                    .arg(installer.size())
                    .toUtf8() });
        const QString lanzador = m_home->filePath(QStringLiteral("lanzador"));
        QProcessEnvironment env = m_process.processEnvironment();
        env.insert(QStringLiteral("VECINARA_PRUEBA_LANZADOR"), lanzador);
        m_process.setProcessEnvironment(env);

        std::optional<X11Windows::Window> window;
        arrancar(window, true);
        if (QTest::currentTestFailed())
            return;
        const std::optional<QRect> boton = botonPrincipal(PantallaX11::capturar(window->frame));
        QVERIFY(boton);
        if (const QString capturas = qEnvironmentVariable("VECINARA_CAPTURAS"); !capturas.isEmpty())
            PantallaX11::capturar(window->frame)
                .save(capturas + QStringLiteral("/update-e2e-keyless.png"));
        QVERIFY(PantallaX11::clic(window->frame.topLeft() + boton->center()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lanzador), 30000);
        QFile abiertas(lanzador);
        QVERIFY(abiertas.open(QIODevice::ReadOnly));
        QCOMPARE(abiertas.readAll(), pagina.toUtf8() + '\n');
        QTRY_VERIFY_WITH_TIMEOUT(!botonPrincipal(PantallaX11::capturar(window->frame)), 30000);
        QCOMPARE(m_server->hits(path), 0);
        QCOMPARE(carpetasDeDescarga(), QStringList());
        QVERIFY(!QFile::exists(marker));
        QCOMPARE(m_process.state(), QProcess::Running);
    }

private:
    // Starts the program and waits for its window; with `oferta`, for the dialog's primary
    // button too.
    void arrancar(std::optional<X11Windows::Window> &window, bool oferta)
    {
        m_process.start(programPath(), {});
        QVERIFY(m_process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            (window = X11Windows::findByTitle(kTitle)) && window->viewable, 60000);
        if (oferta)
            QTRY_VERIFY_WITH_TIMEOUT(botonPrincipal(PantallaX11::capturar(window->frame)), 60000);
    }

    // The manifest of build 14 with `instalador` at `path` of the test's server.
    void publicar(const QString &campos, const QString &path, const QByteArray &instalador)
    {
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(instalador, QCryptographicHash::Sha256).toHex());
        const QString firma = FirmaPublicacion::firmarPublicacion(
            QStringLiteral("linux"), 14, instalador, FirmaPublicacion::claveDePrueba());
        m_server->answer(QStringLiteral("/downloads/latest.json"),
            { 200, "application/json",
                QStringLiteral("{\"build\": 14, %1, \"platforms\": {\"linux\": {\"url\": \"%2\", "
                               "\"sha256\": \"%3\", \"size\": %4, \"release_signature\": \"%5\"}}}")
                    .arg(campos, m_server->url(path), digest)
                    .arg(instalador.size())
                    .arg(firma)
                    .toUtf8() });
    }

    // The files of the program's download folders, relative to the test's home.
    [[nodiscard]] QStringList descargas() const
    {
        QStringList found;
        const QDir home(m_home->path());
        for (const QString &carpeta :
            home.entryList({ QStringLiteral("vecinara-update-*") }, QDir::Dirs)) {
            for (const QString &f : QDir(home.filePath(carpeta)).entryList(QDir::Files))
                found.append(carpeta + QLatin1Char('/') + f);
        }
        return found;
    }

    // The program's download folders, relative to the test's home.
    [[nodiscard]] QStringList carpetasDeDescarga() const
    {
        return QDir(m_home->path()).entryList({ QStringLiteral("vecinara-update-*") }, QDir::Dirs);
    }

    // The reports of the listening page, in the order they arrived.
    [[nodiscard]] QList<Informe> informes() const
    {
        QList<Informe> found;
        for (const SeenRequest &r : m_server->requestsTo(QStringLiteral("/informe?"))) {
            const QUrlQuery q(r.url);
            found.append({ q.queryItemValue(QStringLiteral("seq")).toInt(),
                q.queryItemValue(QStringLiteral("foco")) == QLatin1String("1"),
                q.queryItemValue(QStringLiteral("teclas"), QUrl::FullyDecoded) });
        }
        return found;
    }

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TestHttpServer> m_server;
    QProcess m_process;
};

QTEST_GUILESS_MAIN(TestUpdateEndToEnd)
#include "tst_update_e2e.moc"
