// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPrinter>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// What the user chose in the print dialog, as plain data that can travel to another thread.
struct TrabajoImpresion {
    // The destination as the dialog names it: "queue" or "queue/instance".
    QString impresora;
    // Print to file: the file to write; empty when printing to a printer.
    QString archivo;
    int copias = 1;
    bool intercalar = true;
    // Empty: every page.
    QPageRanges paginas;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    // For drawn pages; a CUPS printer's colour is one of its own options below.
    QPrinter::ColorMode color = QPrinter::Color;
    // Set only where the user changed the printer's own default.
    std::optional<QPageLayout::Orientation> orientacion;
    std::optional<QPageSize> papel;
    // Further job options the dialog set (pages per sheet, odd or even pages, banners, and the
    // printer's own options such as its colour model).
    QList<std::pair<QByteArray, QByteArray>> otrasOpciones;
};

// How a job went at the queue: accepted, or refused with the queue's reason.
struct EnvioImpresion {
    bool aceptado = false;
    QString motivo;
};

// The system's print queues: takes a PDF as one job, unchanged. Called off the UI thread, one
// job at a time, so an implementation may block while the document travels.
class PrintQueue {
public:
    virtual ~PrintQueue() = default;
    [[nodiscard]] virtual EnvioImpresion enviar(
        const TrabajoImpresion &trabajo, const QString &nombre, const QByteArray &pdf)
        = 0;
};

// Where the PDF cannot go to the printer as it is: each page drawn onto the printer at its own
// resolution, the dialog's choices set on it.
class PageDrawingPrintQueue final : public PrintQueue {
public:
    [[nodiscard]] EnvioImpresion enviar(
        const TrabajoImpresion &trabajo, const QString &nombre, const QByteArray &pdf) override;
};

// Draws every page of `pdf` (or the pages the printer's range selects) onto `printer`, each
// scaled to fit its printable area at the printer's resolution. Sets no page format: the
// printer's own applies. Answers false when the document cannot be read or printed.
[[nodiscard]] bool imprimirPaginasPdf(QPrinter &printer, const QByteArray &pdf);

// The job options for the queue: the dialog's choices in the standard attribute names.
[[nodiscard]] QList<std::pair<QByteArray, QByteArray>> opcionesDeTrabajo(const TrabajoImpresion &t);

// The platform's queue: CUPS on Linux; elsewhere each page drawn at the printer's resolution.
[[nodiscard]] std::unique_ptr<PrintQueue> makePrintQueue();
