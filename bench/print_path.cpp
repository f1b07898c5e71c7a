// SPDX-License-Identifier: MIT
// Print path benchmark: in the real browser view, the time from Control+P on a page with a large
// PDF until the program holds the decoded bytes ("program"), or from the page sending the same
// prepared Base64 message over the bare channel until the same point ("floor"), and the peak
// resident memory of the process tree meanwhile. Prints "ms=<n> peak_rss_kb=<n> bytes=<n>
// sent_ms=<n>" (sent: when the page handed the text to the channel).
//   bench_print_path <program|floor|steps> <pdf address>
// ("steps" times the print script's own steps in the page, for finding where time goes.)
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include "core/services.h"
#include "process_tree.h"
#include "web/browser/browser_component.h"
#include "web/browser/cef_webview.h"
#include "web/printing/print_service.h"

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
    property var resultados: ({})
    property int contador: 0
    function evaluar(web, codigo) {
        const id = ++contador
        web.runJavaScript(codigo, r => { resultados[id] = r === undefined ? null : r })
        return id
    }
    function resultado(id) { return id in resultados ? resultados[id] : undefined }
    CefWebview {
        objectName: "vista"; anchors.fill: parent; intercepta: true; urlInicial: w.urlInicial
    }
}
)";

// Stands where the print dialog would: the moment it is handed the decoded document is the
// moment the program holds the bytes.
class PrintServiceMedido final : public PrintService {
public:
    std::function<void(const QByteArray &)> recibido;

    void imprimirPdf(const QByteArray &pdf, const QString &, QWindow *,
                     std::function<void(ResultadoImpresion)> terminado) override
    {
        if (recibido)
            recibido(pdf);
        terminado(ResultadoImpresion::Cancelado);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const bool suelo = args.at(1) == QLatin1String("floor");
    const bool pasos = args.at(1) == QLatin1String("steps");

    auto servicio = std::make_unique<PrintServiceMedido>();
    PrintServiceMedido *medido = servicio.get();
    // Before the module registers the real services, which keeps this one.
    Services::Slot<PrintService>::set(std::move(servicio));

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
    // Runs JavaScript in the view's top document; an invalid result when it gives none in time.
    auto js = [&](const QString &codigo) -> QVariant {
        QObject *web = vista->findChild<QObject *>(QStringLiteral("webEngineView"));
        if (!web)
            return {};
        QVariant id;
        QMetaObject::invokeMethod(window, "evaluar", Q_RETURN_ARG(QVariant, id),
                                  Q_ARG(QVariant, QVariant::fromValue(web)),
                                  Q_ARG(QVariant, codigo));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            QVariant r;
            QMetaObject::invokeMethod(window, "resultado", Q_RETURN_ARG(QVariant, r),
                                      Q_ARG(QVariant, id));
            if (r.isValid())
                return r;
            QTest::qWait(20);
        }
        return {};
    };
    auto fallo = [](const char *porque) {
        std::fprintf(stderr, "bench_print_path: %s\n", porque);
        return 1;
    };
    // Ready: the PDF shows and the print script is in place.
    QElapsedTimer espera;
    espera.start();
    while (!js(QStringLiteral("document.readyState === 'complete' && !!window.print.__vecinara"))
                .toBool()) {
        if (espera.elapsed() > 60000)
            return fallo("the page did not become ready");
        QTest::qWait(100);
    }
    if (pasos) {
        // Where the page's share of the time goes: the print script's steps, timed in the page.
        js(QStringLiteral(
            "(async () => { var t0 = performance.now(); var r = await fetch(location.href);"
            " var b = await r.arrayBuffer(); var t1 = performance.now();"
            " var u = new Uint8Array(b); var t = [];"
            " for (var i = 0; i < u.length; i += 8192)"
            " t.push(String.fromCharCode.apply(null, u.subarray(i, i + 8192)));"
            " var s = t.join(''); var t2 = performance.now(); var d = btoa(s);"
            " var t3 = performance.now(); var m = JSON.stringify({tipo: 'pdf', datos: d});"
            " var t4 = performance.now(); window.__pasos = 'fetch_ms=' + Math.round(t1 - t0)"
            " + ' slices_ms=' + Math.round(t2 - t1) + ' btoa_ms=' + Math.round(t3 - t2)"
            " + ' json_ms=' + Math.round(t4 - t3) + ' chars=' + m.length; })(); 1"));
        espera.restart();
        QVariant texto;
        while (!(texto = js(QStringLiteral("window.__pasos || ''"))).toString().size()) {
            if (espera.elapsed() > 60000)
                return fallo("the steps did not finish");
            QTest::qWait(50);
        }
        std::printf("%s\n", qPrintable(texto.toString()));
        return 0;
    }
    if (suelo) {
        // The same message, prepared in the page before the clock starts.
        js(QStringLiteral(
            "fetch(location.href).then(r => r.arrayBuffer()).then(b => {"
            " var u = new Uint8Array(b);"
            " var t = []; for (var i = 0; i < u.length; i += 8192)"
            " t.push(String.fromCharCode.apply(null, u.subarray(i, i + 8192)));"
            " window.__mensaje = JSON.stringify({tipo: 'pdf', datos: btoa(t.join(''))}); })"
            ".catch(e => { window.__mensaje = null; }); 1"));
        espera.restart();
        QVariant tipo;
        while ((tipo = js(QStringLiteral("typeof window.__mensaje"))).toString()
               == QLatin1String("undefined")) {
            if (espera.elapsed() > 60000)
                return fallo("the floor's message was not prepared");
            QTest::qWait(50);
        }
        if (tipo.toString() != QLatin1String("string"))
            return fallo("the floor's message could not be prepared");
    }
    // The user's focus is in the PDF viewer, where the page's own key handler hears nothing.
    window->requestActivate();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      QPoint(window->width() / 2, window->height() / 2));
    QTest::qWait(1000);

    std::atomic<bool> midiendo{true};
    std::atomic<long> pico{treeRssKb(QCoreApplication::applicationPid())};
    std::thread muestreo([&] {
        while (midiendo) {
            pico = std::max(pico.load(), treeRssKb(QCoreApplication::applicationPid()));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    QElapsedTimer reloj;
    qint64 ms = -1;
    QByteArray bytes;
    // When the page handed the text to the channel, on the wall clock both sides share: what
    // comes before is the page's own work, what comes after is transport and decoding.
    js(QStringLiteral("(function () { var o = external.JavaScriptChannel;"
                      " external.JavaScriptChannel = function (n, m) {"
                      " window.__enviado = performance.timeOrigin + performance.now();"
                      " return o(n, m); }; })(); 1"));
    // The program's own path, decoding included, up to the print service.
    medido->recibido = [&](const QByteArray &pdf) {
        ms = reloj.elapsed();
        bytes = pdf;
        QCoreApplication::quit();
    };
    const qint64 inicio = QDateTime::currentMSecsSinceEpoch();
    reloj.start();
    if (suelo) {
        QObject *web = vista->findChild<QObject *>(QStringLiteral("webEngineView"));
        QMetaObject::invokeMethod(
            window, "evaluar", Q_ARG(QVariant, QVariant::fromValue(web)),
            Q_ARG(QVariant, QStringLiteral("external.JavaScriptChannel('vecinaraImprimir', "
                                           "window.__mensaje); 1")));
    } else {
        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
    }
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    QGuiApplication::exec();
    midiendo = false;
    muestreo.join();
    if (ms < 0)
        return fallo("no print message arrived");
    const qint64 enviado =
        qRound64(js(QStringLiteral("window.__enviado || 0")).toDouble()) - inicio;
    std::printf("ms=%lld peak_rss_kb=%ld bytes=%lld sent_ms=%lld\n",
                static_cast<long long>(ms), pico.load(), static_cast<long long>(bytes.size()),
                static_cast<long long>(enviado));
    std::fflush(stdout);
    return 0;
}
