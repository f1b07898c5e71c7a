// SPDX-License-Identifier: MIT
#include "aviso_pagina_detenida.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcProcesoPagina, "vecinara.web")

} // namespace

AvisoPaginaDetenida::AvisoPaginaDetenida(std::function<qint64()> relojMs, QObject *parent)
    : QObject(parent)
    , m_relojMs(std::move(relojMs))
{
}

QString AvisoPaginaDetenida::nombreFin(int estado)
{
    switch (Fin(estado)) {
    case Fin::Normal:
        return QStringLiteral("normal");
    case Fin::Anormal:
        return QStringLiteral("abnormal");
    case Fin::Fallo:
        return QStringLiteral("crashed");
    case Fin::Matado:
        return QStringLiteral("killed");
    }
    return QStringLiteral("status %1").arg(estado);
}

void AvisoPaginaDetenida::procesoTerminado(int estado, int codigo, const QUrl &url)
{
    if (Fin(estado) == Fin::Normal)
        return;
    if (std::exchange(m_finPedido, false)) {
        qCWarning(lcProcesoPagina).noquote()
            << "the page did not answer: its process was ended, the page is loaded again";
        Q_EMIT cargar(url);
        return;
    }
    const qint64 ahora = m_relojMs();
    const bool seguido = m_huboFin && ahora - m_ultimoFin < kVentanaMs;
    m_huboFin = true;
    m_ultimoFin = ahora;
    // A second end in a short time, or one under the notice (the page left blank), is not
    // answered with another load: the page may fail each time it loads.
    const bool aviso = seguido || m_visible;
    // Only where the page was: its query and fragment may carry the user's data or a token.
    qCWarning(lcProcesoPagina).noquote()
        << "the page's process ended:" << nombreFin(estado) << "exit code" << codigo << "page"
        << url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString()
        << (aviso ? "- the notice shows" : "- the page is loaded again");
    if (!aviso) {
        Q_EMIT cargar(url);
    } else if (!m_visible) {
        m_visible = true;
        m_direccion = url;
        Q_EMIT cambiado();
    }
}

void AvisoPaginaDetenida::recargar()
{
    if (!m_visible)
        return;
    const QUrl pagina = m_direccion;
    m_visible = false;
    m_direccion.clear();
    Q_EMIT cambiado();
    Q_EMIT cargar(pagina);
}
