// SPDX-License-Identifier: MIT
#include "http_client.h"

// Holds an answer's body between the transfer that feeds it and the one reader that takes it. The
// transfer calls append and finish, the reader calls read or readAll, and both sides meet in
// deliver, which passes on the kept chunks and then the end. m_finished closes the feeding side,
// m_delivered the reading side. The client's get and post fill in a request and leave the rest to
// send.
HttpResponse::HttpResponse(HttpRequest request, Head head)
    : m_request(std::move(request))
    , m_head(std::move(head))
{
}

HttpResponse::~HttpResponse()
{
    // Nobody can read any more: let the transfer go.
    if (!m_finished && m_canceler)
        m_canceler();
}

std::shared_ptr<HttpResponse> HttpResponse::complete(
    HttpRequest request, Head head, const QByteArray &body)
{
    // Replaces the length in the given head: a body of 120 bytes says 120, whatever the server
    // announced.
    head.contentLength = body.size();
    auto response = std::make_shared<HttpResponse>(std::move(request), std::move(head));
    if (!body.isEmpty())
        response->append(body);
    response->finish();
    return response;
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : m_head.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void HttpResponse::read(QObject *context, ChunkHandler onChunk, EndHandler onEnd)
{
    Q_ASSERT(!m_hasReader);
    if (m_hasReader)
        return;
    // From here on append delivers straight away, perhaps before the queued call below has run;
    // that call then goes on with whatever is left.
    m_hasReader = true;
    m_readerContext = context;
    // A null QPointer alone cannot tell a reader that gave no context from one whose context has
    // been destroyed.
    m_readerHadContext = context != nullptr;
    m_onChunk = std::move(onChunk);
    m_onEnd = std::move(onEnd);
    // What is already here reaches the reader on the next turn of the loop, like later chunks.
    QMetaObject::invokeMethod(this, &HttpResponse::deliver, Qt::QueuedConnection);
}

void HttpResponse::readAll(QObject *context, WholeHandler done)
{
    auto body = std::make_shared<QByteArray>();
    read(
        context, [body](const QByteArray &chunk) { body->append(chunk); },
        [body, done = std::move(done)](const std::optional<HttpError> &error) {
            if (error)
                done(*error);
            else
                done(*body);
        });
}

void HttpResponse::cancel()
{
    if (m_finished)
        return;
    if (m_canceler)
        m_canceler();
    // The canceler may already have ended the body with the transfer's own error, and that first
    // ending stands.
    if (!m_finished)
        finish(HttpError { HttpError::Kind::Canceled, QStringLiteral("canceled") });
}

void HttpResponse::append(const QByteArray &chunk)
{
    if (m_finished || chunk.isEmpty())
        return;
    m_pending.append(chunk);
    deliver();
}

void HttpResponse::finish(std::optional<HttpError> error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_error = std::move(error);
    m_canceler = nullptr;
    deliver();
}

void HttpResponse::deliver()
{
    if (!m_hasReader || m_delivered)
        return;
    if (m_readerHadContext && !m_readerContext) {
        // The reader has gone: drop its handlers and stop a transfer nobody will read.
        m_delivered = true;
        m_onChunk = nullptr;
        m_onEnd = nullptr;
        m_pending.clear();
        // m_delivered is already set, so the deliver that finish makes from here returns at once.
        cancel();
        return;
    }
    QPointer<HttpResponse> self(this);
    while (!m_pending.isEmpty()) {
        // Taken off the list before the handler runs, so a nested deliver goes on with the next
        // chunk instead of repeating this one.
        const QByteArray chunk = m_pending.takeFirst();
        m_onChunk(chunk);
        if (!self || (m_readerHadContext && !m_readerContext))
            return;
    }
    if (m_finished) {
        m_delivered = true;
        m_onChunk = nullptr;
        const EndHandler onEnd = std::move(m_onEnd);
        m_onEnd = nullptr;
        // Copied: the reader may let go of this response while it handles the end.
        const std::optional<HttpError> error = m_error;
        onEnd(error);
    }
}

void HttpClient::get(const QUrl &url, const HttpHeaders &headers, QObject *context, Done done)
{
    HttpRequest request;
    request.url = url;
    request.headers = headers;
    send(std::move(request), context, std::move(done));
}

void HttpClient::post(const QUrl &url, const HttpHeaders &headers, const QByteArray &body,
    QObject *context, Done done)
{
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = url;
    request.headers = headers;
    request.body = body;
    send(std::move(request), context, std::move(done));
}
