// SPDX-License-Identifier: MIT
#pragma once

#include "web/browser/browser_component.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

// What one embedded browser view does: creates its browser, registers the page channels and
// runs the page scripts at every load end, and turns channel messages into pop-up and print
// requests. The view in QML only shows the browser and answers its handle.
class CefWebviewLogica : public QObject {
    Q_OBJECT
    /// @brief Main view: pop-up channel, interception script, and quitting the component.
    Q_PROPERTY(bool intercepta READ intercepta WRITE setIntercepta NOTIFY interceptaChanged)
    /// @brief This view's browser handle.
    Q_PROPERTY(Navegador *navegador READ navegador CONSTANT)

public:
    explicit CefWebviewLogica(QObject *parent = nullptr);
    ~CefWebviewLogica() override;

    [[nodiscard]] bool intercepta() const { return m_intercepta; }
    void setIntercepta(bool intercepta);
    [[nodiscard]] Navegador *navegador() const { return m_navegador; }

    // The user agent every browser of the program presents.
    [[nodiscard]] static QString userAgent();
    // A pop-up message with white space trimmed, then every double quote removed.
    [[nodiscard]] Q_INVOKABLE static QString url(const QString &message);
    // The cleaned address when a pop-up may open it (an absolute http or https address with a
    // host, scheme in lower case), else an empty text.
    [[nodiscard]] static QString direccionVentana(const QString &message);
    // The channels a view registers.
    [[nodiscard]] QStringList canales() const;

    // Initialises the component and creates the browser at the address (once).
    Q_INVOKABLE void iniciar(const QString &urlInicial);
    // Channels and scripts of one load end, each step after the previous was accepted.
    void prepararScripts();
    Q_INVOKABLE void recargar();
    // A print request that reached the browser itself: a page message for the address.
    Q_INVOKABLE void impresionDelNavegador(const QUrl &actual);
    // Control+P caught by the view before the page sees it: prints the way the page's own key
    // handler would.
    Q_INVOKABLE void atajoImpresion();
    // Closes the browser, and for the main view ends the component. Runs once.
    Q_INVOKABLE void desechar();

Q_SIGNALS:
    void interceptaChanged();
    // An accepted pop-up address.
    void ventana(const QString &url);
    // A message on the print channel.
    void mensajeImpresion(const QString &mensaje);

private:
    void alMensaje(const QString &nombre, const QString &texto);
    void siguientePaso(QStringList pendientes);

    bool m_intercepta = false;
    bool m_iniciada = false;
    bool m_desechada = false;
    Navegador *m_navegador = nullptr;
};
