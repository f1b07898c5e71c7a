// SPDX-License-Identifier: MIT
// A small HTTP server on loopback, in the test process, that answers each path as scripted.
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Gathers the bytes of each loopback connection until the blank line that ends a request head,
// then acts on the script stored for that path. Scripts and hit counts are keyed by the path
// without its query. A case calls listen() before it builds URLs from port(), and can check hits()
// afterwards. Requests are served from Qt signals, so the event loop must be running.
class LoopbackServer : public QObject {
    Q_OBJECT

public:
    enum class Behaviour {
        Answer, // send the bytes and close
        CloseAtOnce, // close without a byte
        Stall, // keep the connection open, send nothing
    };
    struct Script {
        Behaviour behaviour = Behaviour::Answer;
        QByteArray bytes;
    };

    LoopbackServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &LoopbackServer::accept);
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }

    // A whole answer with Content-Length and Connection: close.
    static QByteArray answer(int status, const QByteArray &reason, const QByteArray &body,
        const QByteArray &extraHeaders = {})
    {
        // extraHeaders goes in as it stands, so each header in it has to end with its own CRLF or
        // it would run into Content-Length.
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n" + extraHeaders
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
            + body;
    }

    void script(const QString &path, Script s) { m_scripts.insert(path, std::move(s)); }
    void script(const QString &path, const QByteArray &bytes)
    {
        m_scripts.insert(path, { Behaviour::Answer, bytes });
    }
    [[nodiscard]] int hits(const QString &path) const { return m_hits.value(path); }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        }
    }

    void onData(QTcpSocket *socket)
    {
        // A head may arrive over several readyRead signals, so its bytes are kept per socket until
        // it is complete.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        // buffer refers to this hash entry, which is why the request line is split off before the
        // entry goes.
        m_buffers.remove(socket);
        // "GET /a?x=1 HTTP/1.1" gives "/a"; a line without a second word gives an empty path.
        const QString path = requestLine.size() > 1
            ? QString::fromLatin1(requestLine.at(1)).section(QLatin1Char('?'), 0, 0)
            : QString();
        m_hits[path] += 1;
        // A path without a script is answered with an empty 404.
        const Script s = m_scripts.value(path, { Behaviour::Answer, answer(404, "Not Found", {}) });
        switch (s.behaviour) {
        case Behaviour::Answer:
            socket->write(s.bytes);
            // Closes only after the bytes still waiting have been written, unlike abort() below.
            socket->disconnectFromHost();
            break;
        case Behaviour::CloseAtOnce:
            socket->abort();
            break;
        case Behaviour::Stall:
            break;
        }
    }

    QTcpServer m_server;
    QHash<QString, Script> m_scripts;
    QHash<QString, int> m_hits;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
