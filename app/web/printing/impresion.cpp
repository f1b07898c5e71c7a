// SPDX-License-Identifier: MIT
#include "impresion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstring>

namespace {

// Strict standard Base64, decoded over its own text: a stray character must not silently
// shorten the document.
std::optional<QByteArray> decodificar(QByteArray &&texto)
{
    // The decoder drops a lone character after the last full group (less than a byte), which
    // would turn the data "J" into an empty document.
    QByteArrayView sinRelleno = texto;
    while (sinRelleno.endsWith('='))
        sinRelleno.chop(1);
    if (sinRelleno.size() % 4 == 1)
        return std::nullopt;
    auto bytes
        = QByteArray::fromBase64Encoding(std::move(texto), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    // The document takes three quarters of its text's memory; the last quarter goes back.
    bytes.decoded.squeeze();
    return std::move(*bytes);
}

constexpr QByteArrayView kInicio("{\"tipo\":\"pdf\",\"datos\":\"");
constexpr QByteArrayView kFin("\"}");

// Whether the message has the ends of the page's own PDF form.
bool formaPropia(QByteArrayView mensaje)
{
    return mensaje.size() >= kInicio.size() + kFin.size() && mensaje.startsWith(kInicio)
        && mensaje.endsWith(kFin);
}

// The PDF message exactly as the page's serialiser writes it, read straight from the bytes: no
// JSON tree, and the Base64 decoded where it lies, so the document never exists twice. None
// when the message has any other shape (spaces, escapes, more fields), which the JSON reader
// handles; the message is then left as it was.
std::optional<std::optional<Impresion>> pdfSencillo(QByteArray &mensaje)
{
    static constexpr QByteArrayView inicio = kInicio;
    static constexpr QByteArrayView fin = kFin;
    if (!formaPropia(mensaje))
        return std::nullopt;
    const qsizetype largo = mensaje.size() - inicio.size() - fin.size();
    const QByteArrayView datos(mensaje.constData() + inicio.size(), largo);
    if (datos.contains('"') || datos.contains('\\'))
        return std::nullopt;
    if (datos.isEmpty())
        return std::optional<Impresion>();
    // The Base64 text to the front, where it is decoded.
    char *bytes = mensaje.data();
    std::memmove(bytes, bytes + inicio.size(), size_t(largo));
    mensaje.truncate(largo);
    std::optional<QByteArray> pdf = decodificar(std::exchange(mensaje, {}));
    if (!pdf)
        return std::optional<Impresion>();
    return std::optional<Impresion>(Impresion { std::move(*pdf), std::nullopt });
}

} // namespace

bool Impresion::demasiadoLargo(QByteArrayView mensaje)
{
    if (mensaje.size() <= kLimiteGeneral)
        return false;
    if (!formaPropia(mensaje))
        return true;
    // The page's form with a quote or an escape inside goes to the general reader after all.
    const QByteArrayView datos
        = mensaje.sliced(kInicio.size(), mensaje.size() - kInicio.size() - kFin.size());
    return datos.contains('"') || datos.contains('\\');
}

std::optional<Impresion> Impresion::desde(const QString &mensaje)
{
    return desde(mensaje.toUtf8());
}

std::optional<Impresion> Impresion::desde(QByteArray mensaje)
{
    if (auto sencillo = pdfSencillo(mensaje))
        return *sencillo;
    if (mensaje.size() > kLimiteGeneral)
        return std::nullopt;

    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(mensaje, &error);
    // The tree holds all that is needed from here on.
    mensaje = QByteArray();
    if (error.error != QJsonParseError::NoError || !documento.isObject())
        return std::nullopt;
    const QJsonObject objeto = documento.object();

    if (objeto.value(QLatin1String("tipo")) == QLatin1String("pdf")) {
        const QJsonValue datos = objeto.value(QLatin1String("datos"));
        if (!datos.isString() || datos.toString().isEmpty())
            return std::nullopt;
        // Characters outside Latin-1 become '?', which is not Base64 either.
        std::optional<QByteArray> bytes = decodificar(datos.toString().toLatin1());
        if (!bytes)
            return std::nullopt;
        return Impresion { std::move(*bytes), std::nullopt };
    }

    const QJsonValue url = objeto.value(QLatin1String("url"));
    if (url.isString())
        return Impresion{std::nullopt, url.toString()};
    return Impresion{};
}
