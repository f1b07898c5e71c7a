// SPDX-License-Identifier: MIT
// A small HTTP server on loopback that records every request (path and cookies) and answers
// each path with the page the test gave it, or with a plain page naming the path.
#pragma once

#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

class HttpRecorder : public QObject {
    Q_OBJECT

public:
    struct Request {
        QString path; // with its query
        QString cookie;
    };

    explicit HttpRecorder(QObject *parent = nullptr)
        : QObject(parent)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &HttpRecorder::accept);
    }

    bool listen() { return m_server.listen(QHostAddress::Any); }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }

    void page(const QString &path, const QByteArray &html) { m_pages.insert(path, html); }

    QList<Request> requests;

    [[nodiscard]] QList<Request> requestsTo(const QString &pathPrefix) const
    {
        QList<Request> found;
        for (const Request &r : requests)
            if (r.path.startsWith(pathPrefix))
                found.append(r);
        return found;
    }
    [[nodiscard]] int count(const QString &path) const
    {
        int n = 0;
        for (const Request &r : requests)
            n += r.path == path ? 1 : 0;
        return n;
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        Request request{QString::fromUtf8(first.value(1)), QString()};
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("cookie:"))
                request.cookie = QString::fromUtf8(line.mid(7).trimmed());
        }
        if (request.path == QLatin1String("/favicon.ico")) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        requests.append(request);
        const QString bare = request.path.section(QLatin1Char('?'), 0, 0);
        const QByteArray body = m_pages.value(bare, "<!doctype html><html><body><h1>" + bare.toHtmlEscaped().toUtf8()
                                                        + "</h1></body></html>");
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                      "Content-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    QTcpServer m_server;
    QHash<QString, QByteArray> m_pages;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
