// SPDX-License-Identifier: MIT
#include "api_service.h"

#include "core/build_settings.h"
#include "core/services.h"
#include "network_http_client.h"
#include "root/notice_service.h"

#include <QColor>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringDecoder>

#include <array>

namespace {

ApiService *g_instance = nullptr;

const QString kApiPath = QStringLiteral("/api");

const std::array<QString, 5> kSignInPaths = {
    QStringLiteral("/login"),
    QStringLiteral("/login/verificar-codigo"),
    QStringLiteral("/recuperar-password"),
    QStringLiteral("/register"),
    QStringLiteral("/auth/google"),
};

const QString kReadOnlyFallback
    = QStringLiteral("Tu cuenta está en modo solo lectura: puedes consultar, pero no modificar.");

constexpr QRgb kReadOnlyBackground = 0xB45309;

// The message of a read-only answer, or none when the body is not one. Every step may fail
// (bytes that are not UTF-8, text that is not JSON, members that are not text): no notice then.
std::optional<QString> readOnlyMessage(const QByteArray &body)
{
    // Stateless: the body is all there is, so a sequence cut off at its end is an error, not
    // a wait for bytes that will never come.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonValue code = object.value(QStringLiteral("code"));
    if (!code.isString())
        return std::nullopt;
    if (code.toString() != QLatin1String("plan_solo_lectura")
        && code.toString() != QLatin1String("plan_pendiente_borrado"))
        return std::nullopt;
    const QJsonValue message = object.value(QStringLiteral("error"));
    if (message.isUndefined() || message.isNull())
        return QString();
    if (!message.isString())
        return std::nullopt;
    return message.toString();
}

qint64 monotonicNowMs()
{
    if (Clock *clock = Services::clock())
        return clock->monotonicMs();
    // Before the platform services exist: a process-wide monotonic count.
    static QElapsedTimer fallback = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return fallback.elapsed();
}

} // namespace

InterceptingClient::InterceptingClient(std::unique_ptr<HttpClient> inner, ApiService &owner)
    : m_inner(std::move(inner))
    , m_owner(owner)
{
}

bool InterceptingClient::isSignInPath(const QString &path)
{
    for (const QString &signIn : kSignInPaths) {
        if (path.endsWith(signIn))
            return true;
    }
    return false;
}

void InterceptingClient::send(HttpRequest request, QObject *context, Done done)
{
    const QUrl url = request.url;
    GuardedDelivery guard(context);
    // The inner client's answer is taken even when the caller has gone, so that an expired
    // session still ends; the caller's own guard decides whether it hears about it.
    m_inner->send(std::move(request), nullptr, [this, url, guard, done](HttpResult result) {
        if (!result.ok()) {
            if (guard.alive())
                done(std::move(result));
            return;
        }
        const int status = result.response->statusCode();
        const bool api = m_owner.isApiRequest(url);
        if (status == 401 && api && !isSignInPath(url.path())) {
            m_owner.handleUnauthorized();
        } else if (status == 403 && api) {
            inspectForbidden(result.response, guard, done);
            return;
        }
        if (guard.alive())
            done(std::move(result));
    });
}

void InterceptingClient::inspectForbidden(
    const std::shared_ptr<HttpResponse> &response, const GuardedDelivery &guard, const Done &done)
{
    HttpResponse *raw = response.get();
    // The response keeps itself alive until its body is in; then it is replaced by a copy.
    raw->readAll(nullptr, [this, keep = response, guard, done](const auto &outcome) mutable {
        const std::shared_ptr<HttpResponse> original = std::move(keep);
        if (const auto *error = std::get_if<HttpError>(&outcome)) {
            if (guard.alive())
                done(HttpResult { nullptr, *error });
            return;
        }
        const QByteArray body = std::get<QByteArray>(outcome);
        if (const std::optional<QString> message = readOnlyMessage(body))
            m_owner.handleReadOnly(*message);
        if (guard.alive())
            done(HttpResult { HttpResponse::complete(original->request(), original->head(), body),
                std::nullopt });
    });
}

ApiService::ApiService(std::unique_ptr<HttpClient> inner)
    : m_baseUrl(QUrl(BuildSettings::platformHost() + kApiPath))
    , m_httpClient(std::make_unique<InterceptingClient>(std::move(inner), *this))
{
}

ApiService &ApiService::instance()
{
    if (!g_instance) {
        // Never deleted: the client serves until the program ends.
        g_instance = new ApiService(std::make_unique<NetworkHttpClient>());
    }
    return *g_instance;
}

bool ApiService::exists()
{
    return g_instance != nullptr;
}

bool ApiService::isApiRequest(const QUrl &url) const
{
    return url.host().compare(m_baseUrl.host(), Qt::CaseInsensitive) == 0
        && url.path().startsWith(m_baseUrl.path());
}

void ApiService::handleUnauthorized()
{
    m_token.reset();
    if (m_tokenExpiredCallback) {
        // A copy: the callback may replace itself while it runs.
        const std::function<void()> callback = m_tokenExpiredCallback;
        callback();
    }
}

void ApiService::handleReadOnly(const QString &mensaje)
{
    // Elapsed time on the monotonic clock, so a change of the wall clock neither silences nor
    // repeats notices.
    const qint64 now = monotonicNowMs();
    if (m_lastReadOnlyNotice && now - *m_lastReadOnlyNotice < kReadOnlyIntervalMs)
        return;
    // Counted before the window is looked up: a notice that cannot be shown still counts.
    m_lastReadOnlyNotice = now;
    NoticeService *context = rootNavigatorKey().currentContext();
    if (!context)
        return;
    context->mostrar(mensaje.isEmpty() ? kReadOnlyFallback : mensaje, QColor(kReadOnlyBackground));
}
