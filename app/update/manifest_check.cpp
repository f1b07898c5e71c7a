// SPDX-License-Identifier: MIT
#include "manifest_check.h"

#include "core/build_settings.h"
#include "core/services.h"
#include "update_http_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

// The release the answer describes, when it is newer than the running program.
std::optional<UpdateInfo> evaluar(QNetworkReply *reply)
{
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return std::nullopt;
    const std::optional<UpdateInfo> info
        = UpdateInfo::fromManifest(reply->readAll(), reply->rawHeader("Content-Type"));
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
