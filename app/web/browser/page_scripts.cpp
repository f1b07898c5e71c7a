// SPDX-License-Identifier: MIT
#include "page_scripts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A resource that cannot be opened gives an empty text, and the replacements made on it by the
// callers then leave it empty.
QString recurso(const QString &ruta)
{
    QFile file(ruta);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A text as a JavaScript string literal: JSON's escaping leaves nothing that could end it.
QString literal(const QString &texto)
{
    // QJsonDocument takes only an array or object at its top, so the text travels in a one-element
    // array. For a"b the compact form is ["a\"b"], and dropping its first and last byte leaves the
    // literal with its quotes.
    const QByteArray json = QJsonDocument(QJsonArray{texto}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

namespace PaginaScripts {

QString canal()
{
    const QString webChannel = recurso(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString script = recurso(QStringLiteral(":/vecinara/scripts/canal.js"));
    // The quotes are part of the match, so the script receives the number 1048576 and not a
    // string.
    script.replace(QStringLiteral("\"__VECINARA_TROZO__\""), QString::number(kTrozoCanal));
    // The library goes in last, so its own text is never searched for the size placeholder.
    return script.replace(QStringLiteral("/*QWEBCHANNEL*/"), webChannel);
}

QString portapapeles() { return recurso(QStringLiteral(":/vecinara/scripts/portapapeles.js")); }

QString scriptImpresionCef()
{
    QString script = recurso(QStringLiteral(":/vecinara/scripts/impresion.js"));
    return script.replace(QStringLiteral("\"__VECINARA_TROZO__\""), QString::number(kTrozoCanal));
}

QString atajoImpresion()
{
    return recurso(QStringLiteral(":/vecinara/scripts/atajo_impresion.js"));
}

QString scriptCef(const QString &dominio, const QString &origen)
{
    QString script = recurso(QStringLiteral(":/vecinara/scripts/intercepcion.js"));
    // The placeholder's quotes go too, since literal() brings its own; an empty origin becomes an
    // empty string literal.
    script.replace(QStringLiteral("\"__VECINARA_ORIGEN__\""), literal(origen));
    return script.replace(QStringLiteral("\"__VECINARA_DOMINIO__\""), literal(dominio));
}

QString sinOpener()
{
    return recurso(QStringLiteral(":/vecinara/scripts/sin_opener.js"));
}

} // namespace PaginaScripts
