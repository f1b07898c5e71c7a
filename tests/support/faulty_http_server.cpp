// SPDX-License-Identifier: MIT
#include "faulty_http_server.h"

#include <QTcpSocket>

// Plays scripted faults to HTTP clients. Each accepted socket feeds serve(), which waits for a
// full request line, counts the hit, writes the bytes set for that path and then ends the
// connection as the fault says. A socket gets one answer only, and a path with no fault set gets
// an empty 404.
FaultyHttpServer::FaultyHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QString FaultyHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QByteArray FaultyHttpServer::head(int status, const QByteArray &contentType, qint64 length)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Fault\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

void FaultyHttpServer::serve(QTcpSocket *socket)
{
    // Only the request line matters; whatever else the client sends is read and left alone.
    if (socket->property("served").toBool()) {
        socket->readAll();
        return;
    }
    // The line may arrive in pieces. What has come stays buffered, and the next readyRead tries
    // again.
    if (!socket->canReadLine())
        return;
    socket->setProperty("served", true);
    const QList<QByteArray> requestLine = socket->readLine().trimmed().split(' ');
    socket->readAll();
    // "GET /a?x=1 HTTP/1.1" gives "/a". A line with no second word gives an empty path instead of
    // failing.
    const QString path = QString::fromLatin1(requestLine.value(1)).section(QLatin1Char('?'), 0, 0);
    m_hits[path] += 1;
    const Fault fault
        = m_faults.value(path, { "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n" });
    socket->write(fault.bytes);
    switch (fault.end) {
    case End::Close:
        socket->disconnectFromHost();
        break;
    case End::Abort:
        // Only once the bytes have left, so the client sees them before the break.
        if (socket->bytesToWrite() == 0) {
            socket->abort();
            break;
        }
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0)
                socket->abort();
        });
        break;
    case End::Stall:
        break;
    case End::Endless: {
        // A little ahead of the client, never the whole of it in memory.
        const QByteArray relleno(64 * 1024, 'x');
        // Tops the buffer up until 256 KiB (4 times 64) are waiting. Each bytesWritten calls it
        // again, so the client's reading sets the pace.
        const auto seguir = [socket, relleno] {
            while (socket->state() == QAbstractSocket::ConnectedState
                && socket->bytesToWrite() < 4 * relleno.size())
                socket->write(relleno);
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, seguir);
        seguir();
        break;
    }
    }
}
