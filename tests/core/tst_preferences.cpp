// SPDX-License-Identifier: MIT
#include "core/json_preferences_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Runs JsonPreferencesStore against real files, each test in a temporary folder of its own that
// vanishes with it. To prove that a value reached the disk, tests read it through a second store
// opened on the same folder, since the first might answer from memory. A read tells apart a value
// that is present, one that is absent and one of the wrong type, while a write only tells whether
// it succeeded. The later tests damage the file or block its path, then check what survives.
class TestPreferences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesKeepTheirTypesAcrossRestarts()
    {
        QTemporaryDir dir;
        {
            // The inner block ends this store before the folder is opened again, so the values
            // below can only come from the file.
            JsonPreferencesStore store(dir.path());
            QVERIFY(store.setText(QStringLiteral("selected_language"), QStringLiteral("it")));
            QVERIFY(store.setFlag(QStringLiteral("welcome_shown"), true));
            // This is 2^53 + 1, the first whole number a double cannot hold; it would come back
            // ending in 992.
            QVERIFY(store.setInteger(QStringLiteral("update_snooze_until"), 9'007'199'254'740'993LL));
            QVERIFY(store.setText(QStringLiteral("auth_token"), QStringLiteral("x")));
            QVERIFY(store.remove(QStringLiteral("auth_token")));
        }
        JsonPreferencesStore reopened(dir.path());
        QCOMPARE(reopened.text(QStringLiteral("selected_language")).value, QStringLiteral("it"));
        QVERIFY(reopened.flag(QStringLiteral("welcome_shown")).present());
        QCOMPARE(reopened.flag(QStringLiteral("welcome_shown")).value, true);
        // Past 2^53: a plain JSON number would have lost the last digit.
        QCOMPARE(reopened.integer(QStringLiteral("update_snooze_until")).value, 9'007'199'254'740'993LL);
        QVERIFY(!reopened.text(QStringLiteral("auth_token")).present());
        // A removed key reads as absent, which is a different answer from a value of the wrong
        // type.
        QVERIFY(!reopened.text(QStringLiteral("auth_token")).wrongType());
    }

    // The program's window and the application keep their preferences in one file, each with
    // a store of its own: neither write loses the other's keys.
    void twoStoresOfOneFileKeepEachOthersKeys()
    {
        QTemporaryDir dir;
        JsonPreferencesStore aplicacion(dir.path());
        QVERIFY(aplicacion.setText(QStringLiteral("selected_language"), QStringLiteral("it")));
        JsonPreferencesStore ventana(dir.path());
        QVERIFY(ventana.setText(QStringLiteral("window_placement"), QStringLiteral("{}")));
        // This store was opened before window_placement existed. If it wrote back only what it
        // knew from then, the window's key would be lost here.
        QVERIFY(aplicacion.setFlag(QStringLiteral("welcome_shown"), true));
        // Removing a key that was never set counts as success.
        QVERIFY(aplicacion.remove(QStringLiteral("auth_token")));
        QVERIFY(ventana.setText(QStringLiteral("window_placement"), QStringLiteral("{\"x\":1}")));
        JsonPreferencesStore reopened(dir.path());
        QCOMPARE(reopened.text(QStringLiteral("selected_language")).value, QStringLiteral("it"));
        QCOMPARE(reopened.flag(QStringLiteral("welcome_shown")).value, true);
        QCOMPARE(
            reopened.text(QStringLiteral("window_placement")).value, QStringLiteral("{\"x\":1}"));
    }

    void aValueOfAnotherTypeReadsAsAnError()
    {
        QTemporaryDir dir;
        JsonPreferencesStore store(dir.path());
        // Nothing is converted on reading: the text "14" is no integer, and the integer 1 is no
        // flag.
        QVERIFY(store.setText(QStringLiteral("update_skipped_build"), QStringLiteral("14")));
        QVERIFY(store.setInteger(QStringLiteral("welcome_shown"), 1));
        QVERIFY(store.integer(QStringLiteral("update_skipped_build")).wrongType());
        QVERIFY(store.flag(QStringLiteral("welcome_shown")).wrongType());
        // Other keys are unaffected.
        QVERIFY(store.setFlag(QStringLiteral("x"), false));
        QVERIFY(store.flag(QStringLiteral("x")).present());
    }

    void handEditedEntriesOfTheWrongShapeAreErrorsForTheirKeyOnly()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("preferences.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An entry is an object that names its type, with integers held as text. Reading 12abc
        // must not stop at the digits and return 12, and the number 7 must not become the text
        // "7".
        file.write(R"({"format":1,"values":{"selected_language":{"text":7},
                      "update_snooze_until":{"integer":"12abc"},"welcome_shown":{"flag":true}}})");
        file.close();
        JsonPreferencesStore store(dir.path());
        QVERIFY(store.text(QStringLiteral("selected_language")).wrongType());
        QVERIFY(store.integer(QStringLiteral("update_snooze_until")).wrongType());
        QCOMPARE(store.flag(QStringLiteral("welcome_shown")).value, true);
    }

    void anUnparsableFileIsSetAsideNotOverwritten()
    {
        QTemporaryDir dir;
        // The document breaks off inside a string, so no JSON parser can complete it.
        const QByteArray garbage = "{\"values\": {\"selected_language\": {\"te";
        {
            // The block closes the file, which flushes the bytes before the store looks for them.
            QFile file(dir.filePath(QStringLiteral("preferences.json")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        JsonPreferencesStore store(dir.path());
        QVERIFY(!store.text(QStringLiteral("selected_language")).present());
        QVERIFY(!store.setAsidePath().isEmpty());
        QFile setAside(store.setAsidePath());
        QVERIFY(setAside.open(QIODevice::ReadOnly));
        // The damaged bytes have to survive unchanged, so that they can still be recovered by
        // hand.
        QCOMPARE(setAside.readAll(), garbage);
        // The store works on as if it had been empty.
        QVERIFY(store.setText(QStringLiteral("selected_language"), QStringLiteral("en")));
        QCOMPARE(JsonPreferencesStore(dir.path()).text(QStringLiteral("selected_language")).value,
                 QStringLiteral("en"));
    }

    void writesReplaceTheFileWholeAndLeaveNoTemporaryFiles()
    {
        QTemporaryDir dir;
        JsonPreferencesStore store(dir.path());
        for (int i = 0; i < 20; ++i)
            QVERIFY(store.setInteger(QStringLiteral("n"), i));
        // Hidden files are listed as well, since a leftover temporary file may have a name that
        // starts with a dot.
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files, QStringList{QStringLiteral("preferences.json")});
        // The loop ends at i = 19, so the last of the twenty writes is the one that stays.
        QCOMPARE(JsonPreferencesStore(dir.path()).integer(QStringLiteral("n")).value, 19);
    }

    void anUnwritableLocationFailsWritesAndKeepsTheStoredValue()
    {
        QTemporaryDir dir;
        // A folder below a regular file can never be created, whoever runs the test.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        JsonPreferencesStore store(dir.filePath(QStringLiteral("blocker/Vecinara")));
        QVERIFY(!store.setText(QStringLiteral("selected_language"), QStringLiteral("it")));
        // The value that could not be written is not kept in memory either; otherwise it would
        // seem stored until the next start.
        QVERIFY(!store.text(QStringLiteral("selected_language")).present());
    }

    void aFailedWriteLeavesTheOldFileIntact()
    {
        QTemporaryDir dir;
        JsonPreferencesStore store(dir.path());
        QVERIFY(store.setText(QStringLiteral("selected_language"), QStringLiteral("es")));
        // Replace the file by a folder of the same name: the rename that completes a write fails.
        const QString path = store.filePath();
        // Moves the good file out of the way so that it can be put back and read at the end.
        QFile::rename(path, path + QStringLiteral(".keep"));
        QVERIFY(QDir().mkpath(path));
        QVERIFY(!store.setText(QStringLiteral("selected_language"), QStringLiteral("it")));
        // The path is a folder at this moment, so the answer comes from what the store holds, and
        // the failed write must not have changed that.
        QCOMPARE(store.text(QStringLiteral("selected_language")).value, QStringLiteral("es"));
        // The folder has to go first, because QFile::rename does not replace something that
        // already has the new name.
        QVERIFY(QDir(path).removeRecursively());
        QFile::rename(path + QStringLiteral(".keep"), path);
        QCOMPARE(JsonPreferencesStore(dir.path()).text(QStringLiteral("selected_language")).value,
                 QStringLiteral("es"));
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
