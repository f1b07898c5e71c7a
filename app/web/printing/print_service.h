// SPDX-License-Identifier: MIT
#pragma once

#include "core/services.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QWindow;

// How a print request ended for the user.
enum class ResultadoImpresion {
    Enviado, // the job reached the queue (or the file was written)
    Cancelado, // the user closed the dialog
    Rechazado, // the queue refused the job, or the file could not be written
};

// The system's print service: prints a PDF document as one job under a name.
class PrintService {
public:
    virtual ~PrintService() = default;
    // Prints `pdf` under the job name `nombre`, its dialog over `ventana` (the window that asked;
    // none: the window that has the focus). `terminado` runs exactly once, on this thread, when
    // the request has ended.
    virtual void imprimirPdf(const QByteArray &pdf, const QString &nombre, QWindow *ventana,
        std::function<void(ResultadoImpresion)> terminado)
        = 0;
};

namespace Services {
inline PrintService *printService()
{
    return Slot<PrintService>::get();
}
// The print service of the printing library (the system's dialog, the queues), loaded with the
// first print.
[[nodiscard]] std::unique_ptr<PrintService> makePrintService();
} // namespace Services

VECINARA_DECLARE_SERVICE_SLOT(PrintService)
