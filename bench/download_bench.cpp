// SPDX-License-Identifier: MIT
// Download benchmark, in the whole screen with the real browser and the real downloads: the
// sample platform's large file, asked for by the main view, until it is saved in the download
// folder. Prints "seconds=<s> bytes=<n> growth_kb=<n> tree_growth_kb=<n> frames=<n>": from the
// request to the file saved under its name, the bytes saved, the peak resident growth of the
// program (and of it with its browser helpers) over the download, and the window's frames drawn
// meanwhile (each one is processor time taken from the download where there is no GPU).
//   bench_download <platform origin> <megabytes> <download folder>
#include "pantalla_descargas.h"
#include "process_tree.h"
#include "web/downloads/descargas.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)
Q_IMPORT_QML_PLUGIN(VecinaraWebPlugin)

namespace {

int fallo(const char *motivo)
{
    std::fprintf(stderr, "bench_download: %s\n", motivo);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (argc != 4)
        return fallo("usage: bench_download <platform origin> <megabytes> <download folder>");
    const QString origen = QString::fromLocal8Bit(argv[1]);
    const qint64 megas = QByteArray(argv[2]).toLongLong();
    const QString carpeta = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();

    QTemporaryDir config;
    if (!prepararCarpetaYPlataforma(config, carpeta, origen))
        return fallo("cannot write the folder setting");

    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    QQmlEngine engine;
    QString error;
    const std::unique_ptr<QQuickWindow> window = abrirPantalla(engine, {}, error);
    if (!window)
        return fallo(qPrintable(error));

    // The platform's page shown and the program idle before the download starts.
    QObject *web = abrirPaginaDescargas(window.get(), origen, error);
    if (!web)
        return fallo(qPrintable(error));
    QTest::qWait(1000);

    const qint64 pid = QCoreApplication::applicationPid();
    const long antes = statusKb(pid, "VmRSS:");
    const long antesArbol = treeRssKb(pid);
    resetTreePeaks(pid);
    Descargas *descargas = Descargas::instance();
    QAtomicInt cuadros = 0;
    const QMetaObject::Connection contarCuadros = QObject::connect(
        window.get(), &QQuickWindow::frameSwapped, window.get(), [&cuadros] { cuadros.ref(); },
        Qt::DirectConnection);
    QElapsedTimer reloj;
    reloj.start();
    web->setProperty(
        "url", QUrl(origen + QStringLiteral("/descargas/grande.bin?mb=%1").arg(megas)));
    const auto estado = [descargas] {
        return descargas->rowCount() == 0
            ? -1
            : descargas->data(descargas->index(0), Descargas::EstadoRol).toInt();
    };
    const bool terminada = esperarEnBucle(
        [&] { return estado() != -1 && estado() != Descargas::EnCurso; }, 600000, descargas);
    const double segundos = reloj.nsecsElapsed() / 1e9;
    QObject::disconnect(contarCuadros);
    if (!terminada)
        return fallo("the download did not end");
    if (estado() != Descargas::Terminada)
        return fallo("the download failed");
    const QString ruta = descargas->data(descargas->index(0), Descargas::RutaRol).toString();
    const long crecimiento = statusKb(pid, "VmHWM:") - antes;
    const long crecimientoArbol = treePeakRssKb(pid) - antesArbol;
    std::printf("seconds=%.3f bytes=%lld growth_kb=%ld tree_growth_kb=%ld frames=%d path=%s\n",
        segundos, QFileInfo(ruta).size(), crecimiento, crecimientoArbol, cuadros.loadRelaxed(),
        qPrintable(ruta));
    return 0;
}
