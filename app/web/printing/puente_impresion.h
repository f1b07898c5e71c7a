// SPDX-License-Identifier: MIT
#pragma once

#include "web/politica/politica_pagina.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class NoticeService;
class QWindow;
class TraduccionesProvider;
enum class ResultadoImpresion;

// Takes the print messages of every browser view: a PDF goes to the print service, any other
// page is opened in the user's browser, with a notice that says how that went; a document the
// engine renders (a window or a frame the page wrote, a page without a web address) goes to the
// print service as the PDF it renders to. A page cannot flood the user with requests: one print
// at a time per window, one browser opening every two seconds at most, a stranger's page opens
// the browser only right after a user action, and the requests no user action made wait a
// growing pause after each print the user cancelled or that failed.
class PuenteImpresion : public QObject {
    Q_OBJECT

public:
    // The shortest time between two pages opened in the browser.
    static constexpr qint64 kEntreAperturasMs = 2000;
    // Where a PDF's header may lie: bytes before it are allowed, as PDF readers allow them.
    static constexpr qsizetype kCabeceraPdf = 1024;
    // The pause unasked requests wait after a print was cancelled or failed; it doubles with
    // each further one, up to kPausaMaximaMs, and ends with a job sent.
    static constexpr qint64 kPausaInicialMs = 2000;
    static constexpr qint64 kPausaMaximaMs = 60000;
    // The longest a document may take to render before its request is given up.
    static constexpr int kPlazoRenderizadoMs = 60000;
    // For tests: another time limit for rendering.
    void setPlazoRenderizado(int ms) { m_plazoRenderizadoMs = ms; }

    // A rendered document, or none when it could not be rendered.
    using Renderizado = std::function<void(std::optional<QByteArray> pdf)>;

    explicit PuenteImpresion(TraduccionesProvider *traducciones, QObject *parent = nullptr);

    // The print channel's handler, for a message in UTF-8; `ventana` is the window of the view
    // that sent it, `pagina` the page that sent it (its address, view and whether the user asked
    // for the print): a page message is opened only for that page's own origin. Malformed
    // messages and messages without an address are dropped without a word; a page that cannot
    // be opened outside and a message too long to read show "imprimir_error". The message is
    // freed as soon as it has been read.
    void imprimir(QByteArray mensaje, QWindow *ventana, const PoliticaPagina::Pagina &pagina);

    // A document the engine renders to PDF before it is printed: `renderizar` is called, unless
    // the request is dropped (a print of the window is open, or an unasked request in its
    // pause), and hands its PDF on once. A document that cannot be rendered, or takes longer
    // than its time limit (kPlazoRenderizadoMs), shows "imprimir_error". Answers whether it was
    // called.
    bool imprimirRenderizado(QWindow *ventana, const PoliticaPagina::Pagina &pagina,
        const std::function<void(Renderizado)> &renderizar);

    // Hands the PDF, unchanged, to the print service under the name "Vecinara"; `terminado`
    // runs once the request has ended. Bytes that are not a PDF, and a job the queue refused,
    // show "imprimir_error"; a job sent or a dialog cancelled shows nothing (the system's
    // queue reports progress). While a request of the same window is open, another one is
    // dropped (`terminado` is not called for it).
    void imprimirPdf(const QByteArray &pdf, QWindow *ventana = nullptr,
                     std::function<void(ResultadoImpresion)> terminado = {});

    // A print message the page channel refused (too long): the user hears it could not print.
    void mensajeRechazado();

    // Whether the bytes are a PDF: its header within the first kCabeceraPdf bytes.
    [[nodiscard]] static bool esPdf(const QByteArray &bytes);
    // The window a dialog is placed over: the top-level window that holds `ventana`.
    [[nodiscard]] static QWindow *ventanaSuperior(QWindow *ventana);

    // Opens `url` in the external browser and tells the user through `contexto` (when there is
    // one) whether it could; answers whether it could.
    bool imprimirEnNavegador(NoticeService *contexto, const QString &url);

    // The name every print job carries.
    static QString nombreDocumento() { return QStringLiteral("Vecinara"); }

    // Whose requests share a pause: the origin of the page that asks (of the page inside, for
    // a page made in memory).
    [[nodiscard]] static QString origenDePausa(const QUrl &pagina);

private:
    // The pause of an origin: how many unasked requests in a row ended cancelled or refused,
    // and until when the next unasked one waits.
    struct Pausa {
        int seguidas = 0;
        qint64 hasta = 0;
    };

    void avisar(NoticeService *contexto, const QString &clave);
    [[nodiscard]] qint64 ahoraMs() const;
    // Whether a request may go ahead now: the user's always, an unasked one outside its pause.
    [[nodiscard]] bool fueraDePausa(const PoliticaPagina::Pagina &pagina) const;
    // Counts how a request ended towards its origin's pause.
    void anotarFin(const PoliticaPagina::Pagina &pagina, ResultadoImpresion resultado);
    void imprimirPagina(const QString &pagina, const PoliticaPagina::Pagina &quien);

    QPointer<TraduccionesProvider> m_traducciones;
    // The windows with a print request open (null: a request without a window).
    QList<QWindow *> m_imprimiendo;
    std::optional<qint64> m_ultimaApertura;
    QHash<QString, Pausa> m_pausas;
    int m_plazoRenderizadoMs = kPlazoRenderizadoMs;
    QElapsedTimer m_reloj;
};
