// SPDX-License-Identifier: MIT
#include "http_server.h"

#include <QTcpSocket>
#include <QUrl>

namespace {

// Requests larger than this are refused: the sample pages send nothing big.
constexpr qsizetype kMaxPeticion = 1024 * 1024;

QByteArray textoEstado(int estado)
{
    switch (estado) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    default: return "Status";
    }
}

} // namespace

Respuesta Respuesta::html(const QString &cuerpo)
{
    Respuesta r;
    r.cuerpo = cuerpo.toUtf8();
    return r;
}

Respuesta Respuesta::redireccion(const QString &destino)
{
    Respuesta r;
    r.estado = 302;
    r.cabeceras.append({"Location", destino.toUtf8()});
    return r;
}

Respuesta Respuesta::noEncontrado()
{
    Respuesta r;
    r.estado = 404;
    r.tipo = "text/plain; charset=utf-8";
    r.cuerpo = "Not found";
    return r;
}

void TablaRutas::exacta(const QString &ruta, Manejador manejador)
{
    m_rutas.append({ruta, false, std::move(manejador)});
}

void TablaRutas::prefijo(const QString &prefijo, Manejador manejador)
{
    m_rutas.append({prefijo, true, std::move(manejador)});
}

Respuesta TablaRutas::responder(const Peticion &peticion) const
{
    for (const Ruta &ruta : m_rutas) {
        const bool coincide = ruta.esPrefijo ? peticion.ruta.startsWith(ruta.ruta)
                                             : peticion.ruta == ruta.ruta;
        if (coincide)
            return ruta.manejador(peticion);
    }
    return Respuesta::noEncontrado();
}

ServidorMuestra::ServidorMuestra(QString nombre, QObject *parent)
    : QObject(parent)
    , m_nombre(std::move(nombre))
{
    connect(&m_servidor, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_servidor.nextPendingConnection())
            atender(socket);
    });
}

bool ServidorMuestra::escuchar(const QHostAddress &direccion, quint16 puerto)
{
    return m_servidor.listen(direccion, puerto);
}

void ServidorMuestra::atender(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        if (socket->property("respondido").toBool())
            return;
        QByteArray datos = socket->property("datos").toByteArray() + socket->readAll();
        if (datos.size() > kMaxPeticion) {
            socket->abort();
            return;
        }
        const qsizetype fin = datos.indexOf("\r\n\r\n");
        if (fin < 0) {
            socket->setProperty("datos", datos);
            return;
        }
        Peticion peticion;
        const QList<QByteArray> lineas = datos.left(fin).split('\n');
        const QList<QByteArray> primera = lineas.value(0).trimmed().split(' ');
        peticion.metodo = primera.value(0);
        for (qsizetype i = 1; i < lineas.size(); ++i) {
            const QByteArray linea = lineas.at(i).trimmed();
            const qsizetype dos = linea.indexOf(':');
            if (dos > 0)
                peticion.cabeceras.insert(linea.left(dos).trimmed().toLower(),
                                          linea.mid(dos + 1).trimmed());
        }
        const qsizetype largo = peticion.cabecera("content-length").toLongLong();
        if (datos.size() - fin - 4 < largo) {
            socket->setProperty("datos", datos);
            return;
        }
        peticion.cuerpo = datos.mid(fin + 4, largo);
        const QUrl url(QString::fromUtf8(primera.value(1)));
        peticion.ruta = url.path();
        peticion.consulta = QUrlQuery(url);

        if (m_registro) {
            m_registro(QStringLiteral("REQUEST %1 %2 %3")
                           .arg(m_nombre, QString::fromLatin1(peticion.metodo),
                                url.toString(QUrl::FullyEncoded)));
            if (m_registrarCookies) {
                m_registro(QStringLiteral("COOKIES %1 %2 %3")
                               .arg(m_nombre, peticion.ruta,
                                    QString::fromUtf8(peticion.cabecera("cookie"))));
            }
        }

        Respuesta respuesta = (primera.size() < 3 || peticion.ruta.isEmpty())
            ? Respuesta{400, "text/plain", "Bad request", {}}
            : m_rutas.responder(peticion);
        QByteArray salida = "HTTP/1.1 " + QByteArray::number(respuesta.estado) + ' '
            + textoEstado(respuesta.estado) + "\r\n";
        salida += "Content-Type: " + respuesta.tipo + "\r\n";
        salida += "Content-Length: " + QByteArray::number(respuesta.cuerpo.size()) + "\r\n";
        salida += "Cache-Control: no-store\r\nConnection: close\r\n";
        for (const auto &[nombre, valor] : respuesta.cabeceras)
            salida += nombre + ": " + valor + "\r\n";
        salida += "\r\n";
        socket->setProperty("respondido", true);
        socket->write(salida);
        if (peticion.metodo != "HEAD")
            socket->write(respuesta.cuerpo);
        socket->disconnectFromHost();
    });
}
