// SPDX-License-Identifier: MIT
// The session and data holders in the real root: none is created by a normal start, each is
// created on its first lookup with its starting state, and the root disposes what it created.
#include "support/app_root.h"
#include "api/api_service.h"
#include "core/services.h"
#include "models/edificio.h"
#include "providers/auth_provider.h"
#include "providers/banco_provider.h"
#include "providers/comunidad_provider.h"
#include "providers/cuotas_provider.h"
#include "providers/edificio_provider.h"
#include "providers/financial_provider.h"
#include "providers/notification_count_provider.h"
#include "providers/propietario_provider.h"
#include "root/my_app.h"
#include "screens/desktop_webview_screen.h"
#include "support/fakes.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

// Loads the application's root into a new QML engine for each case that calls start(), with fakes
// for preferences, clock and desktop settings, and asks its App singleton which holders exist. The
// first two cases depend on their order: both expect that no ApiService exists yet, and the second
// one creates it for the rest of the process. The last three need no root and test the owners'
// search delay and the filter's text directly. The QML module is linked statically, so its plugin
// has to be imported here for the engine to find it.
Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)

class TestApiHolders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The layers' own files bring the browser and the other parts; stand-ins with the same
        // interface keep this test about the root's holders.
        for (const char *capa :
             {"NavegadorPrincipal", "CapaVentana", "CapaBienvenida", "CapaActualizacion"}) {
            // "CapaVentana", for example, is loaded from qrc:/standins/CapaVentana.qml. The
            // sources are set once, before any case loads the root.
            DesktopWebviewScreen::setFuenteCapa(
                QLatin1String(capa),
                QUrl(QStringLiteral("qrc:/standins/%1.qml").arg(QLatin1String(capa))));
        }
    }

    void init()
    {
        auto prefs = std::make_unique<MemoryPreferences>();
        // The slot owns the fake; the pointer is used later to plant a stored token and look for
        // it.
        m_prefs = prefs.get();
        Services::Slot<PreferencesStore>::set(std::move(prefs));
        Services::Slot<Clock>::set(std::make_unique<ManualClock>());
        DesktopSettings::setFactory([] { return std::make_unique<FixedDesktopSettings>(); });
        // Emptied so that a reply function kept from an earlier case can't pass for one received
        // in this case.
        m_respond = nullptr;
        // Keeps the reply function instead of answering, so the case decides when the welcome
        // check ends and with what result.
        DesktopWebviewScreen::setComprobadorBienvenida(
            [this](std::function<void(bool)> r) { m_respond = std::move(r); });
    }

    void cleanup()
    {
        // The root's items were created by the engine, so they go first. A case that has already
        // reset both, or never called start(), finds nothing to do here.
        m_root.reset();
        m_engine.reset();
    }

    // Runs first, while nothing in this process has touched the API client.
    void aNormalStartCreatesNoApiClientNorDataHolder()
    {
        start();
        // Filled only if the root has asked the welcome check during start(); calling it empty
        // would throw.
        QVERIFY(m_respond);
        m_respond(false);
        // Lets events queued by the reply run, so that a holder created by them would be in the
        // list too.
        QCoreApplication::processEvents();
        QStringList created = app()->holdersCreados();
        // The order of creation does not matter here, so the names are sorted to match the
        // expected list.
        created.sort();
        QCOMPARE(created,
            (QStringList {
                QStringLiteral("ThemeProvider"), QStringLiteral("TraduccionesProvider") }));
        QVERIFY(!ApiService::exists());
    }

    // Takes the holders one after another and checks the values each starts with, then the order
    // of creation, and finally what is left once the root is gone. QPointer is used for those the
    // root must destroy, since it turns null when its object dies.
    void eachHolderIsCreatedOnItsFirstLookupWithItsStartingState()
    {
        start();
        m_respond(false);
        QVERIFY(!ApiService::exists());

        // Taking any holder but the notification count creates the API client.
        QPointer<CuotasProvider> cuotas = app()->holder<CuotasProvider>();
        QVERIFY(cuotas);
        QVERIFY(ApiService::exists());
        // Kept to compare with the client of each later holder, and to call it after the root is
        // gone.
        ApiService *api = &ApiService::instance();

        QPointer<AuthProvider> auth = app()->holder<AuthProvider>();
        QCOMPARE(&auth->api(), api);
        QVERIFY(auth->sesion().isNull());
        QVERIFY(!auth->cargando());
        QVERIFY(auth->ultimoError().isNull());
        QVERIFY(!auth->esperandoCodigo());
        // Checked after the lookup of AuthProvider, the holder whose end makes the client's expiry
        // handling stop at the close of this case.
        QVERIFY(api->tokenExpiredCallback());
        QVERIFY(!api->token());
        QVERIFY(!api->lastReadOnlyNotice());

        QPointer<ComunidadProvider> comunidades = app()->holder<ComunidadProvider>();
        QCOMPARE(&comunidades->api(), api);
        QVERIFY(comunidades->comunidades().isEmpty());
        QVERIFY(comunidades->seleccionada().isNull());
        QVERIFY(!comunidades->cargando());
        QVERIFY(comunidades->ultimoError().isNull());
        QVERIFY(comunidades->idsMarcados().isEmpty());

        QPointer<EdificioProvider> edificios = app()->holder<EdificioProvider>();
        QCOMPARE(&edificios->api(), api);
        QVERIFY(edificios->edificios().isEmpty());
        QVERIFY(!edificios->cargando());
        QVERIFY(edificios->ultimoError().isNull());
        QVERIFY(edificios->busqueda().isEmpty());
        QVERIFY(edificios->filtro() == FiltroUsoPropiedad::todas);
        QCOMPARE(toString(edificios->filtro()), QStringLiteral("FiltroUsoPropiedad.todas"));
        QVERIFY(edificios->conteoPorUso().isEmpty());
        QVERIFY(edificios->idsExpandidos().isEmpty());
        QVERIFY(edificios->idsSeleccionados().isEmpty());

        QPointer<FinancialProvider> finanzas = app()->holder<FinancialProvider>();
        QCOMPARE(&finanzas->api(), api);
        QVERIFY(finanzas->gastos().isEmpty());
        QVERIFY(finanzas->ingresos().isEmpty());
        QVERIFY(finanzas->cuentas().isEmpty());
        QVERIFY(finanzas->movimientos().isEmpty());
        QVERIFY(finanzas->facturasPendientes().isEmpty());
        QCOMPARE(finanzas->saldo(), 0.0);
        QVERIFY(!finanzas->cargando());
        QVERIFY(finanzas->ultimoError().isNull());

        QPointer<BancoProvider> bancos = app()->holder<BancoProvider>();
        QCOMPARE(&bancos->api(), api);
        QVERIFY(bancos->bancos().isEmpty());
        QVERIFY(bancos->cuentasBanco().isEmpty());
        QVERIFY(!bancos->cargando());

        QPointer<PropietarioProvider> propietarios = app()->holder<PropietarioProvider>();
        QCOMPARE(&propietarios->api(), api);
        QVERIFY(propietarios->propietarios().isEmpty());
        QVERIFY(!propietarios->cargando());
        // Pages count from 1, and an empty list still has one page.
        QCOMPARE(propietarios->pagina(), 1);
        QCOMPARE(propietarios->totalPaginas(), 1);
        QVERIFY(propietarios->busqueda().isEmpty());
        QVERIFY(!propietarios->busquedaPendiente());

        // A plain pointer is enough: this object is the process-wide instance, which must outlive
        // the root.
        NotificationCountProvider *avisos = app()->holder<NotificationCountProvider>();
        QCOMPARE(avisos, &NotificationCountProvider::instance());
        QCOMPARE(avisos->total(), 0);
        QVERIFY(avisos->porComunidad().isEmpty());

        // A second lookup hands out the same object.
        QCOMPARE(app()->holder<AuthProvider>(), auth.data());
        QCOMPARE(app()->holder<PropietarioProvider>(), propietarios.data());
        QStringList order = app()->holdersCreados();
        // These two come with a normal start, as the first case shows. What remains must follow
        // the order of the lookups above.
        order.removeAll(QStringLiteral("ThemeProvider"));
        order.removeAll(QStringLiteral("TraduccionesProvider"));
        QCOMPARE(order,
            (QStringList { QStringLiteral("CuotasProvider"), QStringLiteral("AuthProvider"),
                QStringLiteral("ComunidadProvider"), QStringLiteral("EdificioProvider"),
                QStringLiteral("FinancialProvider"), QStringLiteral("BancoProvider"),
                QStringLiteral("PropietarioProvider"),
                QStringLiteral("NotificationCountProvider") }));

        // The root disposes what it created, except the shared notification count.
        m_root.reset();
        m_engine.reset();
        for (const QPointer<QObject> &gone :
            { QPointer<QObject>(cuotas), QPointer<QObject>(auth), QPointer<QObject>(comunidades),
                QPointer<QObject>(edificios), QPointer<QObject>(finanzas),
                QPointer<QObject>(bancos), QPointer<QObject>(propietarios) }) {
            QVERIFY(!gone);
        }
        // The same address and a count that can still be read show that the root did not take the
        // shared object with it.
        QCOMPARE(&NotificationCountProvider::instance(), avisos);
        QCOMPARE(avisos->total(), 0);
        // The client stays, and a late expired session no longer reaches the gone holder.
        QVERIFY(ApiService::exists());
        // AuthProvider is what removes the stored token when a session expires. With it gone, the
        // token planted here must still be there after handleUnauthorized().
        m_prefs->values.insert(PrefKeys::authToken, QStringLiteral("t"));
        api->handleUnauthorized();
        QVERIFY(m_prefs->values.contains(PrefKeys::authToken));
    }

    // The second call comes before the first wait has run out and replaces it. So there is a
    // single change signal, and it carries "garcia"; "gar" is never put into effect. Until then
    // busqueda() stays empty and only the pending flag shows that a search is waiting.
    void theOwnersSearchWaitsForTheTypingToStop()
    {
        PropietarioProvider propietarios;
        QSignalSpy changed(&propietarios, &PropietarioProvider::cambiado);
        propietarios.programarBusqueda(QStringLiteral("gar"));
        propietarios.programarBusqueda(QStringLiteral("garcia"));
        QVERIFY(propietarios.busquedaPendiente());
        QVERIFY(propietarios.busqueda().isEmpty());
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(propietarios.busqueda(), QStringLiteral("garcia"));
        QVERIFY(!propietarios.busquedaPendiente());
    }

    void disposingTheOwnersHolderCancelsItsPendingSearch()
    {
        auto propietarios = std::make_unique<PropietarioProvider>();
        int fired = 0;
        connect(propietarios.get(), &PropietarioProvider::cambiado, this, [&fired] { ++fired; });
        propietarios->programarBusqueda(QStringLiteral("x"));
        // Destroyed while its search is still waiting. The counter is a local of this function, so
        // a late signal would show up in it.
        propietarios.reset();
        // A timer started now with twice the search's delay runs out after the search would have
        // run, whatever slack the system gives either timer.
        QTimer despues;
        despues.setSingleShot(true);
        QSignalSpy vencido(&despues, &QTimer::timeout);
        despues.start(PropietarioProvider::kEsperaBusquedaMs * 2);
        // wait() gives up after 5 s unless told otherwise, so twice the search delay has to stay
        // below that.
        QVERIFY(vencido.wait());
        QCOMPARE(fired, 0);
    }

    void theFilterTextForm()
    {
        // Zero is the value a zero-initialised filter takes, so it has to be the one that lets
        // everything through.
        QCOMPARE(int(FiltroUsoPropiedad::todas), 0);
        QCOMPARE(toString(FiltroUsoPropiedad::alquiladas),
            QStringLiteral("FiltroUsoPropiedad.alquiladas"));
        QCOMPARE(toString(FiltroUsoPropiedad::turisticas),
            QStringLiteral("FiltroUsoPropiedad.turisticas"));
    }

private:
    // Needs the fakes from init() in place. The engine is stored in the member before loading,
    // because the root lives in it and app() looks there.
    void start()
    {
        m_engine = std::make_unique<QQmlEngine>();
        QString error;
        m_root = loadAppFrame(*m_engine, error);
        // A failure here leaves only start(), so the message from the loader is the part that
        // tells why the root is absent.
        QVERIFY2(m_root, qPrintable(error));
    }

    // Looks up the "App" singleton of module Vecinara 1.0 in the current engine, so start() must
    // have run and the engine must still exist.
    MyApp *app()
    {
        return m_engine->singletonInstance<MyApp *>(qmlTypeId("Vecinara", 1, 0, "App"));
    }

    MemoryPreferences *m_prefs = nullptr;
    std::function<void(bool)> m_respond;
    // Declared before m_root: members are destroyed in reverse order, so the root would go before
    // its engine even without cleanup().
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickItem> m_root;
};

// The root is a QQuickItem, so this test needs a GUI application and not just an event loop.
QTEST_MAIN(TestApiHolders)
#include "tst_api_holders.moc"
