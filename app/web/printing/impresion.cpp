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
        if (!datos.isString() || datos.toString().isEmpty())
            return std::nullopt;
        // Strict: a stray character must not silently shorten the document. Characters
        // outside Latin-1 become '?', which is not Base64 either.
        const auto bytes = QByteArray::fromBase64Encoding(datos.toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            return std::nullopt;
        return Impresion{*bytes, std::nullopt};
    }

    const QJsonValue url = objeto.value(QLatin1String("url"));
    if (url.isString())
        return Impresion{std::nullopt, url.toString()};
    return Impresion{};
}
