// SPDX-License-Identifier: MIT
#include "desktop_webview_screen.h"

#include "core/build_settings.h"
#include "welcome/welcome_overlay.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

// How long the welcome check's answer waits for a first frame that does not come (a window
// started minimised draws none): the page then loads meanwhile.
constexpr int kEsperaPrimerFotogramaMs = 2000;

DesktopWebviewScreen::ComprobadorBienvenida &comprobador()
{
    // The real check reads the preferences on the next turn of the event loop, so the first
    // frame is always built undecided.
    static DesktopWebviewScreen::ComprobadorBienvenida c = [](std::function<void(bool)> respuesta) {
        QTimer::singleShot(0, [respuesta = std::move(respuesta)] { respuesta(WelcomeOverlay::pendiente()); });
    };
    return c;
}

DesktopWebviewScreen::PreAutenticador &preAutenticador()
{
    static DesktopWebviewScreen::PreAutenticador p = [](const QString &url, std::function<void(QString)> listo) {
        listo(url);
    };
    return p;
}

QHash<QString, QUrl> &fuentesCapas()
{
    static QHash<QString, QUrl> fuentes;
    return fuentes;
}

} // namespace

QUrl DesktopWebviewScreen::fuenteCapa(const QString &capa)
{
    return fuentesCapas().value(capa, QUrl(capa + QStringLiteral(".qml")));
}

void DesktopWebviewScreen::setFuenteCapa(const QString &capa, const QUrl &fuente)
{
    fuentesCapas().insert(capa, fuente);
}

DesktopWebviewScreen::DesktopWebviewScreen(QObject *parent)
    : QObject(parent)
{
}

QString DesktopWebviewScreen::homeUrl(const QString &idioma)
{
    return BuildSettings::platformHost() + QLatin1Char('/') + idioma + QStringLiteral("/login");
}

QString DesktopWebviewScreen::direccionInicial(const QString &idioma)
{
    if (m_direccionInicial.isEmpty()) {
        // A platform link the program was given before its browser existed opens in its place.
        m_direccionInicial = m_enlacePendiente.isEmpty()
            ? homeUrl(idioma)
            : std::exchange(m_enlacePendiente, {}).toString(QUrl::FullyEncoded);
    }
    return m_direccionInicial;
}

void DesktopWebviewScreen::abrirEnlace(const QUrl &direccion)
{
    if (direccion.isEmpty())
        return;
    if (m_direccionInicial.isEmpty())
        m_enlacePendiente = direccion;
    else
        Q_EMIT enlaceEnVista(direccion.toString(QUrl::FullyEncoded));
}

void DesktopWebviewScreen::setComprobadorBienvenida(ComprobadorBienvenida c)
{
    comprobador() = std::move(c);
}

void DesktopWebviewScreen::setPreAutenticador(PreAutenticador p)
{
    preAutenticador() = std::move(p);
}

void DesktopWebviewScreen::arranque()
{
    if (m_arrancada)
        return;
    m_arrancada = true;
    QPointer<DesktopWebviewScreen> self(this);
    comprobador()([self](bool pendiente) {
        if (!self) // the screen went while the check ran
            return;
        self->aplicarRespuesta(pendiente);
    });
}

void DesktopWebviewScreen::setVista(QQuickWindow *vista)
{
    if (m_vista == vista)
        return;
    disconnect(m_conexionFotograma);
    m_vista = vista;
    m_primerFotograma = false;
    if (m_vista) {
        // Emitted where the frame is drawn, which may be the render thread; only the first
        // one matters.
        m_conexionFotograma = connect(
            m_vista, &QQuickWindow::frameSwapped, this,
            [this] {
                if (m_primerFotograma)
                    return;
                m_primerFotograma = true;
                disconnect(m_conexionFotograma);
                if (const auto respuesta = std::exchange(m_respuestaEnEspera, std::nullopt))
                    decidir(*respuesta);
            },
            Qt::QueuedConnection);
    }
    Q_EMIT vistaChanged();
}

void DesktopWebviewScreen::aplicarRespuesta(bool pendiente)
{
    // The layers the answer brings (the browser, the welcome) load their modules and take a
    // while to build: the window shows its first frame, the page background, before them. A
    // display server that shows a window only with its first frame shows it at once.
    if (!m_vista || m_primerFotograma) {
        decidir(pendiente);
        return;
    }
    m_respuestaEnEspera = pendiente;
    m_vista->update();
    QTimer::singleShot(kEsperaPrimerFotogramaMs, this, [this] {
        if (const auto respuesta = std::exchange(m_respuestaEnEspera, std::nullopt))
            decidir(*respuesta);
    });
}

void DesktopWebviewScreen::decidir(bool pendiente)
{
    m_bienvenida = pendiente ? Bienvenida::Pendiente : Bienvenida::Vista;
    Q_EMIT bienvenidaPendienteChanged();
    if (!pendiente)
        pedirComprobacion();
}

void DesktopWebviewScreen::cerrarBienvenida()
{
    if (m_bienvenida == Bienvenida::Vista)
        return;
    m_bienvenida = Bienvenida::Vista;
    Q_EMIT bienvenidaPendienteChanged();
    pedirComprobacion();
}

void DesktopWebviewScreen::pedirComprobacion()
{
    if (m_comprobacionPedida)
        return;
    m_comprobacionPedida = true;
    Q_EMIT comprobarActualizaciones();
}

void DesktopWebviewScreen::abrirVentana(const QString &url, bool sesionEditor)
{
    if (url.isEmpty())
        return;
    // The latest request wins: one still signing in, answered later, must not replace it.
    const quint64 peticion = ++m_peticionVentana;
    QPointer<DesktopWebviewScreen> self(this);
    auto abrir = [self, peticion](const QString &destino) {
        if (!self || self->m_peticionVentana != peticion || self->m_ventana == destino)
            return;
        self->m_ventana = destino;
        Q_EMIT self->ventanaChanged();
    };
    if (sesionEditor)
        preAutenticador()(url, std::move(abrir));
    else
        abrir(url);
}

void DesktopWebviewScreen::cerrarVentana()
{
    // A request still signing in is cancelled with the window.
    ++m_peticionVentana;
    if (m_ventana.isEmpty())
        return;
    m_ventana.clear();
    Q_EMIT ventanaChanged();
    ++m_recargas;
    Q_EMIT recargasChanged();
}
