// SPDX-License-Identifier: MIT
// The API client against a real HTTP server on loopback: expired sessions, read-only plans,
// the answers the caller receives and transport failures.
#include "api/api_service.h"
#include "api/network_http_client.h"
#include "core/services.h"
#include "providers/auth_provider.h"
#include "root/notice_service.h"
#include "support/fakes.h"
#include "support/faulty_http_server.h"
#include "support/test_http_server.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Sends real requests through the one ApiService of the process and checks what each answer leaves
// behind: the client's token, the session in AuthProvider, the token in the preferences and the
// notices asked for. init() puts all of these in a signed-in state before each case, because the
// service and the servers live on from one case to the next. The cases get their answers through
// sendAndRead(), which turns the callbacks into a plain return value. Time for the notice throttle
// comes from a manual clock that moves only when a test moves it. The text below is expected when
// a read-only 403 brings no message of its own.
const QString kFallback
    = QStringLiteral("Tu cuenta está en modo solo lectura: puedes consultar, pero no modificar.");

// What one request gave the caller: the result passed to the send callback and, if that was ok,
// the body or the error that ended it. When the result is not ok, body keeps the placeholder error
// set in sendAndRead().
struct Received {
    HttpResult result;
    std::variant<QByteArray, HttpError> body;
};

} // namespace

class TestApiClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The system picks the ports, so both servers must be listening before the origins below
        // can be put together.
        QVERIFY(m_server.listen());
        QVERIFY(m_faulty.listen());
        // The API lives on "localhost"; the same server reached as 127.0.0.1 is another host.
        m_apiOrigin = QStringLiteral("http://localhost:%1").arg(m_server.port());
        m_otherOrigin = QStringLiteral("http://127.0.0.1:%1").arg(m_server.port());
        // The host decides what is an API request, not the port.
        m_faultyApiOrigin = QStringLiteral("http://localhost:%1").arg(m_faulty.port());
        // The host has to be in the environment, and the fakes in their slots, before the first
        // call to instance() below. The checks around that call show that nothing created the
        // service earlier and that its base URL is this origin plus "/api".
        qputenv("VECINARA_PLATFORM_HOST", m_apiOrigin.toUtf8());
        auto prefs = std::make_unique<MemoryPreferences>();
        // The slot takes ownership; the raw pointer stays so that cases can look into the fake and
        // change it.
        m_prefs = prefs.get();
        Services::Slot<PreferencesStore>::set(std::move(prefs));
        auto clock = std::make_unique<ManualClock>();
        m_clock = clock.get();
        Services::Slot<Clock>::set(std::move(clock));
        QVERIFY(!ApiService::exists());
        QCOMPARE(ApiService::instance().baseUrl().toString(), m_apiOrigin + QStringLiteral("/api"));
        QVERIFY(ApiService::exists());
        QCOMPARE(&ApiService::instance(), &ApiService::instance());
    }

    void init()
    {
        // aFailedTokenRemovalKeepsTheSession() turns this on, and the same preferences object
        // serves every case.
        m_prefs->failWrites = false;
        m_prefs->values.insert(PrefKeys::authToken, QStringLiteral("guardado"));
        // Far from the last notice, so each case starts unthrottled.
        m_clock->advance(60'000);
        m_avisos = std::make_unique<NoticeService>();
        rootNavigatorKey().attach(m_avisos.get());
        // The session holder is new for each case, while the client is not, so its token is set
        // again below. An earlier case may have ended with the token cleared.
        m_auth = std::make_unique<AuthProvider>();
        m_auth->setSesion(QStringLiteral("sesion-abierta"));
        api().setToken(QStringLiteral("tok"));
    }

    void cleanup()
    {
        // The notice service is detached from the navigator key before it is destroyed, so the key
        // is not left attached to a dead object.
        m_auth.reset();
        rootNavigatorKey().attach(nullptr);
        m_avisos.reset();
    }

    // The rows use port 1, not the port of the configured host, so the expected matches show that
    // the port plays no part. The path is compared as a plain prefix, which is why "/apidocs"
    // counts, and the query is not looked at.
    void isApiRequest_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("expected");
        const QString api = QStringLiteral("http://localhost:1");
        QTest::newRow("api path") << api + QStringLiteral("/api/comunidades") << true;
        QTest::newRow("the base itself") << api + QStringLiteral("/api") << true;
        QTest::newRow("plain prefix") << api + QStringLiteral("/apidocs") << true;
        QTest::newRow("host in capitals") << QStringLiteral("http://LOCALHOST:1/api/x") << true;
        QTest::newRow("other path") << api + QStringLiteral("/es/login") << false;
        QTest::newRow("other host") << QStringLiteral("http://127.0.0.1:1/api/x") << false;
        QTest::newRow("api only in query") << api + QStringLiteral("/x?p=/api") << false;
    }

    void isApiRequest()
    {
        QFETCH(QString, url);
        QFETCH(bool, expected);
        QCOMPARE(api().isApiRequest(QUrl(url)), expected);
    }

    // Each row is one scripted answer and its effect. apiHost chooses between the two names of the
    // same server, endsSession says whether token and session must be gone afterwards, and an
    // empty notice means that none may be shown.
    void answers_data()
    {
        QTest::addColumn<bool>("apiHost");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("endsSession");
        QTest::addColumn<QString>("notice");

        const QByteArray soloLectura
            = R"({"code":"plan_solo_lectura","error":"Plan de solo lectura: mejora tu plan"})";
        const QByteArray pendiente = R"({"code":"plan_pendiente_borrado"})";
        const QString comunidades = QStringLiteral("/api/comunidades");

        QTest::newRow("401 on an API path")
            << true << comunidades << 401 << QByteArray("{}") << true << QString();
        QTest::newRow("401 on a path that only starts like the base")
            << true << QStringLiteral("/apidocs") << 401 << QByteArray() << true << QString();
        // These paths lie under the API base, yet a 401 from them leaves the open session alone.
        for (const char *signIn : { "/api/login", "/api/login/verificar-codigo",
                 "/api/recuperar-password", "/api/register", "/api/auth/google" }) {
            QTest::addRow("401 on sign-in %s", signIn)
                << true << QString::fromLatin1(signIn) << 401 << QByteArray(R"({"error":"x"})")
                << false << QString();
        }
        // Same path and status as the first row; only the host name differs, and that is enough to
        // keep the session.
        QTest::newRow("401 on another host")
            << false << comunidades << 401 << QByteArray() << false << QString();
        QTest::newRow("403 read-only on another host")
            << false << comunidades << 403 << soloLectura << false << QString();
        QTest::newRow("403 plan_solo_lectura with its message")
            << true << comunidades << 403 << soloLectura << false
            << QStringLiteral("Plan de solo lectura: mejora tu plan");
        QTest::newRow("403 plan_pendiente_borrado without a message")
            << true << comunidades << 403 << pendiente << false << kFallback;
        QTest::newRow("403 read-only with a null message")
            << true << comunidades << 403
            << QByteArray(R"({"code":"plan_solo_lectura","error":null})") << false << kFallback;
        // The exemption of the sign-in paths covers the 401 only: a read-only 403 from one of them
        // still gives the notice.
        QTest::newRow("403 read-only on a sign-in path")
            << true << QStringLiteral("/api/login") << 403 << pendiente << false << kFallback;
        QTest::newRow("403 another code")
            << true << comunidades << 403 << QByteArray(R"({"code":"sin_permiso","error":"No"})")
            << false << QString();
        // The code has to come from parsed JSON; finding its text somewhere in the body is not
        // enough.
        QTest::newRow("403 not JSON")
            << true << comunidades << 403 << QByteArray("<html>plan_solo_lectura</html>") << false
            << QString();
        // The code is readable here, but the bytes ff fe inside the message can't occur in UTF-8,
        // so the whole body is passed over and not even the fallback is shown.
        QTest::newRow("403 not UTF-8")
            << true << comunidades << 403
            << QByteArray("{\"code\":\"plan_solo_lectura\",\"error\":\"\xff\xfe\"}") << false
            << QString();
        // JSON that is complete, followed by the first byte of a two-byte character and nothing
        // more: the body as a whole is not UTF-8.
        QTest::newRow("403 last UTF-8 sequence cut off")
            << true << comunidades << 403 << (pendiente + QByteArray("\xc3")) << false
            << QString();
        // Unlike a null or absent message, one of the wrong type suppresses the notice instead of
        // bringing the fallback.
        QTest::newRow("403 message that is not text")
            << true << comunidades << 403 << QByteArray(R"({"code":"plan_solo_lectura","error":5})")
            << false << QString();
        QTest::newRow("403 JSON array")
            << true << comunidades << 403 << QByteArray(R"(["plan_solo_lectura"])") << false
            << QString();
        QTest::newRow("403 empty body")
            << true << comunidades << 403 << QByteArray() << false << QString();
        QTest::newRow("200 on an API path")
            << true << comunidades << 200 << soloLectura << false << QString();
    }

    // Plays one row twice and checks two things each time: that the caller receives the answer
    // unchanged, and that the token, the session and the stored token either all remain or are all
    // gone.
    void answers()
    {
        QFETCH(bool, apiHost);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, endsSession);
        QFETCH(QString, notice);

        // The server's own reason phrase, which the client passes on.
        const QByteArray reason = QHash<int, QByteArray> { { 200, "OK" }, { 401, "Unauthorized" },
            { 403, "Forbidden" } }.value(status);
        // The header is sent as "X-Prueba" and read back below as "x-prueba", so the lookup has to
        // ignore case.
        m_server.answer(path, closing(status, body, { { "X-Prueba", "valor" } }));
        QSignalSpy announced(m_auth.get(), &AuthProvider::cambiado);
        QSignalSpy notices(m_avisos.get(), &NoticeService::avisoSolicitado);
        const QUrl url((apiHost ? m_apiOrigin : m_otherOrigin) + path);
        // Many rows share a path and the server counts over the whole run, so only the difference
        // belongs to this row.
        const int hitsBefore = m_server.hits(path);

        // Twice: an expired session is handled on every such answer, not only the first.
        for (int round = 1; round <= 2; ++round) {
            // After a 401 the first round has left nothing to expire, so a session, a token and a
            // stored token are put back. The spy is cleared last, so that a signal from
            // setSesion() is not counted as an expiry.
            if (round == 2) {
                m_auth->setSesion(QStringLiteral("otra"));
                api().setToken(QStringLiteral("tok2"));
                m_prefs->values.insert(PrefKeys::authToken, QStringLiteral("guardado"));
                announced.clear();
            }
            const Received got = sendAndRead(url);
            QVERIFY(got.result.ok());
            const HttpResponse &r = *got.result.response;
            QCOMPARE(r.statusCode(), status);
            QCOMPARE(r.reasonPhrase(), reason);
            QCOMPARE(r.header("x-prueba"), QByteArray("valor"));
            QCOMPARE(r.request().url, url);
            QVERIFY(!r.isRedirect());
            QVERIFY(!r.persistentConnection());
            QCOMPARE(r.contentLength(), std::optional<qint64>(body.size()));
            QVERIFY(std::holds_alternative<QByteArray>(got.body));
            // The client inspects some 403 bodies itself; the caller must still receive every
            // byte.
            QCOMPARE(std::get<QByteArray>(got.body), body);

            QCOMPARE(api().token().has_value(), !endsSession);
            QCOMPARE(m_auth->haySesion(), !endsSession);
            QCOMPARE(m_prefs->values.contains(PrefKeys::authToken), !endsSession);
            QCOMPARE(announced.count(), endsSession ? 1 : 0);
        }
        QCOMPARE(m_server.hits(path) - hitsBefore, 2);

        // The second answer came within 4 s of the first: one notice at most.
        if (notice.isEmpty()) {
            QCOMPARE(notices.count(), 0);
            // init() moved the clock 60 s on and nothing has moved it since, so a time equal to
            // now would mean that this row recorded a notice. An earlier time is left over from a
            // previous row.
            QVERIFY(
                !api().lastReadOnlyNotice() || *api().lastReadOnlyNotice() < m_clock->monotonic);
        } else {
            QCOMPARE(notices.count(), 1);
            QCOMPARE(notices.at(0).at(0).toString(), notice);
            // QColor(QRgb) ignores the alpha byte, so the expected colour is fully opaque.
            QCOMPARE(notices.at(0).at(1).value<QColor>(), QColor(QRgb(0xB45309)));
        }
    }

    // Counted in monotonic milliseconds from the first answer, notices are shown at 0, 4000 and
    // 12000. Those at 3900 and 11999 fall inside the 4 s limit, and the one at 8000 has no window
    // to appear in.
    void readOnlyNoticesAreThrottledOnTheMonotonicClock()
    {
        const QString path = QStringLiteral("/api/gastos");
        m_server.answer(path, closing(403, R"({"code":"plan_solo_lectura"})"));
        QSignalSpy notices(m_avisos.get(), &NoticeService::avisoSolicitado);
        const QUrl url(m_apiOrigin + path);
        // Moves both clocks before the request goes out, each by its own step, so that they can
        // drift apart. A failed QVERIFY in here leaves only the lambda; the counts after each call
        // still run.
        auto at = [&](qint64 monotonicStep, qint64 wallStep) {
            m_clock->monotonic += monotonicStep;
            m_clock->wall = m_clock->wall.addMSecs(wallStep);
            QVERIFY(sendAndRead(url).result.ok());
        };

        at(0, 0);
        QCOMPARE(notices.count(), 1);
        // The wall clock jumps an hour ahead: still 3.9 s on the monotonic clock, no notice.
        at(3900, 3'600'000);
        QCOMPARE(notices.count(), 1);
        // Exactly 4 s after the first notice (the wall clock now set back): shown.
        at(100, -7'200'000);
        QCOMPARE(notices.count(), 2);
        QCOMPARE(notices.at(1).at(0).toString(), kFallback);

        // Without a window the notice is lost, yet it counts for the throttle.
        rootNavigatorKey().attach(nullptr);
        // This is 4000 ms after the second notice, so it is due and restarts the limit although
        // nobody sees it. That is why 3999 ms later there is still none, and 1 ms more brings one.
        at(4000, 0);
        rootNavigatorKey().attach(m_avisos.get());
        at(3999, 0);
        QCOMPARE(notices.count(), 2);
        at(1, 0);
        QCOMPARE(notices.count(), 3);
    }

    // With writes failing, the 401 still clears the client's own token, but the session is given
    // up only once the stored token has been removed. Session and stored token therefore stay
    // together, and no change is announced.
    void aFailedTokenRemovalKeepsTheSession()
    {
        const QString path = QStringLiteral("/api/propietarios");
        m_server.answer(path, closing(401, {}));
        m_prefs->failWrites = true;
        QSignalSpy announced(m_auth.get(), &AuthProvider::cambiado);
        const Received got = sendAndRead(QUrl(m_apiOrigin + path));
        QVERIFY(got.result.ok());
        QCOMPARE(got.result.response->statusCode(), 401);
        QVERIFY(!api().token());
        QVERIFY(m_auth->haySesion());
        QVERIFY(m_prefs->values.contains(PrefKeys::authToken));
        QCOMPARE(announced.count(), 0);
    }

    // The holder is destroyed before the answer arrives. The client must drop its token without
    // calling into the dead object; cleanup() then resets a pointer that is already empty, which
    // does nothing.
    void aGoneSessionHolderIsNotCalled()
    {
        const QString path = QStringLiteral("/api/bancos");
        m_server.answer(path, closing(401, {}));
        m_auth.reset();
        QVERIFY(sendAndRead(QUrl(m_apiOrigin + path)).result.ok());
        QVERIFY(!api().token());
        // Nobody listened, so the stored token stays.
        QVERIFY(m_prefs->values.contains(PrefKeys::authToken));
    }

    // beforeHead tells where the error must turn up: in the result of send() when true, in the
    // body reader when false. The two enums travel as int, which QTest can store without
    // registering a type.
    void transportErrorsReachTheCaller_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("beforeHead");
        QTest::addColumn<int>("kind");

        QTest::newRow("connection closed at once")
            << QStringLiteral("/api/cierra") << QByteArray() << int(FaultyHttpServer::End::Abort)
            << true << int(HttpError::Kind::Connection);
        QTest::newRow("no answer within the deadline")
            << QStringLiteral("/api/calla") << QByteArray() << int(FaultyHttpServer::End::Stall)
            << true << int(HttpError::Kind::Timeout);
        // A 403 whose body breaks off: its inspection cannot finish, the caller hears why.
        QTest::newRow("403 body broken off")
            << QStringLiteral("/api/corta403")
            << QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 500\r\n\r\n{\"code\":")
            << int(FaultyHttpServer::End::Close) << true << int(HttpError::Kind::Connection);
        // Only 3 of the announced 500 bytes arrive. A 200 is handed over as soon as its head is
        // there, so the break shows up while reading the body, unlike the 403 above.
        QTest::newRow("200 body broken off")
            << QStringLiteral("/api/corta200")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nabc")
            << int(FaultyHttpServer::End::Close) << false << int(HttpError::Kind::Connection);
    }

    void transportErrorsReachTheCaller()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QFETCH(int, end);
        QFETCH(bool, beforeHead);
        QFETCH(int, kind);
        m_faulty.fault(path, { bytes, FaultyHttpServer::End(end) });
        HttpRequest request;
        request.url = QUrl(m_faultyApiOrigin + path);
        // Short, so that the stalled row ends quickly, and well below the 10 s that sendAndRead()
        // waits.
        request.deadlineMs = 500;
        const Received got = sendAndRead(request);
        QCOMPARE(got.result.ok(), !beforeHead);
        // Only the place named by beforeHead holds the real error; the other one is not looked at.
        const HttpError error = beforeHead ? *got.result.error : std::get<HttpError>(got.body);
        QCOMPARE(int(error.kind), kind);
        // A transport failure is no statement about the session, so it must not end it.
        QVERIFY(m_auth->haySesion());
    }

    void aRefusedConnectionReachesTheCaller()
    {
        QTcpServer closed;
        // Listening for a moment makes the system hand out a free port. Once it is closed, nothing
        // answers there and the connection is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const Received got
            = sendAndRead(QUrl(QStringLiteral("http://localhost:%1/api/x").arg(port)));
        QVERIFY(!got.result.ok());
        QCOMPARE(got.result.error->kind, HttpError::Kind::Connection);
    }

    // The same request is sent twice. Followed, it ends at the target with 200 and the target's
    // body; with followRedirects off, the caller gets the 302 itself. The Location is only a path,
    // so it has to be resolved against the request's URL.
    void redirectsAreFollowedUnlessTurnedOff()
    {
        m_server.answer(
            QStringLiteral("/api/viejo"), closing(302, {}, { { "Location", "/api/nuevo" } }));
        m_server.answer(QStringLiteral("/api/nuevo"), closing(200, "nuevo"));
        HttpRequest request;
        request.url = QUrl(m_apiOrigin + QStringLiteral("/api/viejo"));
        Received got = sendAndRead(request);
        QCOMPARE(got.result.response->statusCode(), 200);
        QCOMPARE(std::get<QByteArray>(got.body), QByteArray("nuevo"));

        request.followRedirects = false;
        got = sendAndRead(request);
        QCOMPARE(got.result.response->statusCode(), 302);
        QVERIFY(got.result.response->isRedirect());
    }

    void aBodyArrivesInChunksAndNoneIsLostToALateReader()
    {
        // Waiting for isFinished() before read() means that all 300,000 bytes must have been held
        // for the reader. How many chunks they come in is left open: at least one is required, and
        // joined in order they must equal the body.
        const QByteArray big(300'000, 'x');
        m_server.answer(QStringLiteral("/api/grande"), closing(200, big));
        HttpRequest request;
        request.url = QUrl(m_apiOrigin + QStringLiteral("/api/grande"));
        HttpResult result;
        api().httpClient().send(request, this, [&](HttpResult r) { result = std::move(r); });
        QTRY_VERIFY(result.ok());
        // The whole body arrives before anyone reads.
        QTRY_VERIFY(result.response->isFinished());
        int chunks = 0;
        QByteArray body;
        bool ended = false;
        result.response->read(
            this,
            [&](const QByteArray &c) {
                ++chunks;
                // The pieces are joined here because read() hands them over one at a time.
                body += c;
            },
            [&](const std::optional<HttpError> &e) { ended = !e; });
        // ended becomes true only when the end callback comes without an error, so a broken body
        // runs into the timeout here.
        QTRY_VERIFY(ended);
        QCOMPARE(body, big);
        QVERIFY(chunks >= 1);
    }

private:
    static ApiService &api() { return ApiService::instance(); }

    // An answer after which the server closes the connection, as it says.
    static ScriptedAnswer closing(
        int status, const QByteArray &body, QList<QPair<QByteArray, QByteArray>> headers = {})
    {
        // Added for every scripted answer; answers() relies on it when it expects
        // persistentConnection() to be false.
        headers.emplaceBack("Connection", "close");
        // The second field stays empty, and answers() expects the reason phrase that the server
        // then supplies.
        return { status, {}, body, headers };
    }

    Received sendAndRead(const QUrl &url)
    {
        HttpRequest request;
        request.url = url;
        return sendAndRead(request);
    }

    // Sends the request, waits for the result and then, if it is ok, for the whole body, up to 10
    // s each. The event loop runs during both waits, which lets the servers in this same process
    // answer.
    Received sendAndRead(const HttpRequest &request)
    {
        // The body starts as an error, so a body that was never read can't pass for an empty one.
        Received got { {}, HttpError { HttpError::Kind::Canceled, QStringLiteral("unread") } };
        bool answered = false;
        api().httpClient().send(request, this, [&](HttpResult r) {
            got.result = std::move(r);
            answered = true;
        });
        // On failure the macro may expand to a bare return, which does not compile in a function
        // that returns a value. The lambda gives it a void function to return from.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(answered, 10000); }();
        if (!got.result.ok())
            return got;
        bool read = false;
        got.result.response->readAll(this, [&](const std::variant<QByteArray, HttpError> &b) {
            got.body = b;
            read = true;
        });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(read, 10000); }();
        return got;
    }

    TestHttpServer m_server;
    FaultyHttpServer m_faulty;
    QString m_apiOrigin;
    QString m_otherOrigin;
    QString m_faultyApiOrigin;
    // Not owned: both fakes belong to the Services slots that were filled in initTestCase().
    MemoryPreferences *m_prefs = nullptr;
    ManualClock *m_clock = nullptr;
    std::unique_ptr<NoticeService> m_avisos;
    std::unique_ptr<AuthProvider> m_auth;
};

// Runs on a QCoreApplication, which brings the event loop the sockets need but requires no
// display.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
