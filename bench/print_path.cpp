// SPDX-License-Identifier: MIT
// Print path benchmark: in the real browser view, the time from Control+P on a page with a large
// PDF until the program holds the decoded bytes ("program"), or from the page sending the same
// prepared Base64 message over the bare channel until the same point ("floor"), and the peak
// resident memory of the process tree meanwhile. Prints "ms=<n> peak_rss_kb=<n> bytes=<n>".
//   bench_print_path <program|floor> <pdf address>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include "process_tree.h"
#include "web/browser/cef_webview.h"

#include <atomic>
#include <cstdio>
#include <set>
#include <thread>

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)
Q_IMPORT_QML_PLUGIN(VecinaraWebPlugin)

namespace {


const char *kQml = R"(
import QtQuick
import QtQuick.Window
import Vecinara
import Vecinara.Web
Window {
    id: w
    width: 1000; height: 700; visible: true
    property string urlInicial
    property var resultado
    function evaluar(web, codigo) { web.runJavaScript(codigo, r => { resultado = r }) }
    CefWebview { objectName: "vista"; anchors.fill: parent; intercepta: true; urlInicial: w.urlInicial }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const bool suelo = args.at(1) == QLatin1String("floor");

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(kQml, QUrl(QStringLiteral("qrc:/bench_print_path.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        {{QStringLiteral("urlInicial"), args.at(2)}}));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    auto *vista = window->findChild<QQuickItem *>(QStringLiteral("vista"));
    auto js = [&](const QString &codigo) -> QVariant {
        QObject *web = vista->findChild<QObject *>(QStringLiteral("webEngineView"));
        if (!web)
            return {};
        window->setProperty("resultado", QVariant());
        QMetaObject::invokeMethod(window, "evaluar", Q_ARG(QVariant, QVariant::fromValue(web)),
                                  Q_ARG(QVariant, codigo));
        for (int i = 0; i < 500 && !window->property("resultado").isValid(); ++i)
            QTest::qWait(20);
        return window->property("resultado");
    };
    // Ready: the PDF shows and the print script is in place.
    QElapsedTimer espera;
    espera.start();
    while (!js(QStringLiteral("document.readyState === 'complete' && !!window.print.__vecinara"))
                .toBool()) {
        if (espera.elapsed() > 60000)
            return 1;
        QTest::qWait(100);
    }
    if (suelo) {
        // The same message, prepared in the page before the clock starts.
        js(QStringLiteral(
            "fetch(location.href).then(r => r.arrayBuffer()).then(b => { var u = new Uint8Array(b);"
            " var t = []; for (var i = 0; i < u.length; i += 8192)"
            " t.push(String.fromCharCode.apply(null, u.subarray(i, i + 8192)));"
            " window.__mensaje = JSON.stringify({tipo: 'pdf', datos: btoa(t.join(''))}); }); 1"));
        while (!js(QStringLiteral("typeof window.__mensaje === 'string'")).toBool())
            QTest::qWait(50);
    }
    QTest::qWait(1000);

    std::atomic<bool> midiendo{true};
    std::atomic<long> pico{treeRssKb(QCoreApplication::applicationPid())};
    std::thread muestreo([&] {
        while (midiendo) {
            pico = std::max(pico.load(), treeRssKb(QCoreApplication::applicationPid()));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    auto *logica = vista->property("logica").value<CefWebviewLogica *>();
    QElapsedTimer reloj;
    qint64 ms = -1;
    QByteArray bytes;
    // Decoding is part of the path: the program holds the bytes only after it.
    QObject::connect(logica, &CefWebviewLogica::mensajeImpresion, &app, [&](const QString &m) {
        const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
        bytes = QByteArray::fromBase64(o.value(QStringLiteral("datos")).toString().toLatin1());
        ms = reloj.elapsed();
        QCoreApplication::quit();
    });
    reloj.start();
    if (suelo) {
        QObject *web = vista->findChild<QObject *>(QStringLiteral("webEngineView"));
        QMetaObject::invokeMethod(
            window, "evaluar", Q_ARG(QVariant, QVariant::fromValue(web)),
            Q_ARG(QVariant, QStringLiteral("external.JavaScriptChannel('vecinaraImprimir', "
                                           "window.__mensaje); 1")));
    } else {
        window->requestActivate();
        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
    }
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    QGuiApplication::exec();
    midiendo = false;
    muestreo.join();
    if (ms < 0)
        return 1;
    std::printf("ms=%lld peak_rss_kb=%ld bytes=%lld\n", static_cast<long long>(ms), pico.load(),
                static_cast<long long>(bytes.size()));
    std::fflush(stdout);
    return 0;
}
