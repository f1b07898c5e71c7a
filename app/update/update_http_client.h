// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QUrl>

class QNetworkReply;

// HTTP GET with streamed answers, as the update needs it.
class UpdateHttpClient {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    virtual ~UpdateHttpClient() = default;
    // Starts a GET. The reply delivers status, headers and body chunks as they arrive; the
    // caller owns it.
    [[nodiscard]] virtual QNetworkReply *get(const QUrl &url, const Headers &headers = {}) = 0;
};

// Lets a reply go, also from inside one of its own signals: it stops on the next turn of the
// event loop (Qt's reply must not be aborted while it is still reporting) and is deleted then.
// Nothing it does afterwards reaches `contexto`.
void soltar(QNetworkReply *reply, QObject *contexto);

// The real client, over Qt Network.
class NetworkUpdateHttpClient final : public UpdateHttpClient {
public:
    [[nodiscard]] QNetworkReply *get(const QUrl &url, const Headers &headers = {}) override;

private:
    QNetworkAccessManager m_manager;
};
