// SPDX-License-Identifier: MIT
// Print path benchmark, in the real browser view with the real print service and a CUPS
// scheduler the script started:
//   program: Control+P on a page that is a large PDF until the print dialog is shown; the dialog
//            accepted until the job is handed to CUPS; the program's peak memory growth over the
//            whole print; then `lp` of the same bytes to the same queue.
//   floor:   the same message, prepared in the page beforehand, sent over the bare channel until
//            the print dialog is shown.
//   html:    Control+P on a long document the page wrote (an HTML page without a web address)
//            until the print dialog is shown, the engine having rendered it to PDF.
// All start once the program and its browser helpers are idle, the document shown, with an
// animation running in the window, whose longest frame from Control+P to the dialog shown is
// measured: a window that stalls shows it there.
// Prints "dialog_ms=<n> bytes_ms=<n> frame_ms=<n>" (bytes: when the print service was handed
// the document) and, for program, "job_ms=<n> lp_ms=<n> bytes=<n> growth_kb=<n>
// tree_growth_kb=<n>"; for html, "bytes=<n>" (the rendered PDF).
//   bench_print_path <program|floor|html> <address> <queue>
#include "../tests/printing/dialogo_impresion.h"
#include "../tests/printing/vista_prueba.h"
#include "core/services.h"
#include "process_tree.h"
#include "web/printing/dialog_print_service.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <atomic>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)
Q_IMPORT_QML_PLUGIN(VecinaraWebPlugin)

namespace {

// The real service, with the moments the bench needs: the bytes received, the job's end.
class ServicioMedido final : public PrintService {
public:
    DialogPrintService real { makePrintQueue() };
    QByteArray pdf;
    std::optional<ResultadoImpresion> fin;
    QElapsedTimer *reloj = nullptr;
    qint64 recibidoMs = -1;
    qint64 finMs = -1;

    void imprimirPdf(const QByteArray &bytes, const QString &nombre, QWindow *ventana,
        std::function<void(ResultadoImpresion)> terminado) override
    {
        recibidoMs = reloj->elapsed();
        pdf = bytes;
        real.imprimirPdf(bytes, nombre, ventana, [this, terminado](ResultadoImpresion r) {
            finMs = reloj->elapsed();
            fin = r;
            terminado(r);
        });
    }
};

// Notes when a print dialog is first shown.
class VigiaDialogo final : public QObject {
public:
    QElapsedTimer *reloj = nullptr;
    qint64 mostradoMs = -1;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show && mostradoMs < 0
            && qobject_cast<QPrintDialog *>(objeto))
            mostradoMs = reloj->elapsed();
        return false;
    }
};

// Processor time below a tenth of this window, in ms, is an idle program.
constexpr int kVentanaOcio = 500;

int fallo(const char *porque)
{
    std::fprintf(stderr, "bench_print_path: %s\n", porque);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const bool suelo = args.at(1) == QLatin1String("floor");
    const bool html = args.at(1) == QLatin1String("html");
    const QString cola = args.at(3);

    QElapsedTimer reloj;
    auto servicio = std::make_unique<ServicioMedido>();
    ServicioMedido *medido = servicio.get();
    medido->reloj = &reloj;
    // Before the module registers the real services, which keeps this one.
    Services::Slot<PrintService>::set(std::move(servicio));
    VigiaDialogo vigia;
    vigia.reloj = &reloj;
    app.installEventFilter(&vigia);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    // The test window with a square that turns from the print on, so that every frame is drawn.
    QByteArray qml(kVentanaConVista);
    qml.insert(qml.lastIndexOf('}'),
        "    Rectangle { id: cuadro; objectName: \"cuadro\"; property bool girando: false\n"
        "        width: 40; height: 40; color: \"#F59E0B\"; z: 10\n"
        "        RotationAnimation on rotation { running: cuadro.girando; from: 0; to: 360;"
        " duration: 1000; loops: Animation.Infinite } }\n");
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench_print_path.qml")));
    std::unique_ptr<QObject> root(
        component.createWithInitialProperties({ { QStringLiteral("urlInicial"), args.at(2) } }));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    auto *vista = window->findChild<QQuickItem *>(QStringLiteral("vista"));
    auto web = [&] { return vista->findChild<QObject *>(QStringLiteral("webEngineView")); };
    auto js = [&](const QString &codigo) { return ejecutarJs(window, web(), codigo); };
    auto esperar = [](const std::function<bool()> &listo, int ms) {
        for (QDeadlineTimer plazo(ms); !plazo.hasExpired(); QTest::qWait(10))
            if (listo())
                return true;
        return listo();
    };

    // Ready: the document shows (for html, the one the page wrote) and the print script is in
    // place.
    const QString listo = QStringLiteral("document.readyState === 'complete' && "
                                         "!!(window.print && window.print.__vecinara)")
        + (html ? QStringLiteral(" && location.protocol === 'blob:'") : QString());
    if (!esperar([&] { return js(listo).toBool(); }, 60000))
        return fallo("the page did not become ready");
    if (suelo) {
        // The same message the page would send, prepared before the clock starts.
        js(QStringLiteral(
            "fetch(location.href).then(r => r.blob()).then(b => new Promise(ok => {"
            " var l = new FileReader(); l.onload = () => ok(l.result);"
            " l.readAsDataURL(new Blob([b])); })).then(d => {"
            " window.__mensaje = JSON.stringify({tipo: 'pdf', datos: d.slice(d.indexOf(',') + 1)});"
            " }).catch(e => { window.__mensaje = null; }); 1"));
        if (!esperar(
                [&] {
                    return js(QStringLiteral("typeof window.__mensaje")).toString()
                        != QLatin1String("undefined");
                },
                60000)
            || js(QStringLiteral("typeof window.__mensaje")).toString() != QLatin1String("string"))
            return fallo("the floor's message could not be prepared");
    }
    // A user prints a document that is on screen: the browser's PDF viewer opens the document
    // in a process of its own after the page is complete, and takes a core for seconds with a
    // large one. Both modes start once the program and its helpers are idle, so neither has that
    // work in its figures.
    {
        QElapsedTimer quieto;
        quieto.start();
        long antes = treeCpuMs(QCoreApplication::applicationPid());
        bool ocioso = false;
        while (!ocioso && quieto.elapsed() < 60000) {
            QTest::qWait(kVentanaOcio);
            const long ahora = treeCpuMs(QCoreApplication::applicationPid());
            ocioso = ahora - antes < kVentanaOcio / 10;
            antes = ahora;
        }
        if (!ocioso)
            return fallo("the view did not become idle");
    }
    // The keys go where the user's would: the view has the focus.
    window->requestActivate();
    QMetaObject::invokeMethod(web(), "forceActiveFocus");
    if (!esperar([&] { return web()->property("activeFocus").toBool(); }, 10000))
        return fallo("the view did not take the focus");

    // Peaks from here on, kept by the kernel: a sampling thread would take processor time from
    // the print it measures.
    const qint64 pid = QCoreApplication::applicationPid();
    const long base = statusKb(pid, QByteArrayLiteral("VmRSS:"));
    const long baseArbol = treeRssKb(pid);
    resetTreePeaks(pid);
    const auto crecimiento = [&] { return statusKb(pid, QByteArrayLiteral("VmHWM:")) - base; };
    const auto crecimientoArbol = [&] { return treePeakRssKb(pid) - baseArbol; };

    reloj.start();
    // The window draws every frame from here on; the longest time between two of them until the
    // dialog shows (frames may be swapped on the render thread).
    std::atomic<qint64> ultimoCuadro = -1;
    std::atomic<qint64> mayorCuadro = 0;
    std::atomic<bool> midiendo = true;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            const qint64 ahora = reloj.elapsed();
            const qint64 antes = ultimoCuadro.exchange(ahora);
            if (antes >= 0 && midiendo && ahora - antes > mayorCuadro)
                mayorCuadro = ahora - antes;
        },
        Qt::DirectConnection);
    window->findChild<QObject *>(QStringLiteral("cuadro"))->setProperty("girando", true);

    if (suelo) {
        QMetaObject::invokeMethod(window, "evaluar", Q_ARG(QVariant, QVariant::fromValue(web())),
            Q_ARG(QVariant,
                QStringLiteral("external.JavaScriptChannel('vecinaraImprimir', "
                               "window.__mensaje); 1")));
    } else {
        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
    }
    QPrintDialog *dialogo = nullptr;
    if (!esperar([&] { return (dialogo = dialogoImpresionVisible()) != nullptr; }, 120000)) {
        return fallo("no print dialog");
    }
    midiendo = false;
    const qint64 dialogoMs = vigia.mostradoMs;
    // Every service and dialog goes while the application still runs: a dialog left to the
    // process's end would be deleted after it, and crash it.
    const auto terminar = [&](int estado) {
        if (QPrintDialog *abierto = dialogoImpresionVisible())
            abierto->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Services::Slot<PrintService>::reset();
        return estado;
    };
    if (suelo || html) {
        dialogo->reject();
        std::printf("dialog_ms=%lld bytes_ms=%lld frame_ms=%lld", static_cast<long long>(dialogoMs),
            static_cast<long long>(medido->recibidoMs), static_cast<long long>(mayorCuadro.load()));
        if (html)
            std::printf(" bytes=%lld", static_cast<long long>(medido->pdf.size()));
        std::printf("\n");
        std::fflush(stdout);
        return terminar(0);
    }

    if (!elegirEnDialogo(dialogo, { cola }))
        return terminar(fallo("the queue is not in the dialog"));
    const qint64 aceptado = reloj.elapsed();
    dialogo->accept();
    const bool acabado = esperar([&] { return medido->fin.has_value(); }, 120000);
    const long growth = crecimiento();
    const long treeGrowth = crecimientoArbol();
    if (!acabado || *medido->fin != ResultadoImpresion::Enviado)
        return terminar(fallo("the job did not reach the queue"));
    const qint64 trabajoMs = medido->finMs - aceptado;

    // The same bytes through CUPS's own command, from a file as lp takes them.
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("informe.pdf"));
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(medido->pdf) != medido->pdf.size())
        return terminar(fallo("cannot write the file for lp"));
    f.close();
    QElapsedTimer lp;
    lp.start();
    const int estado = QProcess::execute(QStringLiteral("lp"),
        { QStringLiteral("-d"), cola, QStringLiteral("-t"), QStringLiteral("Vecinara"),
            QStringLiteral("-s"), archivo });
    const qint64 lpMs = lp.elapsed();
    if (estado != 0)
        return terminar(fallo("lp failed"));

    std::printf("dialog_ms=%lld bytes_ms=%lld frame_ms=%lld job_ms=%lld lp_ms=%lld bytes=%lld "
                "growth_kb=%ld tree_growth_kb=%ld\n",
        static_cast<long long>(dialogoMs), static_cast<long long>(medido->recibidoMs),
        static_cast<long long>(mayorCuadro.load()), static_cast<long long>(trabajoMs),
        static_cast<long long>(lpMs), static_cast<long long>(medido->pdf.size()), growth,
        treeGrowth);
    std::fflush(stdout);
    return terminar(0);
}
