// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform.h"
#include "support/fakes.h" // RecordingExternalBrowser
#include "web/printing/print_service.h"

#include <QList>
#include <QUrl>

// Records the requests it is given and ends each as told; for tests that do not drive a dialog.
class RecordingPrintService final : public PrintService {
public:
    struct Job {
        QByteArray pdf;
        QString nombre;
        QWindow *ventana;
    };
    QList<Job> jobs;
    ResultadoImpresion resultado = ResultadoImpresion::Enviado;
    // Keeps each request open, as a dialog on screen does, until terminar() ends it.
    bool retener = false;
    QList<std::function<void(ResultadoImpresion)>> abiertas;

    void imprimirPdf(const QByteArray &pdf, const QString &nombre, QWindow *ventana,
                     std::function<void(ResultadoImpresion)> terminado) override
    {
        jobs.append({pdf, nombre, ventana});
        abiertas.append(retener ? std::move(terminado) : nullptr);
        if (!retener)
            terminado(resultado);
    }
    void terminar(qsizetype job, ResultadoImpresion r)
    {
        if (auto terminado = std::exchange(abiertas[job], nullptr))
            terminado(r);
    }
};
