// SPDX-License-Identifier: MIT
#pragma once

#include "core/services.h"
#include "print_queue.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

class QPrinter;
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

// The user's choices in an accepted print dialog. Orientation and paper size are kept only
// where they differ from the chosen printer's own defaults.
[[nodiscard]] TrabajoImpresion trabajoDesde(QPrinter &printer);

// The real print service: the system's print dialog, then the bytes, unchanged, to the chosen
// queue or file on a thread of its own, so the window keeps drawing while a large job travels.
class DialogPrintService final : public PrintService {
public:
    explicit DialogPrintService(std::unique_ptr<PrintQueue> cola);
    ~DialogPrintService() override;

    void imprimirPdf(const QByteArray &pdf, const QString &nombre, QWindow *ventana,
        std::function<void(ResultadoImpresion)> terminado) override;

private:
    std::unique_ptr<PrintQueue> m_cola;
    // One job after another, in the order they were accepted.
    QThreadPool m_hilo;
    // Owns the watchers of running jobs: with the service gone, their answers are dropped.
    QObject m_contexto;
};

namespace Services {
inline PrintService *printService()
{
    return Slot<PrintService>::get();
}
[[nodiscard]] std::unique_ptr<PrintService> makePrintService();
} // namespace Services

VECINARA_DECLARE_SERVICE_SLOT(PrintService)
