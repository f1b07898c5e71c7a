// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

// The questions a page of one browser view asks with alert, confirm, prompt and the "leave this
// page?" of beforeunload, answered through the program's own dialog, one at a time; and closing
// that view, which asks the page first. The requests are Qt WebEngine's own objects, reached by
// their properties and methods, so that the view hands them over as they come.
class DialogosScript : public QObject {
    Q_OBJECT
    /// @brief Whether a dialog shows now.
    Q_PROPERTY(bool abierto READ abierto NOTIFY cambiado)
    /// @brief The kind of the dialog shown.
    Q_PROPERTY(Tipo tipo READ tipo NOTIFY cambiado)
    /// @brief The asking page's host (and port, when not the default), empty when it has none.
    Q_PROPERTY(QString sitio READ sitio NOTIFY cambiado)
    /// @brief The page's message, as plain text, cut when it is very long.
    Q_PROPERTY(QString mensaje READ mensaje NOTIFY cambiado)
    /// @brief The text a prompt starts with.
    Q_PROPERTY(QString textoInicial READ textoInicial NOTIFY cambiado)
    /// @brief Whether the dialog offers to stop the page's further dialogs (its second one on).
    Q_PROPERTY(bool ofrecerBloqueo READ ofrecerBloqueo NOTIFY cambiado)
    /// @brief Whether the user stopped this page's dialogs; ends when the page is left.
    Q_PROPERTY(bool bloqueada READ bloqueada NOTIFY cambiado)

public:
    // In the order of Qt WebEngine's request types.
    enum class Tipo { Aviso, Confirmacion, Pregunta, Salida };
    Q_ENUM(Tipo)

    // The most of a page's text a dialog shows; a page can hand over megabytes.
    static constexpr qsizetype kLargoMaximo = 10000;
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
    [[nodiscard]] bool bloqueada() const { return m_bloqueada; }

    // The title's site: host, with the port when it is not the scheme's own; empty without one.
    [[nodiscard]] static QString sitioDe(const QUrl &origen);
    // A page's text as a dialog shows it: cut at kLargoMaximo characters, never inside a pair.
    [[nodiscard]] static QString recortado(const QString &texto);
    void setPlazoCierre(int ms) { m_plazoCierre.setInterval(ms); }

    // A JavaScriptDialogRequest of the view: taken, then shown or, while the page's dialogs are
    // stopped, answered at once.
    Q_INVOKABLE void pedir(QObject *peticion);
    // The user's answer to the dialog shown: accepted (with the prompt's text) or cancelled, and
    // whether the page's further dialogs are to be stopped.
    Q_INVOKABLE void responder(bool aceptar, const QString &texto, bool bloquear);
    // The view started loading a new document: the count and the stop start again.
    Q_INVOKABLE void paginaNueva();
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
        QPointer<QObject> peticion;
        Tipo tipo = Tipo::Aviso;
        QString sitio;
        QString mensaje;
        QString textoInicial;
        bool ofrecerBloqueo = false;
    };

    void mostrarSiguiente();
    static void contestarSinPreguntar(QObject *peticion, Tipo tipo);
    static void contestar(QObject *peticion, Tipo tipo, bool aceptar, const QString &texto);
    void confirmarCierre();

    QList<Dialogo> m_cola; // the first one shows
    Dialogo m_actual;
    int m_mostrados = 0; // alert, confirm and prompt shown for this page
    bool m_bloqueada = false;
    bool m_cierrePedido = false;
    QTimer m_plazoCierre;
};
