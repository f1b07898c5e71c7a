// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform.h"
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
