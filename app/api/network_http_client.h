// SPDX-License-Identifier: MIT
#pragma once

#include "http_client.h"

#include <memory>

class QNetworkAccessManager;

// The real HTTP client, over Qt Network. Redirects are followed here rather than by Qt so that
// the caller sees the final answer's head, and a redirect that is not followed stays visible.
class NetworkHttpClient final : public HttpClient {
public:
    NetworkHttpClient();
    ~NetworkHttpClient() override;

    void send(HttpRequest request, QObject *context, Done done) override;

private:
    struct Call;
    void attempt(const std::shared_ptr<Call> &call, HttpRequest current);

    std::unique_ptr<QNetworkAccessManager> m_manager;
};
