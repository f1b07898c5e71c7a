// SPDX-License-Identifier: MIT
#include "network_http_client.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Sends requests through Qt's network manager and follows redirects by hand. Each send makes one
// Call, shared by all its attempts; attempt starts a reply for one URL and, once the head is in,
// either starts the next attempt or hands an HttpResponse to the caller. From then on the reply's
// signals feed the body into that response, which is held weakly here, so its life is the caller's
// to decide.
bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Errors that stand for an HTTP status the server sent, not for a failed transfer.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // Qt numbers content errors from 201 and server errors from 401. A 404 answer arrives as error
    // 203, so it counts as an answer and its body ends without an error.
    const int code = error;
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

HttpError::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
        return HttpError::Kind::Timeout;
    case QNetworkReply::OperationCanceledError:
        return HttpError::Kind::Canceled;
    default:
        break;
    }
    // Qt's protocol errors lie between 301 and 399; the rest, such as a refused connection or an
    // unknown host, become Connection.
    const int code = error;
    return code >= 301 && code <= 399 ? HttpError::Kind::Protocol : HttpError::Kind::Connection;
}

bool closesConnection(const QByteArray &connectionHeader)
{
    // The header is a list: "Upgrade, Close" gives " Close" as its second token, which matches
    // once trimmed and compared without case.
    const QList<QByteArray> tokens = connectionHeader.split(',');
    for (const QByteArray &token : tokens) {
        if (token.trimmed().compare("close", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

struct NetworkHttpClient::Call {
    HttpRequest original;
    Done done;
    GuardedDelivery guard;
    QElapsedTimer started;
    int redirects = 0;
    bool answered = false;

    // Hands the result over once; a caller that has gone gets nothing.
    void answer(HttpResult result)
    {
        if (answered)
            return;
        // Set before the handler runs, so a nested call returns above instead of answering twice.
        answered = true;
        const Done d = std::move(done);
        done = nullptr;
        if (guard.alive())
            d(std::move(result));
    }
};

NetworkHttpClient::NetworkHttpClient()
    : m_manager(std::make_unique<QNetworkAccessManager>())
{
}

NetworkHttpClient::~NetworkHttpClient() = default;

void NetworkHttpClient::send(HttpRequest request, QObject *context, Done done)
{
    // The request is copied here and moved into attempt below: the call keeps what the caller
    // wrote, while the other copy changes with each redirect.
    auto call = std::shared_ptr<Call>(
        new Call { request, std::move(done), GuardedDelivery(context), QElapsedTimer(), 0, false });
    call->started.start();
    attempt(call, std::move(request));
}

void NetworkHttpClient::attempt(const std::shared_ptr<Call> &call, HttpRequest current)
{
    QNetworkRequest request(current.url);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : current.headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = current.body.isEmpty() && current.method == "GET"
        ? m_manager->get(request)
        : m_manager->sendCustomRequest(request, current.method, current.body);

    // The deadline covers the wait for the final head, redirects included.
    auto timedOut = std::make_shared<bool>(false);
    if (current.deadlineMs > 0) {
        // The clock started in send, so a redirect does not renew the deadline: with 5000 ms
        // allowed and 1200 spent, this attempt gets 3800. When the time is used up, 0 makes the
        // timer fire on the next turn of the loop.
        const qint64 left = std::max<qint64>(0, current.deadlineMs - call->started.elapsed());
        auto *deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [reply, timedOut] {
            *timedOut = true;
            // abort emits finished before it returns, so the flag must be set by now for failure
            // to report a timeout and not a cancellation.
            reply->abort();
        });
        deadline->start(static_cast<int>(left));
    }

    auto response = std::make_shared<std::weak_ptr<HttpResponse>>();

    auto failure = [reply, timedOut] {
        if (*timedOut)
            return HttpError { HttpError::Kind::Timeout, QStringLiteral("deadline exceeded") };
        return HttpError { kindOf(reply->error()), reply->errorString() };
    };

    // Reacts to the head once: follows a redirect or hands the answer to the caller.
    auto onHead = [this, call, current, reply, response, failure]() -> bool {
        if (call->answered)
            return true;
        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status yet: either the head is still to come or the transfer broke before it, and
        // then the finished handler reports the failure.
        if (!statusAttr.isValid())
            return false;
        const int status = statusAttr.toInt();
        if (auto *deadline = reply->findChild<QTimer *>())
            deadline->stop();
        const QByteArray location = reply->rawHeader("Location");
        const bool redirect = isRedirectStatus(status) && !location.isEmpty();
        if (redirect && current.followRedirects) {
            const QUrl target = current.url.resolved(QUrl::fromEncoded(location));
            const bool schemeOk = target.scheme() == QLatin1String("https")
                || (target.scheme() == QLatin1String("http")
                    && current.url.scheme() == QLatin1String("http"));
            // Counts the redirects already followed: with a limit of 5, the sixth ends in this
            // error, whatever its target.
            if (call->redirects >= current.maxRedirects) {
                reply->disconnect();
                reply->abort();
                reply->deleteLater();
                call->answer({ nullptr,
                    HttpError {
                        HttpError::Kind::Protocol, QStringLiteral("too many redirects") } });
                return true;
            }
            // A refused target, such as one from https down to http, is not an error: the code
            // falls through and the caller gets the redirect answer itself, with isRedirect set.
            if (schemeOk && target.isValid()) {
                ++call->redirects;
                HttpRequest next = current;
                next.url = target;
                // A POST answered with 301, 302 or 303 goes on as a GET without a body; after 307
                // or 308 it is repeated as a POST with its body.
                if (status == 303
                    || ((status == 301 || status == 302) && current.method == "POST")) {
                    next.method = QByteArrayLiteral("GET");
                    next.body.clear();
                }
                // Disconnected before the abort, which emits finished: the call is still
                // unanswered, so that handler would follow the same redirect again.
                reply->disconnect();
                reply->abort();
                reply->deleteLater();
                attempt(call, std::move(next));
                return true;
            }
        }
        HttpResponse::Head head;
        head.statusCode = status;
        head.reasonPhrase
            = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        head.headers = reply->rawHeaderPairs();
        head.isRedirect = redirect;
        head.persistentConnection = !closesConnection(reply->rawHeader("Connection"));
        bool lengthOk = false;
        const qint64 length = reply->rawHeader("Content-Length").trimmed().toLongLong(&lengthOk);
        if (lengthOk && length >= 0)
            head.contentLength = length;
        auto answer = std::make_shared<HttpResponse>(call->original, std::move(head));
        QPointer<QNetworkReply> guarded(reply);
        answer->setCanceler([guarded] {
            if (guarded)
                guarded->abort();
        });
        *response = answer;
        // If the caller has gone or keeps no reference, the answer is destroyed when this function
        // returns, and its destructor stops a transfer still running.
        call->answer({ answer, std::nullopt });
        return true;
    };

    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [onHead] { onHead(); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, onHead, response] {
        if (!onHead())
            return;
        if (auto r = response->lock())
            r->append(reply->readAll());
        else
            reply->readAll();
    });
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [reply, call, onHead, response, failure] {
            reply->deleteLater();
            const QNetworkReply::NetworkError error = reply->error();
            const bool broken = error != QNetworkReply::NoError && !isStatusError(error);
            // A transfer that broke before any head reaches the caller as its error; one that broke
            // after it ends the body with the error.
            if (!call->answered && !onHead()) {
                call->answer({ nullptr, failure() });
                return;
            }
            // Empty when onHead has just followed a redirect, or when nobody holds the answer any
            // more.
            auto r = response->lock();
            if (!r)
                return;
            // The last bytes go in before finish, since append ignores whatever comes after it.
            r->append(reply->readAll());
            if (broken)
                r->finish(failure());
            else
                r->finish();
        });
}
