// SPDX-License-Identifier: MIT
// A page's print message, read as the printing bridge reads it.
#include "comprobar.h"

#include "web/printing/impresion.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString mensaje = textoDe(data, size);
    const std::optional<Impresion> impresion = Impresion::desde(mensaje);
    if (!impresion)
        return 0;
    FUZZ_CHECK(!(impresion->pdf && impresion->pagina));
    if (impresion->pdf) {
        // Every character of the data is in the document: encoding it again gives as many.
        QString datos = QJsonDocument::fromJson(mensaje.toUtf8())
                            .object()
                            .value(QLatin1String("datos"))
                            .toString();
        while (datos.endsWith(QLatin1Char('=')))
            datos.chop(1);
        FUZZ_CHECK(!impresion->pdf->isEmpty());
        FUZZ_CHECK(impresion->pdf->toBase64(QByteArray::OmitTrailingEquals).size() == datos.size());
    }
    return 0;
}
