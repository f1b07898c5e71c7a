// SPDX-License-Identifier: MIT
// The real platform services as the program registers them.
#include "core/build_settings.h"
#include "core/services.h"
#include "support/fakes.h"

#include <QCoreApplication>
#include <QTest>

class TestServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The user's own preferences file is never opened here.
    void initTestCase()
    {
        Services::Slot<PreferencesStore>::set(std::make_unique<MemoryPreferences>());
    }

    void cleanup()
    {
        QCoreApplication::setApplicationVersion(QString());
        Services::Slot<PackageInfo>::reset();
    }

    // The host hands over the version its executable states (on Windows its version block);
    // a host that states none leaves the version the library was built as.
    void theProgramsVersionIsTheOneTheHostStates_data()
    {
        QTest::addColumn<QString>("stated");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::newRow("stated") << QStringLiteral("2.0.0+99") << QStringLiteral("2.0.0")
                                << QStringLiteral("99");
        QTest::newRow("none stated")
            << QString() << BuildSettings::versionFull().section(u'+', 0, 0)
            << BuildSettings::versionFull().section(u'+', 1, 1);
    }

    void theProgramsVersionIsTheOneTheHostStates()
    {
        QFETCH(QString, stated);
        QFETCH(QString, version);
        QFETCH(QString, build);
        QCoreApplication::setApplicationVersion(stated);
        Services::registerPlatformServices();
        const PackageInfo *info = Services::packageInfo();
        QVERIFY(info);
        QCOMPARE(info->version(), version);
        QCOMPARE(info->buildNumber(), build);
        QVERIFY(!build.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
