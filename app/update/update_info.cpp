// SPDX-License-Identifier: MIT
#include "update_info.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace {

bool isNull(const QVariant &v)
{
    // A key missing from the map yields an invalid QVariant and a JSON null yields a Nullptr one,
    // so the readers below treat both as an absent field.
    return !v.isValid() || v.typeId() == QMetaType::Nullptr;
}

// JSON integers arrive as 64-bit integers; numbers with a fraction or an exponent as doubles.
bool isInteger(const QVariant &v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int
        || v.typeId() == QMetaType::ULongLong;
}

// A value in its text form: strings as they are, numbers as their digits, anything else as
// compact JSON.
QString textForm(const QVariant &v)
{
    // Tested before the switch because toString() would turn a null into an empty text, which
    // notasPara() takes for a blank note.
    if (isNull(v))
        return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return v.toString();
    case QMetaType::QVariantMap:
        return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(v.toMap())).toJson(QJsonDocument::Compact));
    case QMetaType::QVariantList:
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(v.toList())).toJson(QJsonDocument::Compact));
    default:
        return v.toString();
    }
}

// The body as text by its Content-Type: JSON without a charset is UTF-8, a named charset is
// used (Latin-1 when unknown), anything else is Latin-1. Nothing when the bytes do not decode.
std::optional<QString> decodificar(const QByteArray &body, const QByteArray &contentType)
{
    // The first part is the media type and the rest are parameters. For `application/json;
    // charset="UTF-8"` the media type is application/json and the charset is UTF-8 with its quotes
    // removed.
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mediaType = parts.value(0).trimmed().toLower();
    QByteArray charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq > 0 && param.left(eq).trimmed().toLower() == "charset") {
            charset = param.mid(eq + 1).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    // An empty charset value, quoted or not, also ends here and gets the media type's default.
    if (charset.isEmpty())
        charset = mediaType == "application/json" ? QByteArray("utf-8") : QByteArray("latin1");
    // Stateless makes a multi-byte sequence cut off at the end of the body count as an error,
    // instead of being held back for a next chunk that never comes.
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(body);
    // decode() converts only when its result is turned into a QString, so hasError() has a meaning
    // only after this assignment.
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Where the text passes `limite` characters (code points, so no pair is ever split); nothing when
// it is not longer.
std::optional<qsizetype> corteTras(const QString &text, qsizetype limite)
{
    // size() counts UTF-16 units, which are never fewer than the code points, so a text this short
    // needs no walk.
    if (text.size() <= limite)
        return std::nullopt;
    qsizetype i = 0;
    // Each turn passes one code point: two units for a surrogate pair, one for anything else, a
    // lone surrogate included. With limit 2, "a", a pair and "b" (4 units) stop at index 3;
    // without the "b" the walk reaches the end and nothing is cut.
    for (qsizetype n = 0; n < limite && i < text.size(); ++n) {
        const bool par = text.at(i).isHighSurrogate() && i + 1 < text.size()
            && text.at(i + 1).isLowSurrogate();
        i += par ? 2 : 1;
    }
    if (i >= text.size())
        return std::nullopt;
    return i;
}

} // namespace

QString UpdateInfo::platformKey()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    // Every build that is not for Windows reads this entry.
    return QStringLiteral("linux");
#endif
}

std::optional<UpdateInfo> UpdateInfo::fromManifest(const QByteArray &body,
                                                     const QByteArray &contentType)
{
    const std::optional<QString> text = decodificar(body, contentType);
    if (!text)
        return std::nullopt;
    QJsonParseError error{};
    // QJsonDocument parses UTF-8 only, so the decoded text is encoded again whatever charset the
    // server used.
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return fromJson(doc.object().toVariantMap());
}

std::optional<UpdateInfo> UpdateInfo::fromJson(const QVariantMap &map)
{
    return fromJson(map, platformKey());
}

// Checks the required fields first: the platform's entry, its non-empty url and an integer build.
// Then it reads the optional ones, where an absent or null value leaves the member at its default.
// A rejected field drops the whole local record, so callers never get a half-filled one.
std::optional<UpdateInfo> UpdateInfo::fromJson(const QVariantMap &map, const QString &platform)
{
    const QVariant platforms = map.value(QStringLiteral("platforms"));
    if (platforms.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant entryValue = platforms.toMap().value(platform);
    if (entryValue.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap entry = entryValue.toMap();
    const QVariant url = entry.value(QStringLiteral("url"));
    if (url.typeId() != QMetaType::QString || url.toString().isEmpty())
        return std::nullopt;
    const QVariant build = map.value(QStringLiteral("build"));
    if (!isInteger(build))
        return std::nullopt;

    UpdateInfo info;
    info.m_platform = platform;
    info.m_url = url.toString();
    info.m_build = build.toLongLong();

    // Notes that are not an object leave the map empty and the manifest still counts. Inside the
    // object, values of other types are kept as text, so a 5 becomes "5".
    const QVariant notes = map.value(QStringLiteral("notes"));
    if (notes.typeId() == QMetaType::QVariantMap) {
        const QVariantMap all = notes.toMap();
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            info.m_notes.insert(it.key(), textForm(it.value()));
    }

    const QVariant version = map.value(QStringLiteral("version"));
    if (!isNull(version)) {
        // corteTras() serves as a plain length test here: it holds a value only past the limit, so
        // a label of exactly 64 characters passes.
        if (version.typeId() != QMetaType::QString || corteTras(version.toString(), kVersionMaxima))
            return std::nullopt;
        info.m_version = version.toString();
    }

    const QVariant sha = entry.value(QStringLiteral("sha256"));
    if (!isNull(sha)) {
        if (sha.typeId() != QMetaType::QString)
            return std::nullopt;
        info.m_sha256 = sha.toString();
    }

    const QVariant signature = entry.value(QStringLiteral("signature"));
    if (!isNull(signature)) {
        if (signature.typeId() != QMetaType::QString)
            return std::nullopt;
        info.m_signature = signature.toString();
    }

    const QVariant releaseSignature = entry.value(QStringLiteral("release_signature"));
    if (!isNull(releaseSignature)) {
        if (releaseSignature.typeId() != QMetaType::QString)
            return std::nullopt;
        info.m_releaseSignature = releaseSignature.toString();
    }

    const QVariant size = entry.value(QStringLiteral("size"));
    if (!isNull(size)) {
        // Only the type is checked here; a negative size is stored, and declaracion() then gives
        // no statement for it.
        if (!isInteger(size))
            return std::nullopt;
        info.m_size = size.toLongLong();
    }

    // An address to hand to the browser: the web's, and nothing else.
    const QVariant page = map.value(QStringLiteral("page"));
    if (!isNull(page)) {
        if (page.typeId() != QMetaType::QString)
            return std::nullopt;
        const QUrl address(page.toString(), QUrl::StrictMode);
        const QString scheme = address.scheme();
        // A string that fails this test only leaves the page unset, while a value that is not a
        // string rejects the manifest. QUrl lowers the scheme's case, so "HTTPS" passes too.
        if (address.isValid() && !address.host().isEmpty()
            && (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
            info.m_page = address;
    }

    // Like every other field, one of the wrong type makes the manifest malformed: a "true" in
    // quotes must not quietly turn a required release into an optional one.
    const QVariant mandatory = map.value(QStringLiteral("mandatory"));
    if (!isNull(mandatory)) {
        if (mandatory.typeId() != QMetaType::Bool)
            return std::nullopt;
        info.m_mandatory = mandatory.toBool();
    }
    return info;
}

std::optional<QString> UpdateInfo::notasPara(const QString &idioma) const
{
    // The first language with an entry decides, even when that entry is blank. If "fr" has no
    // entry the Spanish notes are tried, but a blank "fr" entry ends the search with nothing.
    for (const QString &code : {idioma, QStringLiteral("es"), QStringLiteral("en")}) {
        const auto it = m_notes.constFind(code);
        if (it == m_notes.cend())
            continue;
        const QString text = it.value().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        // The text is already trimmed, so outer blanks don't count towards the limit. The ellipsis
        // is added on top of it.
        if (const std::optional<qsizetype> corte = corteTras(text, kNotasMaximas))
            return text.left(*corte) + QChar(0x2026);
        return text;
    }
    return std::nullopt;
}

QByteArray UpdateInfo::declaracion(
    const QString &platform, qint64 build, qint64 size, const QString &sha256)
{
    // These bytes are what the signature covers, the final newline included, so changing a label,
    // a separator or the order makes existing signatures fail. Lowering the digest keeps the
    // manifest's letter case from mattering.
    return "vecinara-release 1\nplatform " + platform.toUtf8() + "\nbuild "
        + QByteArray::number(build) + "\nsize " + QByteArray::number(size) + "\nsha256 "
        + sha256.toLower().toLatin1() + '\n';
}

std::optional<QByteArray> UpdateInfo::declaracion() const
{
    static const QRegularExpression hex(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{64}")));
    // The anchored pattern must match the whole digest, so 63 or 65 characters fail. It also
    // leaves only ASCII, which toLatin1() keeps intact. A size of 0 is accepted.
    if (!m_size || *m_size < 0 || !m_sha256 || !hex.match(*m_sha256).hasMatch())
        return std::nullopt;
    return declaracion(m_platform, m_build, *m_size, *m_sha256);
}

QString UpdateInfo::nombreFichero() const
{
    // Full decoding comes before the cuts so that escaped separators are seen as such: a last
    // segment of "..%5Cx.deb" becomes "..\x.deb" and is then cut to "x.deb".
    const QString path = QUrl(m_url).path(QUrl::FullyDecoded);
    QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    // An address ending in a slash gives an empty name, and the dot names stand for folders. The
    // fallback has no ".deb" ending, so esPaqueteDebian() is false for it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("vecinara-update");
    return name;
}

bool UpdateInfo::esNombreDePaquete(const QString &fichero)
{
    // Exactly as apt takes it: it refuses a file named ".DEB".
    return fichero.endsWith(QLatin1String(".deb"));
}
