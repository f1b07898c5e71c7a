// SPDX-License-Identifier: MIT
#include "permisos_pagina.h"

#include "programa/programa.h"
#include "web/browser/browser_component.h"
#include "web/dialogs/servicio_notificaciones.h"
#include "web/politica/politica_pagina.h"

#include <QLoggingCategory>
#include <QQuickWebEngineProfile>
#include <QWebEngineNotification>

#include <algorithm>

// Answers whether a page may use notifications or fill the window by asking PoliticaPagina, and
// carries notifications between the browser and the desktop's service. A notification enters
// through presentar and, once the service answers with a number, is held in m_mostradas under it,
// while m_documentos keeps under the same number the documents it may belong to. It leaves when
// the page closes it, the desktop closes it, a successor replaces it or its documents go, and each
// of these paths drops the number from both maps. The service's callbacks are linked on the first
// use that finds a service.
Q_DECLARE_LOGGING_CATEGORY(lcNotificaciones)

PermisosPagina::PermisosPagina(QObject *parent)
    : QObject(parent)
{
}

PermisosPagina::~PermisosPagina()
{
    // The callbacks capture this object by bare pointer, so they are emptied before it goes. An
    // object that never linked itself leaves them alone.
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
    // Linked once. While no service is registered the flag stays false, so a later call tries
    // again.
    if (s && !m_servicioEnlazado) {
        m_servicioEnlazado = true;
        s->alPulsar = [this](quint32 id, const QString &testigo) { alPulsar(id, testigo); };
        s->alCerrar = [this](quint32 id) { alCerrar(id); };
    }
    return s;
}

bool PermisosPagina::conceder(const QUrl &origen, bool notificaciones, const QUrl &superior)
{
    // The service is asked last: a page the policy refuses never causes the session bus to be
    // reached.
    if (!notificaciones
        || !PoliticaPagina::permite(
            PoliticaPagina::Poder::Notificaciones, { .origen = origen, .superior = superior }))
        return false;
    ServicioNotificaciones *s = servicio();
    return s && s->disponible();
}

void PermisosPagina::presentarDe(QQuickWebEngineProfile *perfil)
{
    // Called again whenever the browser's profile changes: the unique connection keeps a profile
    // given twice from presenting each notification twice.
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
    // Fetched before anything is shown, which also links the callbacks, so that clicks and
    // closings of this notification find their way back.
    ServicioNotificaciones *s = servicio();
    if (!s || !esOrigenPropio(notificacion->origin())) {
        notificacion->deleteLater();
        return;
    }
    // One with the tag (and origin) of a shown one takes its place on the desktop: the earlier
    // one is the page's no longer, and its own closing must not close its successor.
    quint32 reemplaza = 0;
    for (auto it = m_mostradas.begin(); it != m_mostradas.end(); ++it) {
        // Notifications without a tag never replace one another, and an entry whose object has
        // already been deleted is skipped.
        if (it.value() && !notificacion->tag().isEmpty() && it.value()->matches(notificacion)) {
            reemplaza = it.key();
            // Copied first, because erasing the entry destroys the pointer it holds.
            QPointer<QWebEngineNotification> anterior = it.value();
            m_mostradas.erase(it);
            m_documentos.remove(reemplaza);
            // Its closed signal would otherwise look up the old number. If 7 is replaced and the
            // desktop answers 7 again, that number now belongs to the successor.
            anterior->disconnect(this);
            anterior->deleteLater();
            break;
        }
    }
    // Weak, since the answer may come after the notification is gone. As the notification is a
    // child of this object, a null pointer also covers this object's own end, before `this` is
    // used.
    QPointer<QWebEngineNotification> n(notificacion);
    s->mostrar(notificacion->title(), notificacion->message(), reemplaza, [this, n](quint32 id) {
        if (!n)
            return;
        // Refused by the desktop: the page hears that it closed, and no number is recorded.
        if (id == 0) {
            n->close();
            n->deleteLater();
            return;
        }
        m_mostradas.insert(id, n);
        seguirDocumentos(id, n->origin());
        n->show();
        // The page closed it (or replaced it by one with the same tag).
        connect(n, &QWebEngineNotification::closed, this, [this, id] {
            if (auto it = m_mostradas.find(id); it != m_mostradas.end()) {
                QPointer<QWebEngineNotification> cerrada = it.value();
                // Taken out before the desktop is told, so the closing it reports back finds
                // nothing left in alCerrar.
                m_mostradas.erase(it);
                m_documentos.remove(id);
                if (ServicioNotificaciones *s = servicio())
                    s->cerrar(id);
                if (cerrada)
                    cerrada->deleteLater();
            }
        });
    });
}

void PermisosPagina::seguirDocumentos(quint32 id, const QUrl &origen)
{
    QList<Documento> documentos;
    const QList<Navegador *> navegadores = BrowserComponent::instance()->navegadores();
    for (Navegador *navegador : navegadores) {
        if (!PoliticaPagina::mismoOrigen(navegador->pagina(), origen))
            continue;
        // Two views of the same origin are both noted, as nothing here tells which one sent it. If
        // the first moves to another document, the notification stays until the second one's
        // document goes too.
        documentos.append({ navegador, navegador->documento() });
        // One set of connections for each view, however many notifications it is noted for.
        if (!m_seguidos.contains(navegador)) {
            m_seguidos.insert(navegador);
            connect(navegador, &Navegador::documentoTerminado, this,
                &PermisosPagina::revisarDocumentos);
            // The captured pointer serves only as a key here, for the view is already being
            // destroyed. Its QPointers are null by then, so revisarDocumentos counts its documents
            // as gone.
            connect(navegador, &QObject::destroyed, this, [this, navegador] {
                m_seguidos.remove(navegador);
                revisarDocumentos();
            });
        }
    }
    // A notification of no document shown (none can tell) stays until the desktop closes it.
    if (!documentos.isEmpty())
        m_documentos.insert(id, documentos);
}

void PermisosPagina::revisarDocumentos()
{
    const auto sigue = [](const Documento &d) {
        return d.navegador && !d.navegador->cerrado() && d.navegador->documento() == d.numero;
    };
    // The numbers are collected first, because the closing below removes entries from the map
    // being walked.
    QList<quint32> idos;
    for (auto it = m_documentos.cbegin(); it != m_documentos.cend(); ++it) {
        if (std::none_of(it.value().cbegin(), it.value().cend(), sigue))
            idos.append(it.key());
    }
    // Their page has gone, and a click on them could not reach it any more.
    for (const quint32 id : idos) {
        m_documentos.remove(id);
        const QPointer<QWebEngineNotification> n = m_mostradas.take(id);
        if (ServicioNotificaciones *s = servicio())
            s->cerrar(id);
        if (n) {
            n->disconnect(this);
            n->deleteLater();
        }
    }
}

void PermisosPagina::alPulsar(quint32 id, const QString &testigo)
{
    // Looked up, not taken: a click leaves the notification held until something closes it. An
    // unknown number gives null and is ignored.
    const QPointer<QWebEngineNotification> n = m_mostradas.value(id);
    if (!n)
        return;
    // The program comes to the front, over whatever the user was doing, and the page shows
    // what the notification announced.
    Programa::instancia()->traerAlFrente(testigo);
    n->click();
}

void PermisosPagina::alCerrar(quint32 id)
{
    m_documentos.remove(id);
    // Taken before close(), so that a closed signal arriving afterwards finds no entry and sends
    // no second closing to the desktop.
    const QPointer<QWebEngineNotification> n = m_mostradas.take(id);
    if (!n)
        return;
    n->close();
    n->deleteLater();
}
