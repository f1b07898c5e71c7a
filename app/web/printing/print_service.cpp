// SPDX-License-Identifier: MIT
#include "print_service.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QWindow>

#include <algorithm>

namespace {

// Above this a page image of A4 would take hundreds of megabytes; printers gain nothing visible.
constexpr int kResolucionMaxima = 600;

bool cargar(QPdfDocument &documento, QBuffer &origen)
{
    documento.load(&origen);
    if (documento.status() == QPdfDocument::Status::Loading) {
        QEventLoop espera;
        QObject::connect(&documento, &QPdfDocument::statusChanged, &espera, [&] {
            if (documento.status() != QPdfDocument::Status::Loading)
                espera.quit();
        });
        espera.exec();
    }
    return documento.status() == QPdfDocument::Status::Ready && documento.pageCount() > 0;
}

} // namespace

bool imprimirPaginasPdf(QPrinter &printer, const QByteArray &pdf)
{
    QBuffer origen;
    origen.setData(pdf);
    if (!origen.open(QIODevice::ReadOnly))
        return false;
    QPdfDocument documento;
    if (!cargar(documento, origen))
        return false;

    const int resolucion = std::min(printer.resolution(), kResolucionMaxima);
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    const QPageRanges rangos = printer.pageRanges();

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    bool primera = true;
    for (int pagina = 0; pagina < documento.pageCount(); ++pagina) {
        if (!rangos.isEmpty() && !rangos.contains(pagina + 1))
            continue;
        if (!primera && !printer.newPage())
            return false;
        primera = false;

        // The page keeps its proportions and is centred in the printable area.
        const QSizeF puntos = documento.pagePointSize(pagina);
        if (puntos.isEmpty())
            continue;
        const QSizeF destino = puntos.scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF rect(QPointF((area.width() - destino.width()) / 2,
                                  (area.height() - destino.height()) / 2),
                          destino);
        const double escala = double(resolucion) / printer.resolution();
        const QImage imagen = documento.render(pagina, (destino * escala).toSize());
        if (imagen.isNull())
            return false;
        painter.drawImage(rect, imagen);
    }
    return painter.end() && !primera;
}

void DialogPrintService::imprimirPdf(const QByteArray &pdf, const QString &nombre,
                                     std::function<void(bool impreso)> terminado)
{
    // The system's print dialog is a widget: without a widget application it cannot be shown.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        terminado(false);
        return;
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(nombre);
    auto *dialogo = new QPrintDialog(printer.get());
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setWindowTitle(nombre);
    dialogo->winId();
    if (QWindow *sobre = QGuiApplication::focusWindow())
        dialogo->windowHandle()->setTransientParent(sobre);
    QObject::connect(dialogo, &QDialog::finished, dialogo,
                     [printer, pdf, terminado = std::move(terminado)](int resultado) {
                         terminado(resultado == QDialog::Accepted && imprimirPaginasPdf(*printer, pdf));
                     });
    dialogo->open();
}

VECINARA_SERVICE_SLOT(PrintService)

namespace Services {
std::unique_ptr<PrintService> makePrintService()
{
    return std::make_unique<DialogPrintService>();
}
} // namespace Services
