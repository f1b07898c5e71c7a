// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform.h"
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

    void imprimirPdf(const QByteArray &pdf, const QString &nombre, QWindow *ventana,
                     std::function<void(ResultadoImpresion)> terminado) override
    {
        jobs.append({pdf, nombre, ventana});
        terminado(resultado);
    }
};

// Records the jobs it is handed, in place of the system's queues, and answers as told.
class RecordingPrintQueue final : public PrintQueue {
public:
    struct Job {
        TrabajoImpresion trabajo;
        QString nombre;
        QByteArray pdf;
    };
    // Filled on the service's own thread; read once the service has reported the end.
    QList<Job> jobs;
    EnvioImpresion respuesta{true, {}};

    EnvioImpresion enviar(const TrabajoImpresion &trabajo, const QString &nombre,
                          const QByteArray &pdf) override
    {
        jobs.append({trabajo, nombre, pdf});
        return respuesta;
    }
};

// Records what it is asked to open and answers as told; the user's browser cannot run here.
class RecordingExternalBrowser final : public ExternalBrowser {
public:
    QList<QUrl> opened;
    bool answer = true;

    bool open(const QUrl &url) override
    {
        opened.append(url);
        return answer;
    }
};
