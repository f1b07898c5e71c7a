// SPDX-License-Identifier: MIT
// What a view gives the page it shows, decided by the page's place and not by what it says: the
// editor's sign-in for the pop-up's addresses, the clipboard override at every navigation, the
// desktop's mail and phone after a click in the top document only, one at a time; what the bar
// over the main view says of a site; full screen and notifications by the page around them.
#include "core/services.h"
#include "support/fakes.h"
#include "web/browser/browser_component.h"
#include "web/browser/cef_webview.h"
#include "web/dialogs/permisos_pagina.h"
#include "web/dialogs/servicio_notificaciones.h"
#include "web/politica/sitio_ajeno.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kPlataforma = QStringLiteral("https://app.vecinara.com/es/inicio");
const QString kDocumentos = QStringLiteral("https://docs.vecinara.com/d/1");
const QString kAjena = QStringLiteral("https://ajeno.example/login");
const QString kToken = QStringLiteral("https://docs.vecinara.com/auth/token?token=t&redirect=/d/1");

class ServicioDisponible final : public ServicioNotificaciones {
public:
    bool disponible() override { return true; }
    void mostrar(const QString &, const QString &, quint32, std::function<void(quint32)> id) override
    {
        id(0);
    }
    void cerrar(quint32) override { }
};

} // namespace

class TestPoderesVista : public QObject {
    Q_OBJECT

    ManualClock *m_reloj = nullptr;
    RecordingExternalBrowser *m_lanzador = nullptr;

    // The pop-up messages a view sent, as (address, editor's sign-in).
    static QList<QPair<QString, bool>> ventanas(QSignalSpy &spy)
    {
        QList<QPair<QString, bool>> r;
        for (const QList<QVariant> &args : spy)
            r.append({ args.at(0).toString(), args.at(1).toBool() });
        spy.clear();
        return r;
    }

    // A view whose channels are in, showing `pagina`.
    static std::unique_ptr<CefWebviewLogica> vista(bool principal, const QString &pagina)
    {
        auto logica = std::make_unique<CefWebviewLogica>();
        logica->setIntercepta(principal);
        logica->navegador()->registrarCanales(logica->canales());
        logica->paginaCambiada(QUrl(pagina));
        return logica;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("VECINARA_PLATFORM_HOST", "https://app.vecinara.com");
        qputenv("VECINARA_DOCUMENTS_HOST", "https://docs.vecinara.com");
        qputenv("VECINARA_PLATFORM_DOMAIN", "vecinara.com");
        auto reloj = std::make_unique<ManualClock>();
        m_reloj = reloj.get();
        m_reloj->advance(100'000);
        Services::Slot<Clock>::set(std::move(reloj));
        auto lanzador = std::make_unique<RecordingExternalBrowser>();
        m_lanzador = lanzador.get();
        Services::Slot<ExternalBrowser>::set(std::move(lanzador));
    }

    void cleanupTestCase()
    {
        Services::Slot<ExternalBrowser>::reset();
        Services::Slot<Clock>::reset();
    }

    // Only the platform's page in the main view has the editor signed in for a token address it
    // sends; the same message from a site the main view was taken to opens nothing.
    void theWindowChannelSignsInOnlyForThePlatform()
    {
        auto principal = vista(true, kPlataforma);
        QSignalSpy spy(principal.get(), &CefWebviewLogica::ventana);
        CanalPagina *canal = principal->navegador()->canal();
        canal->recibir(QStringLiteral("vecinaraVentana"), kToken);
        QCOMPARE(ventanas(spy), (QList<QPair<QString, bool>> { { kToken, true } }));

        principal->paginaCambiada(QUrl(kAjena));
        canal->recibir(QStringLiteral("vecinaraVentana"), kToken);
        QVERIFY(ventanas(spy).isEmpty());

        // The editor's own page is not the platform's either.
        principal->paginaCambiada(QUrl(kDocumentos));
        canal->recibir(QStringLiteral("vecinaraVentana"), kToken);
        QVERIFY(ventanas(spy).isEmpty());
    }

    // A window the browser itself was asked for names no document: any frame may have asked,
    // so its address never signs the editor in, in the main view or the pop-up.
    void browserWindowsNeverSignIn_data()
    {
        QTest::addColumn<bool>("principal");
        QTest::addColumn<QString>("pagina");
        QTest::newRow("main view, platform") << true << kPlataforma;
        QTest::newRow("main view, foreign site") << true << kAjena;
        QTest::newRow("pop-up, foreign site") << false << kAjena;
        QTest::newRow("pop-up, platform") << false << kPlataforma;
    }

    void browserWindowsNeverSignIn()
    {
        QFETCH(bool, principal);
        QFETCH(QString, pagina);
        auto logica = vista(principal, pagina);
        QSignalSpy spy(logica.get(), &CefWebviewLogica::ventana);
        AccionUsuario::registrar();
        logica->ventanaNueva(QUrl(kToken));
        QCOMPARE(ventanas(spy), (QList<QPair<QString, bool>> { { kToken, false } }));
    }

    // The clipboard override follows the page the view shows, and is gone as soon as the top
    // document sets off for a page that may not have it, before that page exists.
    void theClipboardOverrideFollowsThePage()
    {
        auto principal = vista(true, kPlataforma);
        QSignalSpy cambios(principal.get(), &CefWebviewLogica::portapapelesChanged);
        QVERIFY(principal->portapapeles());
        // A frame's navigation changes nothing; the top document's does, at once.
        QCOMPARE(principal->navegacionPedida(QUrl(kAjena), false), false);
        QVERIFY(principal->portapapeles());
        QCOMPARE(principal->navegacionPedida(QUrl(kAjena), true), false);
        QVERIFY(!principal->portapapeles());
        principal->paginaCambiada(QUrl(kAjena));
        QVERIFY(!principal->portapapeles());
        // Back to the platform: only once its page is there.
        principal->navegacionPedida(QUrl(kPlataforma), true);
        QVERIFY(!principal->portapapeles());
        principal->paginaCambiada(QUrl(kPlataforma));
        QVERIFY(principal->portapapeles());
        // A navigation that never commits (a download) gives it back at the load's end.
        principal->navegacionPedida(QUrl(kAjena + QStringLiteral("/factura.pdf")), true);
        QVERIFY(!principal->portapapeles());
        principal->prepararScripts();
        QVERIFY(principal->portapapeles());
        QCOMPARE(cambios.size(), 4);

        // The pop-up never has it, whatever it shows.
        auto emergente = vista(false, kPlataforma);
        QVERIFY(!emergente->portapapeles());
    }

    // An address for the desktop (mail, phone, a message) goes on only from the top document,
    // right after a user action, and one every two seconds; what is refused is still dropped
    // by the browser.
    void externalOpeningsNeedTheTopDocumentAndAUserAction()
    {
        auto logica = vista(true, kAjena);
        const QUrl correo(QStringLiteral("mailto:admin@example.com"));
        const QUrl telefono(QStringLiteral("tel:+34600000000"));
        m_lanzador->opened.clear();
        m_reloj->advance(10'000);

        // No user action: refused.
        QVERIFY(logica->navegacionPedida(correo, true));
        // From a frame, right after a click: refused.
        AccionUsuario::registrar();
        QVERIFY(logica->navegacionPedida(correo, false));
        QVERIFY(m_lanzador->opened.isEmpty());
        // The top document after a click: on to the desktop.
        QVERIFY(logica->navegacionPedida(correo, true));
        QCOMPARE(m_lanzador->opened, QList<QUrl> { correo });
        // Another one within two seconds, after another click: refused.
        m_reloj->advance(CefWebviewLogica::kEntreAperturasExternasMs - 1);
        AccionUsuario::registrar();
        QVERIFY(logica->navegacionPedida(telefono, true));
        QCOMPARE(m_lanzador->opened.size(), 1);
        m_reloj->advance(1);
        AccionUsuario::registrar();
        QVERIFY(logica->navegacionPedida(telefono, true));
        QCOMPARE(m_lanzador->opened, (QList<QUrl> { correo, telefono }));
        // The action has gone stale.
        m_reloj->advance(AccionUsuario::kVigenciaMs + CefWebviewLogica::kEntreAperturasExternasMs);
        QVERIFY(logica->navegacionPedida(correo, true));
        QCOMPARE(m_lanzador->opened.size(), 2);
        // Web addresses are the browser's own, frames or not.
        QVERIFY(!logica->navegacionPedida(QUrl(kPlataforma), false));
    }

    void whatTheBarSays_data()
    {
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<bool>("fuera");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("segura");
        QTest::newRow("platform") << kPlataforma << false << QStringLiteral("app.vecinara.com")
                                  << true;
        QTest::newRow("editor") << kDocumentos << false << QStringLiteral("docs.vecinara.com")
                                << true;
        QTest::newRow("under the domain") << QStringLiteral("https://pagos.vecinara.com/") << false
                                          << QStringLiteral("pagos.vecinara.com") << true;
        QTest::newRow("secure foreign site")
            << kAjena << true << QStringLiteral("ajeno.example") << true;
        QTest::newRow("plain http") << QStringLiteral("http://127.0.0.2:8472/fuera") << true
                                    << QStringLiteral("127.0.0.2") << false;
        QTest::newRow("look-alike")
            << QStringLiteral("https://app.vecinara.com.ajeno.example/") << true
            << QStringLiteral("app.vecinara.com.ajeno.example") << true;
        QTest::newRow("page in memory of a foreign site")
            << QStringLiteral("blob:https://ajeno.example/1-2") << true
            << QStringLiteral("ajeno.example") << true;
        QTest::newRow("page in memory of the platform")
            << QStringLiteral("blob:https://app.vecinara.com/1-2") << false
            << QStringLiteral("app.vecinara.com") << true;
        QTest::newRow("blank") << QStringLiteral("about:blank") << true << QStringLiteral("about:")
                               << false;
        QTest::newRow("data") << QStringLiteral("data:text/html,app.vecinara.com") << true
                              << QStringLiteral("data:") << false;
        QTest::newRow("nothing yet") << QString() << false << QString() << false;
    }

    void whatTheBarSays()
    {
        QFETCH(QString, direccion);
        QFETCH(bool, fuera);
        QFETCH(QString, host);
        QFETCH(bool, segura);
        SitioAjeno sitio;
        QSignalSpy cambiado(&sitio, &SitioAjeno::cambiado);
        sitio.setDireccion(QUrl(direccion));
        QCOMPARE(cambiado.size(), direccion.isEmpty() ? 0 : 1);
        QCOMPARE(sitio.fuera(), fuera);
        QCOMPARE(sitio.host(), host);
        QCOMPARE(sitio.segura(), segura);
    }

    // Full screen and notifications go by the origin that asks and the view's top page: the
    // platform's frame inside a stranger's page gets neither.
    void thePageAroundDecides_data()
    {
        QTest::addColumn<QString>("origen");
        QTest::addColumn<QString>("superior");
        QTest::addColumn<bool>("principal");
        QTest::addColumn<bool>("concedido");
        const QString plataforma = QStringLiteral("https://app.vecinara.com");
        QTest::newRow("platform") << plataforma << kPlataforma << true << true;
        QTest::newRow("editor in the pop-up")
            << QStringLiteral("https://docs.vecinara.com") << kDocumentos << false << true;
        QTest::newRow("foreign site in the pop-up")
            << QStringLiteral("https://ajeno.example") << kAjena << false << false;
        QTest::newRow("foreign site in the main view")
            << QStringLiteral("https://ajeno.example") << kAjena << true << false;
        QTest::newRow("foreign frame in the platform")
            << QStringLiteral("https://ajeno.example") << kPlataforma << true << false;
        QTest::newRow("platform frame in a foreign page") << plataforma << kAjena << false << false;
    }

    void thePageAroundDecides()
    {
        QFETCH(QString, origen);
        QFETCH(QString, superior);
        QFETCH(bool, principal);
        QFETCH(bool, concedido);
        QCOMPARE(
            PermisosPagina::pantallaCompleta(QUrl(origen), QUrl(superior), principal), concedido);
        Services::Slot<ServicioNotificaciones>::set(std::make_unique<ServicioDisponible>());
        {
            PermisosPagina permisos;
            QCOMPARE(permisos.conceder(QUrl(origen), true, QUrl(superior)), concedido);
        }
        Services::Slot<ServicioNotificaciones>::reset();
    }
};

QTEST_GUILESS_MAIN(TestPoderesVista)
#include "tst_poderes_vista.moc"
