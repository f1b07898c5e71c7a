// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform.h"
#include "support/fakes.h" // RecordingExternalBrowser
#include "web/printing/print_service.h"

#include <QList>
#include <QUrl>

// Records the jobs it is given; the dialog cannot be answered by a test.
class RecordingPrintService final : public PrintService {
public:
    struct Job {
        QByteArray pdf;
        QString nombre;
    };
    QList<Job> jobs;
    bool printed = true;

    void imprimirPdf(const QByteArray &pdf, const QString &nombre,
                     std::function<void(bool)> terminado) override
    {
        jobs.append({pdf, nombre});
        terminado(printed);
    }
};
