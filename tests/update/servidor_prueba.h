// SPDX-License-Identifier: MIT
// A small HTTP server on loopback for the update tests. Each path has one scripted answer,
// which can be late, arrive in pieces, break off or stall, and may be preceded by one-off
// answers for its first requests.
#pragma once

#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <optional>

// A request passes through a chain: aceptar gathers bytes until the header ends, responder records
// the request and picks its answer, and enviar writes the head and leaves the body to
// enviarPiezas. Delays and pauses are timers, not sleeps, so the test has to keep its event loop
// running for anything to go out. The scripted answers and the recorded requests are members used
// from that one loop without locking.
struct Respuesta {
    enum class Fin { Completo, Cortar, Colgar };

    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    bool declararLongitud = true;
    std::optional<qint64> longitudDeclarada; // instead of the body's size
    int retrasoMs = 0;                        // before the status line
    // Offsets from the start of the body, in ascending order: a body of 10 bytes with cuts at 3
    // and 7 goes out as 3, 4 and 3 bytes.
    QList<qint64> cortes;                     // the body goes out in pieces split here
    int pausaMs = 0;                          // between the pieces
    Fin fin = Fin::Completo;                  // after the body: close, break off, or stall
};

struct Peticion {
    QByteArray metodo;
    QUrl url;
    QHash<QByteArray, QByteArray> cabeceras; // names in lower case
};

class ServidorPrueba : public QObject {
    Q_OBJECT

public:
    ServidorPrueba()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &ServidorPrueba::aceptar);
        // Port 0 lets the system pick a free port, which origen() reads back, so test programs can
        // run side by side.
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    [[nodiscard]] bool escuchando() const { return m_server.isListening(); }
    [[nodiscard]] QString origen() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    [[nodiscard]] QString url(const QString &path) const { return origen() + path; }
    void poner(const QString &path, Respuesta r) { m_rutas.insert(path, std::move(r)); }
    // Answers the next request to the path with this, once; queued in the order given.
    void ponerUnaVez(const QString &path, Respuesta r) { m_unaVez[path].append(std::move(r)); }
    [[nodiscard]] QList<Peticion> peticiones() const { return m_peticiones; }
    // Compares the path alone, so requests that differ only in their query count together.
    [[nodiscard]] int peticionesA(const QString &path) const
    {
        int n = 0;
        for (const Peticion &p : m_peticiones)
            n += p.url.path() == path ? 1 : 0;
        return n;
    }

private:
    void aceptar()
    {
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            s->setParent(this);
            // Shared pointers, because the handler below runs again for each arrival of data, long
            // after this function has returned.
            auto buffer = std::make_shared<QByteArray>();
            auto respondida = std::make_shared<bool>(false);
            connect(s, &QTcpSocket::readyRead, this, [this, s, buffer, respondida] {
                buffer->append(s->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                // A header may come in several pieces, so nothing happens until its blank line is
                // in. The flag keeps later data on the connection from causing a second answer.
                if (*respondida || end < 0)
                    return;
                *respondida = true;
                responder(s, buffer->left(end + 4));
            });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }

    void responder(QTcpSocket *s, const QByteArray &cabecera)
    {
        const QList<QByteArray> lineas = cabecera.split('\n');
        const QList<QByteArray> primera = lineas.value(0).trimmed().split(' ');
        Peticion p;
        p.metodo = primera.value(0);
        p.url = QUrl(origen() + QString::fromLatin1(primera.value(1)));
        for (qsizetype i = 1; i < lineas.size(); ++i) {
            const QByteArray l = lineas.at(i).trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon > 0)
                p.cabeceras.insert(l.left(colon).trimmed().toLower(), l.mid(colon + 1).trimmed());
        }
        // Recorded before the delay starts, so a request counts even if its client leaves before
        // the answer.
        m_peticiones.append(p);
        QList<Respuesta> &pendientes = m_unaVez[p.url.path()];
        Respuesta r = !pendientes.isEmpty()
            ? pendientes.takeFirst()
            : m_rutas.value(p.url.path(), Respuesta{404, "text/plain", "not found"});
        // The client may disconnect during the delay and the socket be deleted; the pointer is
        // then null and the answer is dropped.
        QPointer<QTcpSocket> socket(s);
        QTimer::singleShot(r.retrasoMs, this, [this, socket, r] {
            if (socket)
                enviar(socket, r);
        });
    }

    void enviar(QTcpSocket *s, const Respuesta &r)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " Status\r\n";
        if (!r.contentType.isEmpty())
            head += "Content-Type: " + r.contentType + "\r\n";
        if (r.declararLongitud)
            head += "Content-Length: " + QByteArray::number(r.longitudDeclarada.value_or(r.body.size())) + "\r\n";
        head += "Connection: close\r\n\r\n";
        s->write(head);
        QList<QByteArray> piezas;
        qint64 desde = 0;
        for (qint64 corte : r.cortes) {
            piezas.append(r.body.mid(desde, corte - desde));
            desde = corte;
        }
        piezas.append(r.body.mid(desde));
        enviarPiezas(QPointer<QTcpSocket>(s), piezas, r);
    }

    // `piezas` must not be empty on entry. enviar ensures it by always adding the rest of the
    // body, even when that is zero bytes.
    void enviarPiezas(QPointer<QTcpSocket> s, QList<QByteArray> piezas, const Respuesta &r)
    {
        if (!s)
            return;
        s->write(piezas.takeFirst());
        s->flush();
        if (!piezas.isEmpty()) {
            // The lambda holds its own copies of the remaining pieces and the answer, since the
            // references end with this call.
            QTimer::singleShot(r.pausaMs, this, [this, s, piezas, r] { enviarPiezas(s, piezas, r); });
            return;
        }
        switch (r.fin) {
        case Respuesta::Fin::Completo:
            // Closes only after the pending bytes have been written.
            s->disconnectFromHost();
            break;
        case Respuesta::Fin::Cortar:
            // abort() throws away unsent data, so the body is given up to a second to leave first.
            s->waitForBytesWritten(1000);
            s->abort();
            break;
        case Respuesta::Fin::Colgar:
            // The connection stays open and silent until the client closes it or the server is
            // destroyed.
            break;
        }
    }

    QTcpServer m_server;
    QHash<QString, Respuesta> m_rutas;
    QHash<QString, QList<Respuesta>> m_unaVez;
    QList<Peticion> m_peticiones;
};
