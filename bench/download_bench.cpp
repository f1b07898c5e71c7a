// SPDX-License-Identifier: MIT
// Download benchmark, in the whole screen with the real browser and the real downloads: the
// sample platform's large file, asked for by the main view, until it is saved in the download
// folder. Prints "seconds=<s> bytes=<n> growth_kb=<n> tree_growth_kb=<n> frames=<n>": from the
// request to the file saved under its name, the bytes saved, the peak resident growth of the
// program (and of it with its browser helpers) over the download, and the window's frames drawn
// meanwhile (each one is processor time taken from the download where there is no GPU).
//   bench_download <platform origin> <megabytes> <download folder>
#include "../tests/support/fakes.h"
#include "core/services.h"
#include "process_tree.h"
#include "screens/desktop_webview_screen.h"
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

// Waits in a running event loop, as the program runs. QTest::qWaitFor sleeps 10 ms between
// its passes over the events, and the browser's own work, which runs on this thread, would wait
// with it: a download would be measured at the pace of the sleeps, not at the program's. With a
// model, every change of it is looked at as it comes, not at the next look.
template <typename Condicion>
bool esperar(Condicion condicion, int ms, const QAbstractItemModel *modelo = nullptr)
{
    if (condicion())
        return true;
    QEventLoop bucle;
    if (modelo) {
        const auto mirar = [&] {
            if (condicion())
                bucle.quit();
        };
        QObject::connect(modelo, &QAbstractItemModel::dataChanged, &bucle, mirar);
        QObject::connect(modelo, &QAbstractItemModel::rowsInserted, &bucle, mirar);
    }
    QTimer sondeo;
    QObject::connect(&sondeo, &QTimer::timeout, &bucle, [&] {
        if (condicion())
            bucle.quit();
    });
    QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
    sondeo.start(20);
    bucle.exec();
    return condicion();
}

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

    // The download folder is the desktop's setting, here in a private configuration.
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

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Vecinara\n"
                      "Window { width: 1280; height: 720; visible: true\n"
                      "Main { anchors.fill: parent } }\n",
        QUrl());
    std::unique_ptr<QObject> ventana(component.create());
    auto *window = qobject_cast<QQuickWindow *>(ventana.get());
    if (!window)
        return fallo(qPrintable(component.errorString()));

    // The platform's page shown and the program idle before the download starts.
    QObject *web = nullptr;
    if (!esperar(
            [&] {
                web = buscar(window->contentItem(), QStringLiteral("webEngineView"));
                return web && !web->property("loading").toBool()
                    && web->property("url").toUrl().path().endsWith(QLatin1String("/login"));
            },
            60000))
        return fallo("the platform's page did not load");
    web->setProperty("url", QUrl(origen + QStringLiteral("/descargas/")));
    if (!esperar(
            [&] {
                return !web->property("loading").toBool()
                    && web->property("url").toUrl().path() == QLatin1String("/descargas/");
            },
            30000))
        return fallo("the downloads page did not load");
    QTest::qWait(1000);

    const qint64 pid = QCoreApplication::applicationPid();
    const long antes = statusKb(pid, "VmRSS:");
    const long antesArbol = treeRssKb(pid);
    resetTreePeaks(pid);
    Descargas *descargas = Descargas::instance();
    QAtomicInt cuadros = 0;
    const QMetaObject::Connection contarCuadros = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&cuadros] { cuadros.ref(); },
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
    const bool terminada = esperar(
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
