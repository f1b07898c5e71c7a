// SPDX-License-Identifier: MIT
#pragma once

#include "core/services.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;

// The system's print service: prints a PDF document as one job under a name.
class PrintService {
public:
    virtual ~PrintService() = default;
    // Prints `pdf` under the job name `nombre`. `terminado` runs exactly once when the job has
    // ended: true when it was printed, false when the user cancelled it or it failed.
    virtual void imprimirPdf(const QByteArray &pdf, const QString &nombre,
                             std::function<void(bool impreso)> terminado) = 0;
};

// Renders every page of `pdf` (or the pages the printer's range selects) onto `printer`, each
// scaled to fit its printable area and drawn at the printer's resolution. Sets no page format:
// the printer's own applies. Answers false when the document cannot be read or printed.
[[nodiscard]] bool imprimirPaginasPdf(QPrinter &printer, const QByteArray &pdf);

// The real print service: the system's print dialog, then the pages rendered by Qt PDF.
class DialogPrintService final : public PrintService {
public:
    void imprimirPdf(const QByteArray &pdf, const QString &nombre,
                     std::function<void(bool impreso)> terminado) override;
};

namespace Services {
inline PrintService *printService() { return Slot<PrintService>::get(); }
[[nodiscard]] std::unique_ptr<PrintService> makePrintService();
} // namespace Services

VECINARA_DECLARE_SERVICE_SLOT(PrintService)
