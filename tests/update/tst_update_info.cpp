// SPDX-License-Identifier: MIT
// The release record: notes by language, the installer's file name, the statement its publisher
// signs and the release's page.
#include "update/update_info.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Builds small JSON manifests and checks what UpdateInfo makes of them: notes, file name, signed
// statement and page. This helper serves the notes and file name tests. It pastes both arguments
// in unescaped, so `notes` must already be a valid JSON value and `url` must hold no quotes or
// backslashes. The statement and page tests assemble their own manifests, because they vary other
// fields.
UpdateInfo conNotas(const QByteArray &notes, const QString &url = QStringLiteral("https://x.test/a.exe"))
{
    const QByteArray manifest = R"({"build": 2, "notes": )" + notes
        + R"(, "platforms": {"linux": {"url": ")" + url.toUtf8() + R"("}}})";
    // value() throws when the manifest is not accepted, so callers must pass one that can be read.
    const auto info = UpdateInfo::fromJson(QJsonDocument::fromJson(manifest).toVariant().toMap(), QStringLiteral("linux"));
    return info.value();
}

} // namespace

// Qt Test runs each private slot once per row of the slot with the same name plus `_data`. QFETCH
// finds columns by name and type, so renaming a slot or changing a column means changing both
// halves.
class TestUpdateInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void notesFollowTheLanguageThenSpanishThenEnglish_data()
    {
        QTest::addColumn<QByteArray>("notes");
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("expected"); // empty: none
        // Inside the raw string `\n` is a JSON escape. It becomes a real line break when parsed,
        // and is then trimmed along with the leading space.
        QTest::newRow("own language") << QByteArray(R"({"es":"Hola","it":" Ciao\n"})") << "it" << "Ciao";
        QTest::newRow("only es, asked it") << QByteArray(R"({"es":"Hola"})") << "it" << "Hola";
        QTest::newRow("only en, asked it") << QByteArray(R"({"en":"Hello"})") << "it" << "Hello";
        QTest::newRow("es before en") << QByteArray(R"({"en":"Hello","es":"Hola"})") << "it" << "Hola";
        // An entry that exists but is blank ends the search: the result is none, not the Spanish
        // text.
        QTest::newRow("blank own entry") << QByteArray(R"({"it":"   ","es":"Hola"})") << "it" << "";
        QTest::newRow("only blank it") << QByteArray(R"({"it":"  \t "})") << "it" << "";
        QTest::newRow("none") << QByteArray(R"({"fr":"Salut"})") << "it" << "";
        QTest::newRow("not an object") << QByteArray(R"("Hola")") << "es" << "";
        // The JSON number goes through a QVariant, so 5 comes out as the text "5".
        QTest::newRow("number in text form") << QByteArray(R"({"es":5})") << "es" << "5";
        QTest::newRow("line breaks kept") << QByteArray(R"({"es":"a\nb"})") << "es" << "a\nb";
    }

    void notesFollowTheLanguageThenSpanishThenEnglish()
    {
        QFETCH(QByteArray, notes);
        QFETCH(QString, idioma);
        QFETCH(QString, expected);
        const std::optional<QString> got = conNotas(notes).notasPara(idioma);
        QCOMPARE(got.value_or(QString()), expected);
        // value_or turns none into an empty string, so the comparison above cannot tell the two
        // apart. This one demands that blank notes come back as none.
        QCOMPARE(got.has_value(), !expected.isEmpty());
    }

    void longNotesAreCutWithAnEllipsis_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("expected");
        const QString a10k(UpdateInfo::kNotasMaximas, QLatin1Char('a'));
        // This character lies outside the 16-bit range, so it takes two QString units (a surrogate
        // pair).
        const QString cara = QString::fromUcs4(U"\U0001F600", 1);
        const QString elipsis(QChar(0x2026));
        QTest::newRow("at the limit") << a10k << a10k;
        // The ellipsis comes on top of the limit: the result is kNotasMaximas characters plus one.
        QTest::newRow("one more") << a10k + QStringLiteral("b") << a10k + elipsis;
        QTest::newRow("blanks around do not count")
            << QStringLiteral("  \n") + a10k + QStringLiteral(" \n") << a10k;
        // The pair is the last character that fits, although its second unit lies one past the
        // limit. A cut counted in QString units would leave half a pair before the ellipsis.
        QTest::newRow("a pair at the cut stays whole")
            << a10k.left(UpdateInfo::kNotasMaximas - 1) + cara + QStringLiteral("zz")
            << a10k.left(UpdateInfo::kNotasMaximas - 1) + cara + elipsis;
        // Twice the limit in QString units, yet exactly the limit in characters, so nothing is
        // cut.
        QTest::newRow("pairs count as one") << QString(cara).repeated(UpdateInfo::kNotasMaximas)
                                            << QString(cara).repeated(UpdateInfo::kNotasMaximas);
    }

    void longNotesAreCutWithAnEllipsis()
    {
        QFETCH(QString, notes);
        QFETCH(QString, expected);
        // QJsonDocument does the escaping, since the rows hold real line breaks and conNotas
        // pastes its argument as it is.
        const QByteArray json = QJsonDocument(
            QJsonObject { { QStringLiteral("es"),
                notes } }).toJson(QJsonDocument::Compact);
        QCOMPARE(conNotas(json).notasPara(QStringLiteral("es")).value(), expected);
    }

    void theFileNameNeverLeavesTheFolder_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "https://x.test/d/Vecinara-1.0.3.exe?x=1" << "Vecinara-1.0.3.exe";
        QTest::newRow("escapes decoded") << "https://x.test/d/Vecinara%20Setup.exe" << "Vecinara Setup.exe";
        // `%5C` decodes to a backslash, which must count as a separator on any system; only what
        // follows the last one is kept.
        QTest::newRow("backslash") << "https://x.test/d/..%5C..%5Cevil.exe" << "evil.exe";
        QTest::newRow("encoded slash") << "https://x.test/d/..%2F..%2Fevil.sh" << "evil.sh";
        // Nothing follows the last slash, so the fixed fallback name is used.
        QTest::newRow("trailing slash") << "https://x.test/d/" << "vecinara-update";
        QTest::newRow("no path") << "https://x.test" << "vecinara-update";
        // `%2E%2E` becomes `..` once decoded, so the check for dot names has to come after
        // decoding.
        QTest::newRow("dot dot") << "https://x.test/d/%2E%2E" << "vecinara-update";
        QTest::newRow("dot") << "https://x.test/d/." << "vecinara-update";
    }

    void theFileNameNeverLeavesTheFolder()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(conNotas("{}", url).nombreFichero(), expected);
    }

    // What the publisher signs: one line each for the platform, the build, the size and the
    // digest (in lower case), in that order; nothing without a size or a digest that can be one.
    void theStatementHoldsWhatThePublisherSigns_data()
    {
        // The text is pasted straight after the url value, so it must begin with a comma.
        QTest::addColumn<QByteArray>("campos"); // of the "linux" entry, after its url
        QTest::addColumn<QByteArray>("esperada"); // empty: none
        const QByteArray digest(64, 'a');
        const QByteArray declarada = "vecinara-release 1\nplatform linux\nbuild 14\nsize 300\n"
                                     "sha256 "
            + digest + "\n";
        QTest::newRow("all fields")
            << QByteArray(", \"size\": 300, \"sha256\": \"" + digest + "\"") << declarada;
        // The expected statement keeps the lower-case digest: the same bytes must result however
        // the manifest spells it.
        QTest::newRow("the digest in upper case")
            << QByteArray(", \"size\": 300, \"sha256\": \"" + digest.toUpper() + "\"") << declarada;
        QTest::newRow("no size") << QByteArray(", \"sha256\": \"" + digest + "\"") << QByteArray();
        QTest::newRow("a size below 0")
            << QByteArray(", \"size\": -1, \"sha256\": \"" + digest + "\"") << QByteArray();
        QTest::newRow("no digest") << QByteArray(", \"size\": 300") << QByteArray();
        QTest::newRow("a digest too short")
            << QByteArray(", \"size\": 300, \"sha256\": \"" + digest.left(63) + "\"")
            << QByteArray();
        // Still 64 characters long, so only the check on the digits can turn it down.
        QTest::newRow("a digest that is not hexadecimal")
            << QByteArray(", \"size\": 300, \"sha256\": \"" + digest.left(63) + "g\"")
            << QByteArray();
        // `\\n` reaches the JSON as an escape and is parsed into a real line break after 64 good
        // digits. A pattern ending in `$` could let it through, and the statement would gain a
        // line.
        QTest::newRow("a line break after the digest")
            << QByteArray(", \"size\": 300, \"sha256\": \"" + digest + "\\n\"") << QByteArray();
    }

    void theStatementHoldsWhatThePublisherSigns()
    {
        QFETCH(QByteArray, campos);
        QFETCH(QByteArray, esperada);
        const QByteArray manifest
            = "{\"build\": 14, \"platforms\": {\"linux\": {\"url\": \"https://x.test/a.deb\""
            + campos + "}}}";
        const auto info = UpdateInfo::fromJson(
            QJsonDocument::fromJson(manifest).toVariant().toMap(), QStringLiteral("linux"));
        // Stops here with the manifest in the message, before `info` is dereferenced below.
        QVERIFY2(info, manifest.constData());
        QCOMPARE(info->declaracion().value_or(QByteArray()), esperada);
    }

    // The page handed to the browser is a web address or nothing; any other type of field makes
    // the manifest malformed like every other field.
    void thePageIsAWebAddressOrNothing_data()
    {
        // Raw JSON for the field, quotes included; an empty value leaves the field out altogether,
        // unlike `null`.
        QTest::addColumn<QByteArray>("pagina");
        // Whether the manifest as a whole is accepted. An unusable address only loses the page,
        // while a wrong type loses the whole record.
        QTest::addColumn<bool>("leido");
        QTest::addColumn<QString>("esperada"); // empty: none
        QTest::newRow("https") << QByteArray("\"https://app.example/descargas/1.0.3\"") << true
                               << "https://app.example/descargas/1.0.3";
        QTest::newRow("http on loopback") << QByteArray("\"http://127.0.0.1:8470/downloads/\"")
                                          << true << "http://127.0.0.1:8470/downloads/";
        QTest::newRow("absent") << QByteArray() << true << "";
        QTest::newRow("null") << QByteArray("null") << true << "";
        QTest::newRow("a script") << QByteArray("\"javascript:alert(1)\"") << true << "";
        QTest::newRow("a file") << QByteArray("\"file:///etc/passwd\"") << true << "";
        QTest::newRow("another scheme") << QByteArray("\"vecinara-updater://run\"") << true << "";
        QTest::newRow("a path alone") << QByteArray("\"/downloads/\"") << true << "";
        QTest::newRow("empty") << QByteArray("\"\"") << true << "";
        QTest::newRow("a number") << QByteArray("12") << false << "";
        QTest::newRow("an object")
            << QByteArray("{\"url\": \"https://app.example/\"}") << false << "";
    }

    void thePageIsAWebAddressOrNothing()
    {
        QFETCH(QByteArray, pagina);
        QFETCH(bool, leido);
        QFETCH(QString, esperada);
        // For `12` this gives `"page": 12, ` ahead of the platforms; the trailing comma belongs to
        // the optional part, so the JSON stays valid without it.
        const QByteArray manifest = "{\"build\": 14, "
            + (pagina.isEmpty() ? QByteArray() : "\"page\": " + pagina + ", ")
            + "\"platforms\": {\"linux\": {\"url\": \"https://x.test/a.deb\"}}}";
        const auto info = UpdateInfo::fromManifest(manifest, "application/json");
        QCOMPARE(info.has_value(), leido);
        // A rejected manifest has no record to ask for a page.
        if (info)
            QCOMPARE(info->page().value_or(QUrl()).toString(), esperada);
    }
};

// Runs without a GUI application, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestUpdateInfo)
#include "tst_update_info.moc"
