// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class NoticeService;
class TraduccionesProvider;

// Takes the print messages of every browser view: a PDF goes to the print service, any other
// page is opened in the user's browser, with a notice that says how that went.
class PuenteImpresion : public QObject {
    Q_OBJECT

public:
    explicit PuenteImpresion(TraduccionesProvider *traducciones, QObject *parent = nullptr);

    // The print channel's handler. Malformed messages and page addresses that are not http(s)
    // are dropped without a word.
    Q_INVOKABLE void imprimir(const QString &mensaje);

    // Hands the PDF, unchanged, to the print service under the name "Vecinara"; `terminado`
    // runs once the job has ended. Failures are not reported to the user.
    void imprimirPdf(const QByteArray &pdf, std::function<void()> terminado = {});

    // Opens `url` in the external browser and tells the user through `contexto` (when there is
    // one) whether it could.
    void imprimirEnNavegador(NoticeService *contexto, const QString &url);

    // The name every print job carries.
    static QString nombreDocumento() { return QStringLiteral("Vecinara"); }

private:
    QPointer<TraduccionesProvider> m_traducciones;
};
