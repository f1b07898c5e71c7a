// SPDX-License-Identifier: MIT
// The real program with a private home and download folder, against the sample platform, whose
// start page downloads the owners' fees as it loads. In the folder, before the start: a link
// named like that download that leads outside it (to nothing yet), and partial files left by an
// earlier run of this profile that ended badly and by a program of another profile. The download
// lands beside the link and nothing is written through it; the stale partial file of this
// profile goes, the other program's stays.
#include "../web/sample_platform_process.h"
#include "support/program_process.h"
#include "support/x11_windows.h"
#include "web/downloads/archivo_descarga.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kTitulo = QStringLiteral("Vecinara - Gestión de comunidades");
constexpr int kEspera = 60000;

QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool escribir(const QString &ruta, const QByteArray &datos)
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size();
}

} // namespace

class TestDescargasPrograma : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    SamplePlatformProcess m_plataforma;
    QProcess m_programa;
    QString m_carpeta;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_plataforma.start());
        m_carpeta = m_home.filePath(QStringLiteral("Descargas"));
        QVERIFY(QDir().mkpath(m_carpeta));
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("fuera"))));
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("xdg-config"))));
        QVERIFY(escribir(m_home.filePath(QStringLiteral("xdg-config/user-dirs.dirs")),
            "XDG_DOWNLOAD_DIR=\"" + m_carpeta.toUtf8() + "\"\n"));
        QVERIFY(storeWelcomeSeen(m_home));
    }

    void cleanupTestCase()
    {
        if (m_programa.state() != QProcess::Running)
            return;
        if (const auto ventana = X11Windows::findByTitle(kTitulo))
            X11Windows::requestClose(ventana->id);
        if (!m_programa.waitForFinished(20000))
            m_programa.kill();
        m_programa.waitForFinished(5000);
    }

    void theDownloadNeverLeavesItsFolder()
    {
        const QDir carpeta(m_carpeta);
        const QString objetivo = m_home.filePath(QStringLiteral("fuera/robado.csv"));
        const QString enlace = carpeta.filePath(QStringLiteral("cuotas.csv"));
        QVERIFY(QFile::link(objetivo, enlace));
        // The program keeps its browser profile in the data folder's "navegador".
        const QString perfil
            = ArchivoDescarga::marcaPerfil(m_home.filePath(QStringLiteral("data/navegador")));
        const QString propio
            = ArchivoDescarga::nombreParcial(perfil, QStringLiteral("5e"), QStringLiteral("77"));
        const QString ajeno = ArchivoDescarga::nombreParcial(
            ArchivoDescarga::marcaPerfil(m_home.filePath(QStringLiteral("otro"))),
            QStringLiteral("5e"), QStringLiteral("78"));
        QVERIFY(escribir(carpeta.filePath(propio), "a medias"));
        QVERIFY(escribir(carpeta.filePath(ajeno), "escribiéndose"));

        QProcessEnvironment env = programEnvironment(
            m_home, m_plataforma.platform + QStringLiteral("/pruebas/descarga-al-cargar"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(
            QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("xdg-config")));
        m_programa.setProcessEnvironment(env);
        m_programa.setProcessChannelMode(QProcess::ForwardedChannels);
        m_programa.start(programPath(), {});
        QVERIFY(m_programa.waitForStarted());

        const QString guardado = carpeta.filePath(QStringLiteral("cuotas (1).csv"));
        const QByteArray esperado = QStringLiteral(
            "Propietario;Piso;Cuota\nMaría Núñez;1ºA;120,50\nJosé Peña;2ºB;98,00\n")
                                        .toUtf8();
        QTRY_COMPARE_WITH_TIMEOUT(leer(guardado), esperado, kEspera);
        QVERIFY(!QFileInfo(guardado).isSymLink());
        // The link is as it was, and where it leads there is still nothing.
        QVERIFY(QFileInfo(enlace).isSymLink());
        QCOMPARE(QFileInfo(enlace).symLinkTarget(), objetivo);
        QVERIFY(!QFileInfo::exists(objetivo));
        QCOMPARE(
            QDir(m_home.filePath(QStringLiteral("fuera")))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList());

        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(carpeta.filePath(propio)), kEspera);
        QCOMPARE(leer(carpeta.filePath(ajeno)), QByteArray("escribiéndose"));
        QCOMPARE(
            carpeta.entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList {
                ajeno, QStringLiteral("cuotas (1).csv"), QStringLiteral("cuotas.csv") }));
        QCOMPARE(m_programa.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestDescargasPrograma)

#include "tst_descargas_programa.moc"
