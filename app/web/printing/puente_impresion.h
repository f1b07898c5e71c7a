// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class NoticeService;
class QWindow;
class TraduccionesProvider;
enum class ResultadoImpresion;

// Takes the print messages of every browser view: a PDF goes to the print service, any other
// page is opened in the user's browser, with a notice that says how that went.
class PuenteImpresion : public QObject {
    Q_OBJECT

public:
    explicit PuenteImpresion(TraduccionesProvider *traducciones, QObject *parent = nullptr);

    // The print channel's handler, for a message in UTF-8; `ventana` is the window of the view
    // that sent it. Malformed messages and page addresses that are not http(s) are dropped
    // without a word. The message is freed as soon as it has been read.
    void imprimir(QByteArray mensaje, QWindow *ventana = nullptr);

    // Hands the PDF, unchanged, to the print service under the name "Vecinara"; `terminado`
    // runs once the request has ended. A job the queue refused shows "imprimir_error"; a job
    // sent or a dialog cancelled shows nothing (the system's queue reports progress).
    void imprimirPdf(const QByteArray &pdf, QWindow *ventana = nullptr,
                     std::function<void(ResultadoImpresion)> terminado = {});

    // Opens `url` in the external browser and tells the user through `contexto` (when there is
    // one) whether it could.
    void imprimirEnNavegador(NoticeService *contexto, const QString &url);

    // The name every print job carries.
    static QString nombreDocumento() { return QStringLiteral("Vecinara"); }

private:
    void avisar(NoticeService *contexto, const QString &clave);

    QPointer<TraduccionesProvider> m_traducciones;
};
