// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>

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

    static Respuesta html(const QString &cuerpo);
    static Respuesta redireccion(const QString &destino);
    static Respuesta noEncontrado();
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

// A tiny HTTP/1.1 server on one address: every answer closes the connection.
class ServidorMuestra : public QObject {
    Q_OBJECT

public:
    // `nombre` labels the host in the log.
    explicit ServidorMuestra(QString nombre, QObject *parent = nullptr);

    void setRutas(TablaRutas rutas) { m_rutas = std::move(rutas); }

    bool escuchar(const QHostAddress &direccion, quint16 puerto);
    [[nodiscard]] quint16 puerto() const { return m_servidor.serverPort(); }

    // Receives one line per request (and per cookie header on hosts that log them).
    void setRegistro(std::function<void(const QString &)> registro) { m_registro = std::move(registro); }
    void setRegistrarCookies(bool registrar) { m_registrarCookies = registrar; }

private:
    void atender(QTcpSocket *socket);

    QString m_nombre;
    TablaRutas m_rutas;
    QTcpServer m_servidor;
    std::function<void(const QString &)> m_registro;
    bool m_registrarCookies = false;
};
