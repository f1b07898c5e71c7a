// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// State of the program's only screen: which layers exist (welcome overlay, main browser view,
// pop-up window) and the start-up sequence that decides them.
class VECINARA_CORE_EXPORT DesktopWebviewScreen : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    /// @brief Whether the welcome overlay is due: undecided until the welcome check answers.
    Q_PROPERTY(Bienvenida bienvenidaPendiente READ bienvenidaPendiente NOTIFY bienvenidaPendienteChanged)
    /// @brief Address of the open pop-up window; empty while none is open.
    Q_PROPERTY(QString ventana READ ventana NOTIFY ventanaChanged)
    /// @brief Reload requests for the main browser view.
    Q_PROPERTY(int recargas READ recargas NOTIFY recargasChanged)
    /// @brief The window shown in; the welcome check's answer waits for its first frame.
    Q_PROPERTY(QQuickWindow *vista READ vista WRITE setVista NOTIFY vistaChanged)

public:
    enum class Bienvenida { Indecisa, Pendiente, Vista };
    Q_ENUM(Bienvenida)

    // Answers the welcome check through `respuesta`, possibly later.
    using ComprobadorBienvenida = std::function<void(std::function<void(bool)> respuesta)>;
    // Turns a pop-up address into the one to open (signing the documents editor in), possibly
    // later.
    using PreAutenticador = std::function<void(const QString &url, std::function<void(QString)> listo)>;

    explicit DesktopWebviewScreen(QObject *parent = nullptr);

    [[nodiscard]] Bienvenida bienvenidaPendiente() const { return m_bienvenida; }
    [[nodiscard]] QString ventana() const { return m_ventana; }
    [[nodiscard]] int recargas() const { return m_recargas; }
    [[nodiscard]] QQuickWindow *vista() const { return m_vista; }
    void setVista(QQuickWindow *vista);

    // The platform's login page in a language: origin + "/" + code + "/login".
    [[nodiscard]] Q_INVOKABLE static QString homeUrl(const QString &idioma);

    // The address the main browser opens: the home address in the language current when it is
    // first asked for. Later languages do not move the browser.
    [[nodiscard]] Q_INVOKABLE QString direccionInicial(const QString &idioma);

    // Start-up sequence: asks whether the welcome is due, then shows the platform (and asks
    // for the update check) or the welcome overlay.
    void arranque();
    // The welcome overlay's close callback.
    Q_INVOKABLE void cerrarBienvenida();
    // A platform page to show in the main view: there at once when it exists, else as the
    // address it is created at.
    Q_INVOKABLE void abrirEnlace(const QUrl &direccion);
    // Opens the pop-up window at the address. Only with `sesionEditor` (the platform's own page
    // in the main view asked) does a token address sign the documents editor in first; any
    // other opening of it loads it as it is.
    Q_INVOKABLE void abrirVentana(const QString &url, bool sesionEditor = false);
    // Close callback of the pop-up window.
    Q_INVOKABLE void cerrarVentana();

    void classBegin() override {}
    void componentComplete() override { arranque(); }

    // The QML file of a layer ("NavegadorPrincipal", "CapaVentana", "CapaBienvenida",
    // "CapaActualizacion"): the module's own, unless a test put a stand-in in its place.
    [[nodiscard]] Q_INVOKABLE static QUrl fuenteCapa(const QString &capa);
    static void setFuenteCapa(const QString &capa, const QUrl &fuente);

    // Seams for tests and for the parts that answer them.
    static void setComprobadorBienvenida(ComprobadorBienvenida comprobador);
    static void setPreAutenticador(PreAutenticador preAutenticador);

Q_SIGNALS:
    void bienvenidaPendienteChanged();
    void ventanaChanged();
    void recargasChanged();
    void vistaChanged();
    // The update check is due now; sent at most once per screen.
    void comprobarActualizaciones();
    // The main view, which exists, is to show this platform page.
    void enlaceEnVista(const QString &direccion);

private:
    void pedirComprobacion();
    // Shows what the welcome check answered: at once where the window has drawn its first frame
    // (or there is no window), else right after that frame.
    void aplicarRespuesta(bool pendiente);
    void decidir(bool pendiente);

    Bienvenida m_bienvenida = Bienvenida::Indecisa;
    QString m_ventana;
    QString m_direccionInicial;
    QUrl m_enlacePendiente;
    int m_recargas = 0;
    // Counts the pop-up requests and closings: only the latest request may open the window.
    quint64 m_peticionVentana = 0;
    bool m_arrancada = false;
    bool m_comprobacionPedida = false;
    QPointer<QQuickWindow> m_vista;
    QMetaObject::Connection m_conexionFotograma;
    bool m_primerFotograma = false;
    // The check's answer while it waits for the first frame.
    std::optional<bool> m_respuestaEnEspera;
};
