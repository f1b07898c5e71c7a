// SPDX-License-Identifier: MIT
#pragma once

#include "web/dialogs/peticion_retenida.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

// What the user decided about each site's dialogs in this run of the program: how many it has
// shown, and whether the user stopped them. Kept by origin (the frame that asks, not the view),
// so an advert's alerts never silence the platform, and across reloads, so a page that reloads
// itself between its alerts still gets the stop.
class OrigenesDialogos {
public:
    struct Estado {
        int mostrados = 0; // alert, confirm and prompt shown
        bool bloqueado = false;
    };

    // The program's own, for the rest of the run.
    [[nodiscard]] static OrigenesDialogos &programa();
    // The key of an origin: scheme, host and port (default ports counted).
    [[nodiscard]] static QString clave(const QUrl &origen);

    [[nodiscard]] Estado &de(const QUrl &origen) { return m_estados[clave(origen)]; }
    [[nodiscard]] bool bloqueado(const QUrl &origen) const
    {
        return m_estados.value(clave(origen)).bloqueado;
    }

private:
    QHash<QString, Estado> m_estados;
};

// The questions a page of one browser view asks with alert, confirm, prompt and the "leave this
// page?" of beforeunload, answered through the program's own dialog, one at a time; and closing
// that view, which asks the page first. The requests are Qt WebEngine's own objects, reached by
// their properties and methods, so that the view hands them over as they come; each is held here
// until it is answered.
class DialogosScript : public QObject {
    Q_OBJECT
    /// @brief Whether a dialog shows now.
    Q_PROPERTY(bool abierto READ abierto NOTIFY cambiado)
    /// @brief The kind of the dialog shown.
    Q_PROPERTY(Tipo tipo READ tipo NOTIFY cambiado)
    /// @brief The asking frame's site as shown (a long one cut at its start), empty without one.
    Q_PROPERTY(QString sitio READ sitio NOTIFY cambiado)
    /// @brief The page's message, as plain text, cut when it is very long.
    Q_PROPERTY(QString mensaje READ mensaje NOTIFY cambiado)
    /// @brief The text a prompt starts with.
    Q_PROPERTY(QString textoInicial READ textoInicial NOTIFY cambiado)
    /// @brief Whether the dialog offers to stop its site's further dialogs (its second one on).
    Q_PROPERTY(bool ofrecerBloqueo READ ofrecerBloqueo NOTIFY cambiado)

public:
    // In the order of Qt WebEngine's request types.
    enum class Tipo { Aviso, Confirmacion, Pregunta, Salida };
    Q_ENUM(Tipo)

    // The most of a page's text a dialog shows; a page can hand over megabytes.
    static constexpr qsizetype kLargoMaximo = 10000;
    // The most of a site's name a dialog's title shows: its start goes first.
    static constexpr qsizetype kSitioMaximo = 60;
    // How long a close waits for a page that neither answers nor asks before it is closed anyway.
    static constexpr int kPlazoCierreMs = 5000;

    explicit DialogosScript(QObject *parent = nullptr);
    ~DialogosScript() override;

    [[nodiscard]] bool abierto() const { return !m_cola.isEmpty(); }
    [[nodiscard]] Tipo tipo() const { return m_actual.tipo; }
    [[nodiscard]] QString sitio() const { return m_actual.sitio; }
    [[nodiscard]] QString mensaje() const { return m_actual.mensaje; }
    [[nodiscard]] QString textoInicial() const { return m_actual.textoInicial; }
    [[nodiscard]] bool ofrecerBloqueo() const { return m_actual.ofrecerBloqueo; }
    // Whether the user stopped the dialogs of this origin.
    [[nodiscard]] bool bloqueado(const QUrl &origen) const { return m_origenes->bloqueado(origen); }

    // The title's site: host as shown, with the port when it is not the scheme's own, cut at
    // its start past kSitioMaximo characters; empty without a host.
    [[nodiscard]] static QString sitioDe(const QUrl &origen);
    // A page's text as a dialog shows it: cut at kLargoMaximo characters, never inside a pair.
    [[nodiscard]] static QString recortado(const QString &texto);
    void setPlazoCierre(int ms) { m_plazoCierre.setInterval(ms); }
    // Where the sites' counts and stops are kept: the program's own unless a test gives its own.
    void setOrigenes(OrigenesDialogos *origenes) { m_origenes = origenes; }

    // A JavaScriptDialogRequest of the view: taken, then shown or, while its site's dialogs are
    // stopped, answered at once.
    Q_INVOKABLE void pedir(QObject *peticion);
    // The user's answer to the dialog shown: accepted (with the prompt's text) or cancelled, and
    // whether its site's further dialogs are to be stopped.
    Q_INVOKABLE void responder(bool aceptar, const QString &texto, bool bloquear);
    // The view's page went (a new document, or the process that ran it ended): its dialogs
    // answer "cancel" and go, none is left up for a page that can no longer hear it.
    Q_INVOKABLE void paginaIda();
    // Closing the view was asked (the pop-up's close button): the page is asked first.
    Q_INVOKABLE void pedirCierre();
    // The browser says the page agreed to close.
    Q_INVOKABLE void cierreDelNavegador();
    // Answers every pending request as cancelled: the view is going.
    Q_INVOKABLE void cancelarTodo();

Q_SIGNALS:
    void cambiado();
    // Ask the browser to close the page (it runs the page's beforeunload first).
    void cierreAlNavegador();
    // The view may close now.
    void cierreConfirmado();

private:
    struct Dialogo {
        // Shared so that the queue stays a plain list; only the queue holds it.
        std::shared_ptr<PeticionRetenida> peticion;
        Tipo tipo = Tipo::Aviso;
        QUrl origen;
        QString sitio;
        QString mensaje;
        QString textoInicial;
        // A prompt's default as the page gave it: an answer left unedited returns it whole.
        QString textoCompleto;
        bool ofrecerBloqueo = false;
    };

    void mostrarSiguiente();
    static void contestarSinPreguntar(const Dialogo &d);
    static void contestar(const Dialogo &d, bool aceptar, const QString &texto);
    void confirmarCierre();

    QList<Dialogo> m_cola; // the first one shows
    Dialogo m_actual; // what shows, without its request
    OrigenesDialogos *m_origenes = &OrigenesDialogos::programa();
    bool m_cierrePedido = false;
    QTimer m_plazoCierre;
};
