// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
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
// page is opened in the user's browser, with a notice that says how that went. A page cannot
// flood the user with requests: one print at a time per window, and one browser opening every
// two seconds at most.
class PuenteImpresion : public QObject {
    Q_OBJECT

public:
    // The shortest time between two pages opened in the browser.
    static constexpr qint64 kEntreAperturasMs = 2000;
    // Where a PDF's header may lie: bytes before it are allowed, as PDF readers allow them.
    static constexpr qsizetype kCabeceraPdf = 1024;

    explicit PuenteImpresion(TraduccionesProvider *traducciones, QObject *parent = nullptr);

    // The print channel's handler, for a message in UTF-8; `ventana` is the window of the view
    // that sent it, `pagina` the address of the page it shows: a page message is opened only
    // for that page's own origin. Malformed messages and messages without an address are
    // dropped without a word; a page that cannot be opened outside and a message too long to
    // read show "imprimir_error". The message is freed as soon as it has been read.
    void imprimir(QByteArray mensaje, QWindow *ventana, const QUrl &pagina);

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
    // one) whether it could.
    void imprimirEnNavegador(NoticeService *contexto, const QString &url);

    // The name every print job carries.
    static QString nombreDocumento() { return QStringLiteral("Vecinara"); }

private:
    void avisar(NoticeService *contexto, const QString &clave);
    [[nodiscard]] qint64 ahoraMs() const;

    QPointer<TraduccionesProvider> m_traducciones;
    // The windows with a print request open (null: a request without a window).
    QList<QWindow *> m_imprimiendo;
    std::optional<qint64> m_ultimaApertura;
    QElapsedTimer m_reloj;
};
