// SPDX-License-Identifier: MIT
// The floor for a download: a minimal Qt WebEngine Quick program, one view in a window of the
// program's size, that shows a page, then asks for a file and saves it with Qt WebEngine's own
// handling (accepted as it comes, under the name Chromium gives, in the folder given). Prints
// "seconds=<s> bytes=<n> growth_kb=<n> path=<file>" as bench_download does.
//   bench_reference_download <page> <file's address> <download folder> [<profile folder>]
// With a profile folder the profile is a disk one with a disk cache, as the program's is;
// without, Qt's default profile.
#include "process_tree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWebEngineProfile>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>

// The profile's signal names the Quick request, whose header is private; it is a
// QWebEngineDownloadRequest.
Q_DECLARE_OPAQUE_POINTER(QQuickWebEngineDownloadRequest *)

int main(int argc, char *argv[])
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_reference_download <page> <file> <folder> [profile]\n");
        return 1;
    }
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QUrl pagina(args.at(1));
    const QUrl archivo(args.at(2));
    const QString carpeta = QDir(args.at(3)).absolutePath();

    QQuickWebEngineProfile *perfil = QQuickWebEngineProfile::defaultProfile();
    if (args.size() > 4) {
        perfil = new QQuickWebEngineProfile(&app);
        perfil->setPersistentStoragePath(args.at(4));
        perfil->setStorageName(QStringLiteral("Referencia"));
        perfil->setOffTheRecord(false);
        perfil->setCachePath(QDir(args.at(4)).filePath(QStringLiteral("cache")));
        perfil->setHttpCacheType(QQuickWebEngineProfile::DiskHttpCache);
    }

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({ { QStringLiteral("address"), pagina },
        { QStringLiteral("profile"), QVariant::fromValue(perfil) } });
    view.setSource(QUrl(QStringLiteral("qrc:/reference_download.qml")));
    view.setGeometry(10, 10, 1280, 720);
    view.show();
    QObject *web = view.rootObject();
    if (!web) {
        std::fprintf(stderr, "bench_reference_download: no view\n");
        return 1;
    }

    const qint64 pid = QCoreApplication::applicationPid();
    long antes = 0;
    QElapsedTimer reloj;
    QObject::connect(perfil, &QQuickWebEngineProfile::downloadRequested, &app,
        [&](QQuickWebEngineDownloadRequest *p) {
            auto *peticion
                = qobject_cast<QWebEngineDownloadRequest *>(reinterpret_cast<QObject *>(p));
            peticion->setDownloadDirectory(carpeta);
            QObject::connect(
                peticion, &QWebEngineDownloadRequest::isFinishedChanged, &app, [&, peticion] {
                    if (!peticion->isFinished())
                        return;
                    const double segundos = reloj.nsecsElapsed() / 1e9;
                    if (peticion->state() != QWebEngineDownloadRequest::DownloadCompleted) {
                        std::fprintf(stderr, "bench_reference_download: the download failed\n");
                        QCoreApplication::exit(1);
                        return;
                    }
                    const QString ruta = QDir(peticion->downloadDirectory())
                                             .filePath(peticion->downloadFileName());
                    std::printf("seconds=%.3f bytes=%lld growth_kb=%ld path=%s\n", segundos,
                        QFileInfo(ruta).size(), statusKb(pid, "VmHWM:") - antes, qPrintable(ruta));
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            peticion->accept();
        });

    // The page shown and the program idle before the file is asked for, as in bench_download.
    bool pedida = false;
    QTimer sondeo;
    sondeo.setInterval(100);
    QObject::connect(&sondeo, &QTimer::timeout, &app, [&] {
        if (pedida || web->property("loading").toBool() || web->property("url").toUrl() != pagina)
            return;
        pedida = true;
        sondeo.stop();
        QTimer::singleShot(1000, &app, [&] {
            antes = statusKb(pid, "VmRSS:");
            reloj.start();
            web->setProperty("url", archivo);
        });
    });
    sondeo.start();
    return QGuiApplication::exec();
}
