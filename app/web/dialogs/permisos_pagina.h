// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

class Navegador;
class QQuickWebEngineProfile;
class QWebEngineNotification;
class ServicioNotificaciones;

// What a page may use of the desktop, answered at once so that no page waits: notifications
// from the platform's own origins while the desktop can show them, nothing else (camera,
// microphone, location, screen capture). It also shows the pages' notifications, and a click on
// one brings the program to the front.
class PermisosPagina : public QObject {
    Q_OBJECT

public:
    explicit PermisosPagina(QObject *parent = nullptr);
    ~PermisosPagina() override;

    // The platform host's or the documents host's origin (scheme, host and port).
    [[nodiscard]] static bool esOrigenPropio(const QUrl &origen);

    // Whether the page of `origen` gets the feature it asked for; `notificaciones` tells the one
    // feature that can be granted. `superior` is the view's top page, when `origen` may be a
    // frame of it: the platform's frame inside a stranger's page gets nothing.
    Q_INVOKABLE bool conceder(const QUrl &origen, bool notificaciones, const QUrl &superior = {});
    // Whether the page of `origen`, in the view whose top page is `superior` (the main view
    // when `principal`), may fill the window.
    Q_INVOKABLE static bool pantallaCompleta(
        const QUrl &origen, const QUrl &superior, bool principal);

    // Shows the browser profile's notifications from now on.
    void presentarDe(QQuickWebEngineProfile *perfil);
    // A page's notification, shown through the desktop's service; this object keeps it until
    // the desktop or the page closes it.
    void presentar(QWebEngineNotification *notificacion);

private:
    // The documents a notification may have come from: those of its origin shown when it came.
    // It closes once none of them is shown any more.
    void seguirDocumentos(quint32 id, const QUrl &origen);
    void revisarDocumentos();
    void alPulsar(quint32 id, const QString &testigo);
    void alCerrar(quint32 id);
    [[nodiscard]] ServicioNotificaciones *servicio();

    QHash<quint32, QPointer<QWebEngineNotification>> m_mostradas;
    struct Documento {
        QPointer<Navegador> navegador;
        quint64 numero = 0;
    };
    QHash<quint32, QList<Documento>> m_documentos;
    QSet<Navegador *> m_seguidos;
    bool m_servicioEnlazado = false;
};
