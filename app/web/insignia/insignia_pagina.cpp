// SPDX-License-Identifier: MIT
#include "insignia_pagina.h"

#include "programa/programa.h"

#include <QFile>

namespace InsigniaPagina {

// A resource that cannot be opened gives an empty script, not an error.
QString script()
{
    QFile file(QStringLiteral(":/vecinara/scripts/insignia.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::optional<qint64> leer(const QByteArray &mensaje)
{
    if (mensaje == "marca")
        return Programa::kMarca;
    // Digits only, at most the largest whole number a page writes exactly (16 digits).
    if (mensaje.isEmpty() || mensaje.size() > 16)
        return std::nullopt;
    // Checked by hand because toLongLong() alone would also accept a sign: "-3" stops here.
    for (const char c : mensaje) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    // Sixteen digits stay below 10^16, far inside qint64, so the conversion cannot overflow; "007"
    // gives 7.
    return mensaje.toLongLong();
}

bool recibir(const QByteArray &mensaje, const PoliticaPagina::Pagina &pagina)
{
    // The policy is asked before the message is read, so a refused page's content is never parsed.
    if (!PoliticaPagina::permite(PoliticaPagina::Poder::Insignia, pagina))
        return false;
    const std::optional<qint64> insignia = leer(mensaje);
    if (!insignia)
        return false;
    Programa::instancia()->setInsignia(*insignia);
    return true;
}

} // namespace InsigniaPagina
