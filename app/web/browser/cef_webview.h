// SPDX-License-Identifier: MIT
#pragma once

#include "web/browser/aviso_conexion.h"
#include "web/browser/aviso_pagina_detenida.h"
#include "web/browser/aviso_sin_respuesta.h"
#include "web/browser/browser_component.h"
#include "web/browser/fin_proceso.h"
#include "web/politica/politica_pagina.h"
#include "web/printing/puente_impresion.h"
#include "web/printing/ventanas_ocultas.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWindow>

// What one embedded browser view does: creates its browser, registers the page channels and
// runs the page scripts at every load end, and turns channel messages into pop-up and print
// requests. The view in QML only shows the browser and answers its handle.
class CefWebviewLogica : public QObject {
    Q_OBJECT
    /// @brief Main view: pop-up channel, interception script, and quitting the component.
    Q_PROPERTY(bool intercepta READ intercepta WRITE setIntercepta NOTIFY interceptaChanged)
    /// @brief This view's browser handle.
    Q_PROPERTY(Navegador *navegador READ navegador CONSTANT)
    /// @brief The notice over a page that failed to load, and its tries.
    Q_PROPERTY(AvisoConexion *aviso READ aviso CONSTANT)
    /// @brief The notice over a page whose process ended, and its one reload.
    Q_PROPERTY(AvisoPaginaDetenida *detenida READ detenida CONSTANT)
    /// @brief The notice over a page that no longer answers, and its forced reload.
    Q_PROPERTY(AvisoSinRespuesta *sinRespuesta READ sinRespuesta CONSTANT)
    /// @brief The process that runs the page (the view's renderProcessPid) as the view last
    /// told it, on procesoPedido; 0 when none.
    Q_PROPERTY(
        qint64 procesoPagina READ procesoPagina WRITE setProcesoPagina NOTIFY procesoPaginaChanged)
    /// @brief Whether a dialog of the program holds the page's script (alert, confirm...).
    Q_PROPERTY(bool paginaRetenida READ paginaRetenida WRITE setPaginaRetenida NOTIFY
            paginaRetenidaChanged)
    /// @brief Where the print channel's messages go; none drops them.
    Q_PROPERTY(PuenteImpresion *puente READ puente WRITE setPuente NOTIFY puenteChanged)
    /// @brief The address of the page the browser shows now; empty before its first page.
    Q_PROPERTY(QUrl pagina READ pagina NOTIFY paginaChanged)
    /// @brief Whether the page shown may write the clipboard with no user action.
    Q_PROPERTY(bool portapapeles READ portapapeles NOTIFY portapapelesChanged)
    /// @brief The windows the page opened with no address, hidden, and the documents rendered.
    Q_PROPERTY(VentanasOcultas *ocultas READ ocultas CONSTANT)
    /// @brief The window that shows this view, over which a print dialog opens.
    Q_PROPERTY(
        QWindow *ventanaVista READ ventanaVista WRITE setVentanaVista NOTIFY ventanaVistaChanged)

public:
    explicit CefWebviewLogica(QObject *parent = nullptr);
    ~CefWebviewLogica() override;

    [[nodiscard]] bool intercepta() const { return m_intercepta; }
    void setIntercepta(bool intercepta);
    [[nodiscard]] Navegador *navegador() const { return m_navegador; }
    [[nodiscard]] AvisoConexion *aviso() const { return m_aviso; }
    [[nodiscard]] AvisoPaginaDetenida *detenida() const { return m_detenida; }
    [[nodiscard]] AvisoSinRespuesta *sinRespuesta() const { return m_sinRespuesta; }
    [[nodiscard]] qint64 procesoPagina() const { return m_procesoPagina; }
    void setProcesoPagina(qint64 pid);
    [[nodiscard]] bool paginaRetenida() const { return m_paginaRetenida; }
    void setPaginaRetenida(bool retenida);
    [[nodiscard]] PuenteImpresion *puente() const { return m_puente; }
    [[nodiscard]] VentanasOcultas *ocultas() const { return m_ocultas; }
    void setPuente(PuenteImpresion *puente);
    [[nodiscard]] QWindow *ventanaVista() const { return m_ventanaVista; }
    [[nodiscard]] QUrl pagina() const { return m_pagina; }
    [[nodiscard]] bool portapapeles() const { return m_portapapeles; }
    void setVentanaVista(QWindow *ventana);

    enum class Recarga { Ninguna, Normal, SinCache };
    // What a key the page left unhandled asks for: F5 and Control+R reload, with Shift (or
    // Control+F5) bypassing the cache.
    [[nodiscard]] static Recarga recargaPorTecla(int tecla, Qt::KeyboardModifiers modificadores);
    // Whether the address is of a scheme the browser does not load itself (mail, phone, file
    // shares, other programs' handlers): the view never lets the browser hand it on.
    [[nodiscard]] static bool esExterna(const QUrl &url);
    // Whether an address the browser does not load may reach the desktop's launcher: only mail,
    // phone and text messages; a page must not start any other program with a click.
    [[nodiscard]] static bool esLanzable(const QUrl &url);

    // The user agent every browser of the program presents.
    [[nodiscard]] static QString userAgent();
    // A pop-up message with white space trimmed, then every double quote removed.
    [[nodiscard]] Q_INVOKABLE static QString url(const QString &message);
    // The cleaned address when a pop-up may open it (an absolute http or https address with a
    // host, scheme in lower case), else an empty text.
    [[nodiscard]] static QString direccionVentana(const QString &message);
    // Where the views made from now on take the wait between tries of a failed load and between
    // the questions to a page; a test's own timer in place of the real one. An empty function
    // restores the real one.
    static void setFabricaTemporizador(std::function<std::unique_ptr<Temporizador>()> fabrica);
    // What ends a page's process that no longer answers; null restores the system's.
    static void setFinProceso(std::unique_ptr<FinProceso> fin);
    // The view's top page as the policy sees it, with whether the user acted a moment ago.
    [[nodiscard]] PoliticaPagina::Pagina paginaActual() const;
    // A document of the view the browser does not name (a window or an address asked for by
    // the top document or any of its frames): the policy hears of no origin of its own.
    [[nodiscard]] PoliticaPagina::Pagina documentoSinNombre() const;
    // The channels a view registers.
    [[nodiscard]] QStringList canales() const;
    // The longest pop-up message, as UTF-8: Chromium's longest address.
    static constexpr qsizetype kLimiteVentana = qsizetype(2) << 20;
    // The shortest time between two addresses handed to the desktop, by any view.
    static constexpr qint64 kEntreAperturasExternasMs = 2000;

    // The page scripts this view installs in every document as it is created, before the
    // page's own scripts run: the page channel, then those of scriptsDeCarga.
    [[nodiscard]] Q_INVOKABLE QStringList scriptsDeDocumento() const;
    // The scripts run again at every load end, for what a document may have undone: clipboard,
    // print and, for the main view, interception; for a pop-up's view, the opener let go; and
    // the file inputs' keeper. The channel is not among them: nothing of it can be undone.
    [[nodiscard]] QStringList scriptsDeCarga() const;
    // Initialises the component and creates the browser at the address (once).
    Q_INVOKABLE void iniciar(const QString &urlInicial);
    // Channels and scripts of one load end, each step after the previous was accepted.
    void prepararScripts();
    Q_INVOKABLE void recargar();
    // A key the page did not handle (one pressed over a notice). Answers whether it was a
    // reload key, which then reloads as atajoRecarga does.
    Q_INVOKABLE bool teclaSinManejar(int tecla, int modificadores);
    // A reload key, caught before the page could see it: over a notice, what its button does;
    // a page that has not answered for a while has its process ended and is loaded again;
    // otherwise the page reloads (bypassing the cache when asked).
    Q_INVOKABLE void atajoRecarga(bool sinCache);
    // The browser asks for a new window (a middle or modified click, a form sent to a new
    // window, a link or opening that no script caught): the address goes to the pop-up window
    // like a caught link. `solicitud`, the browser's request, is offered meanwhile to the view
    // the pop-up makes for that address, which loads the request itself (a form's POST keeps
    // its body); it only lives while this call runs.
    Q_INVOKABLE void ventanaNueva(const QUrl &url, QObject *solicitud = nullptr);
    // The request of a new window made for this view's address while ventanaNueva runs, for the
    // view to load in place of its address; null when there is none. Taken once.
    [[nodiscard]] Q_INVOKABLE QObject *tomarSolicitud();
    // The browser is about to navigate the top document (`principal`) or a frame to `url`.
    // Answers whether the view must drop the navigation: an address the browser does not load
    // (see abrirExterna). A top document on its way to a page that may not write the clipboard
    // loses that right at once, before the page's first script.
    Q_INVOKABLE bool navegacionPedida(const QUrl &url, bool principal);
    // An address of a scheme the browser does not load: mailto:, tel: and sms: go to the
    // desktop through the program's launcher, never straight to the system, when the top
    // document asks right after a user action, and no more than one every
    // kEntreAperturasExternasMs; any other is refused. Answers whether it was such an address;
    // the view then drops the navigation.
    Q_INVOKABLE bool abrirExterna(const QUrl &url, bool marco = false);
    // The address of the page the browser shows now: print and pop-up messages are judged by it.
    Q_INVOKABLE void paginaCambiada(const QUrl &url);
    // A print request that reached the browser itself: a page message for the address, or, for
    // a page without a web address (made in memory), `vista`'s document rendered and printed.
    Q_INVOKABLE void impresionDelNavegador(const QUrl &actual, QObject *vista = nullptr);
    // Prints the document `vista` (a WebEngineView: this view's, or a hidden window's) shows,
    // as the engine renders it.
    Q_INVOKABLE void imprimirVista(QObject *vista, bool oculta);
    // Control+P caught by the view before the page sees it: prints the way the page's own key
    // handler would.
    Q_INVOKABLE void atajoImpresion();
    // The process that drew the page ended (WebEngineView's status and exit code) while the view
    // showed `actual`.
    Q_INVOKABLE void procesoTerminado(int estado, int codigo, const QUrl &actual);
    // Closes the browser, and for the main view ends the component. Runs once.
    Q_INVOKABLE void desechar();

Q_SIGNALS:
    void procesoPaginaChanged();
    void paginaRetenidaChanged();
    void interceptaChanged();
    void puenteChanged();
    void ventanaVistaChanged();
    void paginaChanged();
    void portapapelesChanged();
    // An accepted pop-up address; `sesionEditor` when the page that asked may sign the documents
    // editor in for it (a token address), else the address opens as it is.
    void ventana(const QString &url, bool sesionEditor);
    // A reload key: reload the page, bypassing the cache when asked.
    void recargaPorTeclaPedida(bool sinCache);
    // The view is to set procesoPagina to the process that runs its page now.
    void procesoPedido();

private:
    void alMensaje(const QString &nombre, QByteArray mensaje);
    void imprimir(QByteArray mensaje);
    // The page asking to print, as the printing bridge judges it: whether the user asked is
    // decided when the print started (the print script says so first), not when its document
    // has arrived. `oculta`: it asks from a hidden window the page wrote.
    [[nodiscard]] PoliticaPagina::Pagina paginaImpresion(bool oculta = false);
    // The page's request to print one of its hidden windows: {vista: number, cerrar: bool}.
    void imprimirVentanaOculta(const QJsonObject &peticion);
    void siguientePaso(QStringList pendientes);
    void actualizarVigilancia();
    void terminarYRecargar();
    void actualizarPortapapeles();

    bool m_intercepta = false;
    bool m_iniciada = false;
    bool m_desechada = false;
    Navegador *m_navegador = nullptr;
    AvisoConexion *m_aviso = nullptr;
    AvisoPaginaDetenida *m_detenida = nullptr;
    AvisoSinRespuesta *m_sinRespuesta = nullptr;
    qint64 m_procesoPagina = 0;
    bool m_paginaRetenida = false;
    // A load has ended since the browser was made: there is a page to watch.
    bool m_huboCarga = false;
    QPointer<PuenteImpresion> m_puente;
    VentanasOcultas *m_ocultas = nullptr;
    // When a print the user had just asked for started; none since it was taken.
    std::optional<qint64> m_inicioPedido;
    QPointer<QWindow> m_ventanaVista;
    QUrl m_pagina;
    // Where the top document is going while a navigation is on its way; empty otherwise.
    QUrl m_destino;
    bool m_portapapeles = false;
};
