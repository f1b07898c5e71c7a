// SPDX-License-Identifier: MIT
#include "permisos_pagina.h"

#include "web/politica/politica_pagina.h"
#include "web/dialogs/servicio_notificaciones.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWebEngineProfile>
#include <QWebEngineNotification>
#include <QWindow>

Q_DECLARE_LOGGING_CATEGORY(lcNotificaciones)

PermisosPagina::PermisosPagina(QObject *parent)
    : QObject(parent)
{
}

PermisosPagina::~PermisosPagina()
{
    if (ServicioNotificaciones *s = Services::Slot<ServicioNotificaciones>::get();
        s && m_servicioEnlazado) {
        s->alPulsar = nullptr;
        s->alCerrar = nullptr;
    }
}

bool PermisosPagina::esOrigenPropio(const QUrl &origen)
{
    return PoliticaPagina::permite(PoliticaPagina::Poder::Notificaciones, {.origen = origen});
}

bool PermisosPagina::pantallaCompleta(const QUrl &origen, const QUrl &superior, bool principal)
{
    using PoliticaPagina::Vista;
    return PoliticaPagina::permite(PoliticaPagina::Poder::PantallaCompleta,
        { .origen = origen,
            .superior = superior,
            .vista = principal ? Vista::Principal : Vista::Emergente });
}

ServicioNotificaciones *PermisosPagina::servicio()
{
    ServicioNotificaciones *s = Services::Slot<ServicioNotificaciones>::get();
    if (s && !m_servicioEnlazado) {
        m_servicioEnlazado = true;
        s->alPulsar = [this](quint32 id) { alPulsar(id); };
        s->alCerrar = [this](quint32 id) { alCerrar(id); };
    }
    return s;
}

bool PermisosPagina::conceder(const QUrl &origen, bool notificaciones, const QUrl &superior)
{
    if (!notificaciones
        || !PoliticaPagina::permite(
            PoliticaPagina::Poder::Notificaciones, { .origen = origen, .superior = superior }))
        return false;
    ServicioNotificaciones *s = servicio();
    return s && s->disponible();
}

void PermisosPagina::presentarDe(QQuickWebEngineProfile *perfil)
{
    if (perfil)
        connect(perfil, &QQuickWebEngineProfile::presentNotification, this,
            &PermisosPagina::presentar, Qt::UniqueConnection);
}

void PermisosPagina::presentar(QWebEngineNotification *notificacion)
{
    if (!notificacion)
        return;
    // Ours from now on: the browser hands it over with nobody else keeping it.
    notificacion->setParent(this);
    ServicioNotificaciones *s = servicio();
    if (!s || !esOrigenPropio(notificacion->origin())) {
        notificacion->deleteLater();
        return;
    }
    QPointer<QWebEngineNotification> n(notificacion);
    s->mostrar(notificacion->title(), notificacion->message(), [this, n](quint32 id) {
        if (!n)
            return;
        if (id == 0) {
            n->close();
            n->deleteLater();
            return;
        }
        m_mostradas.insert(id, n);
        n->show();
        // The page closed it (or replaced it by one with the same tag).
        connect(n, &QWebEngineNotification::closed, this, [this, id] {
            if (auto it = m_mostradas.find(id); it != m_mostradas.end()) {
                QPointer<QWebEngineNotification> cerrada = it.value();
                m_mostradas.erase(it);
                if (ServicioNotificaciones *s = servicio())
                    s->cerrar(id);
                if (cerrada)
                    cerrada->deleteLater();
            }
        });
    });
}

void PermisosPagina::alPulsar(quint32 id)
{
    const QPointer<QWebEngineNotification> n = m_mostradas.value(id);
    if (!n)
        return;
    n->click();
    // The program comes to the front, over whatever the user was doing.
    const QWindowList ventanas = QGuiApplication::topLevelWindows();
    for (QWindow *w : ventanas) {
        if (w->type() != Qt::Window)
            continue;
        if (w->windowStates() & Qt::WindowMinimized)
            w->setWindowStates(w->windowStates() & ~Qt::WindowMinimized);
        if (!w->isVisible())
            continue;
        w->raise();
        w->requestActivate();
    }
}

void PermisosPagina::alCerrar(quint32 id)
{
    const QPointer<QWebEngineNotification> n = m_mostradas.take(id);
    if (!n)
        return;
    n->close();
    n->deleteLater();
}
