// SPDX-License-Identifier: MIT
#include "sample_pdf.h"

#include <QList>

QByteArray pdfDeMuestra(qint64 bytes)
{
    // Text drawn many times over: a large but valid content stream, the same bytes every time.
    QByteArray contenido = "BT /F1 28 Tf 72 720 Td (Vecinara - informe de muestra) Tj ET\n";
    const QByteArray linea = "BT /F1 6 Tf 72 100 Td (Linea de relleno del informe) Tj ET\n";
    // Padding stops while the stream is still short of `bytes`, leaving room for part of the PDF
    // structure; a zero or negative size keeps just the heading.
    while (contenido.size() + linea.size() < bytes)
        contenido += linea;

    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> posiciones;
    // Objects are numbered by call order, and references such as "3 0 R" rely on it. The offset is
    // taken before appending: the first object follows the 15-byte header, so its offset is 15.
    auto objeto = [&](const QByteArray &cuerpo) {
        posiciones.append(pdf.size());
        pdf += QByteArray::number(posiciones.size()) + " 0 obj\n" + cuerpo + "\nendobj\n";
    };
    objeto("<< /Type /Catalog /Pages 2 0 R >>");
    objeto("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objeto("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Resources << /Font << /F1 5 0 R >> >> >>");
    objeto("<< /Length " + QByteArray::number(contenido.size()) + " >>\nstream\n" + contenido
           + "endstream");
    objeto("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const qsizetype xref = pdf.size();
    // Five objects plus the free entry 0 give a count of 6. Each entry must be exactly 20 bytes,
    // hence the ten-digit padding and the space before the newline.
    pdf += "xref\n0 " + QByteArray::number(posiciones.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype posicion : posiciones)
        pdf += QByteArray::number(posicion).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(posiciones.size() + 1)
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
