// SPDX-License-Identifier: MIT
#include "cef_webview.h"

#include "core/build_settings.h"
#include "web/browser/mensaje_ventana.h"
#include "web/browser/page_scripts.h"
#include "web/dialogs/archivos_pagina.h"
#include "web/insignia/insignia_pagina.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSet>

#include <optional>

Q_LOGGING_CATEGORY(lcNavegador, "vecinara.web")

namespace {

const QString kCanalImprimir = QStringLiteral("vecinaraImprimir");
const QString kCanalVentana = QStringLiteral("vecinaraVentana");
// Asks the page for a sign of life (see canal.js); a page without the channel says nothing.
const QString kSondeo = QStringLiteral("window.__vecinaraPulso && window.__vecinaraPulso()");

std::function<std::unique_ptr<Temporizador>()> &fabricaTemporizador()
{
    static std::function<std::unique_ptr<Temporizador>()> fabrica;
    return fabrica;
}

std::unique_ptr<Temporizador> nuevoTemporizador()
{
    if (fabricaTemporizador())
        return fabricaTemporizador()();
    return std::make_unique<TemporizadorQt>();
}

std::unique_ptr<FinProceso> &finProceso()
{
    static std::unique_ptr<FinProceso> fin = std::make_unique<FinProcesoSistema>();
    return fin;
}

// The registered clock when there is one (a test's own), else one of this process.
qint64 relojMonotono()
{
    if (const Clock *reloj = Services::clock())
        return reloj->monotonicMs();
    static const QElapsedTimer desdeInicio = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return desdeInicio.elapsed();
}

// The browser's request for a new window, while the view that asked for it is making the
// pop-up; one at a time, since making the pop-up runs inside that call.
struct SolicitudPendiente {
    QPointer<QObject> solicitud;
    QString direccion;
};

SolicitudPendiente &solicitudPendiente()
{
    static SolicitudPendiente pendiente;
    return pendiente;
}

} // namespace

CefWebviewLogica::CefWebviewLogica(QObject *parent)
    : QObject(parent)
    , m_navegador(BrowserComponent::instance()->nuevoNavegador(this))
    , m_aviso(new AvisoConexion(nuevoTemporizador(), &Services::fuenteRed, this))
    , m_detenida(new AvisoPaginaDetenida(&relojMonotono, this))
    , m_sinRespuesta(new AvisoSinRespuesta(&relojMonotono, nuevoTemporizador(), this))
    , m_ocultas(new VentanasOcultas(this))
{
    AccionUsuario::vigilar();
    connect(m_navegador, &Navegador::cargaTerminada, this, &CefWebviewLogica::prepararScripts);
    // The windows a page wrote go with it.
    connect(m_navegador, &Navegador::cargaIniciada, m_ocultas, &VentanasOcultas::paginaDejada);
    // A page is watched while the view shows one that nothing of the program holds.
    connect(m_navegador, &Navegador::cargaTerminada, this, [this] {
        m_huboCarga = true;
        m_sinRespuesta->cargaTerminada();
        actualizarVigilancia();
    });
    connect(m_navegador, &Navegador::cerradoChanged, this, &CefWebviewLogica::actualizarVigilancia);
    connect(
        m_detenida, &AvisoPaginaDetenida::cambiado, this, &CefWebviewLogica::actualizarVigilancia);
    connect(m_aviso, &AvisoConexion::cambiado, this, &CefWebviewLogica::actualizarVigilancia);
    connect(
        m_navegador->canal(), &CanalPagina::senalDeVida, m_sinRespuesta, &AvisoSinRespuesta::senal);
    connect(m_sinRespuesta, &AvisoSinRespuesta::sondeo, this, [this] {
        BrowserComponent::instance()->ejecutarScript(m_navegador, kSondeo, [](bool) {});
    });
    connect(m_sinRespuesta, &AvisoSinRespuesta::recargaForzada, this,
        &CefWebviewLogica::terminarYRecargar);
    // The handle is this view's own child: the receiver never outlives it.
    m_navegador->canal()->setReceptor([this](const QString &nombre, QByteArray mensaje) {
        alMensaje(nombre, std::move(mensaje));
    });
    // An address is never longer: anything more is refused before the program copies it.
    m_navegador->canal()->setLimite(kCanalVentana, kLimiteVentana);
    m_navegador->canal()->setAlRechazar([this](const QString &nombre) {
        if (nombre == kCanalImprimir && m_puente && !m_desechada)
            m_puente->mensajeRechazado();
    });
}

CefWebviewLogica::~CefWebviewLogica()
{
    desechar();
}

void CefWebviewLogica::setFabricaTemporizador(
    std::function<std::unique_ptr<Temporizador>()> fabrica)
{
    fabricaTemporizador() = std::move(fabrica);
}

void CefWebviewLogica::setFinProceso(std::unique_ptr<FinProceso> fin)
{
    finProceso() = fin ? std::move(fin) : std::make_unique<FinProcesoSistema>();
}

void CefWebviewLogica::setProcesoPagina(qint64 pid)
{
    if (m_procesoPagina == pid)
        return;
    m_procesoPagina = pid;
    Q_EMIT procesoPaginaChanged();
}

void CefWebviewLogica::setPaginaRetenida(bool retenida)
{
    if (m_paginaRetenida == retenida)
        return;
    m_paginaRetenida = retenida;
    Q_EMIT paginaRetenidaChanged();
    actualizarVigilancia();
}

void CefWebviewLogica::actualizarVigilancia()
{
    m_sinRespuesta->setVigilar(m_huboCarga && !m_desechada && !m_navegador->cerrado()
        && !m_paginaRetenida && !m_detenida->visible() && !m_aviso->visible());
}

void CefWebviewLogica::setPuente(PuenteImpresion *puente)
{
    if (m_puente == puente)
        return;
    m_puente = puente;
    Q_EMIT puenteChanged();
}

void CefWebviewLogica::setVentanaVista(QWindow *ventana)
{
    if (m_ventanaVista == ventana)
        return;
    m_ventanaVista = ventana;
    Q_EMIT ventanaVistaChanged();
}

void CefWebviewLogica::setIntercepta(bool intercepta)
{
    // Fixed once the browser exists: it decides the channels of every load.
    if (m_iniciada || m_intercepta == intercepta)
        return;
    m_intercepta = intercepta;
    Q_EMIT interceptaChanged();
}

QString CefWebviewLogica::userAgent()
{
    return QStringLiteral("VecinaraDesktop/1.0 (Windows)");
}

QString CefWebviewLogica::url(const QString &message)
{
    return MensajeVentana::limpio(message);
}

QString CefWebviewLogica::direccionVentana(const QString &message)
{
    return MensajeVentana::direccion(message);
}

PoliticaPagina::Pagina CefWebviewLogica::paginaActual() const
{
    return { .origen = m_pagina,
        .superior = {},
        .vista = m_intercepta ? PoliticaPagina::Vista::Principal : PoliticaPagina::Vista::Emergente,
        .marco = false,
        .accionReciente = AccionUsuario::reciente() };
}

PoliticaPagina::Pagina CefWebviewLogica::documentoSinNombre() const
{
    PoliticaPagina::Pagina pagina = paginaActual();
    pagina.origen = QUrl();
    pagina.superior = m_pagina;
    pagina.marco = true;
    return pagina;
}

QStringList CefWebviewLogica::canales() const
{
    QStringList result { kCanalImprimir };
    if (m_intercepta)
        result.append({ kCanalVentana, InsigniaPagina::kCanal });
    return result;
}

namespace {

QString origenPlataforma()
{
    return QUrl(BuildSettings::platformHost())
        .adjusted(
            QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString();
}

} // namespace

QStringList CefWebviewLogica::scriptsDeDocumento() const
{
    // The channel first, as the others send on it: from the first moment of every document, so
    // the page's own calls made while it loads are not lost.
    return QStringList { PaginaScripts::canal() } + scriptsDeCarga();
}

QStringList CefWebviewLogica::scriptsDeCarga() const
{
    QStringList scripts { PaginaScripts::portapapeles(), PaginaScripts::scriptImpresionCef() };
    if (m_intercepta)
        scripts.append(
            PaginaScripts::scriptCef(BuildSettings::platformDomain(), origenPlataforma()));
    else // a window the page asked for keeps no hold on the platform's page that opened it
        scripts.append(PaginaScripts::sinOpener());
    scripts.append(ArchivosPagina::scriptDePagina());
    // The browser offers no badge of its own; the main view's pages get the program's.
    if (m_intercepta)
        scripts.append(InsigniaPagina::script());
    return scripts;
}

void CefWebviewLogica::paginaCambiada(const QUrl &url)
{
    // The navigation on its way has committed (or a page changed its address in place).
    m_destino.clear();
    if (m_pagina != url) {
        m_pagina = url;
        m_navegador->setPagina(url);
        Q_EMIT paginaChanged();
    }
    actualizarPortapapeles();
}

void CefWebviewLogica::actualizarPortapapeles()
{
    using PoliticaPagina::Poder;
    PoliticaPagina::Pagina destino = paginaActual();
    destino.origen = m_destino;
    // The setting reaches the page's process a moment after the browser changes it: the page on
    // its way must not find the right of the one it replaces.
    const bool permitido = PoliticaPagina::permite(Poder::Portapapeles, paginaActual())
        && (m_destino.isEmpty() || PoliticaPagina::permite(Poder::Portapapeles, destino));
    if (m_portapapeles == permitido)
        return;
    m_portapapeles = permitido;
    Q_EMIT portapapelesChanged();
}

void CefWebviewLogica::iniciar(const QString &urlInicial)
{
    if (m_iniciada || m_desechada)
        return;
    m_iniciada = true;
    BrowserComponent *component = BrowserComponent::instance();
    // The page scripts are in from each document's creation and may send at once: the
    // channels are there before the first page, not only from its load end.
    component->registrarCanales(m_navegador, canales());
    if (!component->initialise(userAgent()))
        return;
    // Failures leave the view creating; nothing is reported.
    component->crear(m_navegador, urlInicial, [](bool) {});
}

void CefWebviewLogica::prepararScripts()
{
    if (m_desechada)
        return;
    // A load has ended: a navigation that never committed (a download, a failure) is over.
    if (!m_destino.isEmpty()) {
        m_destino.clear();
        actualizarPortapapeles();
    }
    BrowserComponent::instance()->registrarCanales(m_navegador, canales());
    siguientePaso(scriptsDeCarga());
}

void CefWebviewLogica::siguientePaso(QStringList pendientes)
{
    if (pendientes.isEmpty() || m_desechada)
        return;
    const QString script = pendientes.takeFirst();
    if (script.isEmpty())
        return; // a missing resource ends this load's steps
    QPointer<CefWebviewLogica> self(this);
    BrowserComponent::instance()->ejecutarScript(
        m_navegador, script, [self, pendientes](bool aceptado) {
            if (self && aceptado)
                self->siguientePaso(pendientes);
        });
}

void CefWebviewLogica::recargar()
{
    BrowserComponent::instance()->reload(m_navegador);
}

CefWebviewLogica::Recarga CefWebviewLogica::recargaPorTecla(
    int tecla, Qt::KeyboardModifiers modificadores)
{
    const Qt::KeyboardModifiers mods = modificadores & ~Qt::KeypadModifier;
    if (tecla == Qt::Key_F5) {
        if (mods == Qt::NoModifier)
            return Recarga::Normal;
        if (mods == Qt::ShiftModifier || mods == Qt::ControlModifier)
            return Recarga::SinCache;
    } else if (tecla == Qt::Key_R) {
        if (mods == Qt::ControlModifier)
            return Recarga::Normal;
        if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
            return Recarga::SinCache;
    }
    return Recarga::Ninguna;
}

bool CefWebviewLogica::esExterna(const QUrl &url)
{
    // What Chromium loads itself, its own pages and the PDF viewer included.
    static const QSet<QString> propios { QStringLiteral("http"), QStringLiteral("https"),
        QStringLiteral("about"), QStringLiteral("data"), QStringLiteral("blob"),
        QStringLiteral("javascript"), QStringLiteral("file"), QStringLiteral("filesystem"),
        QStringLiteral("ws"), QStringLiteral("wss"), QStringLiteral("chrome"),
        QStringLiteral("chrome-error"), QStringLiteral("chrome-extension"),
        QStringLiteral("devtools"), QStringLiteral("view-source"), QStringLiteral("qrc") };
    return url.isValid() && !url.scheme().isEmpty() && !propios.contains(url.scheme());
}

bool CefWebviewLogica::esLanzable(const QUrl &url)
{
    static const QSet<QString> lanzables { QStringLiteral("mailto"), QStringLiteral("tel"),
        QStringLiteral("sms") };
    return esExterna(url) && lanzables.contains(url.scheme());
}

bool CefWebviewLogica::teclaSinManejar(int tecla, int modificadores)
{
    const Recarga recarga = recargaPorTecla(tecla, Qt::KeyboardModifiers(modificadores));
    if (recarga == Recarga::Ninguna || m_desechada)
        return false;
    atajoRecarga(recarga == Recarga::SinCache);
    return true;
}

void CefWebviewLogica::atajoRecarga(bool sinCache)
{
    if (m_desechada)
        return;
    if (m_detenida->visible())
        m_detenida->recargar();
    else if (m_aviso->visible())
        m_aviso->reintentar();
    else if (m_sinRespuesta->visible() || m_sinRespuesta->atascada())
        terminarYRecargar();
    else
        Q_EMIT recargaPorTeclaPedida(sinCache);
}

void CefWebviewLogica::terminarYRecargar()
{
    if (m_desechada)
        return;
    // A reload would be handed to the very process that is stuck: it is ended first, and its
    // end loads the page again.
    setProcesoPagina(0);
    Q_EMIT procesoPedido();
    if (m_procesoPagina > 0 && finProceso()->terminar(m_procesoPagina)) {
        m_detenida->finPedido();
        m_sinRespuesta->procesoTerminado();
        return;
    }
    qCWarning(lcNavegador) << "the page's process" << m_procesoPagina
                           << "could not be ended; reloading it";
    Q_EMIT recargaPorTeclaPedida(false);
}

void CefWebviewLogica::ventanaNueva(const QUrl &url, QObject *solicitud)
{
    if (m_desechada)
        return;
    const QString direccion = direccionVentana(url.toString(QUrl::FullyEncoded));
    if (direccion.isEmpty())
        return;
    // The pop-up for the address is made while the signal runs (unless the editor's sign-in
    // makes it wait, and then the address alone is opened, as for any link). Only the main
    // view's request is handed over: an opening in the pop-up's page replaces the very view
    // that asked, and a window adopted from a view being destroyed crashes the browser.
    SolicitudPendiente &pendiente = solicitudPendiente();
    pendiente = { m_intercepta ? solicitud : nullptr, direccion };
    const auto soltar = qScopeGuard([&pendiente] { pendiente = {}; });
    // The browser does not say which document asked: a frame of anyone's, for all the view
    // knows, so the policy hears of no origin and the editor is not signed in for it.
    Q_EMIT ventana(direccion,
        PoliticaPagina::permite(PoliticaPagina::Poder::SesionEditor, documentoSinNombre()));
}

QObject *CefWebviewLogica::tomarSolicitud()
{
    SolicitudPendiente &pendiente = solicitudPendiente();
    if (m_intercepta || m_desechada || !pendiente.solicitud
        || pendiente.direccion != m_navegador->direccion())
        return nullptr;
    QObject *solicitud = pendiente.solicitud;
    pendiente = {};
    // The browser owns it: QML must not take a returned object without a parent as its own.
    QQmlEngine::setObjectOwnership(solicitud, QQmlEngine::CppOwnership);
    return solicitud;
}

bool CefWebviewLogica::navegacionPedida(const QUrl &url, bool principal)
{
    if (abrirExterna(url, !principal))
        return true;
    if (principal && !m_desechada) {
        m_destino = url;
        actualizarPortapapeles();
    }
    return false;
}

bool CefWebviewLogica::abrirExterna(const QUrl &url, bool marco)
{
    if (!esExterna(url))
        return false;
    // The scheme alone in the log: the rest of the address may carry a user's data.
    if (!esLanzable(url)) {
        qCWarning(lcNavegador) << "refused to hand an address to the desktop, scheme"
                               << url.scheme();
        return true;
    }
    const PoliticaPagina::Pagina quien = marco ? documentoSinNombre() : paginaActual();
    if (!PoliticaPagina::permite(PoliticaPagina::Poder::AperturaExterna, quien)) {
        qCInfo(lcNavegador) << "refused a" << url.scheme()
                            << "address no user action asked for, or from a frame";
        return true;
    }
    // A page the user just clicked may still hand on one after another: one at a time, as
    // the desktop's program for it takes a moment to come up.
    static std::optional<qint64> ultimaApertura;
    const qint64 ahora = relojMonotono();
    if (ultimaApertura && ahora - *ultimaApertura < kEntreAperturasExternasMs) {
        qCInfo(lcNavegador) << "refused a" << url.scheme() << "address right after another";
        return true;
    }
    ExternalBrowser *lanzador = Services::externalBrowser();
    if (!m_desechada && lanzador) {
        ultimaApertura = ahora;
        lanzador->open(url);
    }
    return true;
}

void CefWebviewLogica::impresionDelNavegador(const QUrl &actual, QObject *vista)
{
    if (m_desechada)
        return;
    // A page without a web address has nothing another program could open: the engine renders
    // it here.
    if (vista && !VentanasOcultas::esDireccionWeb(actual)) {
        imprimirVista(vista, false);
        return;
    }
    QJsonObject mensaje;
    mensaje.insert(QStringLiteral("tipo"), QStringLiteral("pagina"));
    mensaje.insert(QStringLiteral("url"), actual.toString(QUrl::FullyEncoded));
    // QJsonObject orders keys alphabetically, which puts "tipo" before "url" as the page does.
    imprimir(QJsonDocument(mensaje).toJson(QJsonDocument::Compact));
}

void CefWebviewLogica::atajoImpresion()
{
    if (m_desechada)
        return;
    BrowserComponent::instance()->ejecutarScript(
        m_navegador, PaginaScripts::atajoImpresion(), [](bool) {});
}

void CefWebviewLogica::procesoTerminado(int estado, int codigo, const QUrl &actual)
{
    if (m_desechada)
        return;
    m_sinRespuesta->procesoTerminado();
    // A process that ends before the first page was committed leaves the view without an
    // address: the page it was making is the one it was created at.
    m_detenida->procesoTerminado(
        estado, codigo, actual.isEmpty() ? QUrl(m_navegador->direccion()) : actual);
}

void CefWebviewLogica::desechar()
{
    if (m_desechada)
        return;
    m_desechada = true;
    m_sinRespuesta->setVigilar(false);
    BrowserComponent *component = BrowserComponent::instance();
    component->close(m_navegador);
    if (m_intercepta)
        component->quit();
}

void CefWebviewLogica::alMensaje(const QString &nombre, QByteArray mensaje)
{
    if (m_desechada)
        return;
    if (nombre == kCanalImprimir) {
        imprimir(std::move(mensaje));
    } else if (nombre == kCanalVentana && m_intercepta
        && PoliticaPagina::permite(PoliticaPagina::Poder::Ventana, paginaActual())) {
        // Only the platform's own pages open the pop-up: a site the main view was taken to
        // (a redirect, a sign-in elsewhere) cannot put pages over the program.
        const QString direccion = direccionVentana(QString::fromUtf8(mensaje));
        if (!direccion.isEmpty())
            Q_EMIT ventana(direccion,
                PoliticaPagina::permite(PoliticaPagina::Poder::SesionEditor, paginaActual()));
    } else if (nombre == InsigniaPagina::kCanal) {
        InsigniaPagina::recibir(mensaje, paginaActual());
    }
}

namespace {

// The print script's first word of every print, sent as it starts.
constexpr QByteArrayView kInicioImpresion("{\"tipo\":\"inicio\"}");
// The first bytes of a request to print one of the page's hidden windows, by its number.
constexpr QByteArrayView kImpresionVentana("{\"tipo\":\"ventana\",");
// Such a request is short: a longer message is not one.
constexpr qsizetype kMaximoImpresionVentana = 128;
// How long that word keeps a user's action for the print it started.
constexpr qint64 kVigenciaInicioMs = 60000;

} // namespace

PoliticaPagina::Pagina CefWebviewLogica::paginaImpresion(bool oculta)
{
    PoliticaPagina::Pagina pagina = paginaActual();
    if (oculta)
        pagina.vista = PoliticaPagina::Vista::Oculta;
    const std::optional<qint64> inicio = std::exchange(m_inicioPedido, std::nullopt);
    if (inicio && relojMonotono() - *inicio <= kVigenciaInicioMs)
        pagina.accionReciente = true;
    return pagina;
}

void CefWebviewLogica::imprimir(QByteArray mensaje)
{
    if (QByteArrayView(mensaje) == kInicioImpresion) {
        if (AccionUsuario::reciente())
            m_inicioPedido = relojMonotono();
        return;
    }
    if (mensaje.size() <= kMaximoImpresionVentana
        && QByteArrayView(mensaje).startsWith(kImpresionVentana)) {
        imprimirVentanaOculta(QJsonDocument::fromJson(mensaje).object());
        return;
    }
    // Every view, main or pop-up, prints through the same bridge; its dialog opens over the
    // view's own window.
    if (m_puente)
        m_puente->imprimir(std::move(mensaje), m_ventanaVista, paginaImpresion());
}

void CefWebviewLogica::imprimirVentanaOculta(const QJsonObject &peticion)
{
    QObject *vista
        = m_ocultas ? m_ocultas->vista(peticion.value(QStringLiteral("vista")).toInt()) : nullptr;
    if (!vista) {
        // The window has gone, or was never one of this page's: the user hears it.
        if (m_puente)
            m_puente->mensajeRechazado();
        return;
    }
    imprimirVista(vista, true);
    // A window its page closed while its print waited closes once rendered (or at once, when
    // nothing is rendered).
    if (peticion.value(QStringLiteral("cerrar")).toBool())
        m_ocultas->cerrar(vista);
}

void CefWebviewLogica::imprimirVista(QObject *vista, bool oculta)
{
    if (m_desechada || !m_puente || !vista)
        return;
    const PoliticaPagina::Pagina pagina = paginaImpresion(oculta);
    QPointer<VentanasOcultas> ocultas(m_ocultas);
    QPointer<QObject> cual(vista);
    m_puente->imprimirRenderizado(
        m_ventanaVista, pagina, [ocultas, cual](PuenteImpresion::Renderizado fin) {
            if (ocultas && cual)
                ocultas->renderizar(cual, std::move(fin));
            else
                fin(std::nullopt);
        });
}
