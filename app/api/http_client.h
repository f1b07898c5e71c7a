// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as the caller describes it.
struct HttpRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Time allowed until the answer's head arrives; 0 means no deadline.
    int deadlineMs = 0;
    // Redirects are followed (never from https down to http) unless this is false.
    bool followRedirects = true;
    int maxRedirects = 5;
};

// Why a transfer failed before or while its answer arrived.
struct HttpError {
    enum class Kind { Connection, Timeout, Canceled, Protocol };
    Kind kind = Kind::Connection;
    QString message;
};

// An answer: its head is known when the caller receives it, its body arrives in chunks. Chunks
// that arrive before the caller reads are kept, so no byte is lost to a late reader.
class VECINARA_CORE_EXPORT HttpResponse : public QObject {
    Q_OBJECT

public:
    using ChunkHandler = std::function<void(const QByteArray &)>;
    using EndHandler = std::function<void(const std::optional<HttpError> &)>;
    using WholeHandler = std::function<void(const std::variant<QByteArray, HttpError> &)>;

    struct Head {
        int statusCode = 0;
        QByteArray reasonPhrase;
        HttpHeaders headers;
        bool isRedirect = false;
        bool persistentConnection = true;
        std::optional<qint64> contentLength;
    };

    HttpResponse(HttpRequest request, Head head);
    ~HttpResponse() override;

    // A finished answer whose body is `body` in one chunk, its length the number of bytes.
    static std::shared_ptr<HttpResponse> complete(
        HttpRequest request, Head head, const QByteArray &body);

    [[nodiscard]] const HttpRequest &request() const { return m_request; }
    [[nodiscard]] const Head &head() const { return m_head; }
    [[nodiscard]] int statusCode() const { return m_head.statusCode; }
    [[nodiscard]] QByteArray reasonPhrase() const { return m_head.reasonPhrase; }
    [[nodiscard]] HttpHeaders headers() const { return m_head.headers; }
    // First value of a header, matched without regard to case; empty when absent.
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] bool isRedirect() const { return m_head.isRedirect; }
    [[nodiscard]] bool persistentConnection() const { return m_head.persistentConnection; }
    [[nodiscard]] std::optional<qint64> contentLength() const { return m_head.contentLength; }
    // Whether the whole body, or the error that broke it off, has arrived.
    [[nodiscard]] bool isFinished() const { return m_finished; }

    // Streams the body to one reader: kept chunks at once, later ones as they come, then the end
    // (with the error when the transfer broke off). Nothing is delivered once `context` is gone.
    void read(QObject *context, ChunkHandler onChunk, EndHandler onEnd);
    // Collects the whole body, or the error that broke it off.
    void readAll(QObject *context, WholeHandler done);
    // Stops the transfer; a reader is told the body was canceled.
    void cancel();

    // The transfer's side: feeds the body.
    void append(const QByteArray &chunk);
    void finish(std::optional<HttpError> error = std::nullopt);
    void setCanceler(std::function<void()> canceler) { m_canceler = std::move(canceler); }

private:
    void deliver();

    HttpRequest m_request;
    Head m_head;
    QList<QByteArray> m_pending;
    bool m_finished = false;
    std::optional<HttpError> m_error;
    bool m_hasReader = false;
    bool m_delivered = false;
    QPointer<QObject> m_readerContext;
    bool m_readerHadContext = false;
    ChunkHandler m_onChunk;
    EndHandler m_onEnd;
    std::function<void()> m_canceler;
};

// What a send completes with: the answer, or the transport error when none came.
struct HttpResult {
    std::shared_ptr<HttpResponse> response;
    std::optional<HttpError> error;
    [[nodiscard]] bool ok() const { return response != nullptr; }
};

// The program's HTTP client. Every operation ends in `send`.
class HttpClient {
public:
    using Done = std::function<void(HttpResult)>;

    virtual ~HttpClient() = default;

    // Sends `request`; `done` runs once, later on the event loop, with the answer's head (body
    // still streaming) or with the transport error. Dropped when `context` is gone by then;
    // a null `context` always delivers.
    virtual void send(HttpRequest request, QObject *context, Done done) = 0;

    void get(const QUrl &url, const HttpHeaders &headers, QObject *context, Done done);
    void post(const QUrl &url, const HttpHeaders &headers, const QByteArray &body, QObject *context,
        Done done);
};

// Calls `done` unless the caller's context has gone since the call was made.
class GuardedDelivery {
public:
    explicit GuardedDelivery(QObject *context)
        : m_context(context)
        , m_hadContext(context != nullptr)
    {
    }
    [[nodiscard]] bool alive() const { return !m_hadContext || m_context; }

private:
    QPointer<QObject> m_context;
    bool m_hadContext;
};
