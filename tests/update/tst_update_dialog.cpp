// SPDX-License-Identifier: MIT
// The update dialog in-process with the real QML module: the check's entry, what the dialog
// shows in each state, and the choices, driven by clicks on controls found by their names.
#include "core/process_launcher.h"
#include "fixtures.h"
#include "support/faulty_http_server.h"
#include "support/test_http_server.h"
#include "theme/desktop_settings.h"
#include "update/update_dialog.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)

namespace {

const QString kRuta = QStringLiteral("/downloads/latest.json");

} // namespace

class TestUpdateDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<EntornoActualizacion>();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_faulty = std::make_unique<FaultyHttpServer>();
        QVERIFY(m_faulty->listen());
        qputenv("VECINARA_PLATFORM_HOST", m_server->origin().toUtf8());
        Services::Slot<ProcessLauncher>::set(std::make_unique<DetachedProcessLauncher>());
        m_root = nullptr;
        m_exits.clear();
        m_exitTimer.invalidate();
        UpdateDialogController::setTerminador([this](int status) { m_exits.append({status, m_exitTimer.elapsed()}); });
        m_dark = false;
        m_anchoVentana = 900;
        DesktopSettings::setFactory([this] {
            auto d = std::make_unique<FixedDesktopSettings>();
            d->dark = m_dark;
            d->scale = 1.0;
            return d;
        });
        m_marker = m_env->home.filePath(QStringLiteral("installer-ran"));
        m_installer = "#!/bin/sh\ntouch '" + m_marker.toUtf8() + "'\n";
    }

    void cleanup()
    {
        m_window.reset();
        m_engine.reset();
        m_faulty.reset();
        m_server.reset();
        m_env.reset();
    }

    void anOptionalOfferInTheUsersLanguageClosesOnAClickOutside()
    {
        m_env->prefs->setText(PrefKeys::selectedLanguage, QStringLiteral("it"));
        publicar("\"build\": 14, \"version\": \"1.0.3\", \"notes\": {\"es\": \"Mejoras de estabilidad\"}");
        abrir();
        QCOMPARE(texto("tituloActualizacion"), QStringLiteral("Aggiornamento disponibile"));
        QCOMPARE(texto("lineaVersion"), QStringLiteral("È disponibile la versione 1.0.3 di Vecinara."));
        QCOMPARE(texto("tituloNovedades"), QStringLiteral("Novità"));
        QCOMPARE(texto("textoNovedades"), QStringLiteral("Mejoras de estabilidad"));
        QVERIFY(!visible("avisoObligatoria"));
        QVERIFY(!visible("progresoActualizacion"));
        QVERIFY(!visible("cajaError"));
        QVERIFY(control(QStringLiteral("Salta questa versione")));
        QVERIFY(control(QStringLiteral("Non ora")));
        QVERIFY(control(QStringLiteral("Scarica e installa")));
        QCOMPARE(etiqueta(QStringLiteral("Scarica e installa")), QColor(Qt::white));

        QQuickItem *fondo = item("fondoDialogo");
        QVERIFY(fondo->width() <= 440);
        QCOMPARE(fondo->property("radius").toInt(), 20);
        QCOMPARE(fondo->property("color").value<QColor>(), QColor(QRgb(0xFFFFFF)));

        clickOutside();
        QTRY_VERIFY(!dialogo());
        QVERIFY(!m_env->prefs->integer(PrefKeys::updateSnoozeUntil).present());
        QVERIFY(!m_env->prefs->integer(PrefKeys::updateSkippedBuild).present());
    }

    void aMandatoryReleaseLeavesOnlyTheInstallButton()
    {
        m_dark = true;
        publicar("\"build\": 14, \"mandatory\": true");
        abrir();
        QCOMPARE(texto("lineaVersion"), QStringLiteral("Ya está disponible la versión  de Vecinara."));
        QVERIFY(visible("avisoObligatoria"));
        QCOMPARE(texto("avisoObligatoria"),
                 QStringLiteral("Esta actualización es necesaria para seguir usando la aplicación."));
        QVERIFY(!visible("novedades"));
        QVERIFY(!control(QStringLiteral("Omitir esta versión")));
        QVERIFY(!control(QStringLiteral("Ahora no")));
        QVERIFY(control(QStringLiteral("Descargar e instalar")));
        QCOMPARE(etiqueta(QStringLiteral("Descargar e instalar")), QColor(Qt::white));
        QCOMPARE(item("fondoDialogo")->property("color").value<QColor>(), QColor(QRgb(0x1E293B)));
        QCOMPARE(item("tituloActualizacion")->property("color").value<QColor>(), QColor(QRgb(0xFFFFFF)));
        QCOMPARE(item("lineaVersion")->property("color").value<QColor>(), QColor(QRgb(0xBDBDBD)));

        // Both reach the dialog before they return; one that closed it would have ended its
        // opened state at once.
        clickOutside();
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(dialogo());
        QVERIFY(dialogo()->property("opened").toBool());
    }

    // The three buttons of an optional release must stay inside the dialog in every language,
    // also when the window leaves it less than its full width.
    void theButtonsStayInsideTheDialog_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<int>("ventana");
        for (const char *idioma : {"es", "en", "it"})
            for (const int ventana : {900, 360})
                QTest::addRow("%s-%d", idioma, ventana) << QString::fromLatin1(idioma) << ventana;
    }

    void theButtonsStayInsideTheDialog()
    {
        QFETCH(QString, idioma);
        QFETCH(int, ventana);
        m_anchoVentana = ventana;
        m_env->prefs->setText(PrefKeys::selectedLanguage, idioma);
        publicar("\"build\": 14");
        abrir();
        QQuickItem *fondo = item("fondoDialogo");
        const QRectF dentro(fondo->mapToScene(QPointF(0, 0)), fondo->size());
        for (const char *nombre : {"botonOmitir", "botonAhoraNo", "botonInstalar"}) {
            QQuickItem *boton = item(nombre);
            QVERIFY(boton->isVisible());
            const QRectF ocupa(boton->mapToScene(QPointF(0, 0)), boton->size());
            const QString donde = QStringLiteral("%1 at %2,%3 %4x%5 outside %6 wide")
                                      .arg(QLatin1String(nombre)).arg(ocupa.x()).arg(ocupa.y())
                                      .arg(ocupa.width()).arg(ocupa.height()).arg(dentro.width());
            QVERIFY2(dentro.contains(ocupa), qPrintable(donde));
        }
    }

    void skipAndNotNowStoreTheirChoiceAndClose_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("skip") << "Omitir esta versión" << PrefKeys::updateSkippedBuild << qint64(14);
        QTest::newRow("not now") << "Ahora no" << PrefKeys::updateSnoozeUntil
                                 << ManualClock().now().toMSecsSinceEpoch() + 86400000;
    }

    void skipAndNotNowStoreTheirChoiceAndClose()
    {
        QFETCH(QString, button);
        QFETCH(QString, key);
        QFETCH(qint64, stored);
        publicar("\"build\": 14, \"version\": \"1.0.3\"");
        abrir();
        click(button);
        QTRY_VERIFY(!dialogo());
        QCOMPARE(m_env->prefs->integer(key).value, stored);
        QVERIFY(m_exits.isEmpty());
    }

    void theDownloadShowsItsProgressThenTheInstallerRunsAndTheProgramEnds()
    {
        const QByteArray installer = m_installer + QByteArray(1000 - m_installer.size(), '#');
        ScriptedAnswer r { 200, "application/octet-stream", installer };
        r.splitAt = { 420 };
        r.pauseMs = 1500;
        m_server->answer(QStringLiteral("/d/setup.sh"), r);
        publicar("\"build\": 14, \"version\": \"1.0.3\"", QStringLiteral("/d/setup.sh"), hex(installer));
        abrir();
        click(QStringLiteral("Descargar e instalar"));

        QTRY_COMPARE(texto("estadoDescarga"), QStringLiteral("Descargando… 42%"));
        QQuickItem *bar = item("barraProgreso");
        QVERIFY(!bar->property("indeterminate").toBool());
        QCOMPARE(bar->property("value").toDouble(), 0.42);
        QVERIFY(!control(QStringLiteral("Omitir esta versión")));
        QVERIFY(!control(QStringLiteral("Ahora no")));
        QVERIFY(!control(QStringLiteral("Descargar e instalar"))->isEnabled());
        clickOutside();
        QVERIFY(dialogo());

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_marker), 10000);
        QTRY_VERIFY(!dialogo());
        m_exitTimer.start();
        QTRY_COMPARE_WITH_TIMEOUT(m_exits.size(), 1, 3000);
        QCOMPARE(m_exits.constFirst().first, 0);
        QVERIFY2(m_exits.constFirst().second >= 700, qPrintable(QString::number(m_exits.constFirst().second)));
    }

    void anUnknownSizeShowsTheTextAloneAndARunningBar()
    {
        ScriptedAnswer r { 200, "application/octet-stream", m_installer };
        r.lengthKnown = false;
        r.splitAt = { 5 };
        r.pauseMs = 1500;
        m_server->answer(QStringLiteral("/d/setup.sh"), r);
        publicar("\"build\": 14", QStringLiteral("/d/setup.sh"), hex(m_installer));
        abrir();
        QSignalSpy progreso(controlador(), SIGNAL(progresoChanged()));
        click(QStringLiteral("Descargar e instalar"));
        QTRY_VERIFY(visible("progresoActualizacion"));
        // The first piece has arrived and been reported, without a total.
        QTRY_VERIFY(progreso.count() >= 2);
        QCOMPARE(texto("estadoDescarga"), QStringLiteral("Descargando…"));
        QVERIFY(item("barraProgreso")->property("indeterminate").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_marker), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_exits.size(), 1, 3000);
    }

    void aFailedDownloadShowsWhyAndRetryStartsAgain()
    {
        m_server->answer(
            QStringLiteral("/d/setup.sh"), ScriptedAnswer { 503, "text/plain", "busy" });
        publicar("\"build\": 14", QStringLiteral("/d/setup.sh"), hex(m_installer));
        abrir();
        click(QStringLiteral("Descargar e instalar"));
        QTRY_VERIFY(visible("cajaError"));
        QCOMPARE(texto("textoError"), QStringLiteral("Descarga fallida (HTTP 503)"));
        QVERIFY(!visible("progresoActualizacion"));
        QVERIFY(!control(QStringLiteral("Descargar e instalar")));
        QVERIFY(control(QStringLiteral("Omitir esta versión")));

        ScriptedAnswer lento { 200, "application/octet-stream", m_installer };
        lento.splitAt = { 10 };
        lento.pauseMs = 1000;
        m_server->answer(QStringLiteral("/d/setup.sh"), lento);
        click(QStringLiteral("Reintentar"));
        QTRY_VERIFY(visible("progresoActualizacion"));
        QVERIFY(!visible("cajaError"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_marker), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_exits.size(), 1, 3000);
    }

    void failuresShowTheirMessage_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<bool>("badDigest");
        QTest::addColumn<QString>("expected");
        QTest::newRow("digest mismatch") << "en" << true << "El instalador descargado no es válido";
        QTest::newRow("network, Spanish") << "es" << false << "No se ha podido descargar la actualización";
        QTest::newRow("network, English") << "en" << false << "The update could not be downloaded";
    }

    void failuresShowTheirMessage()
    {
        QFETCH(QString, idioma);
        QFETCH(bool, badDigest);
        QFETCH(QString, expected);
        // A network failure: the body breaks off before the length its head promised.
        QString url = m_server->url(QStringLiteral("/d/setup.sh"));
        if (badDigest) {
            m_server->answer(
                QStringLiteral("/d/setup.sh"), { 200, "application/octet-stream", m_installer });
        } else {
            m_faulty->fault(QStringLiteral("/d/setup.sh"),
                { FaultyHttpServer::head(200, "application/octet-stream", m_installer.size() * 2)
                        + m_installer,
                    FaultyHttpServer::End::Abort });
            url = m_faulty->url(QStringLiteral("/d/setup.sh"));
        }
        m_server->answer(kRuta,
            { 200, "application/json",
                manifiesto("\"build\": 14", url,
                    badDigest ? QString(64, QLatin1Char('a')) : hex(m_installer)) });
        abrir();
        QMetaObject::invokeMethod(app()->property("traducciones").value<QObject *>(), "setIdioma", Q_ARG(QString, idioma));
        click(idioma == QLatin1String("en") ? QStringLiteral("Download and install") : QStringLiteral("Descargar e instalar"));
        QTRY_VERIFY_WITH_TIMEOUT(visible("cajaError"), 10000);
        QCOMPARE(texto("textoError"), expected);
        QVERIFY(!QFile::exists(m_marker));
        QVERIFY(m_exits.isEmpty());
    }

    // The check's limit (10 s in the program) scaled down: the server answers past it.
    void aServerAnsweringPastTheLimitNeverShowsTheDialog()
    {
        ScriptedAnswer tarde { 200, "application/json",
            manifiesto(
                "\"build\": 14", m_server->url(QStringLiteral("/d/setup.sh")), hex(m_installer)) };
        tarde.delayMs = 2000;
        m_server->answer(kRuta, tarde);
        QSignalSpy answered(m_server.get(), &TestHttpServer::answered);
        start();
        QObject *comprobador = m_root->findChild<QObject *>(QStringLiteral("comprobadorActualizaciones"));
        QCOMPARE(comprobador->property("limiteManifiestoMs").toInt(), 10000);
        QVERIFY(comprobador->setProperty("limiteManifiestoMs", 1000));
        QMetaObject::invokeMethod(m_root->findChild<QQuickItem *>(QStringLiteral("capa")), "comprobar");
        QTRY_COMPARE_WITH_TIMEOUT(m_server->hits(kRuta), 1, 3000);
        // Past the limit and past the late answer, which finds the check gone.
        QVERIFY(answered.wait(5000));
        QCOMPARE(answered.constFirst().at(1).toBool(), false);
        QVERIFY(!dialogo());
        QVERIFY(!comprobador->property("dialogo").value<QObject *>());
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("state");
        for (const bool dark : {false, true})
            for (const char *state : {"offer", "running", "failed"})
                QTest::addRow("%s-%s", state, dark ? "dark" : "light") << dark << QString::fromLatin1(state);
    }

    // Pictures of the three states for the documentation, when asked for. Taken under X with
    // the default renderer (QT_QPA_PLATFORM=xcb in xvfb-run): the offscreen software one here
    // leaves the buttons' Material backgrounds out.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VECINARA_SCREENSHOTS_DIR");
        if (dir.isEmpty())
            QSKIP("set VECINARA_SCREENSHOTS_DIR to write the pictures");
        QFETCH(bool, dark);
        QFETCH(QString, state);
        m_dark = dark;
        const QByteArray installer = m_installer + QByteArray(1000 - m_installer.size(), '#');
        ScriptedAnswer r { 200, "application/octet-stream", installer };
        r.splitAt = { 420 };
        r.pauseMs = 60000;
        m_server->answer(QStringLiteral("/d/setup.sh"),
            state == QLatin1String("failed") ? ScriptedAnswer { 503, "text/plain", "busy" } : r);
        publicar("\"build\": 14, \"version\": \"1.0.3\", \"notes\": {\"es\": \"Mejoras de estabilidad.\\nNuevo aviso de pagos pendientes.\"}",
                 QStringLiteral("/d/setup.sh"), hex(installer));
        abrir();
        // Started without a click, so no press effect is left on the picture.
        if (state != QLatin1String("offer"))
            QMetaObject::invokeMethod(controlador(), "descargarEInstalar");
        if (state == QLatin1String("running"))
            QTRY_COMPARE(texto("estadoDescarga"), QStringLiteral("Descargando… 42%"));
        else if (state == QLatin1String("failed"))
            QTRY_VERIFY(visible("cajaError"));
        QSignalSpy dibujado(m_window.get(), &QQuickWindow::frameSwapped);
        m_window->update();
        QVERIFY(dibujado.wait());
        const QString file = dir + QStringLiteral("/update-%1-%2.png").arg(state, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QVERIFY(m_window->screen()->grabWindow(m_window->winId()).save(file));
    }

private:
    static QByteArray manifiesto(const QByteArray &top, const QString &url, const QString &digest)
    {
        QByteArray plataforma = "\"url\": \"" + url.toUtf8() + "\"";
        if (!digest.isEmpty())
            plataforma += ", \"sha256\": \"" + digest.toUtf8() + "\"";
        return "{" + top + ", \"platforms\": {\"linux\": {" + plataforma + "}}}";
    }

    void publicar(const QByteArray &top, const QString &path = QStringLiteral("/d/setup.sh"), const QString &digest = {})
    {
        m_server->answer(
            kRuta, { 200, "application/json", manifiesto(top, m_server->url(path), digest) });
    }

    void start()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(m_anchoVentana, 640);
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport Vecinara\n"
                          "Rectangle { color: App.tema.pageBackground\n"
                          "  CapaActualizacion { objectName: \"capa\"; anchors.fill: parent } }\n",
                          QUrl());
        m_root = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_root->setParent(m_window.get());
        m_root->setParentItem(m_window->contentItem());
        m_root->setSize(m_window->size());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Starts the screen's check and waits for the dialog.
    void abrir()
    {
        start();
        QMetaObject::invokeMethod(m_root->findChild<QQuickItem *>(QStringLiteral("capa")), "comprobar");
        QTRY_VERIFY_WITH_TIMEOUT(dialogo() && dialogo()->property("opened").toBool(), 5000);
    }

    QObject *app() { return m_engine->singletonInstance<QObject *>(qmlTypeId("Vecinara", 1, 0, "App")); }

    QObject *dialogo() { return m_root ? m_root->findChild<QObject *>(QStringLiteral("dialogoActualizacion")) : nullptr; }

    // The state the dialog shows.
    QObject *controlador()
    {
        QObject *comprobador
            = m_root->findChild<QObject *>(QStringLiteral("comprobadorActualizaciones"));
        return comprobador->property("dialogo").value<QObject *>();
    }

    QQuickItem *item(const char *name)
    {
        auto *found = m_window->contentItem()->findChild<QQuickItem *>(QLatin1String(name));
        if (!found) {
            // The dialog's items live in the window's overlay.
            const auto all = m_window->contentItem()->childItems();
            for (QQuickItem *c : all)
                if ((found = c->findChild<QQuickItem *>(QLatin1String(name))))
                    break;
        }
        if (!found)
            qFatal("no item %s", name);
        return found;
    }

    QString texto(const char *name) { return item(name)->property("text").toString(); }

    bool visible(const char *name) { return item(name)->isVisible(); }

    // A visible control with this accessible name, as assistive technology finds it.
    QQuickItem *control(const QString &name) { return buscar(m_window->contentItem(), name); }

    QQuickItem *buscar(QQuickItem *from, const QString &name)
    {
        for (QQuickItem *c : from->childItems()) {
            if (!c->isVisible())
                continue;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(c);
            if (iface && iface->role() == QAccessible::Button && iface->text(QAccessible::Name) == name)
                return c;
            if (QQuickItem *deeper = buscar(c, name))
                return deeper;
        }
        return nullptr;
    }

    // The colour of a control's label: white on the blue of the primary button in both themes.
    QColor etiqueta(const QString &name)
    {
        QQuickItem *c = control(name);
        auto *label = c ? c->property("contentItem").value<QQuickItem *>() : nullptr;
        return label ? label->property("color").value<QColor>() : QColor();
    }

    void click(const QString &name)
    {
        QQuickItem *c = control(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        const QPoint at = c->mapToScene(QPointF(c->width() / 2, c->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at);
    }

    void clickOutside() { QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(10, 10)); }

    std::unique_ptr<EntornoActualizacion> m_env;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FaultyHttpServer> m_faulty;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_root = nullptr;
    QList<QPair<int, qint64>> m_exits;
    QElapsedTimer m_exitTimer;
    std::optional<bool> m_dark;
    int m_anchoVentana = 900;
    QString m_marker;
    QByteArray m_installer;
};

QTEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
