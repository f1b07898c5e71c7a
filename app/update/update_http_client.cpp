// SPDX-License-Identifier: MIT
#include "update_http_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>

QNetworkReply *NetworkUpdateHttpClient::get(const QUrl &url, const Headers &headers)
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return m_manager.get(request);
}

void soltar(QNetworkReply *reply, QObject *contexto)
{
    // Connections are cut first because abort() itself emits finished(), which contexto would
    // otherwise receive. The queued abort is posted before deleteLater(), so it runs while the
    // reply still exists.
    reply->disconnect(contexto);
    if (!reply->isFinished())
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    reply->deleteLater();
}
