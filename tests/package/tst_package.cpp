// SPDX-License-Identifier: MIT
// The Debian package as a user's system and Debian's tools see it: what it holds, what it
// depends on, and whether its menu entry, its software-centre description and the package itself
// pass their validators.
#include "deb_package.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <filesystem>
#include <optional>

using DebPackage::run;

namespace {

const QString kAppId = QStringLiteral("com.vecinara.Desktop");
// This path and its neighbours are relative to the package's root, without a leading "./" or "/".
// That is the form of the entries in m_listing and also what inTree() expects, so one constant
// serves both for looking up the listing and for opening the unpacked file.
const QString kEntry = QStringLiteral("usr/share/applications/com.vecinara.Desktop.desktop");
const QString kMetainfo = QStringLiteral("usr/share/metainfo/com.vecinara.Desktop.metainfo.xml");
const QString kLauncher = QStringLiteral("usr/bin/vecinara");

QString joinedLines(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// The first element of that name in an XML file, with its text (empty when there is none).
struct XmlElement {
    QString text;
    QXmlStreamAttributes attributes;
};
// Gives nullopt both when the file cannot be opened and when no such element turns up. Malformed
// XML ends the search too, because atEnd() also becomes true after a parse error.
std::optional<XmlElement> firstElement(const QString &file, QLatin1String name)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name) {
            // The attributes are copied before the text is read: readElementText() moves the
            // reader on to the end tag, where they are no longer available.
            XmlElement element { {}, xml.attributes() };
            // Text of nested elements is included because the reader's default is to raise an
            // error at the first child element, and a release entry may well have children.
            element.text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            return element;
        }
    }
    return std::nullopt;
}

} // namespace

// Qt Test runs initTestCase() before the other slots and skips them all when it fails, so they can
// rely on the members it fills. A slot ending in _data supplies the rows for the test of the same
// name, which then runs once for each row.
class TestPackage : public QObject {
    Q_OBJECT

private:
    QString m_deb;
    QTemporaryDir m_tree; // the package's files, unpacked
    QStringList m_listing; // what `dpkg-deb -c` lists, without "./" and link targets
    // Stays empty when the launcher is not a symbolic link, so the tests that build paths from it
    // check it first.
    QString m_programFolder; // where the launcher leads, relative to the package's root

    [[nodiscard]] QString inTree(const QString &path) const { return m_tree.filePath(path); }

    // Asks dpkg-deb for one control field. The exit code is not looked at: standard error is
    // merged into the output, so after a failure the message stands in for the value and shows up
    // in the failed comparison.
    [[nodiscard]] QString field(const QString &name) const
    {
        return run(QStringLiteral("dpkg-deb"), { QStringLiteral("-f"), m_deb, name })
            .output.trimmed();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_deb = DebPackage::path();
        QVERIFY2(!m_deb.isEmpty(), "the test fixture built no package, or more than one");
        QVERIFY(m_tree.isValid());
        const auto unpacked
            = run(QStringLiteral("dpkg-deb"), { QStringLiteral("-x"), m_deb, m_tree.path() });
        QVERIFY2(unpacked.exitCode == 0, qPrintable(unpacked.output));

        const auto listed = run(QStringLiteral("dpkg-deb"), { QStringLiteral("-c"), m_deb });
        QVERIFY2(listed.exitCode == 0, qPrintable(listed.output));
        // Skips the mode, owner, size, date and time columns, then captures the path after "./".
        // The capture is lazy, so it stops before an optional " -> target": "./usr/bin/vecinara ->
        // ../x" yields "usr/bin/vecinara". Folders keep their trailing slash, which
        // holdsOnlyReleaseFiles() uses to tell them from files. A line of any other shape fails
        // the setup instead of being dropped.
        static const QRegularExpression entry(
            QStringLiteral("^\\S+\\s+\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+\\./(.*?)(?: -> .*)?$"));
        for (const QString &line : listed.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const auto m = entry.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            m_listing << m.captured(1);
        }

        const QFileInfo launcher(inTree(kLauncher));
        // symLinkTarget() gives an absolute path inside the temporary tree, and relativeFilePath()
        // takes the tree's own path off again. A link "../lib/app/prog" in usr/bin would give
        // "usr/lib/app", ready to be compared with listing entries. A launcher that is no link is
        // not reported here but by the launcher's own test.
        if (launcher.isSymLink())
            m_programFolder
                = QDir(m_tree.path())
                      .relativeFilePath(QFileInfo(launcher.symLinkTarget()).absolutePath());
    }

    void controlFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name") << QStringLiteral("Package") << QStringLiteral("vecinara");
        QTest::newRow("the build's version")
            << QStringLiteral("Version") << QStringLiteral(VECINARA_VERSION_FULL);
        // The expected value comes from dpkg on the machine running the test, so the package has
        // to be built for that same architecture.
        QTest::newRow("this machine's architecture")
            << QStringLiteral("Architecture")
            << run(QStringLiteral("dpkg"), { QStringLiteral("--print-architecture") })
                   .output.trimmed();
    }

    void controlFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(field(name), expected);
    }

    void theLauncherLeadsToTheProgramInsideThePackage()
    {
        const QFileInfo launcher(inTree(kLauncher));
        QVERIFY2(launcher.isSymLink(), "no link usr/bin/vecinara");
        // Relative, so that it works below any prefix.
        const auto target = QString::fromStdString(
            std::filesystem::read_symlink(launcher.filePath().toStdString()).string());
        QVERIFY2(!target.startsWith(QLatin1Char('/')), qPrintable(target));
        // symLinkTarget() resolves even a relative link to an absolute path. It can therefore
        // locate the program, but not show how the link was written, which is why the raw target
        // was read separately above.
        const QFileInfo program(launcher.symLinkTarget());
        // The slash after the tree's path matters: without it, a target in "/tmp/abc" would pass
        // as lying inside "/tmp/ab".
        QVERIFY2(program.absoluteFilePath().startsWith(m_tree.path() + QLatin1Char('/')),
            qPrintable(target));
        QVERIFY2(program.isFile() && program.isExecutable(), qPrintable(target));
        // The program looks for its data folder beside itself.
        QVERIFY(
            QFileInfo(program.absolutePath() + QStringLiteral("/data/Vecinara/qmldir")).isFile());
    }

    void listsTheReleaseFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("launcher") << kLauncher;
        QTest::newRow("menu entry") << kEntry;
        QTest::newRow("metainfo") << kMetainfo;
        QTest::newRow("scalable icon")
            << QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId);
        QTest::newRow("licence") << QStringLiteral("usr/share/doc/vecinara/copyright");
        QTest::newRow("changelog") << QStringLiteral("usr/share/doc/vecinara/changelog.gz");
        QTest::newRow("manual page") << QStringLiteral("usr/share/man/man1/vecinara.1.gz");
    }

    void listsTheReleaseFiles()
    {
        QFETCH(QString, path);
        // contains() on a string list compares whole entries, so a longer path that merely
        // includes this one does not count.
        QVERIFY2(m_listing.contains(path), qPrintable(joinedLines(m_listing)));
    }

    // The library the program loads with the first print lies beside its logic library, where
    // the program looks for it.
    void holdsThePrintingLibraryBesideTheLogicLibrary()
    {
        // Returns the folder of the first listed file with this name, trailing slash included, or
        // an empty string. The "/" put before the name keeps "xlibfoo.so" from matching
        // "libfoo.so". For "usr/lib/libfoo.so", cutting the 9 characters of the name from 17
        // leaves "usr/lib/".
        const auto carpetaDe = [this](const QString &nombre) -> QString {
            for (const QString &ruta : m_listing)
                if (ruta.endsWith(QLatin1Char('/') + nombre))
                    return ruta.left(ruta.size() - nombre.size());
            return {};
        };
        const QString logica = carpetaDe(QStringLiteral("libvecinara_core.so"));
        // Without this check, two absent libraries would both give an empty folder and the
        // comparison below would pass.
        QVERIFY2(!logica.isEmpty(), qPrintable(joinedLines(m_listing)));
        QCOMPARE(carpetaDe(QStringLiteral("libvecinara_printing.so")), logica);
    }

    // The spelling of the text fields: each language's dictionary beside the program, where the
    // browser looks for it.
    void holdsTheSpellingDictionariesBesideTheProgram_data()
    {
        QTest::addColumn<QString>("dictionary");
        for (const char *name : { "es_ES", "en_US", "it_IT" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void holdsTheSpellingDictionariesBesideTheProgram()
    {
        QFETCH(QString, dictionary);
        QVERIFY(!m_programFolder.isEmpty());
        const QString path
            = m_programFolder + QStringLiteral("/qtwebengine_dictionaries/%1.bdic").arg(dictionary);
        QVERIFY2(m_listing.contains(path), qPrintable(joinedLines(m_listing)));
        // The listing shows only that the entry exists; the unpacked file shows that it has
        // content.
        QVERIFY(QFileInfo(inTree(path)).size() > 0);
    }

    void iconsAtEverySize_data()
    {
        QTest::addColumn<int>("size");
        for (int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 })
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }

    void iconsAtEverySize()
    {
        QFETCH(int, size);
        // The first arg() replaces both occurrences of %1, so size 48 gives the folder "48x48",
        // and the second fills in the application's id.
        const QString path
            = QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId);
        QVERIFY2(m_listing.contains(path), qPrintable(path));
        const QImage icon(inTree(path));
        // An image that could not be loaded has size 0x0 and fails here, before its pixels are
        // read at coordinates it would not have.
        QCOMPARE(icon.size(), QSize(size, size));
        // Transparent corners around the round badge, not a filled square.
        QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
        QVERIFY(icon.pixelColor(size / 2, size / 2).alpha() == 255);
    }

    void holdsOnlyReleaseFiles()
    {
        QVERIFY(!m_programFolder.isEmpty());
        // An entry ending in "/" allows everything below that folder; one without it, such as the
        // launcher, allows just that exact path. A new install location has to be added here.
        const QStringList allowed { kLauncher, m_programFolder + QLatin1Char('/'),
            QStringLiteral("usr/share/applications/"), QStringLiteral("usr/share/metainfo/"),
            QStringLiteral("usr/share/icons/hicolor/"), QStringLiteral("usr/share/doc/vecinara/"),
            QStringLiteral("usr/share/man/man1/") };
        // Applied to files in allowed folders as well, since test programs and samples could land
        // beside the real program. It matches anywhere in the path, so a release file with
        // "sample" or "bench" in its name would also be reported.
        static const QRegularExpression development(
            QStringLiteral("sample|tst_|bench|/tests?/|_qml_static|test_module"));
        // Offending paths are collected first so that one failure names all of them.
        QStringList stray;
        for (const QString &path : std::as_const(m_listing)) {
            if (path.endsWith(QLatin1Char('/')))
                continue; // folders
            const bool underAllowed
                = std::any_of(allowed.begin(), allowed.end(), [&](const QString &a) {
                      return a.endsWith(QLatin1Char('/')) ? path.startsWith(a) : path == a;
                  });
            if (!underAllowed || development.match(path).hasMatch())
                stray << path;
        }
        QVERIFY2(stray.isEmpty(), qPrintable(joinedLines(stray)));
    }

    void validatorsAcceptTheDesktopFiles_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("menu entry")
            << QStringLiteral("desktop-file-validate") << QStringList { inTree(kEntry) };
        // With --no-net the validator does not check the URLs online, so the result does not
        // depend on a connection.
        QTest::newRow("metainfo") << QStringLiteral("appstreamcli")
                                  << QStringList { QStringLiteral("validate"),
                                         QStringLiteral("--no-net"), inTree(kMetainfo) };
    }

    void validatorsAcceptTheDesktopFiles()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        const auto result = run(program, arguments);
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    }

    void theEntryNamesWhatThePackageHolds()
    {
        const auto entry = DebPackage::desktopEntry(inTree(kEntry));
        const QStringList command = DebPackage::execCommand(entry.value(QStringLiteral("Exec")));
        // first() below needs a non-empty list. A missing entry file or Exec key ends up here as
        // an empty command.
        QVERIFY(!command.isEmpty());
        // The command is looked up under usr/bin, so Exec must hold a bare program name: "vecinara
        // %U" becomes "usr/bin/vecinara", while an absolute path would not be found.
        QVERIFY2(m_listing.contains(QStringLiteral("usr/bin/") + command.first()),
            qPrintable(entry.value(QStringLiteral("Exec"))));
        const QString icon = entry.value(QStringLiteral("Icon"));
        QVERIFY2(m_listing.contains(
                     QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(icon)),
            qPrintable(icon));
        QVERIFY(!entry.value(QStringLiteral("StartupWMClass")).isEmpty());

        // The software centre launches what the menu entry describes.
        const auto launchable = firstElement(inTree(kMetainfo), QLatin1String("launchable"));
        QVERIFY(launchable);
        QCOMPARE(QStringLiteral("usr/share/applications/") + launchable->text, kEntry);
    }

    // A version bump that forgets the release notes fails here, not in a software centre.
    void theNewestReleaseIsThisVersion()
    {
        // The first release element in file order is taken as the newest, so a new release has to
        // be added at the top of the list.
        const auto newest = firstElement(inTree(kMetainfo), QLatin1String("release"));
        QVERIFY(newest);
        QCOMPARE(newest->attributes.value(QLatin1String("version")).toString(),
            QStringLiteral(VECINARA_VERSION));

        // The changelog is unpacked into a scratch file because dpkg-parsechangelog is given a
        // file name to read.
        QTemporaryDir scratch;
        const QString changelog = scratch.filePath(QStringLiteral("changelog"));
        const auto unzipped = run(QStringLiteral("gzip"),
            { QStringLiteral("-dc"),
                inTree(QStringLiteral("usr/share/doc/vecinara/changelog.gz")) });
        QCOMPARE(unzipped.exitCode, 0);
        QFile out(changelog);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(unzipped.output.toUtf8());
        // Closing flushes the buffered text to disk before another process reads the file.
        out.close();
        const auto version = run(QStringLiteral("dpkg-parsechangelog"),
            { QStringLiteral("-l"), changelog, QStringLiteral("-S"), QStringLiteral("Version") });
        QVERIFY2(version.exitCode == 0, qPrintable(version.output));
        QCOMPARE(version.output.trimmed(), QStringLiteral(VECINARA_VERSION_FULL));
    }

    // The QML modules are loaded at run time, so no tool finds them in the binaries: every
    // module the screens import must come from a package that this one depends on.
    void dependsOnTheQmlModulesItImports()
    {
        const QString qtQml = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
        const auto scanned = run(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)
                + QStringLiteral("/qmlimportscanner"),
            { QStringLiteral("-rootPath"),
                qEnvironmentVariable("VECINARA_SOURCE_DIR") + QStringLiteral("/app"),
                QStringLiteral("-importPath"), qtQml });
        QVERIFY2(scanned.exitCode == 0, qPrintable(scanned.output));
        // The scanner may warn before its JSON.
        const QJsonArray imports = QJsonDocument::fromJson(
            scanned.output.mid(scanned.output.indexOf(QLatin1Char('['))).toUtf8())
                                       .array();
        QStringList qmldirs;
        for (const QJsonValue &import : imports) {
            const QString qmldir = import.toObject().value(QLatin1String("path")).toString()
                + QStringLiteral("/qmldir");
            // Keeps just the modules found in Qt's own import folder. An import without a path
            // becomes "/qmldir" and drops out here, as do modules located elsewhere.
            if (qmldir.startsWith(qtQml) && QFileInfo::exists(qmldir))
                qmldirs << qmldir;
        }
        // Guards against a scan that found next to nothing, which would leave no packages to
        // require and let the test pass without checking anything.
        QVERIFY2(qmldirs.size() > 3, qPrintable(scanned.output));

        const auto owners
            = run(QStringLiteral("dpkg"), QStringList { QStringLiteral("-S") } + qmldirs);
        // dpkg -S fails when a path belongs to no package, so this test needs a Qt that was
        // installed from Debian packages.
        QVERIFY2(owners.exitCode == 0, qPrintable(owners.output));
        // Each line reads "package: path" or "package:arch: path"; the part before the first colon
        // is the name in both cases. The set merges modules that share a package.
        QSet<QString> needed;
        for (const QString &line : owners.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            needed.insert(line.section(QLatin1Char(':'), 0, 0).trimmed());

        // Reduces the field to bare names: "liba (>= 1.2), libb | libc" becomes liba, libb and
        // libc. Each alternative counts as a dependency, and version limits are ignored.
        QSet<QString> depends;
        for (const QString &alternatives : field(QStringLiteral("Depends")).split(QLatin1Char(',')))
            for (const QString &dep : alternatives.split(QLatin1Char('|')))
                depends.insert(dep.trimmed().section(QLatin1Char(' '), 0, 0));
        const QSet<QString> missing = needed - depends;
        QVERIFY2(missing.isEmpty(),
            qPrintable(QStringList(missing.begin(), missing.end()).join(QStringLiteral(", "))));
    }

    // Every dependency names a real Debian package that this system has or could install.
    void aptCouldInstallIt()
    {
        // --simulate only works out what would be done, so nothing is installed.
        const auto simulated = run(QStringLiteral("apt-get"),
            { QStringLiteral("install"), QStringLiteral("--simulate"), QStringLiteral("--quiet"),
                m_deb });
        QVERIFY2(simulated.exitCode == 0, qPrintable(simulated.output));
        // The exit code alone would also be zero if there were nothing to install. The space after
        // the name keeps a package whose name merely begins with "vecinara" from matching.
        QVERIFY2(simulated.output.contains(QStringLiteral("Inst vecinara ")),
            qPrintable(simulated.output));
    }

    void lintianFindsNoErrorOrWarning()
    {
        // --fail-on makes lintian's exit code reflect errors and warnings; tags of lower severity
        // appear in its output without failing the test.
        const auto result = run(QStringLiteral("lintian"),
            { QStringLiteral("--fail-on"), QStringLiteral("error,warning"), m_deb });
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    }
};

// Creates a QCoreApplication, so the tests need no display; QImage works without a GUI
// application.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
