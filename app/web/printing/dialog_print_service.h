// SPDX-License-Identifier: MIT
#pragma once

#include "print_queue.h"
#include "print_service.h"

#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QThreadPool>

#include <memory>

class QPrintDialog;
class QPrinter;

// The user's choices in an accepted print dialog. Orientation and paper size are kept only where
// they differ from `inicial`, the printer's layout when the dialog opened: the dialog shows it
// for any printer chosen, and a printer left at it prints on its own defaults.
[[nodiscard]] TrabajoImpresion trabajoDesde(QPrinter &printer, const QPageLayout &inicial);

// The real print service: the system's print dialog, modal over the top-level window that
// asked, then the bytes, unchanged, to the chosen queue or file on a thread of its own, so the
// window keeps drawing while a large job travels.
class DialogPrintService final : public PrintService {
public:
    explicit DialogPrintService(std::unique_ptr<PrintQueue> cola);
    // Dialogs still open are cancelled and closed: their requests end as cancelled.
    ~DialogPrintService() override;

    void imprimirPdf(const QByteArray &pdf, const QString &nombre, QWindow *ventana,
        std::function<void(ResultadoImpresion)> terminado) override;

private:
    std::unique_ptr<PrintQueue> m_cola;
    // One job after another, in the order they were accepted.
    QThreadPool m_hilo;
    // Owns the watchers of running jobs: with the service gone, their answers are dropped.
    QObject m_contexto;
    QList<QPointer<QPrintDialog>> m_dialogos;
};

// The printing library's entry, which the program looks up when it loads the library: a new
// DialogPrintService with the platform's queue, owned by the caller.
extern "C" PrintService *vecinara_servicio_impresion();
