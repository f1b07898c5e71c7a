// SPDX-License-Identifier: MIT
#include "manifest_check.h"

#include "core/build_settings.h"
#include "core/services.h"
#include "update_http_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

namespace {

// The body as text by its Content-Type: JSON without a charset is UTF-8, a named charset is
// used (Latin-1 when unknown), anything else is Latin-1. Nothing when the bytes do not decode.
std::optional<QString> decodificar(const QByteArray &body, const QByteArray &contentType)
{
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
    if (charset.isEmpty())
        charset = mediaType == "application/json" ? QByteArray("utf-8") : QByteArray("latin1");
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(body);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The release the answer describes, when it is newer than the running program.
std::optional<UpdateInfo> evaluar(QNetworkReply *reply)
{
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return std::nullopt;
    const std::optional<QString> text
        = decodificar(reply->readAll(), reply->rawHeader("Content-Type"));
    if (!text)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const std::optional<UpdateInfo> info = UpdateInfo::fromJson(doc.object().toVariantMap());
    if (!info)
        return std::nullopt;

    const PackageInfo *package = Services::packageInfo();
    if (!package)
        return std::nullopt;
    bool ok = false;
    qint64 instalada = package->buildNumber().toLongLong(&ok, 10);
    if (!ok)
        instalada = 0;
    if (instalada >= info->build())
        return std::nullopt;
    return info;
}

} // namespace

namespace ComprobacionManifiesto {

void comprobar(UpdateHttpClient &cliente, QObject *contexto, int limiteMs, Hecha hecha)
{
    const Clock *clock = Services::clock();
    const qint64 now
        = clock ? clock->now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    QUrl url(BuildSettings::platformHost() + QStringLiteral("/downloads/latest.json"));
    // A fresh query every time so no cache between here and the server answers for it.
    url.setQuery(QStringLiteral("t=") + QString::number(now));
    QNetworkReply *reply
        = cliente.get(url, { { QByteArray("Cache-Control"), QByteArray("no-cache") } });
    reply->setParent(contexto);

    auto resuelto = std::make_shared<bool>(false);
    auto *limite = new QTimer(reply);
    limite->setSingleShot(true);
    QObject::connect(limite, &QTimer::timeout, contexto, [reply, resuelto, hecha] {
        if (*resuelto)
            return;
        *resuelto = true; // whatever arrives later is ignored
        reply->abort();
        reply->deleteLater();
        hecha(std::nullopt);
    });
    QObject::connect(reply, &QNetworkReply::finished, contexto, [reply, limite, resuelto, hecha] {
        if (*resuelto)
            return;
        *resuelto = true;
        limite->stop();
        reply->deleteLater();
        std::optional<UpdateInfo> nueva;
        try {
            nueva = evaluar(reply);
        } catch (...) {
            nueva.reset();
        }
        hecha(nueva);
    });
    limite->start(limiteMs);
}

} // namespace ComprobacionManifiesto
