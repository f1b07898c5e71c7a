// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <chrono>
#include <functional>

class QTcpSocket;

// One HTTP request as the sample servers see it.
struct Peticion {
    QByteArray metodo;
    QString ruta;          // path without the query
    QUrlQuery consulta;
    QHash<QByteArray, QByteArray> cabeceras; // names in lower case
    QByteArray cuerpo;

    [[nodiscard]] QByteArray cabecera(const QByteArray &nombre) const
    {
        return cabeceras.value(nombre.toLower());
    }
};

struct Respuesta {
    int estado = 200;
    QByteArray tipo = "text/html; charset=utf-8";
    QByteArray cuerpo;
    QList<QPair<QByteArray, QByteArray>> cabeceras;
    // A body too large or too slow to hold: `longitud` bytes announced, then written by `flujo`
    // on the connection as it can take them (it may also break the connection off).
    qint64 longitud = -1;
    std::function<void(QTcpSocket *)> flujo;

    static Respuesta html(const QString &cuerpo);
    static Respuesta redireccion(const QString &destino);
    static Respuesta noEncontrado();
    // A file as a web server hands out a platform's static files: a validator (ETag) taken from
    // its bytes, the time it was made (Last-Modified) and a cache lifetime, so that a browser
    // keeps it and asks again only conditionally. Made once, it is served by copy: the body is
    // shared, not copied.
    static Respuesta archivo(
        const QByteArray &tipo, const QByteArray &cuerpo, std::chrono::seconds vida);
};

// The routes of one host: exact paths or path prefixes, first match wins.
class TablaRutas {
public:
    using Manejador = std::function<Respuesta(const Peticion &)>;

    void exacta(const QString &ruta, Manejador manejador);
    void prefijo(const QString &prefijo, Manejador manejador);

    [[nodiscard]] Respuesta responder(const Peticion &peticion) const;

private:
    struct Ruta {
        QString ruta;
        bool esPrefijo = false;
        Manejador manejador;
    };
    QList<Ruta> m_rutas;
};

// One host of the sample platform on Qt's HTTP server: persistent connections, HEAD, and
// conditional requests (a 304 for a file the browser already holds). Pages that state no cache
// lifetime of their own are never stored, as a platform's dynamic pages.
class ServidorMuestra : public QAbstractHttpServer {
    Q_OBJECT

public:
    // `nombre` labels the host in the log.
    explicit ServidorMuestra(QString nombre, QObject *parent = nullptr);

    void setRutas(TablaRutas rutas) { m_rutas = std::move(rutas); }

    bool escuchar(const QHostAddress &direccion, quint16 puerto);
    [[nodiscard]] quint16 puerto() const { return m_puerto; }

    // Receives one line per request (and per cookie header on hosts that log them).
    void setRegistro(std::function<void(const QString &)> registro) { m_registro = std::move(registro); }
    void setRegistrarCookies(bool registrar) { m_registrarCookies = registrar; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QString m_nombre;
    TablaRutas m_rutas;
    quint16 m_puerto = 0;
    std::function<void(const QString &)> m_registro;
    bool m_registrarCookies = false;
};
