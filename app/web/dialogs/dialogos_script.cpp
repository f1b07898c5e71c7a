// SPDX-License-Identifier: MIT
#include "dialogos_script.h"

#include <QLoggingCategory>
#include <QVariant>

Q_LOGGING_CATEGORY(lcDialogos, "vecinara.dialogs")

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
        contestar(d.peticion, d.tipo, false, {});
}

QString DialogosScript::sitioDe(const QUrl &origen)
{
    const QString host = origen.host();
    if (host.isEmpty())
        return {};
    QString sitio
        = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    const int puerto = origen.port();
    const QString esquema = origen.scheme();
    const bool propio = (esquema == QLatin1String("http") && puerto == 80)
        || (esquema == QLatin1String("https") && puerto == 443);
    if (puerto >= 0 && !propio)
        sitio += QLatin1Char(':') + QString::number(puerto);
    return sitio;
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
    const int tipoPedido = peticion->property("type").toInt();
    if (tipoPedido < int(Tipo::Aviso) || tipoPedido > int(Tipo::Salida)) {
        contestar(peticion, Tipo::Confirmacion, false, {});
        return;
    }
    const auto tipoDialogo = Tipo(tipoPedido);
    if (m_bloqueada) {
        contestarSinPreguntar(peticion, tipoDialogo);
        return;
    }
    Dialogo d;
    d.peticion = peticion;
    d.tipo = tipoDialogo;
    d.sitio = sitioDe(peticion->property("securityOrigin").toUrl());
    if (tipoDialogo == Tipo::Salida) {
        // The user is being asked: the close waits for the answer, however long it takes.
        m_plazoCierre.stop();
    } else {
        d.mensaje = recortado(peticion->property("message").toString());
        if (tipoDialogo == Tipo::Pregunta)
            d.textoInicial = recortado(peticion->property("defaultText").toString());
        d.ofrecerBloqueo = ++m_mostrados >= 2;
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
    contestar(d.peticion, d.tipo, aceptar, texto);
    if (bloquear && d.ofrecerBloqueo) {
        m_bloqueada = true;
        // Dialogs the page asked for meanwhile are answered as the later ones will be.
        const QList<Dialogo> cola = std::exchange(m_cola, {});
        for (const Dialogo &otro : cola)
            contestarSinPreguntar(otro.peticion, otro.tipo);
    }
    if (d.tipo == Tipo::Salida && m_cierrePedido) {
        if (aceptar)
            m_plazoCierre.start(); // the browser closes the page now
        else
            m_cierrePedido = false; // the user stays
    }
    mostrarSiguiente();
}

void DialogosScript::paginaNueva()
{
    if (m_mostrados == 0 && !m_bloqueada)
        return;
    m_mostrados = 0;
    m_bloqueada = false;
    Q_EMIT cambiado();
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
        contestar(d.peticion, d.tipo, false, {});
    mostrarSiguiente();
}

void DialogosScript::mostrarSiguiente()
{
    // A request whose page has gone meanwhile needs no answer.
    while (!m_cola.isEmpty() && !m_cola.constFirst().peticion)
        m_cola.removeFirst();
    m_actual = m_cola.isEmpty() ? Dialogo {} : m_cola.constFirst();
    Q_EMIT cambiado();
}

void DialogosScript::contestarSinPreguntar(QObject *peticion, Tipo tipo)
{
    // An alert is let through, a question gets "no" (confirm false, prompt null), and a stopped
    // page may always be left.
    contestar(peticion, tipo, tipo == Tipo::Aviso || tipo == Tipo::Salida, {});
}

void DialogosScript::contestar(QObject *peticion, Tipo tipo, bool aceptar, const QString &texto)
{
    if (!peticion)
        return;
    if (!aceptar)
        QMetaObject::invokeMethod(peticion, "dialogReject");
    else if (tipo == Tipo::Pregunta)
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
