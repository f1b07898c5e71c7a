// SPDX-License-Identifier: MIT
// A loopback server for the faults that no well-behaved HTTP server makes on purpose, so a
// library cannot play them: it writes the scripted bytes as they stand (a head whose length
// lies, a body cut short, bytes that are no HTTP at all) and then closes, breaks the connection
// off, or stalls. Everything else is TestHttpServer's.
#pragma once

#include <QHash>
#include <QTcpServer>

class FaultyHttpServer : public QObject {
    Q_OBJECT

public:
    enum class End {
        Close, // after the bytes, an orderly close
        Abort, // after the bytes, the connection broken off
        Stall, // after the bytes, nothing more, the connection left open
        Endless, // after the bytes, filler for ever, as fast as the client takes it
    };
    struct Fault {
        QByteArray bytes;
        End end = End::Close;
    };

    explicit FaultyHttpServer(QObject *parent = nullptr);

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] QString origin() const;
    [[nodiscard]] QString url(const QString &path) const { return origin() + path; }

    // A status line and headers that state `length` bytes of body, whatever follows them.
    static QByteArray head(int status, const QByteArray &contentType, qint64 length);

    void fault(const QString &path, Fault fault) { m_faults.insert(path, std::move(fault)); }
    // Requests to `path`, whatever their query.
    [[nodiscard]] int hits(const QString &path) const { return m_hits.value(path); }

private:
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, Fault> m_faults;
    QHash<QString, int> m_hits;
};
