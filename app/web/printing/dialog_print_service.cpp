// SPDX-License-Identifier: MIT
#include "dialog_print_service.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QSaveFile>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Where Qt's CUPS print engine keeps the job options its dialog set (pages per sheet, odd or
// even pages, banners, the printer's own options), as name/value pairs.
constexpr auto kOpcionesCupsDeQt = QPrintEngine::PrintEnginePropertyKey(0xfe00);

EnvioImpresion escribirArchivo(const QString &archivo, const QByteArray &pdf)
{
    // Written aside and moved into place: a failure leaves any earlier file as it was.
    QSaveFile salida(archivo);
    if (!salida.open(QIODevice::WriteOnly) || salida.write(pdf) != pdf.size() || !salida.commit())
        return { false, salida.errorString() };
    return { true, {} };
}

} // namespace

TrabajoImpresion trabajoDesde(QPrinter &printer, const QPageLayout &inicial)
{
    TrabajoImpresion t;
    t.impresora = printer.printerName();
    if (printer.outputFormat() == QPrinter::PdfFormat)
        t.archivo = printer.outputFileName();
    t.copias = printer.copyCount();
    t.intercalar = printer.collateCopies();
    t.paginas = printer.pageRanges();
    t.duplex = printer.duplex();
    t.color = printer.colorMode();

    // Only a change from what the dialog showed is the user's. A layout is compared, not looked
    // up again: each printer Qt opens costs a fetch and a read of its PPD.
    const QPageLayout elegida = printer.pageLayout();
    if (elegida.orientation() != inicial.orientation())
        t.orientacion = elegida.orientation();
    if (!elegida.pageSize().isEquivalentTo(inicial.pageSize()))
        t.papel = elegida.pageSize();

    if (QPrintEngine *motor = printer.printEngine()) {
        const QStringList pares = motor->property(kOpcionesCupsDeQt).toStringList();
        for (qsizetype i = 0; i + 1 < pares.size(); i += 2)
            t.otrasOpciones.append({ pares.at(i).toUtf8(), pares.at(i + 1).toUtf8() });
    }
    return t;
}

DialogPrintService::DialogPrintService(std::unique_ptr<PrintQueue> cola)
    : m_cola(std::move(cola))
{
    m_hilo.setMaxThreadCount(1);
}

DialogPrintService::~DialogPrintService()
{
    for (const QPointer<QPrintDialog> &dialogo : std::exchange(m_dialogos, {})) {
        if (!dialogo)
            continue;
        dialogo->reject();
        delete dialogo.data();
    }
    // The thread pool then waits for a job still travelling, so the queue it uses outlives it.
}

void DialogPrintService::imprimirPdf(const QByteArray &pdf, const QString &nombre, QWindow *ventana,
    std::function<void(ResultadoImpresion)> terminado)
{
    // The system's print dialog is a widget: without a widget application it cannot be shown.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !m_cola) {
        terminado(ResultadoImpresion::Rechazado);
        return;
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(nombre);
    auto *dialogo = new QPrintDialog(printer.get());
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setWindowTitle(nombre);
    // The dialog owns its printer: it lives until the dialog has gone, whatever else goes first.
    QObject::connect(dialogo, &QObject::destroyed, dialogo, [printer] {});
    m_dialogos.removeAll(nullptr);
    m_dialogos.append(dialogo);
    // The dialog starts from this, and keeps it for whichever printer the user picks.
    const QPageLayout inicial = printer->pageLayout();
    dialogo->winId();
    QWindow *sobre = ventana ? ventana : QGuiApplication::focusWindow();
    // Qt takes only a top-level window as a dialog's transient parent: over a window embedded
    // in another (the program's content in the host's frame) the dialog would neither sit over
    // the program nor block it.
    while (sobre && sobre->parent())
        sobre = sobre->parent();
    if (sobre)
        dialogo->windowHandle()->setTransientParent(sobre);
    QObject::connect(dialogo, &QDialog::finished, &m_contexto,
        [this, printer, inicial, pdf, nombre, terminado = std::move(terminado)](int resultado) {
            if (resultado != QDialog::Accepted) {
                terminado(ResultadoImpresion::Cancelado);
                return;
            }
            const TrabajoImpresion trabajo = trabajoDesde(*printer, inicial);
            auto *vigia = new QFutureWatcher<EnvioImpresion>(&m_contexto);
            QObject::connect(vigia, &QFutureWatcherBase::finished, vigia, [vigia, terminado] {
                vigia->deleteLater();
                terminado(vigia->result().aceptado ? ResultadoImpresion::Enviado
                                                   : ResultadoImpresion::Rechazado);
            });
            PrintQueue *cola = m_cola.get();
            vigia->setFuture(QtConcurrent::run(&m_hilo, [cola, trabajo, nombre, pdf] {
                return trabajo.archivo.isEmpty() ? cola->enviar(trabajo, nombre, pdf)
                                                 : escribirArchivo(trabajo.archivo, pdf);
            }));
        });
    dialogo->open();
}

PrintService *vecinara_servicio_impresion()
{
    return new DialogPrintService(makePrintQueue());
}
