// SPDX-License-Identifier: MIT
// Whether a release is offered: the manifest rules, served by a real local server.
#include "core/build_settings.h"
#include "fixtures.h"
#include "support/test_http_server.h"
#include "update/update_http_client.h"
#include "update/update_info.h"
#include "update/update_rules.h"
#include "update/update_service.h"

#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

namespace {

// Serves as the key for the scripted answers and for the hit counts, and
// theRequestAsksPastEveryCache compares the requested path with it. If the service asked for
// another path, the tests that expect an offer would fail.
const QString kRuta = QStringLiteral("/downloads/latest.json");

QByteArray manifiesto(const QByteArray &top, const QByteArray &plataforma = "\"url\": \"http://x.test/a.sh\"")
{
    QByteArray m = "{" + top;
    // The separator goes in only after some top fields. A comma straight after the opening brace
    // would make the JSON invalid, and the manifest would be refused for the wrong reason.
    if (!top.isEmpty())
        m += ", ";
    return m + "\"platforms\": {\"linux\": {" + plataforma + "}}}";
}

// Records the addresses asked for and has the test's server answer them, whatever host they
// name: as a name that resolves to that server would.
class ClienteQueAnota final : public UpdateHttpClient {
public:
    // Takes the port of a server that is already listening, since each request is redirected to
    // that port.
    explicit ClienteQueAnota(quint16 puerto)
        : m_puerto(puerto)
    {
    }
    QList<QUrl> pedidas;
    [[nodiscard]] QNetworkReply *get(const QUrl &url, const Headers &headers = {}) override
    {
        // Recorded before the address is changed, so the list shows the host the service really
        // asked for and not 127.0.0.1.
        pedidas.append(url);
        // Host and port are replaced on a copy, while path and query stay as they were. The
        // scripted answer for the path is therefore found, and the original name is never looked
        // up.
        QUrl aqui = url;
        aqui.setHost(QStringLiteral("127.0.0.1"));
        aqui.setPort(m_puerto);
        QNetworkRequest peticion(aqui);
        for (const auto &[nombre, valor] : headers)
            peticion.setRawHeader(nombre, valor);
        // The manager is a member because Qt makes it the parent of its replies: a manager local
        // to this method would destroy the reply on return. The reply lives at most as long as
        // this client.
        return m_red.get(peticion);
    }

private:
    quint16 m_puerto;
    QNetworkAccessManager m_red;
};

} // namespace

// Each test scripts an answer on m_server, runs a check through comprobar() or resultado(), and
// compares what came back. The helpers build a new UpdateService every time, so a snooze or skip
// reaches a later check through the preferences in m_env and not through the service object. Time
// comes from m_env's clock, which the tests advance by hand, while the network limits run in real
// time.
class TestUpdateCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so no stored choice,
    // scripted answer or request count passes from one row to the next.
    void init()
    {
        m_env = std::make_unique<EntornoActualizacion>();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        // Set after listen(), when the server's address is settled. Tests that point the variable
        // at another host need not restore it, because the next init() writes it again.
        qputenv("VECINARA_PLATFORM_HOST", m_server->origin().toUtf8());
    }

    // Runs after a failed row too, and takes things down in the reverse order of init().
    void cleanup()
    {
        m_server.reset();
        m_env.reset();
    }

    // Each row gives one answer, one installed version and whether an offer is due. The result is
    // a single yes or no and doesn't say which rule refused, so a refused row should differ from
    // an acceptable manifest in one thing only.
    void manifestRules_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("offered");

        // The accepted baseline: build 14 against an installed 1.0.2+13, where the number after
        // the plus sign is the installed build. The status rows reuse it, so there the status
        // alone can be the cause of a refusal.
        const QByteArray ok = manifiesto("\"build\": 14, \"version\": \"1.0.3\"");
        const QByteArray js = "application/json";
        const QString v13 = QStringLiteral("1.0.2+13");
        QTest::newRow("one build higher") << 200 << js << ok << v13 << true;
        // The comparison is strict: 13 against 13 gives no offer.
        QTest::newRow("same build") << 200 << js << manifiesto("\"build\": 13") << v13 << false;
        QTest::newRow("older build") << 200 << js << manifiesto("\"build\": 12") << v13 << false;
        // A quoted number isn't converted, and the 14.5 of the next row isn't cut down to 14,
        // though either reading would be above 13.
        QTest::newRow("build as a string") << 200 << js << manifiesto("\"build\": \"14\"") << v13 << false;
        QTest::newRow("build with a fraction") << 200 << js << manifiesto("\"build\": 14.5") << v13 << false;
        // The version text doesn't decide: 1.0.3 reads as newer than 1.0.2, but without a build
        // number there is nothing to compare.
        QTest::newRow("build missing") << 200 << js << manifiesto("\"version\": \"1.0.3\"") << v13 << false;
        QTest::newRow("version as a number") << 200 << js << manifiesto("\"build\": 14, \"version\": 1.2") << v13 << false;
        // For an optional field null counts as absent, whereas a value of the wrong type, as in
        // the row above, refuses the whole manifest. The mandatory, digest and size rows follow
        // the same pattern.
        QTest::newRow("version null") << 200 << js << manifiesto("\"build\": 14, \"version\": null") << v13 << true;
        QTest::newRow("mandatory as a string")
            << 200 << js << manifiesto("\"build\": 14, \"mandatory\": \"true\"") << v13 << false;
        QTest::newRow("mandatory as a number")
            << 200 << js << manifiesto("\"build\": 14, \"mandatory\": 1") << v13 << false;
        QTest::newRow("mandatory null")
            << 200 << js << manifiesto("\"build\": 14, \"mandatory\": null") << v13 << true;
        QTest::newRow("mandatory false")
            << 200 << js << manifiesto("\"build\": 14, \"mandatory\": false") << v13 << true;
        // Without a readable installed build, even build 1 is newer. The same holds for the +abc
        // of the next row, so such an installation is offered a release and not left without one.
        QTest::newRow("no build in the installed version")
            << 200 << js << manifiesto("\"build\": 1") << QStringLiteral("1.0.2") << true;
        QTest::newRow("installed build not a number")
            << 200 << js << manifiesto("\"build\": 1") << QStringLiteral("1.0.2+abc") << true;
        // The build is newer, but the download is listed under windows alone. A manifest without
        // an entry for the running platform offers nothing.
        QTest::newRow("only the other platform")
            << 200 << js << QByteArray("{\"build\": 14, \"platforms\": {\"windows\": {\"url\": \"http://x.test/a.exe\"}}}")
            << v13 << false;
        QTest::newRow("platforms not an object")
            << 200 << js << QByteArray("{\"build\": 14, \"platforms\": []}") << v13 << false;
        QTest::newRow("empty url") << 200 << js << manifiesto("\"build\": 14", "\"url\": \"\"") << v13 << false;
        QTest::newRow("url not a text") << 200 << js << manifiesto("\"build\": 14", "\"url\": 5") << v13 << false;
        QTest::newRow("digest null") << 200 << js << manifiesto("\"build\": 14", "\"url\": \"http://x.test/a\", \"sha256\": null") << v13 << true;
        QTest::newRow("digest a number") << 200 << js << manifiesto("\"build\": 14", "\"url\": \"http://x.test/a\", \"sha256\": 5") << v13 << false;
        QTest::newRow("size a text") << 200 << js << manifiesto("\"build\": 14", "\"url\": \"http://x.test/a\", \"size\": \"5\"") << v13 << false;
        QTest::newRow("size null") << 200 << js << manifiesto("\"build\": 14", "\"url\": \"http://x.test/a\", \"size\": null") << v13 << true;
        QTest::newRow("status 304") << 304 << js << ok << v13 << false;
        QTest::newRow("status 404") << 404 << js << ok << v13 << false;
        QTest::newRow("status 500") << 500 << js << ok << v13 << false;
        QTest::newRow("status 503") << 503 << js << ok << v13 << false;
        QTest::newRow("HTML body") << 200 << QByteArray("text/html") << QByteArray("<html><body>Hola</body></html>") << v13 << false;
        // Valid JSON with the accepted manifest inside it: the top level has to be an object.
        QTest::newRow("JSON array") << 200 << js << QByteArray("[" + ok + "]") << v13 << false;
        // The good manifest ends in three braces, and cutting two leaves the outer objects open.
        // The build number has already appeared by then, so a partial reading would have found it.
        QTest::newRow("broken JSON") << 200 << js << ok.left(ok.size() - 2) << v13 << false;
        // The bytes ff and fe occur in no valid UTF-8 text. They sit in the notes, which play no
        // part in comparing builds, and still the whole manifest is refused.
        QTest::newRow("invalid UTF-8") << 200 << js << manifiesto("\"build\": 14, \"notes\": {\"es\": \"\xff\xfe\"}") << v13 << false;
        const auto conVersion = [](const QByteArray &v) {
            return manifiesto("\"build\": 14, \"version\": \"" + v + "\"");
        };
        // The version may have 64 characters, and the row after this one shows that 65 are too
        // many.
        QTest::newRow("version of 64 characters")
            << 200 << js << conVersion(QByteArray(64, '9')) << v13 << true;
        QTest::newRow("version of 65 characters")
            << 200 << js << conVersion(QByteArray(65, '9')) << v13 << false;
        // Each of these letters takes two bytes in UTF-8, so 128 bytes pass: the limit doesn't
        // count bytes.
        QTest::newRow("version of 64 two-byte letters")
            << 200 << js << conVersion(QString(64, QChar(0xE9)).toUtf8()) << v13 << true;
        // Each of these characters takes two UTF-16 units, so the text has a QString size of 128
        // and is still accepted. The limit counts code points, and a check on QString::size()
        // would break this row.
        QTest::newRow("version of 64 letters outside the BMP")
            << 200 << js
            << conVersion(QString::fromUcs4(std::u32string(64, U'\U0001F600').c_str()).toUtf8())
            << v13 << true;
        // A million digits keep the body below the 1 MiB limit of 1,048,576 bytes, so it is the
        // version rule that refuses it and not the body size.
        QTest::newRow("version of 1 MB")
            << 200 << js << conVersion(QByteArray(1000000, '9')) << v13 << false;
    }

    void manifestRules()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, installed);
        QFETCH(bool, offered);
        // The installed version is replaced before comprobar() runs, so that the check compares
        // against this row's value.
        Services::Slot<PackageInfo>::set(std::make_unique<VersionFija>(installed));
        m_server->answer(kRuta, { status, contentType, body });
        QCOMPARE(comprobar().has_value(), offered);
    }

    void theOfferCarriesTheManifestFields()
    {
        m_server->answer(kRuta,
            { 200, "application/json",
                manifiesto("\"build\": 14, \"version\": \"1.0.3\", \"mandatory\": true, \"notes\": "
                           "{\"es\": \"Mejoras\"}",
                    "\"url\": \"http://x.test/Vecinara.sh\", \"sha256\": \"ABC\", \"size\": "
                    "1000") });
        const std::optional<UpdateInfo> info = comprobar();
        QVERIFY(info);
        QCOMPARE(info->version(), QStringLiteral("1.0.3"));
        QCOMPARE(info->build(), 14);
        QCOMPARE(info->url(), QStringLiteral("http://x.test/Vecinara.sh"));
        // The digest comes back exactly as the manifest wrote it, capitals included.
        QCOMPARE(info->sha256(), QStringLiteral("ABC"));
        QCOMPARE(info->size(), 1000);
        QVERIFY(info->mandatory());
        // The manifest has Spanish notes only, so asking for English falls back to them.
        QCOMPARE(info->notasPara(QStringLiteral("en")), QStringLiteral("Mejoras"));
    }

    // The expected text shows which decoding was used: ó is the two bytes c3 b3 in UTF-8 and the
    // single byte f3 in Latin-1.
    void theBodyIsReadByItsContentType_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("notes");
        QTest::addColumn<QString>("expected");
        const QString camion = QStringLiteral("Camión");
        QTest::newRow("json without charset is UTF-8") << QByteArray("application/json") << QByteArray("Cami\xc3\xb3n") << camion;
        QTest::newRow("named UTF-8") << QByteArray("text/plain; charset=UTF-8") << QByteArray("Cami\xc3\xb3n") << camion;
        // A named charset wins over the UTF-8 default of JSON, also when it is in quotes. Read as
        // UTF-8, the lone f3 would be invalid and the manifest refused.
        QTest::newRow("named Latin-1") << QByteArray("application/json; charset=\"iso-8859-1\"") << QByteArray("Cami\xf3n") << camion;
        // UTF-8 bytes read one by one as Latin-1: c3 becomes Ã and b3 becomes ³. The garbled text
        // is the expected result, because text/plain names no charset.
        QTest::newRow("anything else is Latin-1") << QByteArray("text/plain") << QByteArray("Cami\xc3\xb3n")
                                                 << QStringLiteral("CamiÃ³n");
        QTest::newRow("no type is Latin-1") << QByteArray() << QByteArray("Cami\xf3n") << camion;
    }

    void theBodyIsReadByItsContentType()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, notes);
        QFETCH(QString, expected);
        m_server->answer(kRuta,
            { 200, contentType,
                manifiesto("\"build\": 14, \"notes\": {\"es\": \"" + notes + "\"}") });
        const std::optional<UpdateInfo> info = comprobar();
        QVERIFY(info);
        QCOMPARE(info->notasPara(QStringLiteral("es")), expected);
    }

    void theRequestAsksPastEveryCache()
    {
        m_server->answer(kRuta, { 200, "application/json", manifiesto("\"build\": 14") });
        QVERIFY(comprobar());
        QCOMPARE(m_server->requests().size(), 1);
        const SeenRequest p = m_server->requests().constFirst();
        QCOMPARE(p.method, QByteArray("GET"));
        QCOMPARE(p.url.path(), kRuta);
        // The clock's milliseconds make the address differ from one moment to the next, so a cache
        // keyed by address finds no stored copy. The exact comparison works because the test's
        // clock is the one the service reads.
        QCOMPARE(p.url.query(), QStringLiteral("t=%1").arg(m_env->clock->now().toMSecsSinceEpoch()));
        QCOMPARE(p.header("cache-control"), QByteArray("no-cache"));
    }

    void theSkippedBuild_data()
    {
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<qint64>("skipped");
        QTest::addColumn<bool>("offered");
        QTest::newRow("skipped") << false << qint64(14) << false;
        QTest::newRow("skipped but mandatory") << true << qint64(14) << true;
        // A skip matches one build exactly. With 15 stored, build 14 is still offered, so the
        // stored number isn't a threshold below which releases are hidden.
        QTest::newRow("another build skipped") << false << qint64(15) << true;
    }

    void theSkippedBuild()
    {
        QFETCH(bool, mandatory);
        QFETCH(qint64, skipped);
        QFETCH(bool, offered);
        // Written straight to the preferences to test the reading side alone; skipStoresTheBuild
        // covers the writing.
        QVERIFY(m_env->prefs->setInteger(PrefKeys::updateSkippedBuild, skipped));
        m_server->answer(kRuta,
            { 200, "application/json",
                manifiesto(mandatory ? "\"build\": 14, \"mandatory\": true" : "\"build\": 14") });
        QCOMPARE(comprobar().has_value(), offered);
    }

    void theSnoozeBoundary_data()
    {
        QTest::addColumn<qint64>("sinceSnooze");
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<bool>("offered");
        QTest::newRow("right after") << qint64(0) << false << false;
        // A snooze hides mandatory releases as well, unlike a skip, which a mandatory release
        // overrides.
        QTest::newRow("right after, mandatory") << qint64(0) << true << false;
        QTest::newRow("one ms before the end") << UpdateService::kSnoozeMs - 1 << true << false;
        // The end is exclusive: the release is hidden while the clock is before the stored point
        // and offered once it is equal to it.
        QTest::newRow("at the stored point") << UpdateService::kSnoozeMs << false << true;
        QTest::newRow("after it") << UpdateService::kSnoozeMs + 1 << false << true;
    }

    void theSnoozeBoundary()
    {
        QFETCH(qint64, sinceSnooze);
        QFETCH(bool, mandatory);
        QFETCH(bool, offered);
        m_server->answer(kRuta,
            { 200, "application/json",
                manifiesto(mandatory ? "\"build\": 14, \"mandatory\": true" : "\"build\": 14") });
        // This service only stores the snooze. The check below uses another one, so the snooze has
        // to survive in the preferences.
        UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
        const qint64 now = m_env->clock->now().toMSecsSinceEpoch();
        QVERIFY(service.posponer());
        // One day written out, 24 × 60 × 60 × 1000 ms, and not kSnoozeMs: changing the constant by
        // accident then fails here, where the boundary rows would simply move along with it.
        QCOMPARE(m_env->prefs->integer(PrefKeys::updateSnoozeUntil).value, now + 86400000);
        m_env->clock->advance(sinceSnooze);
        QCOMPARE(comprobar().has_value(), offered);
        // A snooze in force costs no request at all.
        QCOMPARE(m_server->hits(kRuta), offered ? 1 : 0);
    }

    void skipStoresTheBuild()
    {
        UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
        // Parsed without a server, through the same manifest text the other tests use, because
        // omitir() takes an UpdateInfo.
        const auto info = UpdateInfo::fromJson(QJsonDocument::fromJson(manifiesto("\"build\": 14")).toVariant().toMap());
        QVERIFY(info);
        QVERIFY(service.omitir(*info));
        QCOMPARE(m_env->prefs->integer(PrefKeys::updateSkippedBuild).value, 14);
    }

    // A preference that no choice of the user can have stored (another type; a snooze point
    // more than a day ahead) is treated as absent and removed, so the offer comes, a mandatory
    // one too; the next "not now" or "skip" writes it anew.
    void aPreferenceNoChoiceStoredIsDropped_data()
    {
        // Whole numbers in the value column are offsets from the current time, while texts and
        // flags are stored as given. The dropped column is also the expected offer, since the
        // manifest's build 14 is otherwise due.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<bool>("dropped");
        const qint64 dia = UpdateService::kSnoozeMs;
        QTest::newRow("snooze as a text")
            << PrefKeys::updateSnoozeUntil << QVariant(QStringLiteral("14")) << false << true;
        QTest::newRow("snooze as a text, mandatory")
            << PrefKeys::updateSnoozeUntil << QVariant(QStringLiteral("14")) << true << true;
        QTest::newRow("skipped build as a text")
            << PrefKeys::updateSkippedBuild << QVariant(QStringLiteral("14")) << false << true;
        QTest::newRow("skipped build as a flag")
            << PrefKeys::updateSkippedBuild << QVariant(true) << false << true;
        // The constant is a qint64, so the product is computed in 64 bits; 31,536,000,000 ms
        // wouldn't fit in 32.
        QTest::newRow("snooze a year ahead")
            << PrefKeys::updateSnoozeUntil << QVariant(365 * dia) << true << true;
        QTest::newRow("snooze a day and a ms ahead")
            << PrefKeys::updateSnoozeUntil << QVariant(dia + 1) << false << true;
        // Exactly one day is what posponer() itself stores, so it has to be kept. The row above,
        // one millisecond more, is the first value no choice can have produced.
        QTest::newRow("snooze a day ahead is kept")
            << PrefKeys::updateSnoozeUntil << QVariant(dia) << false << false;
    }

    void aPreferenceNoChoiceStoredIsDropped()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, mandatory);
        QFETCH(bool, dropped);
        const qint64 now = m_env->clock->now().toMSecsSinceEpoch();
        // The setter follows the type of the row's value, which puts a real text or flag under a
        // key that normally holds an integer.
        if (value.typeId() == QMetaType::QString)
            QVERIFY(m_env->prefs->setText(key, value.toString()));
        else if (value.typeId() == QMetaType::Bool)
            QVERIFY(m_env->prefs->setFlag(key, value.toBool()));
        else
            QVERIFY(m_env->prefs->setInteger(key, now + value.toLongLong()));
        m_server->answer(kRuta,
            { 200, "application/json",
                manifiesto(mandatory ? "\"build\": 14, \"mandatory\": true" : "\"build\": 14") });
        QCOMPARE(comprobar().has_value(), dropped);
        // Checks the stored entry after the check has run: a dropped value has to be gone and not
        // just ignored once, and the valid snooze has to be still there.
        QCOMPARE(m_env->prefs->integer(key).state,
            dropped ? PrefRead<qint64>::State::Absent : PrefRead<qint64>::State::Present);
    }

    void aLateAnswerIsIgnored()
    {
        ScriptedAnswer tarde { 200, "application/json", manifiesto("\"build\": 14") };
        // The server answers 400 ms after the 300 ms limit set below. The gap matters, because the
        // wait on the signal further down counts only an answer sent after that wait begins.
        tarde.delayMs = 700;
        m_server->answer(kRuta, tarde);
        QSignalSpy answered(m_server.get(), &TestHttpServer::answered);
        UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
        service.setManifestLimit(300);
        // A counter and not a flag, so that a second call of the callback for the late answer
        // would show.
        int answers = 0;
        std::optional<UpdateInfo> got;
        service.check([&](UpdateService::CheckResult r) {
            ++answers;
            got = r.nueva;
        });
        QTRY_COMPARE(answers, 1);
        QVERIFY(!got);
        // Past the moment the server answers; then a later check against the same server, which
        // the late answer, had it been taken, would have reached first.
        QVERIFY(answered.wait(5000));
        // Build 13 isn't newer than the installed one, so the second check ends without an offer.
        m_server->answer(kRuta, { 200, "application/json", manifiesto("\"build\": 13") });
        QVERIFY(!comprobar());
        // The second check kept the event loop running with the first service still alive, which
        // gave the late answer its chance to call back.
        QCOMPARE(answers, 1);
    }

    void aBodyThatStallsPastTheLimitIsIgnored()
    {
        // Headers on time, but the body never completes.
        ScriptedAnswer r { 200, "application/json", manifiesto("\"build\": 14") };
        // Five bytes of the body go out, then nothing for a minute. The limit therefore has to
        // cover the whole transfer and not just the wait for the first bytes.
        r.splitAt = { 5 };
        r.pauseMs = 60000;
        m_server->answer(kRuta, r);
        UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
        service.setManifestLimit(300);
        // The outer optional says whether the callback ran, the inner one whether there was an
        // offer. With a single optional, no answer yet and no offer would look the same.
        std::optional<std::optional<UpdateInfo>> got;
        service.check([&](UpdateService::CheckResult r) { got = r.nueva; });
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 3000);
        QVERIFY(!got->has_value());
    }

    // A manifest is read up to 1 MiB: one byte more ends the check, whether the server states
    // the length or not, and the rest is never read.
    void theBodyIsReadUpToOneMebibyte_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("lengthKnown");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("leftEarly"); // the check ends before the server has sent all
        const qint64 mib = 1024 * 1024;
        QTest::newRow("exactly 1 MiB") << mib << true << true << false;
        QTest::newRow("exactly 1 MiB, length unstated") << mib << false << true << false;
        QTest::newRow("one byte more") << mib + 1 << true << false << false;
        // A single extra byte refuses the manifest, yet leftEarly is false: a body this close to
        // the limit is sent without a pause, so the server finishes anyway.
        QTest::newRow("one byte more, length unstated") << mib + 1 << false << false << false;
        QTest::newRow("2 MiB") << 2 * mib << true << false << true;
        QTest::newRow("2 MiB, length unstated") << 2 * mib << false << false << true;
        QTest::newRow("20 MB of notes, length unstated")
            << qint64(20'000'000) << false << false << true;
    }

    void theBodyIsReadUpToOneMebibyte()
    {
        QFETCH(qint64, size);
        QFETCH(bool, lengthKnown);
        QFETCH(bool, offered);
        QFETCH(bool, leftEarly);
        QByteArray body = manifiesto("\"build\": 14");
        // Takes off the brace that closes the manifest so that the notes can be added inside it;
        // the tail then closes the text, the notes and the manifest again.
        body.chop(1);
        body += ", \"notes\": {\"es\": \"";
        const QByteArray tail = "\"}}";
        // The filler makes up the exact size: the total minus what is already written minus the
        // three bytes of the tail. The comparison below guards this sum, as the boundary rows are
        // worthless if it is one byte out.
        body += QByteArray(size - body.size() - tail.size(), 'n') + tail;
        QCOMPARE(body.size(), size);
        ScriptedAnswer r { 200, "application/json", body };
        r.lengthKnown = lengthKnown;
        // Past the limit, the rest of the body waits a minute: a client that read it all would
        // answer only after that, one that stops at the limit answers while the server waits.
        const qint64 past = ComprobacionManifiesto::kCuerpoMaximo + 1024;
        // The threshold is 1,048,576 + 1,024 = 1,049,600 bytes. A body of 1,048,577 stays below it
        // and goes out whole, while 2 MiB is split there and held back.
        if (size > past) {
            r.splitAt = { past };
            r.pauseMs = 60000;
        }
        m_server->answer(kRuta, r);
        QSignalSpy answered(m_server.get(), &TestHttpServer::answered);
        // The 30 s limit is longer than the 15 s that resultado() waits. A check that stopped on
        // time and not on size would end the run there, and couldn't pass as a refusal.
        const UpdateService::CheckResult got = resultado(30000);
        QCOMPARE(got.nueva.has_value(), offered);
        QVERIFY(!got.sinRed);
        if (offered) {
            // About a million letters of notes come back as kNotasMaximas + 1 characters: long
            // notes are shortened and don't cost the user the offer.
            QCOMPARE(
                got.nueva->notasPara(QStringLiteral("es"))->size(), UpdateInfo::kNotasMaximas + 1);
        }
        // No signal by now means the server is still in its pause, so the check ended without
        // waiting for the rest.
        QCOMPARE(answered.isEmpty(), leftEarly);
    }

    // Only a check that never reached a server counts as one the network may have failed.
    void aCheckWithoutAnyAnswerSaysSo_data()
    {
        QTest::addColumn<QString>("host"); // empty: the test's server
        QTest::addColumn<int>("status"); // 0: the server answers after the limit
        QTest::addColumn<bool>("sinRed");
        QTest::newRow("no server on the port")
            << QStringLiteral("http://127.0.0.1:9") << 200 << true;
        // The .invalid ending is reserved and never resolves, which makes the name lookup itself
        // fail.
        QTest::newRow("no such host") << QStringLiteral("http://nohost.invalid") << 200 << true;
        QTest::newRow("no answer within the limit") << QString() << 0 << true;
        QTest::newRow("status 500") << QString() << 500 << false;
        QTest::newRow("malformed manifest") << QString() << 200 << false;
    }

    void aCheckWithoutAnyAnswerSaysSo()
    {
        QFETCH(QString, host);
        QFETCH(int, status);
        QFETCH(bool, sinRed);
        if (!host.isEmpty())
            qputenv("VECINARA_PLATFORM_HOST", host.toUtf8());
        // This body has no platforms, so with status 200 it is the malformed manifest of the last
        // row. For the rows that name another host it is never fetched.
        ScriptedAnswer r { status, "application/json", "{\"build\": 14}" };
        // Zero isn't a real status but marks the slow row: a good manifest that comes after 3000
        // ms, against the 500 ms limit used below. Only its lateness can explain the missing
        // offer.
        if (status == 0) {
            r = { 200, "application/json", manifiesto("\"build\": 14") };
            r.delayMs = 3000;
        }
        m_server->answer(kRuta, r);
        // A publisher's key: a program with the test key asks no other computer at all.
        const UpdateService::CheckResult got = resultado(500, QByteArray(32, '\x01'));
        QVERIFY(!got.nueva);
        QCOMPARE(got.sinRed, sinRed);
    }

    // The check the user asks for offers what they put off or skipped, and tells a manifest read
    // with nothing newer (up to date) from a check that failed.
    void theUsersCheck_data()
    {
        // A snooze or skip hides the release from check() but not from checkNow(). The leido
        // column separates the two results without an offer: true for build 13, which was read and
        // isn't newer, and false for a 500 or a malformed body.
        QTest::addColumn<QString>("eleccion"); // snooze, skip or nothing
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("leido");
        const QByteArray nueva = manifiesto("\"build\": 14");
        QTest::newRow("snoozed release") << QStringLiteral("snooze") << 200 << nueva << true << true;
        QTest::newRow("skipped release") << QStringLiteral("skip") << 200 << nueva << true << true;
        QTest::newRow("up to date") << QString() << 200 << manifiesto("\"build\": 13") << false << true;
        QTest::newRow("status 500") << QString() << 500 << nueva << false << false;
        QTest::newRow("malformed manifest") << QString() << 200 << QByteArray("{\"build\": 14}") << false << false;
    }

    void theUsersCheck()
    {
        QFETCH(QString, eleccion);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, offered);
        QFETCH(bool, leido);
        m_server->answer(kRuta, { status, "application/json", body });
        UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
        if (eleccion == QLatin1String("snooze"))
            QVERIFY(service.posponer());
        if (eleccion == QLatin1String("skip"))
            QVERIFY(m_env->prefs->setInteger(PrefKeys::updateSkippedBuild, 14));
        // The start's check still hides it.
        if (!eleccion.isEmpty())
            QVERIFY(!comprobar());
        std::optional<UpdateService::CheckResult> got;
        // Same preferences and same scripted answer as the check above, so the different outcome
        // comes from calling checkNow() alone.
        service.checkNow([&](UpdateService::CheckResult r) { got = r; });
        QVERIFY(QTest::qWaitFor([&] { return got.has_value(); }, 15000));
        QCOMPARE(got->nueva.has_value(), offered);
        QCOMPARE(got->leido, leido);
    }

    // This computer's addresses: "localhost", 127.0.0.0/8 and ::1, and nothing that only
    // resolves there or merely looks alike. Only a program with the test key keeps to them.
    void aProgramWithTheTestKeyReadsManifestsFromThisComputerOnly_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("local");
        // The address doubles as the row's name, so a failure shows at once which one was
        // misjudged.
        const auto fila = [](const char *url, bool local) {
            QTest::newRow(url) << QString::fromLatin1(url) << local;
        };
        fila("http://127.0.0.1:8470/downloads/latest.json", true);
        fila("http://127.255.255.254/downloads/latest.json", true);
        fila("http://localhost:8470/downloads/latest.json", true);
        // Host names are compared without regard to case.
        fila("http://LocalHost/downloads/latest.json", true);
        fila("http://[::1]:8470/downloads/latest.json", true);
        fila("https://app.vecinara.com/downloads/latest.json", false);
        fila("http://128.0.0.1/downloads/latest.json", false);
        fila("http://126.255.255.255/downloads/latest.json", false);
        fila("http://10.0.0.1/downloads/latest.json", false);
        fila("http://0.0.0.0/downloads/latest.json", false);
        fila("http://[::2]/downloads/latest.json", false);
        fila("http://[::ffff:127.0.0.1]/downloads/latest.json", false);
        // Begins with localhost, as docs.localhost ends with it and the last row begins with
        // 127.0.0.1. Matching part of the name would wrongly let all three in.
        fila("http://localhost.example.com/downloads/latest.json", false);
        fila("http://docs.localhost/downloads/latest.json", false);
        fila("http://127.0.0.1.nip.io/downloads/latest.json", false);
    }

    void aProgramWithTheTestKeyReadsManifestsFromThisComputerOnly()
    {
        QFETCH(QString, url);
        QFETCH(bool, local);
        const QUrl direccion(url);
        QCOMPARE(ReglasActualizacion::direccionLocal(direccion), local);
        // With the test key, admission has to agree with direccionLocal() for every address. The
        // two lines below check that the restriction belongs to that key alone: with another key,
        // or none set, remote addresses are admitted as well.
        QCOMPARE(ReglasActualizacion::manifiestoAdmitido(
                     direccion, BuildSettings::testUpdatePublicKey()),
            local);
        QVERIFY(ReglasActualizacion::manifiestoAdmitido(direccion, QByteArray(32, '\x01')));
        QVERIFY(ReglasActualizacion::manifiestoAdmitido(direccion, QByteArray()));
    }

    // A platform on another computer that serves a release: a program with the test key does
    // not even ask for its manifest; one with any other key reads it and offers the release.
    void aProgramWithTheTestKeyAsksNoOtherComputer_data()
    {
        QTest::addColumn<bool>("clavePrueba");
        QTest::newRow("the test key") << true;
        QTest::newRow("another key") << false;
    }

    void aProgramWithTheTestKeyAsksNoOtherComputer()
    {
        QFETCH(bool, clavePrueba);
        m_server->answer(kRuta, { 200, "application/json", manifiesto("\"build\": 14") });
        qputenv("VECINARA_PLATFORM_HOST", "http://app.vecinara.example");
        auto cliente = std::make_unique<ClienteQueAnota>(m_server->port());
        // Taken before the client is moved into the service, which owns it from then on. The
        // pointer is valid only while the service lives, so the list has to be read inside this
        // test.
        ClienteQueAnota *anotadas = cliente.get();
        UpdateService service(std::move(cliente));
        service.setUpdatePublicKey(
            clavePrueba ? BuildSettings::testUpdatePublicKey() : QByteArray(32, '\x01'));
        std::optional<UpdateService::CheckResult> got;
        service.check([&](UpdateService::CheckResult r) { got = r; });
        QVERIFY(QTest::qWaitFor([&] { return got.has_value(); }, 15000));
        QCOMPARE(got->nueva.has_value(), !clavePrueba);
        // Zero recorded addresses shows that the service never called the client, which is
        // stronger than the server's count: a request that failed on its way would leave that at
        // zero too.
        QCOMPARE(anotadas->pedidas.size(), clavePrueba ? 0 : 1);
        QCOMPARE(m_server->hits(kRuta), clavePrueba ? 0 : 1);
    }

    void noServerOffersNothing()
    {
        qputenv("VECINARA_PLATFORM_HOST", "http://127.0.0.1:9");
        QVERIFY(!comprobar());
    }

private:
    std::optional<UpdateInfo> comprobar() { return resultado().nueva; }

    // Turns the asynchronous check into a plain call: it starts the check, runs the event loop
    // until the callback stores a result, and returns a copy. Without a key argument the service
    // keeps the one it starts with.
    UpdateService::CheckResult resultado(
        int limiteMs = UpdateService::kManifestLimitMs, std::optional<QByteArray> clave = {})
    {
        UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
        service.setManifestLimit(limiteMs);
        if (clave)
            service.setUpdatePublicKey(*clave);
        std::optional<UpdateService::CheckResult> got;
        service.check([&](UpdateService::CheckResult r) { got = r; });
        // An unanswered check stops the whole program. QVERIFY can't be used for this, since it
        // returns from a void function and this one has to return a result; going on would read an
        // empty optional. Limits that are meant to expire have to stay below these 15 s.
        if (!QTest::qWaitFor([&] { return got.has_value(); }, 15000))
            qFatal("the check never answered");
        return *got;
    }

    std::unique_ptr<EntornoActualizacion> m_env;
    std::unique_ptr<TestHttpServer> m_server;
};

// Provides a QCoreApplication, whose event loop the network code needs, without requiring a
// display.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
