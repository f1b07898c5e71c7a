// SPDX-License-Identifier: MIT
// An HTTP server on loopback, in the test process, on Qt's HTTP server: it records every
// request and answers each path as the test scripted it, the way a real server can answer:
// at once or late, whole or in pieces with pauses, with its length stated or ended by closing
// the connection. Faults that no well-behaved server makes are FaultyHttpServer's.
#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

// One request as the server received it.
struct SeenRequest {
    QByteArray method;
    QString path; // with its query, as sent
    QUrl url; // on the server's origin
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QString cookie; // the Cookie header

    [[nodiscard]] QByteArray header(const QByteArray &name) const
    {
        return headers.value(name.toLower());
    }
};

// How a path is answered.
struct ScriptedAnswer {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8"; // none when empty
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // "Connection: close" closes after the answer
    int delayMs = 0; // before the status line
    QList<qint64> splitAt; // the body goes out in pieces split at these offsets
    int pauseMs = 0; // between the pieces
    bool lengthKnown = true; // false: no Content-Length, the body ends with the connection
};

class TestHttpServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    explicit TestHttpServer(QObject *parent = nullptr);

    // Listens on a free port of 127.0.0.1, and of ::1 where it can (names under "localhost" may
    // resolve to either).
    bool listen();
    [[nodiscard]] bool listening() const { return m_port != 0; }
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] QString origin() const;
    [[nodiscard]] QString url(const QString &path) const { return origin() + path; }

    void answer(const QString &path, ScriptedAnswer answer)
    {
        m_answers.insert(path, std::move(answer));
    }
    // Answers the next request to the path with this, once; queued in the order given.
    void answerOnce(const QString &path, ScriptedAnswer answer)
    {
        m_once[path].append(std::move(answer));
    }
    // An HTML page that is never stored.
    void page(const QString &path, const QByteArray &html);
    // Paths without an answer of their own get a page that names them instead of 404.
    void servePagesForOtherPaths() { m_pagesForOtherPaths = true; }

    // Every request in order; the browser's own icon requests are left out.
    [[nodiscard]] QList<SeenRequest> requests() const { return m_requests; }
    // Requests whose path and query start with `prefix`.
    [[nodiscard]] QList<SeenRequest> requestsTo(const QString &prefix) const;
    // Requests whose path and query are exactly `target`.
    [[nodiscard]] int count(const QString &target) const;
    // Requests to `path`, whatever their query.
    [[nodiscard]] int hits(const QString &path) const;

Q_SIGNALS:
    // A scripted answer has ended: sent whole, or dropped because the client had gone.
    void answered(const QString &path, bool delivered);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    [[nodiscard]] ScriptedAnswer answerFor(const QString &path);

    quint16 m_port = 0;
    QHash<QString, ScriptedAnswer> m_answers;
    QHash<QString, QList<ScriptedAnswer>> m_once;
    bool m_pagesForOtherPaths = false;
    QList<SeenRequest> m_requests;
};
