// SPDX-License-Identifier: MIT
#include "impresion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// Characters per slice: a multiple of four, so every slice decodes on its own.
constexpr qsizetype kTrozo = 64 * 1024;

// Strict: a stray character must not silently shorten the document. Characters outside
// Latin-1 become '?', which is not Base64 either.
std::optional<QByteArray> decodificar(QStringView texto)
{
    // The decoder drops a lone character after the last full group (less than a byte), which
    // would turn the data "J" into an empty document.
    QStringView sinRelleno = texto;
    while (sinRelleno.endsWith(u'='))
        sinRelleno.chop(1);
    if (sinRelleno.size() % 4 == 1)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(texto.size() / 4 * 3 + 3);
    for (qsizetype desde = 0; desde < texto.size(); desde += kTrozo) {
        const QStringView trozo = texto.sliced(desde, std::min(kTrozo, texto.size() - desde));
        // Padding belongs at the very end only.
        if (desde + kTrozo < texto.size() && trozo.contains(u'='))
            return std::nullopt;
        const auto parte = QByteArray::fromBase64Encoding(trozo.toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        if (!parte)
            return std::nullopt;
        bytes += *parte;
    }
    return bytes;
}

// The PDF message exactly as the page's serialiser writes it, read straight from the text: no
// JSON tree and no whole copies of a text a third larger than the document. None when the
// message has any other shape (spaces, escapes, more fields), which the JSON reader handles.
std::optional<std::optional<Impresion>> pdfSencillo(QStringView mensaje)
{
    static const QString inicio = QStringLiteral("{\"tipo\":\"pdf\",\"datos\":\"");
    static const QString fin = QStringLiteral("\"}");
    if (mensaje.size() < inicio.size() + fin.size() || !mensaje.startsWith(inicio)
        || !mensaje.endsWith(fin))
        return std::nullopt;
    const QStringView datos
        = mensaje.sliced(inicio.size(), mensaje.size() - inicio.size() - fin.size());
    if (datos.contains(u'"') || datos.contains(u'\\'))
        return std::nullopt;
    if (datos.isEmpty())
        return std::optional<Impresion>();
    const std::optional<QByteArray> bytes = decodificar(datos);
    if (!bytes)
        return std::optional<Impresion>();
    return std::optional<Impresion>(Impresion{*bytes, std::nullopt});
}

} // namespace

std::optional<Impresion> Impresion::desde(const QString &mensaje)
{
    if (auto sencillo = pdfSencillo(mensaje))
        return *sencillo;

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
        const std::optional<QByteArray> bytes = decodificar(texto);
        if (!bytes)
            return std::nullopt;
        return Impresion{*bytes, std::nullopt};
    }

    const QJsonValue url = objeto.value(QLatin1String("url"));
    if (url.isString())
        return Impresion{std::nullopt, url.toString()};
    return Impresion{};
}
