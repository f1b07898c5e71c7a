// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include "http_client.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class ApiService;

// The API's client: forwards every request to the inner client and looks at the answer first,
// to end an expired session and to tell the user about a read-only plan.
class InterceptingClient final : public HttpClient {
public:
    InterceptingClient(std::unique_ptr<HttpClient> inner, ApiService &owner);

    void send(HttpRequest request, QObject *context, Done done) override;

    // Paths of the sign-in family: a 401 there is a wrong password, not an expired session.
    [[nodiscard]] static bool isSignInPath(const QString &path);

private:
    void inspectForbidden(const std::shared_ptr<HttpResponse> &response,
        const GuardedDelivery &guard, const Done &done);

    std::unique_ptr<HttpClient> m_inner;
    ApiService &m_owner;
};

// The program's client for the platform's API: one per process, created on first use.
class VECINARA_CORE_EXPORT ApiService : public QObject {
    Q_OBJECT

public:
    // The single instance, created on the first call; it lives until the program ends.
    [[nodiscard]] static ApiService &instance();
    // Whether the instance has been created, without creating it.
    [[nodiscard]] static bool exists();

    // The platform host followed by "/api".
    [[nodiscard]] QUrl baseUrl() const { return m_baseUrl; }
    [[nodiscard]] InterceptingClient &httpClient() { return *m_httpClient; }

    [[nodiscard]] std::optional<QString> token() const { return m_token; }
    void setToken(std::optional<QString> token) { m_token = std::move(token); }

    [[nodiscard]] const std::function<void()> &tokenExpiredCallback() const
    {
        return m_tokenExpiredCallback;
    }
    void setTokenExpiredCallback(std::function<void()> callback)
    {
        m_tokenExpiredCallback = std::move(callback);
    }

    // When the last read-only notice was let through, on the monotonic clock (ms).
    [[nodiscard]] std::optional<qint64> lastReadOnlyNotice() const { return m_lastReadOnlyNotice; }

    // Same host as the API base and a path that starts with its path (a plain prefix test).
    [[nodiscard]] bool isApiRequest(const QUrl &url) const;
    // The session is no longer valid: forget the token and tell whoever listens.
    void handleUnauthorized();
    // Shows the read-only notice (the fixed text when `mensaje` is empty), at most once in 4 s.
    void handleReadOnly(const QString &mensaje);

    static constexpr qint64 kReadOnlyIntervalMs = 4000;

private:
    explicit ApiService(std::unique_ptr<HttpClient> inner);

    QUrl m_baseUrl;
    std::unique_ptr<InterceptingClient> m_httpClient;
    std::optional<QString> m_token;
    std::function<void()> m_tokenExpiredCallback;
    std::optional<qint64> m_lastReadOnlyNotice;
};
