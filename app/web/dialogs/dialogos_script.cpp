// SPDX-License-Identifier: MIT
#include "dialogos_script.h"

#include "web/popup/host_mostrado.h"

#include <QLoggingCategory>
#include <QVariant>

Q_LOGGING_CATEGORY(lcDialogos, "vecinara.dialogs")

OrigenesDialogos &OrigenesDialogos::programa()
{
    static OrigenesDialogos unico;
    return unico;
}

QString OrigenesDialogos::clave(const QUrl &origen)
{
    const QString esquema = origen.scheme().toLower();
    const int propio = esquema == QLatin1String("https") ? 443
        : esquema == QLatin1String("http")               ? 80
                                                         : -1;
    // Pages without a host of their own (data:, about:) share their scheme's one.
    return esquema + QLatin1String("://") + origen.host(QUrl::FullyEncoded).toLower()
        + QLatin1Char(':') + QString::number(origen.port(propio));
}

DialogosScript::DialogosScript(QObject *parent)
    : QObject(parent)
{
    m_plazoCierre.setSingleShot(true);
    m_plazoCierre.setInterval(kPlazoCierreMs);
    connect(&m_plazoCierre, &QTimer::timeout, this, [this] {
        // A page that hangs in its beforeunload (or a browser that never answers) does not keep
        // its window open; a question on screen stopped this wait.
        if (m_cierrePedido) {
            qCWarning(lcDialogos) << "the page did not answer the close; closing it";
            confirmarCierre();
        }
    });
}

DialogosScript::~DialogosScript()
{
    // A request left unanswered would keep the page's script waiting for ever.
    m_cierrePedido = false;
    const QList<Dialogo> cola = std::exchange(m_cola, {});
    for (const Dialogo &d : cola)
        contestar(d, false, {});
}

QString DialogosScript::sitioDe(const QUrl &origen)
{
    return HostMostrado::sitioRecortado(origen, kSitioMaximo);
}

QString DialogosScript::recortado(const QString &texto)
{
    if (texto.size() <= kLargoMaximo)
        return texto;
    qsizetype corte = kLargoMaximo;
    if (texto.at(corte - 1).isHighSurrogate())
        --corte;
    return texto.left(corte) + QChar(0x2026);
}

void DialogosScript::pedir(QObject *peticion)
{
    if (!peticion)
        return;
    // Taken now, inside the view's signal: otherwise Qt WebEngine looks for dialogs of its own.
    peticion->setProperty("accepted", true);
    Dialogo d;
    d.peticion = std::make_shared<PeticionRetenida>(peticion);
    const int tipoPedido = peticion->property("type").toInt();
    if (tipoPedido < int(Tipo::Aviso) || tipoPedido > int(Tipo::Salida)) {
        d.tipo = Tipo::Confirmacion;
        contestar(d, false, {});
        return;
    }
    d.tipo = Tipo(tipoPedido);
    d.origen = peticion->property("securityOrigin").toUrl();
    OrigenesDialogos::Estado &estado = m_origenes->de(d.origen);
    if (estado.bloqueado) {
        contestarSinPreguntar(d);
        return;
    }
    d.sitio = sitioDe(d.origen);
    if (d.tipo == Tipo::Salida) {
        // The user is being asked: the close waits for the answer, however long it takes.
        m_plazoCierre.stop();
    } else {
        d.mensaje = recortado(peticion->property("message").toString());
        if (d.tipo == Tipo::Pregunta) {
            d.textoCompleto = peticion->property("defaultText").toString();
            d.textoInicial = recortado(d.textoCompleto);
        }
        d.ofrecerBloqueo = ++estado.mostrados >= 2;
    }
    m_cola.append(d);
    if (m_cola.size() == 1)
        mostrarSiguiente();
}

void DialogosScript::responder(bool aceptar, const QString &texto, bool bloquear)
{
    if (m_cola.isEmpty())
        return;
    const Dialogo d = m_cola.takeFirst();
    // A long default was shown cut: left as it was shown, the page gets it back whole.
    const bool sinEditar = d.tipo == Tipo::Pregunta && texto == d.textoInicial;
    contestar(d, aceptar, sinEditar ? d.textoCompleto : texto);
    if (bloquear && d.ofrecerBloqueo) {
        m_origenes->de(d.origen).bloqueado = true;
        // The same site's dialogs asked for meanwhile are answered as its later ones will be.
        const QString sitio = OrigenesDialogos::clave(d.origen);
        QList<Dialogo> quedan;
        for (const Dialogo &otro : std::as_const(m_cola)) {
            if (OrigenesDialogos::clave(otro.origen) == sitio)
                contestarSinPreguntar(otro);
            else
                quedan.append(otro);
        }
        m_cola = quedan;
    }
    if (d.tipo == Tipo::Salida && m_cierrePedido) {
        if (aceptar)
            m_plazoCierre.start(); // the browser closes the page now
        else
            m_cierrePedido = false; // the user stays
    }
    mostrarSiguiente();
}

void DialogosScript::paginaIda()
{
    cancelarTodo();
}

void DialogosScript::pedirCierre()
{
    if (m_cierrePedido)
        return;
    m_cierrePedido = true;
    // A page stopped in an alert could not run its beforeunload.
    cancelarTodo();
    m_plazoCierre.start();
    Q_EMIT cierreAlNavegador();
}

void DialogosScript::cierreDelNavegador()
{
    // Only a close the user asked for: a page's own window.close() does not close the view.
    if (m_cierrePedido)
        confirmarCierre();
}

void DialogosScript::cancelarTodo()
{
    if (m_cola.isEmpty())
        return;
    const QList<Dialogo> cola = std::exchange(m_cola, {});
    for (const Dialogo &d : cola)
        contestar(d, false, {});
    mostrarSiguiente();
}

void DialogosScript::mostrarSiguiente()
{
    // A request whose page has gone meanwhile needs no answer.
    while (!m_cola.isEmpty() && !m_cola.constFirst().peticion->get())
        m_cola.removeFirst();
    m_actual = m_cola.isEmpty() ? Dialogo {} : m_cola.constFirst();
    m_actual.peticion.reset();
    Q_EMIT cambiado();
}

void DialogosScript::contestarSinPreguntar(const Dialogo &d)
{
    // An alert is let through, a question gets "no" (confirm false, prompt null), and a stopped
    // site's page may always be left.
    contestar(d, d.tipo == Tipo::Aviso || d.tipo == Tipo::Salida, {});
}

void DialogosScript::contestar(const Dialogo &d, bool aceptar, const QString &texto)
{
    QObject *peticion = d.peticion ? d.peticion->get() : nullptr;
    if (!peticion)
        return;
    if (!aceptar)
        QMetaObject::invokeMethod(peticion, "dialogReject");
    else if (d.tipo == Tipo::Pregunta)
        QMetaObject::invokeMethod(peticion, "dialogAccept", Q_ARG(QString, texto));
    else
        QMetaObject::invokeMethod(peticion, "dialogAccept");
}

void DialogosScript::confirmarCierre()
{
    m_cierrePedido = false;
    m_plazoCierre.stop();
    cancelarTodo();
    Q_EMIT cierreConfirmado();
}
