// SPDX-License-Identifier: MIT
// The count on the program's icon as the docks hear it, on a private session bus: once per
// change, none for a mark without a number, and taken away at the end.
#include "engine/engine.h"
#include "linux/launcher_entry.h"
#include "support/bus_privado.h"

#include <QDBusConnection>
#include <QTest>
#include <QVariantMap>

class TestLauncherEntry : public QObject {
    Q_OBJECT

public:
    QList<QPair<QString, QVariantMap>> updates;

public Q_SLOTS:
    void updated(const QString &application, const QVariantMap &properties)
    {
        updates.append({ application, properties });
    }

private Q_SLOTS:
    void eachChangeOnce()
    {
        BusPrivado bus;
        QVERIFY(bus.iniciar());
        QDBusConnection dock = QDBusConnection::connectToBus(bus.direccion, QStringLiteral("dock"));
        QVERIFY(
            dock.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                QStringLiteral("Update"), this, SLOT(updated(QString, QVariantMap))));
        {
            LauncherEntry entry(
                QDBusConnection::connectToBus(bus.direccion, QStringLiteral("program")));
            entry.show(0);
            entry.show(3);
            entry.show(3);
            entry.show(engine::kBadgeMark);
            entry.show(120);
        }
        const auto shown = [this](qsizetype i) {
            const QVariantMap &p = updates.at(i).second;
            return p.value(QStringLiteral("count-visible")).toBool()
                ? p.value(QStringLiteral("count")).toLongLong()
                : 0;
        };
        // 3, nothing for the mark, 120, and nothing once the program goes.
        QTRY_COMPARE(updates.size(), 4);
        QCOMPARE(updates.at(0).first, QStringLiteral("application://com.vecinara.Desktop.desktop"));
        QCOMPARE(shown(0), 3);
        QCOMPARE(shown(1), 0);
        QCOMPARE(shown(2), 120);
        QCOMPARE(shown(3), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        QDBusConnection::disconnectFromBus(QStringLiteral("dock"));
    }
};

QTEST_GUILESS_MAIN(TestLauncherEntry)
#include "tst_launcher_entry.moc"
