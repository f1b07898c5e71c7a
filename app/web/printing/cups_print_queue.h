// SPDX-License-Identifier: MIT
#pragma once

#include "print_queue.h"

// The CUPS scheduler that libcups finds (its client settings, CUPS_SERVER): the PDF in one job,
// its bytes unchanged.
class CupsPrintQueue final : public PrintQueue {
public:
    [[nodiscard]] EnvioImpresion enviar(
        const TrabajoImpresion &trabajo, const QString &nombre, const QByteArray &pdf) override;
};
