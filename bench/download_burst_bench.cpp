// SPDX-License-Identifier: MIT
// Download burst benchmark, in the whole screen with the real browser and the real downloads: the
// sample platform's downloads page, after one download the user asked for (which makes the
// panel), starts <n> downloads of one name with no user action; the program asks once whether
// the site may download several files, and the answer (given at once, as a user would click it)
// is "block" or "allow". Something always moves in the window, so it draws every frame it can;
// the longest time between two frames is the longest the user interface stood still. Prints
// "idle_max_ms=<ms> burst_max_ms=<ms> frames=<n> requests=<n> saved=<n> seconds=<s>": the longest
// frame over as long a time with nothing happening, the longest frame from the burst's start to its
// end (nothing running and no request for 3 s), the frames drawn then, the requests that reached
// the program, the files saved, and how long the burst took to its last request or download.
//   bench_download_burst <platform origin> <n> <download folder> block|allow
#include "../tests/support/cuadros_ventana.h"
#include "pantalla_descargas.h"
#include "web/browser/browser_component.h"
#include "web/downloads/descargas.h"
#include "web/politica/politica_pagina.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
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

int fallo(const char *motivo)
{
    std::fprintf(stderr, "bench_download_burst: %s\n", motivo);
    return 1;
}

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
    if (!prepararCarpetaYPlataforma(config, carpeta, origen))
        return fallo("cannot write the folder setting");

    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    QElapsedTimer reloj;
    reloj.start();
    QQmlEngine engine;
    QString error;
    const std::unique_ptr<QQuickWindow> window = abrirPantalla(engine,
        "Rectangle { width: 8; height: 8; color: 'white';"
        " RotationAnimation on rotation { from: 0; to: 360; duration: 500;"
        " loops: Animation.Infinite } }\n",
        error);
    if (!window)
        return fallo(qPrintable(error));
    QObject *web = abrirPaginaDescargas(window.get(), origen, error);
    if (!web)
        return fallo(qPrintable(error));

    CuadrosVentana cuadros(window.get());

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
