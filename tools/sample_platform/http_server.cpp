// SPDX-License-Identifier: MIT
#include "http_server.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QUrl>

namespace {

using Cabeceras = QList<QPair<QByteArray, QByteArray>>;

// The first header whose name matches in either case wins. A missing one gives an empty array,
// which is why callers test with isEmpty().
QByteArray cabeceraDe(const Cabeceras &cabeceras, const QByteArray &nombre)
{
    for (const auto &[n, valor] : cabeceras) {
        if (n.compare(nombre, Qt::CaseInsensitive) == 0)
            return valor;
    }
    return {};
}

// Drops the weak mark before tags are compared: W/"a1" becomes "a1", and a strong tag comes back
// unchanged.
QByteArray sinDebil(QByteArray etiqueta)
{
    return etiqueta.startsWith("W/") ? etiqueta.mid(2) : etiqueta;
}

// Whether the browser already holds this version of the answer (RFC 9110, 13.1.2 and 13.1.3:
// If-None-Match, compared weakly, decides when present; If-Modified-Since otherwise). Qt's own
// HTTP header reading parses the tag list and the dates.
bool vigenteEnElNavegador(const Peticion &peticion, const Respuesta &respuesta)
{
    QNetworkRequest condiciones;
    condiciones.setRawHeader("If-None-Match", peticion.cabecera("if-none-match"));
    condiciones.setRawHeader("If-Modified-Since", peticion.cabecera("if-modified-since"));
    const QByteArray etag = cabeceraDe(respuesta.cabeceras, "ETag");
    // A request that carries If-None-Match is settled inside this block, so its date is not looked
    // at, even when no tag matches.
    if (!peticion.cabecera("if-none-match").isEmpty()) {
        if (etag.isEmpty())
            return false;
        const QStringList etiquetas
            = condiciones.header(QNetworkRequest::IfNoneMatchHeader).toStringList();
        for (const QString &etiqueta : etiquetas) {
            if (etiqueta == QLatin1String("*") || sinDebil(etiqueta.toLatin1()) == sinDebil(etag))
                return true;
        }
        return false;
    }
    QNetworkRequest estado;
    estado.setRawHeader("Last-Modified", cabeceraDe(respuesta.cabeceras, "Last-Modified"));
    const QDateTime modificado = estado.header(QNetworkRequest::LastModifiedHeader).toDateTime();
    const QDateTime desde = condiciones.header(QNetworkRequest::IfModifiedSinceHeader).toDateTime();
    // An equal date counts as unchanged: a file made at 10:00:05 gives a 304 when asked with
    // 10:00:05, and the whole file when asked with 10:00:04. A missing or unreadable date on
    // either side makes this false.
    return modificado.isValid() && desde.isValid() && modificado <= desde;
}

} // namespace

Respuesta Respuesta::html(const QString &cuerpo)
{
    Respuesta r;
    r.cuerpo = cuerpo.toUtf8();
    return r;
}

// Starts as a 302; a route that needs another redirect status changes `estado` on the result, as
// the hostile form page does with 303. `destino` is sent as given, so any encoding is the caller's
// job.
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

Respuesta Respuesta::archivo(
    const QByteArray &tipo, const QByteArray &cuerpo, std::chrono::seconds vida)
{
    Respuesta r;
    r.tipo = tipo;
    r.cuerpo = cuerpo;
    const QByteArray huella = QCryptographicHash::hash(cuerpo, QCryptographicHash::Sha256).toHex();
    // Whole seconds: an HTTP date has no finer grain, and the browser sends back what it got.
    QNetworkRequest fecha;
    fecha.setHeader(QNetworkRequest::LastModifiedHeader,
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC));
    // The tag is the first 32 of the 64 hex digits, in the quotes an ETag requires. Stating
    // Cache-Control here keeps handleRequest from adding no-store; a `vida` of 3600 s gives
    // "public, max-age=3600".
    r.cabeceras = { { "ETag", '"' + huella.left(32) + '"' },
        { "Last-Modified", fecha.rawHeader("Last-Modified") },
        { "Cache-Control", "public, max-age=" + QByteArray::number(qint64(vida.count())) } };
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

// Walks the routes in the order they were added and stops at the first match, so a broad prefix
// hides whatever it covers that is added after it. The query plays no part, as `ruta` holds the
// path alone.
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
    : QAbstractHttpServer(parent)
    , m_nombre(std::move(nombre))
{
}

// Port 0 lets the system choose. listen() gives back the port really bound, or 0 on failure, so
// puerto() means something only after this has returned true.
bool ServidorMuestra::escuchar(const QHostAddress &direccion, quint16 puerto)
{
    m_puerto = listen(direccion, puerto);
    return m_puerto != 0;
}

// Turns Qt's request into a Peticion, logs it, asks the routes for a Respuesta and writes it in
// one of three ways: streamed, as a 304 without a body, or whole. Returning true tells Qt that the
// request has been dealt with.
bool ServidorMuestra::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Peticion peticion;
    peticion.metodo = QByteArray(
        QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method())))
                          .toUpper();
    const QUrl url = request.url();
    peticion.ruta = url.path();
    peticion.consulta = QUrlQuery(url);
    // Names go in lower case because Peticion::cabecera() looks them up that way; of a repeated
    // header the last value stays.
    for (const auto &[nombre, valor] : request.headers())
        peticion.cabeceras.insert(nombre.toLower(), valor);
    peticion.cuerpo = request.body();

    if (m_registro) {
        m_registro(
            QStringLiteral("REQUEST %1 %2 %3")
                .arg(m_nombre, QString::fromLatin1(peticion.metodo),
                    url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded)));
        if (m_registrarCookies) {
            m_registro(
                QStringLiteral("COOKIES %1 %2 %3")
                    .arg(m_nombre, peticion.ruta, QString::fromUtf8(peticion.cabecera("cookie"))));
        }
    }

    Respuesta respuesta = m_rutas.responder(peticion);
    // Only a GET or HEAD answered with 200 may become a 304; a redirect or a 404 keeps its own
    // status whatever the browser sent.
    const bool consulta = peticion.metodo == "GET" || peticion.metodo == "HEAD";
    const bool noModificada
        = consulta && respuesta.estado == 200 && vigenteEnElNavegador(peticion, respuesta);
    if (cabeceraDe(respuesta.cabeceras, "Cache-Control").isEmpty())
        respuesta.cabeceras.emplaceBack("Cache-Control", "no-store");

    // A streamed body bypasses the responder: the head is written by hand and `flujo` then writes
    // to the socket itself. The route must set `longitud` along with `flujo`, as its default of -1
    // would otherwise be announced as the length.
    if (respuesta.flujo && peticion.metodo == "GET") {
        QByteArray cabeza = "HTTP/1.1 " + QByteArray::number(respuesta.estado) + " OK\r\n"
            + "Content-Type: " + respuesta.tipo + "\r\n"
            + "Content-Length: " + QByteArray::number(respuesta.longitud) + "\r\n";
        for (const auto &[nombre, valor] : std::as_const(respuesta.cabeceras))
            cabeza += nombre + ": " + valor + "\r\n";
        socket->write(cabeza + "\r\n");
        respuesta.flujo(socket);
        return true;
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    if (noModificada) {
        // The validators and the lifetime again, and no body.
        responder.writeStatusLine(QHttpServerResponder::StatusCode::NotModified);
        for (const auto &[nombre, valor] : std::as_const(respuesta.cabeceras))
            responder.writeHeader(nombre, valor);
        responder.writeBody(QByteArray());
    } else {
        responder.writeStatusLine(QHttpServerResponder::StatusCode(respuesta.estado));
        responder.writeHeader("Content-Type", respuesta.tipo);
        responder.writeHeader("Content-Length", QByteArray::number(respuesta.cuerpo.size()));
        for (const auto &[nombre, valor] : std::as_const(respuesta.cabeceras))
            responder.writeHeader(nombre, valor);
        // A HEAD answer is the GET answer's head alone.
        responder.writeBody(peticion.metodo == "HEAD" ? QByteArray() : respuesta.cuerpo);
    }
    // The connection stays open for the next request unless the client asked otherwise.
    if (peticion.cabecera("connection").trimmed().compare("close", Qt::CaseInsensitive) == 0)
        socket->disconnectFromHost();
    return true;
}

void ServidorMuestra::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // Every request is answered above, a path without a route with 404.
}
