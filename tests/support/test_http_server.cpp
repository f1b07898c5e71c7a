// SPDX-License-Identifier: MIT
#include "test_http_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// An answer on its way out, piece by piece.
struct Sending {
    // Kept in the shared Sending, so it outlives handleRequest until the last piece is written.
    std::unique_ptr<QHttpServerResponder> responder;
    // Turns null when the socket is deleted, which is how a late step notices.
    QPointer<QTcpSocket> socket;
    QList<QByteArray> pieces;
    ScriptedAnswer answer;
    QString path;
    bool headSent = false;
};

// HEAD, 1xx, 204 and 304 answers carry no body in HTTP, whatever the script put in the answer.
bool hasBody(int status, const QByteArray &method)
{
    return method != "HEAD" && status >= 200 && status != 204 && status != 304;
}

bool closesAfter(const ScriptedAnswer &answer)
{
    // Without a stated length the client learns the body's end only from the connection closing.
    if (!answer.lengthKnown)
        return true;
    // The whole value is compared: " Close " matches, "close, x" does not.
    for (const auto &[name, value] : answer.headers) {
        if (name.compare("Connection", Qt::CaseInsensitive) == 0
            && value.trimmed().compare("close", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

TestHttpServer::TestHttpServer(QObject *parent)
    : QAbstractHttpServer(parent)
{
}

bool TestHttpServer::listen()
{
    // Port 0 lets the system pick a free port; a result of 0 means that listening failed.
    m_port = QAbstractHttpServer::listen(QHostAddress::LocalHost, 0);
    if (m_port != 0) {
        // The same port number is tried on ::1, so one URL port serves both addresses. If that
        // fails, the server goes on with IPv4 alone and listen() still succeeds.
        auto *v6 = new QTcpServer(this);
        if (v6->listen(QHostAddress::LocalHostIPv6, m_port))
            bind(v6);
        else
            delete v6;
    }
    return m_port != 0;
}

QString TestHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void TestHttpServer::page(const QString &path, const QByteArray &html)
{
    answer(path, { 200, "text/html; charset=utf-8", html, { { "Cache-Control", "no-store" } } });
}

QList<SeenRequest> TestHttpServer::requestsTo(const QString &prefix) const
{
    QList<SeenRequest> found;
    for (const SeenRequest &r : m_requests) {
        // The recorded path includes the query, so "/a" also finds "/ab" and "/a?x=1".
        if (r.path.startsWith(prefix))
            found.append(r);
    }
    return found;
}

int TestHttpServer::count(const QString &target) const
{
    // Compares the query too: a request for "/a?x=1" is not counted for "/a", while hits("/a")
    // does count it.
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
        [&](const SeenRequest &r) { return r.path == target; }));
}

int TestHttpServer::hits(const QString &path) const
{
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
        [&](const SeenRequest &r) { return r.url.path() == path; }));
}

ScriptedAnswer TestHttpServer::answerFor(const QString &path)
{
    // One-time answers go first, oldest first; once the queue is empty, the path's standing answer
    // applies again.
    QList<ScriptedAnswer> &once = m_once[path];
    if (!once.isEmpty())
        return once.takeFirst();
    if (const auto it = m_answers.constFind(path); it != m_answers.cend())
        return *it;
    if (m_pagesForOtherPaths) {
        return { 200, "text/html; charset=utf-8",
            "<!doctype html><html><body><h1>" + path.toHtmlEscaped().toUtf8()
                + "</h1></body></html>",
            { { "Cache-Control", "no-store" } } };
    }
    return { 404, "text/plain; charset=utf-8", "not found" };
}

bool TestHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    SeenRequest seen;
    // The enum's key is spelled like "Get", so it is upper-cased; hasBody and the length rule
    // compare with "HEAD".
    seen.method = QByteArray(
        QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method())))
                      .toUpper();
    seen.path
        = request.url().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded);
    seen.url = QUrl(origin() + seen.path);
    // A repeated header keeps only its last value, since insert replaces.
    for (const auto &[name, value] : request.headers())
        seen.headers.insert(name.toLower(), value);
    seen.body = request.body();
    seen.cookie = QString::fromUtf8(seen.header("cookie"));

    auto sending = std::make_shared<Sending>();
    sending->responder = std::make_unique<QHttpServerResponder>(makeResponder(request, socket));
    sending->socket = socket;
    sending->path = seen.url.path();
    // Answered before recording, so icon requests neither show up in the counts nor use up a
    // scripted answer nor emit answered.
    if (sending->path == QLatin1String("/favicon.ico")) {
        sending->responder->write(QHttpServerResponder::StatusCode::NotFound);
        return true;
    }
    // Recorded on arrival, so a test can see the request while its answer is still delayed.
    m_requests.append(seen);
    // Looked up without the query. A one-time answer is used up here, even if the client leaves
    // before it is sent.
    sending->answer = answerFor(sending->path);
    const ScriptedAnswer &a = sending->answer;
    const QByteArray body = hasBody(a.status, seen.method) ? a.body : QByteArray();
    // A HEAD answer states the length the GET answer would have.
    std::optional<qint64> length;
    if (a.lengthKnown && (hasBody(a.status, seen.method) || seen.method == "HEAD"))
        length = a.body.size();
    qint64 from = 0;
    // The offsets must ascend: "abcdef" split at 2 and 4 gives "ab", "cd", "ef". The rest is
    // always appended, so there is at least one piece, if only an empty one.
    for (const qint64 at : a.splitAt) {
        sending->pieces.append(body.mid(from, at - from));
        from = at;
    }
    sending->pieces.append(body.mid(from));

    // Writes the head with the first piece, then one piece per step with the pause between.
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, sending, length, self = std::weak_ptr(step)] {
        const ScriptedAnswer &a = sending->answer;
        // Checked before every piece, because the client may leave during the delay or a pause.
        if (!sending->socket || sending->socket->state() != QAbstractSocket::ConnectedState) {
            Q_EMIT answered(sending->path, false); // the client has gone
            return;
        }
        QHttpServerResponder &out = *sending->responder;
        if (!std::exchange(sending->headSent, true)) {
            out.writeStatusLine(QHttpServerResponder::StatusCode(a.status));
            if (!a.contentType.isEmpty())
                out.writeHeader("Content-Type", a.contentType);
            if (length)
                out.writeHeader("Content-Length", QByteArray::number(*length));
            for (const auto &[name, value] : a.headers)
                out.writeHeader(name, value);
        }
        out.writeBody(sending->pieces.takeFirst());
        if (!sending->pieces.isEmpty()) {
            // The function holds itself only weakly, as a strong pointer would be a cycle that
            // never frees it. The pending timer owns it between pieces.
            if (auto next = self.lock())
                QTimer::singleShot(a.pauseMs, this, [next] { (*next)(); });
            return;
        }
        // Closing waits for bytes still queued in the socket, so the last piece is not cut off.
        if (closesAfter(a))
            sending->socket->disconnectFromHost();
        Q_EMIT answered(sending->path, true);
    };
    // Even a delay of 0 passes through the event loop, so answered is never emitted inside
    // handleRequest.
    QTimer::singleShot(a.delayMs, this, [step] { (*step)(); });
    return true;
}

void TestHttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // Every request is answered above, an unscripted path with 404.
}
