// SPDX-License-Identifier: MIT
#include "impresion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

std::optional<Impresion> Impresion::desde(const QString &mensaje)
{
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(mensaje.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !documento.isObject())
        return std::nullopt;
    const QJsonObject objeto = documento.object();

    if (objeto.value(QLatin1String("tipo")) == QLatin1String("pdf")) {
        const QJsonValue datos = objeto.value(QLatin1String("datos"));
        const QString texto = datos.toString();
        if (!datos.isString() || texto.isEmpty())
            return std::nullopt;
        // Strict: a stray character must not silently shorten the document. Characters
        // outside Latin-1 become '?', which is not Base64 either.
        const auto bytes = QByteArray::fromBase64Encoding(texto.toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        // The decoder also drops a lone character after the last full group (less than a
        // byte), which would turn the data "J" into an empty document.
        qsizetype sinRelleno = texto.size();
        while (sinRelleno > 0 && texto.at(sinRelleno - 1) == QLatin1Char('='))
            --sinRelleno;
        if (!bytes || sinRelleno % 4 == 1)
            return std::nullopt;
        return Impresion{*bytes, std::nullopt};
    }

    const QJsonValue url = objeto.value(QLatin1String("url"));
    if (url.isString())
        return Impresion{std::nullopt, url.toString()};
    return Impresion{};
}
