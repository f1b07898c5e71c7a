// SPDX-License-Identifier: MIT
// The package installed by dpkg into a private root with a database of its own (nothing of this
// machine's system is touched), the program started the way a menu starts it, from its entry's
// Exec line, against the sample platform, and the package removed again.
#include "deb_package.h"
#include "support/x11_windows.h"
#include "web/sample_platform_process.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using DebPackage::run;

namespace {

const QString kTitle = QStringLiteral("Vecinara - Gestión de comunidades");
const QString kEntry = QStringLiteral("usr/share/applications/com.vecinara.Desktop.desktop");

// Every file below `folder`, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(
        folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

} // namespace

class TestPackageInstall : public QObject {
    Q_OBJECT

private:
    QString m_deb;
    QTemporaryDir m_root; // the private system
    QTemporaryDir m_home; // a user who never ran the program
    QTemporaryDir m_runtime; // that user's runtime folder
    SamplePlatformProcess m_platform;
    QProcess m_program;
    QStringList m_installed; // what dpkg says it installed, as absolute paths of the private root
    std::uint32_t m_window = 0;

    [[nodiscard]] QString adminDir() const
    {
        return m_root.filePath(QStringLiteral("var/lib/dpkg"));
    }

    // dpkg on the private root and its own database. dpkg wants root; fakeroot stands in for a
    // developer who is not, and changes nothing outside the private root either.
    DebPackage::Result dpkg(const QStringList &arguments) const
    {
        const QStringList command = QStringList { QStringLiteral("--instdir=") + m_root.path(),
            QStringLiteral("--admindir=") + adminDir(),
            QStringLiteral("--log=") + m_root.filePath(QStringLiteral("dpkg.log")) }
            + arguments;
        if (geteuid() == 0)
            return run(QStringLiteral("dpkg"), command);
        return run(QStringLiteral("fakeroot"), QStringList { QStringLiteral("dpkg") } + command);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_deb = DebPackage::path();
        QVERIFY2(!m_deb.isEmpty(), "the test fixture built no package, or more than one");
        QVERIFY(m_root.isValid() && m_home.isValid() && m_runtime.isValid());
        QVERIFY(QDir().mkpath(adminDir() + QStringLiteral("/updates")));
        QVERIFY(QDir().mkpath(adminDir() + QStringLiteral("/info")));
        QFile status(adminDir() + QStringLiteral("/status"));
        QVERIFY(status.open(QIODevice::WriteOnly));
        status.close();
        QVERIFY(m_platform.start());
    }

    void cleanupTestCase()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    void installsIntoAFreshRoot()
    {
        // The private database knows none of the Qt packages this machine has: their absence
        // there is no fault of the package.
        const auto installed
            = dpkg({ QStringLiteral("--force-depends"), QStringLiteral("--install"), m_deb });
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.output));

        const auto listed = dpkg({ QStringLiteral("--listfiles"), QStringLiteral("vecinara") });
        QVERIFY2(listed.exitCode == 0, qPrintable(listed.output));
        for (const QString &path : listed.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (path == QLatin1String("/."))
                continue;
            const QFileInfo file(m_root.path() + path);
            QVERIFY2(file.exists() || file.isSymLink(), qPrintable(path));
            m_installed << file.filePath();
        }
        QVERIFY(QFileInfo::exists(m_root.filePath(kEntry)));
    }

    void startsFromItsMenuEntryAtTheLoginPage()
    {
        const auto entry = DebPackage::desktopEntry(m_root.filePath(kEntry));
        const QStringList command = DebPackage::execCommand(entry.value(QStringLiteral("Exec")));
        QVERIFY(!command.isEmpty());
        // A menu finds the command on the PATH, here the private root's.
        const QString bin = m_root.filePath(QStringLiteral("usr/bin"));
        const QString program = QStandardPaths::findExecutable(command.first(), { bin });
        QVERIFY2(!program.isEmpty(), qPrintable(entry.value(QStringLiteral("Exec"))));

        // A user who has seen the welcome and chose Spanish, with nothing else set: the program
        // keeps its files in the default folders.
        const QString config = m_home.filePath(QStringLiteral(".config/Vecinara"));
        QVERIFY(QDir().mkpath(config));
        QFile preferences(config + QStringLiteral("/preferences.json"));
        QVERIFY(preferences.open(QIODevice::WriteOnly));
        preferences.write(R"({"format": 1, "values": {"welcome_shown": {"flag": true},
                              "selected_language": {"text": "es"}}})");
        preferences.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "VECINARA_CONFIG_DIR", "VECINARA_DATA_DIR", "XDG_CONFIG_HOME",
                 "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(
            QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("VECINARA_PLATFORM_HOST"), m_platform.platform);
        env.insert(QStringLiteral("VECINARA_DOCUMENTS_HOST"), m_platform.docs);
        m_program.setProcessEnvironment(env);
        m_program.setWorkingDirectory(m_home.path());
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(program, command.mid(1));
        QVERIFY(m_program.waitForStarted());

        std::optional<X11Windows::Window> window;
        QTRY_VERIFY_WITH_TIMEOUT(
            (window = X11Windows::findByTitle(kTitle)) && window->viewable, 60000);
        m_window = window->id;
        QTRY_VERIFY_WITH_TIMEOUT(m_platform.log().contains(QStringLiteral("GET /es/login")), 60000);
    }

    // What a dock groups with the menu entry, and the icon it shows for the window.
    void theWindowCarriesTheEntrysClassAndIcon()
    {
        QVERIFY(m_window);
        const auto props = run(QStringLiteral("xprop"),
            { QStringLiteral("-id"), QString::number(m_window), QStringLiteral("WM_CLASS"),
                QStringLiteral("_NET_WM_ICON") });
        QVERIFY2(props.exitCode == 0, qPrintable(props.output));
        static const QRegularExpression wmClass(
            QStringLiteral("WM_CLASS\\(STRING\\) = \"[^\"]*\", \"([^\"]*)\""));
        const auto m = wmClass.match(props.output);
        QVERIFY2(m.hasMatch(), qPrintable(props.output));
        const auto entry = DebPackage::desktopEntry(m_root.filePath(kEntry));
        QCOMPARE(m.captured(1), entry.value(QStringLiteral("StartupWMClass")));
        static const QRegularExpression icon(
            QStringLiteral("_NET_WM_ICON\\(CARDINAL\\) =\\s*Icon \\(\\d+ x \\d+\\)"));
        QVERIFY2(icon.match(props.output).hasMatch(), qPrintable(props.output.left(2000)));
    }

    void closingTheWindowEndsTheProgramWithZero()
    {
        QVERIFY(m_window);
        QVERIFY(X11Windows::requestClose(m_window));
        QVERIFY(m_program.waitForFinished(30000));
        QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program.exitCode(), 0);
    }

    // Removing these folders removes all that the program kept for the user.
    void theUsersFilesLieInTheProgramsFolders()
    {
        const QStringList own { QStringLiteral(".config/Vecinara/"),
            QStringLiteral(".local/share/Vecinara/"), QStringLiteral(".cache/Vecinara/"),
            QStringLiteral(".local/state/Vecinara/"),
            // Qt's shader cache, shared by every Qt program of the user
            QStringLiteral(".cache/qtshadercache-") };
        QStringList elsewhere;
        const QStringList files = filesBelow(m_home.path());
        for (const QString &file : files) {
            if (std::none_of(
                    own.begin(), own.end(), [&](const QString &p) { return file.startsWith(p); }))
                elsewhere << file;
        }
        QVERIFY2(elsewhere.isEmpty(), qPrintable(elsewhere.join(QLatin1Char('\n'))));
        // The browser profile is there, not somewhere this test does not look.
        QVERIFY2(files.filter(QStringLiteral(".local/share/Vecinara/navegador/")).size() > 0,
            qPrintable(files.join(QLatin1Char('\n'))));
    }

    void removalLeavesNoFileOfIt()
    {
        QVERIFY(!m_installed.isEmpty());
        const auto purged = dpkg({ QStringLiteral("--purge"), QStringLiteral("vecinara") });
        QVERIFY2(purged.exitCode == 0, qPrintable(purged.output));
        for (const QString &path : std::as_const(m_installed)) {
            const QFileInfo file(path);
            QVERIFY2(!file.exists() && !file.isSymLink(), qPrintable(path));
        }
        // Nothing else either: only the private database and its log remain.
        QStringList left = filesBelow(m_root.path());
        left.removeIf([](const QString &f) {
            return f.startsWith(QLatin1String("var/lib/dpkg/")) || f == QLatin1String("dpkg.log");
        });
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
        QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("usr"))));
    }
};

QTEST_GUILESS_MAIN(TestPackageInstall)
#include "tst_package_install.moc"
