// SPDX-License-Identifier: MIT
// The real program, started twice with the same profile folder against the sample platform: a
// page sets a session cookie and a persistent one; after the restart only the persistent one
// is sent, as a browser does.
#include "sample_platform_process.h"
#include "support/program_process.h"
#include "support/x11_windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kTitulo = QStringLiteral("Vecinara - Gestión de comunidades");

} // namespace

class TestCookiesPrograma : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    SamplePlatformProcess m_plataforma;

    // The cookie headers the documents host logged for the cookie pages, in order.
    QStringList cookiesRecibidas() const
    {
        QStringList r;
        static const QRegularExpression re(QStringLiteral("^COOKIES docs /pruebas/cookies/\\S* ?(.*)$"),
                                           QRegularExpression::MultilineOption);
        auto it = re.globalMatch(m_plataforma.log());
        while (it.hasNext())
            r << it.next().captured(1);
        return r;
    }

    // Runs the program until the cookie page has been requested `visitas` times in all, then
    // closes its window as a person would and waits for it to end.
    void ejecutarHasta(int visitas)
    {
        QProcess programa;
        // The home page lies under the cookie pages: the platform host setting carries the path.
        programa.setProcessEnvironment(
            programEnvironment(m_home, m_plataforma.docs + QStringLiteral("/pruebas/cookies")));
        programa.setProcessChannelMode(QProcess::ForwardedChannels);
        programa.start(programPath(), {});
        QVERIFY(programa.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(cookiesRecibidas().size(), visitas, 60000);
        std::optional<X11Windows::Window> ventana;
        QTRY_VERIFY_WITH_TIMEOUT((ventana = X11Windows::findByTitle(kTitulo)) && ventana->viewable, 30000);
        QVERIFY(X11Windows::requestClose(ventana->id));
        QVERIFY(programa.waitForFinished(30000));
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_plataforma.start());
        QVERIFY(storeWelcomeSeen(m_home));
    }

    void onlyThePersistentCookieOutlivesTheProgram()
    {
        ejecutarHasta(1);
        QCOMPARE(cookiesRecibidas().at(0), QString());
        ejecutarHasta(2);
        const QString segunda = cookiesRecibidas().at(1);
        QVERIFY2(segunda.contains(QLatin1String("persistente=guardada")), qPrintable(segunda));
        QVERIFY2(!segunda.contains(QLatin1String("sesion=")), qPrintable(segunda));
    }

    // The profile named by the data folder setting holds everything the browser keeps: nothing
    // of it (history, icons, its preferences) goes to the user's default data folder.
    void theBrowserKeepsNothingOutsideItsFolder()
    {
        const QDir datosUsuario(m_home.filePath(QStringLiteral("xdg-data")));
        const QStringList fuera = datosUsuario.exists()
            ? datosUsuario.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
            : QStringList();
        QVERIFY2(fuera.isEmpty(), qPrintable(fuera.join(QLatin1Char(' '))));
        QVERIFY(QFileInfo::exists(m_home.filePath(QStringLiteral("data/navegador/History"))));
    }
};

QTEST_GUILESS_MAIN(TestCookiesPrograma)
#include "tst_cookies_programa.moc"
