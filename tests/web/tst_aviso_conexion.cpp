// SPDX-License-Identifier: MIT
// The failed-load notice and its tries, driven by a hand-moved timer and network source; the
// keys and schemes the browser view hands on.
#include "core/services.h"
#include "support/fakes.h"
#include "web/browser/aviso_conexion.h"
#include "web/browser/cef_webview.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineLoadingInfo>

using namespace std::chrono_literals;

namespace {

// A timer the test fires by hand; it remembers every wait it was asked for.
class TemporizadorManual final : public Temporizador {
public:
    // Every wait in the order it was asked for. Neither detener nor vencer clears it, so a test
    // can index it by position or read the latest with last().
    QList<std::chrono::milliseconds> plazos;
    // The callback of the running wait. Null means that no timer is armed, which the tests read
    // directly to check that no try is planned.
    std::function<void()> pendiente;

    // Like a single timer restarted: a second call replaces the callback still waiting, while its
    // wait stays on record in plazos.
    void iniciar(std::chrono::milliseconds plazo, std::function<void()> alVencer) override
    {
        plazos.append(plazo);
        pendiente = std::move(alVencer);
    }
    void detener() override { pendiente = nullptr; }
    // Ends the wait by hand and tells whether one was running, so QVERIFY on the result also
    // proves that a try had been planned.
    bool vencer()
    {
        // Taken out before it runs, because the callback may call iniciar again. Clearing
        // pendiente afterwards would wipe out the wait it had just planned.
        auto f = std::exchange(pendiente, nullptr);
        if (f)
            f();
        // Looks at the local copy, so the answer does not depend on whether the callback armed the
        // timer again.
        return bool(f);
    }
};

// An int because cargaFallida takes the domain as a number. Its value is the 2 that the expected
// log lines below end with.
constexpr int kConexion = QWebEngineLoadingInfo::ConnectionErrorDomain;
constexpr int kRechazada = -102; // ERR_CONNECTION_REFUSED

} // namespace

class TestAvisoConexion : public QObject {
    Q_OBJECT

    struct Banco {
        // Not owned: the notice holds the timer, so this pointer is good for as long as aviso
        // lives.
        TemporizadorManual *timer = nullptr;
        // Declared before aviso and so destroyed after it, since the notice is handed a pointer to
        // this object.
        FuenteRed red;
        // Counts the calls to the factory below, which shows when the notice asks for the network
        // source and that it does not ask again.
        int pedidasRed = 0;
        std::unique_ptr<AvisoConexion> aviso;
        std::unique_ptr<QSignalSpy> cargas;
        Banco()
        {
            auto t = std::make_unique<TemporizadorManual>();
            // The raw pointer has to be taken before the move below leaves t empty.
            timer = t.get();
            // The lambda keeps `this`, so a Banco has to stay where it was built. Each test makes
            // its own as a local variable.
            aviso = std::make_unique<AvisoConexion>(std::move(t), [this] {
                ++pedidasRed;
                return &red;
            });
            // Attached before any test step, so the spy counts every load asked for. Declared
            // after aviso, it is destroyed before it.
            cargas = std::make_unique<QSignalSpy>(aviso.get(), &AvisoConexion::cargar);
        }
    };

    // Has a query on purpose: a try has to ask for the address with it, while the log line has to
    // leave it out.
    const QUrl m_url{QStringLiteral("https://app.example.com/es/comunidades?id=4")};

private Q_SLOTS:
    // The rows pair a domain with a code because neither is enough alone: the same domain appears
    // below with different causes, and the expected one follows the code.
    void causas_data()
    {
        QTest::addColumn<int>("dominio");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<int>("causa");
        using L = QWebEngineLoadingInfo;
        // The enum travels as int so that the test columns need no metatype of their own.
        const int red = int(AvisoConexion::Causa::Red);
        const int cert = int(AvisoConexion::Causa::Certificado);
        const int nada = int(AvisoConexion::Causa::Ninguna);
        QTest::newRow("refused") << int(L::ConnectionErrorDomain) << -102 << red;
        QTest::newRow("reset") << int(L::ConnectionErrorDomain) << -101 << red;
        QTest::newRow("no internet") << int(L::ConnectionErrorDomain) << -106 << red;
        QTest::newRow("name not resolved") << int(L::ConnectionErrorDomain) << -105 << red;
        QTest::newRow("proxy failed") << int(L::ConnectionErrorDomain) << -130 << red;
        QTest::newRow("dns domain") << int(L::DnsErrorDomain) << -800 << red;
        // Same domain as the aborted and blocked rows further down, which are no network failure.
        // The code -7 makes the difference.
        QTest::newRow("timed out") << int(L::InternalErrorDomain) << -7 << red;
        QTest::newRow("network changed") << int(L::InternalErrorDomain) << -21 << red;
        // A negative code in the HTTP domain comes from the browser's network stack. The positive
        // 404 and 500 in that same domain are answers from a server, so they give Ninguna.
        QTest::newRow("empty response") << int(L::HttpErrorDomain) << -324 << red;
        QTest::newRow("certificate authority") << int(L::CertificateErrorDomain) << -202 << cert;
        // Reported in the connection domain, yet expected as a certificate cause: going by the
        // domain alone would treat it as a network failure.
        QTest::newRow("tls protocol") << int(L::ConnectionErrorDomain) << -107 << cert;
        QTest::newRow("aborted by a navigation") << int(L::InternalErrorDomain) << -3 << nada;
        QTest::newRow("blocked by client") << int(L::InternalErrorDomain) << -20 << nada;
        QTest::newRow("platform's 404") << int(L::HttpErrorDomain) << 404 << nada;
        QTest::newRow("platform's 500") << int(L::HttpErrorDomain) << 500 << nada;
        QTest::newRow("no error") << int(L::NoErrorDomain) << 0 << nada;
    }

    void causas()
    {
        QFETCH(int, dominio);
        QFETCH(int, codigo);
        QFETCH(int, causa);
        QCOMPARE(int(AvisoConexion::causa(dominio, codigo)), causa);
    }

    // 5, 10, 20, 40, then every minute; each try a normal load of the address that failed.
    void triesBackOffUntilALoadSucceeds()
    {
        Banco b;
        QSignalSpy cambios(b.aviso.get(), &AvisoConexion::cambiado);
        // The first failure shows the notice and plans the first wait, 5 s, which lands at index 0
        // of plazos.
        b.aviso->cargaFallida(m_url, kConexion, kRechazada);
        QVERIFY(b.aviso->visible());
        QVERIFY(!b.aviso->inseguro());
        QCOMPARE(b.aviso->host(), QStringLiteral("app.example.com"));
        QCOMPARE(cambios.size(), 1);
        // Each pass fires the running wait, which asks for one load, and then reports that load as
        // failed in the same way. That makes six tries after the first failure.
        for (int i = 0; i < 6; ++i) {
            QVERIFY(b.timer->vencer());
            QCOMPARE(b.cargas->size(), i + 1);
            QCOMPARE(b.cargas->last().at(0).toUrl(), m_url);
            b.aviso->cargaFallida(m_url, kConexion, kRechazada);
        }
        // The wait planned at each failure; the one planned at each try is replaced by it.
        QList<std::chrono::milliseconds> alFallar;
        // Two waits are recorded per pass, one by the try and one by its failure. With the first
        // failure that is 1 + 6 * 2 = 13 entries, and the even indexes 0 to 12 hold the seven
        // planned at failures.
        for (qsizetype i = 0; i < b.timer->plazos.size(); i += 2)
            alFallar.append(b.timer->plazos.at(i));
        QCOMPARE(alFallar, (QList<std::chrono::milliseconds>{5s, 10s, 20s, 40s, 60s, 60s, 60s}));
        QCOMPARE(cambios.size(), 1); // the same failure again changes nothing shown

        b.aviso->cargaLograda();
        QVERIFY(!b.aviso->visible());
        // A load that works also has to cancel the wait still running, or the page now on show
        // would be loaded over by a late try.
        QVERIFY(!b.timer->pendiente);
        QCOMPARE(cambios.size(), 2);
        // A new failure starts the schedule again.
        b.aviso->cargaFallida(m_url, kConexion, kRechazada);
        // 5 s and not 60 s: the success has cleared the count of failures as well as the notice,
        // even though the address is the same.
        QCOMPARE(b.timer->plazos.last(), 5s);
    }

    // After an offline start the address answers with an error status (the page is missing,
    // the session ended, a proxy's gateway failed): the server's page shows, the notice goes
    // and no try follows.
    void anAnswerWithAnErrorStatusEndsTheNotice_data()
    {
        QTest::addColumn<int>("dominio");
        QTest::addColumn<int>("estado");
        // Qt has a domain of its own for status codes sent by the server. The last row gives the
        // same 404 in the HTTP error domain, and both have to end the notice.
        const int codigo = QWebEngineLoadingInfo::HttpStatusCodeDomain;
        const int http = QWebEngineLoadingInfo::HttpErrorDomain;
        QTest::newRow("404") << codigo << 404;
        QTest::newRow("401") << codigo << 401;
        QTest::newRow("proxy's 502") << codigo << 502;
        QTest::newRow("404 in the HTTP domain") << http << 404;
    }

    void anAnswerWithAnErrorStatusEndsTheNotice()
    {
        QFETCH(int, dominio);
        QFETCH(int, estado);
        Banco b;
        QSignalSpy cambios(b.aviso.get(), &AvisoConexion::cambiado);
        b.aviso->cargaFallida(m_url, kConexion, kRechazada);
        // Firing the wait makes the try plan the next one, so the check on pendiente below has a
        // running wait to find cancelled.
        QVERIFY(b.timer->vencer());
        b.aviso->cargaFallida(m_url, dominio, estado);
        QVERIFY(!b.aviso->visible());
        QVERIFY(!b.timer->pendiente);
        // One change when the notice appeared and one when it went. The try in between changed
        // nothing shown.
        QCOMPARE(cambios.size(), 2);
        // Chromium's own failures in the same domain are still the network's.
        b.aviso->cargaFallida(m_url, QWebEngineLoadingInfo::HttpErrorDomain, -324);
        QVERIFY(b.aviso->visible());
        // The failure brings back the schedule too, not just the notice.
        QVERIFY(b.timer->pendiente);
    }

    // A try that never reports (cut short by another navigation) is followed by the next one.
    void aTryThatNeverReportsIsFollowedByTheNext()
    {
        Banco b;
        b.aviso->cargaFallida(m_url, kConexion, kRechazada);
        // No result is reported after this try. The next wait, 10 s, must come from the try
        // itself, so plazos holds 5 s and 10 s at this point.
        QVERIFY(b.timer->vencer());
        QCOMPARE(b.timer->plazos.last(), 10s);
        // Fires the wait that the unanswered try planned. Without it the tries would stop for good
        // the first time a load was cut short.
        QVERIFY(b.timer->vencer());
        QCOMPARE(b.cargas->size(), 2);
    }

    void theNetworkComingBackTriesAtOnce()
    {
        Banco b;
        // A start that goes well never makes the system's network monitor.
        b.aviso->cargaLograda();
        // The source is asked for through the factory at the first network failure, not when the
        // notice is built.
        QCOMPARE(b.pedidasRed, 0);
        b.aviso->cargaFallida(m_url, QWebEngineLoadingInfo::DnsErrorDomain, -800);
        QCOMPARE(b.pedidasRed, 1);
        // The timer is not fired here, so the load counted next can come only from the signal.
        Q_EMIT b.red.redDisponible();
        QCOMPARE(b.cargas->size(), 1);
        QCOMPARE(b.cargas->last().at(0).toUrl(), m_url);
        // The button does the same.
        b.aviso->reintentar();
        QCOMPARE(b.cargas->size(), 2);
        // Once the notice has gone, the network's return tries nothing; the monitor was asked
        // for once.
        b.aviso->cargaLograda();
        // The notice still holds the source it got earlier and hears this signal, so being hidden
        // is what has to keep it from loading.
        Q_EMIT b.red.redDisponible();
        QCOMPARE(b.cargas->size(), 2);
        b.aviso->cargaFallida(m_url, QWebEngineLoadingInfo::DnsErrorDomain, -800);
        // Still 1 after a second failure: the source obtained the first time is kept and used
        // again.
        QCOMPARE(b.pedidasRed, 1);
    }

    void otherFailuresLeaveThePageAndTheNoticeAlone()
    {
        Banco b;
        b.aviso->cargaFallida(m_url, QWebEngineLoadingInfo::HttpErrorDomain, 404);
        QVERIFY(!b.aviso->visible());
        // No wait was planned either: an error status from the server on a first load is a page to
        // show, not something to try again.
        QVERIFY(b.timer->plazos.isEmpty());
        b.aviso->cargaFallida(m_url, QWebEngineLoadingInfo::CertificateErrorDomain, -202);
        // A certificate failure does show the notice, but marked inseguro, unlike the refused
        // connection in the first test.
        QVERIFY(b.aviso->inseguro());
        // A navigation aborted meanwhile does not hide it.
        b.aviso->cargaFallida(QUrl(QStringLiteral("https://app.example.com/otra")),
                              QWebEngineLoadingInfo::InternalErrorDomain, -3);
        QVERIFY(b.aviso->visible());
        // The aborted load was for another address. The notice must go on naming the one that
        // failed, since that is what a try would load.
        QCOMPARE(b.aviso->direccion(), m_url);
        // Another address failing has a schedule of its own.
        b.aviso->cargaFallida(m_url, kConexion, kRechazada);
        QVERIFY(b.timer->vencer());
        const QUrl otra(QStringLiteral("https://docs.example.com/doc/7"));
        b.aviso->cargaFallida(otra, kConexion, kRechazada);
        // Back to 5 s although a try for the first address has already run: the growing wait
        // belongs to one address and is not carried over to the next.
        QCOMPARE(b.timer->plazos.last(), 5s);
        QCOMPARE(b.aviso->host(), QStringLiteral("docs.example.com"));
    }

    // Each failure reaches the support log once, without the address's query: not each try that
    // repeats it, nor a load cut short on purpose.
    void failuresAreLoggedOnce()
    {
        Banco b;
        // Fails the test on a warning that holds the query, or the code -3 of the aborted load.
        // The space after -3 keeps it from matching longer codes that begin with the same digit.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("comunidades\\?|id=4|-3 ")));
        // Has to come before the call that logs. It swallows one matching warning, and the test
        // fails if that warning does not arrive.
        QTest::ignoreMessage(QtWarningMsg,
            "a page failed to load: "
            "https://app.example.com/es/comunidades error -102 in domain 2");
        b.aviso->cargaFallida(m_url, kConexion, kRechazada);
        b.timer->vencer();
        b.aviso->cargaFallida(m_url, kConexion, kRechazada);
        b.aviso->cargaFallida(QUrl(QStringLiteral("https://app.example.com/otra")),
            QWebEngineLoadingInfo::InternalErrorDomain, -3);
        QTest::ignoreMessage(QtWarningMsg,
            "a page failed to load: "
            "https://app.example.com/es/comunidades error -105 in domain 2");
        // Same address and domain but another code, -105 after -102. That counts as a different
        // failure and is logged although the notice is already showing.
        b.aviso->cargaFallida(m_url, kConexion, -105);
        // After a load that worked, the same failure is news again.
        b.aviso->cargaLograda();
        QTest::ignoreMessage(QtWarningMsg,
            "a page failed to load: "
            "https://app.example.com/es/comunidades error -105 in domain 2");
        b.aviso->cargaFallida(m_url, kConexion, -105);
    }

    void reloadKeys_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("recarga");
        const int normal = int(CefWebviewLogica::Recarga::Normal);
        const int sinCache = int(CefWebviewLogica::Recarga::SinCache);
        const int nada = int(CefWebviewLogica::Recarga::Ninguna);
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << normal;
        QTest::newRow("Control+R") << int(Qt::Key_R) << int(Qt::ControlModifier) << normal;
        QTest::newRow("Shift+F5") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << sinCache;
        // Control means something different for each key: with F5 it asks for a load without the
        // cache, while R needs it to reload at all and takes Shift for the cache.
        QTest::newRow("Control+F5") << int(Qt::Key_F5) << int(Qt::ControlModifier) << sinCache;
        QTest::newRow("Control+Shift+R") << int(Qt::Key_R) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                         << sinCache;
        QTest::newRow("R") << int(Qt::Key_R) << int(Qt::NoModifier) << nada;
        QTest::newRow("Shift+R") << int(Qt::Key_R) << int(Qt::ShiftModifier) << nada;
        // Alt cancels the reload for both keys, even together with Control, so the match is on the
        // exact set of modifiers and not on one being present.
        QTest::newRow("Alt+F5") << int(Qt::Key_F5) << int(Qt::AltModifier) << nada;
        QTest::newRow("Control+Alt+R") << int(Qt::Key_R) << int(Qt::ControlModifier | Qt::AltModifier) << nada;
        QTest::newRow("F6") << int(Qt::Key_F6) << int(Qt::NoModifier) << nada;
    }

    void reloadKeys()
    {
        QFETCH(int, tecla);
        QFETCH(int, mods);
        QFETCH(int, recarga);
        // The modifiers went through the table as an int and are turned back into flags here.
        QCOMPARE(int(CefWebviewLogica::recargaPorTecla(tecla, Qt::KeyboardModifiers(mods))), recarga);
    }

    // What the browser does not load never reaches it; of that, only mail, phone and text
    // messages reach the launcher.
    void externalSchemes_data()
    {
        // Two separate answers: `externa` says that the browser does not load the address,
        // `lanzable` that the launcher may have it. No row is lanzable without being externa.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("externa");
        QTest::addColumn<bool>("lanzable");
        QTest::newRow("mailto") << QStringLiteral("mailto:admin@example.com") << true << true;
        // QUrl turns the scheme into lower case, so capitals must make no difference.
        QTest::newRow("tel in capitals") << QStringLiteral("TEL:+34600000000") << true << true;
        QTest::newRow("sms") << QStringLiteral("sms:+34600000000") << true << true;
        QTest::newRow("smb share") << QStringLiteral("smb://server/share/x.exe") << true << false;
        QTest::newRow("sftp") << QStringLiteral("sftp://host/etc") << true << false;
        QTest::newRow("ssh") << QStringLiteral("ssh://root@host") << true << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://host/file") << true << false;
        QTest::newRow("vscode") << QStringLiteral("vscode://file/etc/passwd") << true << false;
        QTest::newRow("steam") << QStringLiteral("steam://run/1") << true << false;
        QTest::newRow("custom handler") << QStringLiteral("web+vecinara:abc") << true << false;
        // The whole scheme has to match: one that merely begins with mailto is external but is not
        // launched.
        QTest::newRow("mailto lookalike") << QStringLiteral("mailtox:a@b") << true << false;
        QTest::newRow("https") << QStringLiteral("https://app.example.com/") << false << false;
        QTest::newRow("blob") << QStringLiteral("blob:https://app.example.com/1-2") << false
                              << false;
        QTest::newRow("data") << QStringLiteral("data:text/html,x") << false << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:void(0)") << false << false;
        QTest::newRow("about") << QStringLiteral("about:blank") << false << false;
        QTest::newRow("pdf viewer")
            << QStringLiteral("chrome-extension://mhjfbmdgcfjbbpaeojofohoefgiehjai/index.html")
            << false << false;
        // A relative address has no scheme, and an empty scheme must not count as external.
        QTest::newRow("relative") << QStringLiteral("/es/login") << false << false;
    }

    void externalSchemes()
    {
        QFETCH(QString, url);
        QFETCH(bool, externa);
        QFETCH(bool, lanzable);
        QCOMPARE(CefWebviewLogica::esExterna(QUrl(url)), externa);
        QCOMPARE(CefWebviewLogica::esLanzable(QUrl(url)), lanzable);
    }

    // The view drops every such navigation; only mail, phone and messages reach the launcher
    // (each asked for by the top document, right after a click, far enough apart).
    void onlyMailPhoneAndMessagesReachTheLauncher()
    {
        auto lanzador = std::make_unique<RecordingExternalBrowser>();
        // Kept before the move, because the slot owns the fake from then on. The clock below is
        // handled in the same way.
        RecordingExternalBrowser *grabado = lanzador.get();
        Services::Slot<ExternalBrowser>::set(std::move(lanzador));
        auto reloj = std::make_unique<ManualClock>();
        ManualClock *r = reloj.get();
        Services::Slot<Clock>::set(std::move(reloj));
        CefWebviewLogica logica;
        const QList<QUrl> direcciones { QUrl(QStringLiteral("smb://127.0.0.1/compartida/x.exe")),
            QUrl(QStringLiteral("mailto:admin@example.com")),
            QUrl(QStringLiteral("vscode://file/etc/passwd")),
            QUrl(QStringLiteral("sms:+34600000000")),
            QUrl(QStringLiteral("https://app.example.com/")) };
        QList<bool> soltadas;
        for (const QUrl &url : direcciones) {
            // Moves the clock by the least time between two launches. Without it the sms address
            // would come too soon after the mailto one and be held back.
            r->advance(CefWebviewLogica::kEntreAperturasExternasMs);
            // Stands for the click that a launch requires, recorded again for each address.
            AccionUsuario::registrar();
            // True means that the view drops the navigation, whether or not anything was launched.
            // smb and vscode give true and still open nothing; https gives false and goes on
            // loading.
            soltadas.append(logica.abrirExterna(url));
        }
        QCOMPARE(soltadas, (QList<bool> { true, true, true, true, false }));
        QCOMPARE(grabado->opened, (QList<QUrl> { direcciones.at(1), direcciones.at(3) }));
        // The slots are shared by the whole process, so the fakes must not stay in them for later
        // tests. grabado and r are not to be used after this.
        Services::Slot<ExternalBrowser>::reset();
        Services::Slot<Clock>::reset();
    }
};

// The notice and the key and scheme rules are plain logic, so a QCoreApplication is enough and no
// display is needed.
QTEST_GUILESS_MAIN(TestAvisoConexion)
#include "tst_aviso_conexion.moc"
