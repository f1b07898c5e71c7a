// SPDX-License-Identifier: MIT
// Download burst benchmark, in the whole screen with the real browser and the real downloads: the
// sample platform's downloads page, after one download the user asked for (which makes the
// panel), starts <n> downloads of one name with no user action; the
// program asks once whether the site may download several files, and the answer (given at once,
// as a user would click it) is "block" or "allow". Something always moves in the window, so it
// draws every frame it can; the longest time between two frames is the longest the user
// interface stood still. Prints "idle_max_ms=<ms> burst_max_ms=<ms> frames=<n> requests=<n>
// saved=<n> seconds=<s>": the longest frame over as long a time with nothing happening, the
// longest frame from the burst's start to its end (nothing running and no request for 3 s), the
// frames drawn then, the requests that reached the program, the files saved, and how long the
// burst took to its last request or download.
//   bench_download_burst <platform origin> <n> <download folder> block|allow
#include "../tests/support/esperar_en_bucle.h"
#include "../tests/support/fakes.h"
#include "core/services.h"
#include "screens/desktop_webview_screen.h"
#include "web/browser/browser_component.h"
#include "web/downloads/descargas.h"
#include "web/politica/politica_pagina.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWebEngineProfile>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>

// The profile's signal names the Quick request, whose header is private; only counted here.
Q_DECLARE_OPAQUE_POINTER(QQuickWebEngineDownloadRequest *)

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)
Q_IMPORT_QML_PLUGIN(VecinaraWebPlugin)

namespace {

QQuickItem *buscar(QQuickItem *desde, const QString &nombre)
{
    if (!desde)
        return nullptr;
    if (desde->objectName() == nombre)
        return desde;
    const QList<QQuickItem *> hijos = desde->childItems();
    for (QQuickItem *hijo : hijos) {
        if (QQuickItem *f = buscar(hijo, nombre))
            return f;
    }
    return nullptr;
}

int fallo(const char *motivo)
{
    std::fprintf(stderr, "bench_download_burst: %s\n", motivo);
    return 1;
}

// The frames' swap times, from the render thread where there is one.
class Cuadros {
public:
    void anotar(qint64 ms)
    {
        QMutexLocker l(&m_cerrojo);
        m_tiempos.append(ms);
    }
    [[nodiscard]] qsizetype cuantos()
    {
        QMutexLocker l(&m_cerrojo);
        return m_tiempos.size();
    }
    // The longest gap between two frames from frame `desde` on.
    [[nodiscard]] qint64 peor(qsizetype desde)
    {
        QMutexLocker l(&m_cerrojo);
        qint64 peor = 0;
        for (qsizetype i = std::max<qsizetype>(desde, 1); i < m_tiempos.size(); ++i)
            peor = std::max(peor, m_tiempos.at(i) - m_tiempos.at(i - 1));
        return peor;
    }

private:
    QMutex m_cerrojo;
    QList<qint64> m_tiempos;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (argc != 5)
        return fallo("usage: bench_download_burst <platform origin> <n> <folder> block|allow");
    const QString origen = QString::fromLocal8Bit(argv[1]);
    const int n = QByteArray(argv[2]).toInt();
    const QString carpeta = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();
    const bool permitir = QByteArray(argv[4]) == "allow";

    QTemporaryDir config;
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    if (!dirs.open(QIODevice::WriteOnly))
        return fallo("cannot write the folder setting");
    dirs.write("XDG_DOWNLOAD_DIR=\"" + carpeta.toUtf8() + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("VECINARA_PLATFORM_HOST", origen.toUtf8());

    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    Services::Slot<PreferencesStore>::set(std::make_unique<MemoryPreferences>());
    DesktopWebviewScreen::setComprobadorBienvenida([](std::function<void(bool)> r) { r(false); });
    // Before the window, which may swap a frame as it goes.
    Cuadros cuadros;
    QElapsedTimer reloj;
    reloj.start();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Vecinara\n"
                      "Window { width: 1280; height: 720; visible: true\n"
                      "Main { anchors.fill: parent }\n"
                      "Rectangle { width: 8; height: 8; color: 'red';"
                      " RotationAnimation on rotation { from: 0; to: 360; duration: 500;"
                      " loops: Animation.Infinite } } }\n",
        QUrl());
    std::unique_ptr<QObject> ventana(component.create());
    auto *window = qobject_cast<QQuickWindow *>(ventana.get());
    if (!window)
        return fallo(qPrintable(component.errorString()));

    QObject *web = nullptr;
    if (!esperarEnBucle(
            [&] {
                web = buscar(window->contentItem(), QStringLiteral("webEngineView"));
                return web && !web->property("loading").toBool()
                    && web->property("url").toUrl().path().endsWith(QLatin1String("/login"));
            },
            60000))
        return fallo("the platform's page did not load");
    web->setProperty("url", QUrl(origen + QStringLiteral("/descargas/")));
    if (!esperarEnBucle(
            [&] {
                return !web->property("loading").toBool()
                    && web->property("url").toUrl().path() == QLatin1String("/descargas/");
            },
            30000))
        return fallo("the downloads page did not load");

    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&] { cuadros.anotar(reloj.elapsed()); },
        Qt::DirectConnection);

    Descargas *descargas = Descargas::instance();
    int pedidas = 0;
    qint64 ultima = 0; // when the last request came or a download ended
    QObject::connect(BrowserComponent::instance()->profile(),
        &QQuickWebEngineProfile::downloadRequested, &app, [&] {
            ++pedidas;
            ultima = reloj.elapsed();
        });
    QObject::connect(
        descargas, &Descargas::enCursoChanged, &app, [&] { ultima = reloj.elapsed(); });
    // The user answers as soon as the question shows.
    QObject::connect(descargas, &Descargas::preguntaChanged, &app, [&] {
        if (!descargas->sitioPregunta().isEmpty())
            QTimer::singleShot(0, descargas, [&] { descargas->responder(permitir); });
    });

    // One download the user asked for first, once the page has settled: the panel is made with
    // the first download of a run, once, and that is not what is measured here.
    esperarEnBucle([] { return false; }, 2000);
    AccionUsuario::registrar();
    QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, QStringLiteral("rafaga(1)")));
    if (!esperarEnBucle(
            [&] { return descargas->rowCount() == 1 && descargas->enCurso() == 0; }, 30000))
        return fallo("the first download did not end");

    // Settled again; the same time as the burst takes with nothing happening.
    esperarEnBucle([] { return false; }, 2000);
    const qsizetype inicioReposo = cuadros.cuantos();
    esperarEnBucle([] { return false; }, 3000);
    const qint64 reposo = cuadros.peor(inicioReposo);

    if (!esperarEnBucle([] { return !AccionUsuario::reciente(); }, 10000))
        return fallo("a user action is still fresh");
    const QStringList antes = QDir(carpeta).entryList(QDir::Files | QDir::Hidden);
    pedidas = 0;
    const qsizetype inicio = cuadros.cuantos();
    const qint64 comienzo = reloj.elapsed();
    QMetaObject::invokeMethod(
        web, "runJavaScript", Q_ARG(QString, QStringLiteral("rafaga(%1)").arg(n)));
    const auto parciales = [&] {
        return QDir(carpeta).entryList(
            { QStringLiteral(".vecinara-*") }, QDir::Files | QDir::Hidden);
    };
    // Ended: nothing running, nothing asked, nothing half written, and no request for 3 s (the
    // browser holds back a few of a burst, and drops a few refused ones by itself).
    if (!esperarEnBucle(
            [&] {
                return pedidas > 1 && descargas->enCurso() == 0
                    && descargas->sitioPregunta().isEmpty() && parciales().isEmpty()
                    && reloj.elapsed() - ultima > 3000;
            },
            600000))
        return fallo("the burst did not end");
    const double segundos = (ultima - comienzo) / 1000.0;
    const qint64 rafaga = cuadros.peor(inicio);
    const qsizetype dibujados = cuadros.cuantos() - inicio;
    const qsizetype guardados
        = QDir(carpeta).entryList(QDir::Files | QDir::Hidden).size() - antes.size();
    std::printf("idle_max_ms=%lld burst_max_ms=%lld frames=%lld requests=%d saved=%lld "
                "seconds=%.3f\n",
        qlonglong(reposo), qlonglong(rafaga), qlonglong(dibujados), pedidas, qlonglong(guardados),
        segundos);
    return 0;
}
