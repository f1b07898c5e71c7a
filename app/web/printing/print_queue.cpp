// SPDX-License-Identifier: MIT
#include "print_queue.h"

#include <QBuffer>
#include <QEventLoop>
#include <QPainter>
#include <QPdfDocument>

QList<std::pair<QByteArray, QByteArray>> opcionesDeTrabajo(const TrabajoImpresion &t)
{
    QList<std::pair<QByteArray, QByteArray>> opciones;
    const auto poner = [&](const char *clave, const QByteArray &valor) {
        opciones.append({ QByteArray(clave), valor });
    };
    poner("copies", QByteArray::number(std::max(1, t.copias)));
    if (t.copias > 1)
        poner("multiple-document-handling",
            t.intercalar ? QByteArrayLiteral("separate-documents-collated-copies")
                         : QByteArrayLiteral("separate-documents-uncollated-copies"));
    if (!t.paginas.isEmpty()) {
        QByteArrayList rangos;
        for (const QPageRanges::Range &r : t.paginas.toRangeList())
            rangos << QByteArray::number(r.from) + '-' + QByteArray::number(r.to);
        poner("page-ranges", rangos.join(','));
    }
    const bool apaisado = t.orientacion == QPageLayout::Landscape;
    switch (t.duplex) {
    case QPrinter::DuplexNone:
        poner("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        // Pages turn over their long side as the reader holds them.
        poner("sides", apaisado ? "two-sided-short-edge" : "two-sided-long-edge");
        break;
    case QPrinter::DuplexLongSide:
        poner("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        poner("sides", "two-sided-short-edge");
        break;
    }
    if (t.orientacion)
        poner("orientation-requested", apaisado ? "4" : "3");
    if (t.papel && t.papel->isValid())
        poner("media", t.papel->key().toUtf8());
    for (const auto &[clave, valor] : t.otrasOpciones) {
        const bool yaPuesta = std::any_of(
            opciones.cbegin(), opciones.cend(), [&](const auto &o) { return o.first == clave; });
        if (!clave.isEmpty() && !valor.isEmpty() && !yaPuesta)
            opciones.append({ clave, valor });
    }
    return opciones;
}

namespace {

// Rows of a page drawn at once: a band of an A4 page at 1200 dpi takes about 20 MB.
constexpr int kFranja = 512;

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

    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    const QPageRanges rangos = printer.pageRanges();

    // Nothing is started for a range the document does not have: an engine that cannot abort
    // (Qt's CUPS engine) would send an empty job.
    bool algunaPagina = false;
    for (int pagina = 0; pagina < documento.pageCount() && !algunaPagina; ++pagina)
        algunaPagina = rangos.isEmpty() || rangos.contains(pagina + 1);
    if (!algunaPagina)
        return false;

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // A failure halfway must not send the pages drawn so far: the job is aborted before the
    // painter ends, which would otherwise submit it (where the engine can abort, as Windows').
    const auto fallar = [&] {
        printer.abort();
        painter.end();
        return false;
    };
    bool primera = true;
    for (int pagina = 0; pagina < documento.pageCount(); ++pagina) {
        if (!rangos.isEmpty() && !rangos.contains(pagina + 1))
            continue;
        if (!primera && !printer.newPage())
            return fallar();
        primera = false;

        // The page keeps its proportions and is centred in the printable area, drawn pixel for
        // pixel at the printer's own resolution.
        const QSizeF puntos = documento.pagePointSize(pagina);
        if (puntos.isEmpty())
            continue;
        const QSizeF destino = puntos.scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF rect(
            QPointF((area.width() - destino.width()) / 2, (area.height() - destino.height()) / 2),
            destino);
        // In bands, so a page at a high resolution never needs its whole picture in memory.
        const QSize total = destino.toSize();
        for (int y = 0; y < total.height(); y += kFranja) {
            const QRect franja(0, y, total.width(), std::min(kFranja, total.height() - y));
            QPdfDocumentRenderOptions opciones;
            opciones.setScaledSize(total);
            opciones.setScaledClipRect(franja);
            const QImage imagen = documento.render(pagina, franja.size(), opciones);
            if (imagen.isNull())
                return fallar();
            painter.drawImage(rect.topLeft() + QPointF(0, y), imagen);
        }
    }
    return painter.end();
}

EnvioImpresion PageDrawingPrintQueue::enviar(
    const TrabajoImpresion &t, const QString &nombre, const QByteArray &pdf)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(t.impresora);
    if (printer.printerName() != t.impresora)
        return { false, QStringLiteral("no such printer") };
    printer.setDocName(nombre);
    printer.setCopyCount(t.copias);
    printer.setCollateCopies(t.intercalar);
    printer.setPageRanges(t.paginas);
    printer.setDuplex(t.duplex);
    printer.setColorMode(t.color);
    if (t.orientacion)
        printer.setPageOrientation(*t.orientacion);
    if (t.papel)
        printer.setPageSize(*t.papel);
    if (!imprimirPaginasPdf(printer, pdf))
        return { false, QStringLiteral("the document could not be drawn for the printer") };
    return { true, {} };
}

#ifndef VECINARA_CUPS
std::unique_ptr<PrintQueue> makePrintQueue()
{
    return std::make_unique<PageDrawingPrintQueue>();
}
#endif
