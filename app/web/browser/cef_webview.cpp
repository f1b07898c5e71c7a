// SPDX-License-Identifier: MIT
#include "cef_webview.h"

#include "core/build_settings.h"
#include "web/browser/mensaje_ventana.h"
#include "web/browser/page_scripts.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kCanalImprimir = QStringLiteral("vecinaraImprimir");
const QString kCanalVentana = QStringLiteral("vecinaraVentana");

} // namespace

CefWebviewLogica::CefWebviewLogica(QObject *parent)
    : QObject(parent)
    , m_navegador(BrowserComponent::instance()->nuevoNavegador(this))
{
    connect(m_navegador, &Navegador::cargaTerminada, this, &CefWebviewLogica::prepararScripts);
    connect(m_navegador, &Navegador::mensajeCanal, this, &CefWebviewLogica::alMensaje);
}

CefWebviewLogica::~CefWebviewLogica()
{
    desechar();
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

QStringList CefWebviewLogica::canales() const
{
    QStringList result{kCanalImprimir};
    if (m_intercepta)
        result.append(kCanalVentana);
    return result;
}

void CefWebviewLogica::iniciar(const QString &urlInicial)
{
    if (m_iniciada || m_desechada)
        return;
    m_iniciada = true;
    BrowserComponent *component = BrowserComponent::instance();
    if (!component->initialise(userAgent()))
        return;
    // Failures leave the view creating; nothing is reported.
    component->crear(m_navegador, urlInicial, [](bool) {});
}

void CefWebviewLogica::prepararScripts()
{
    if (m_desechada)
        return;
    BrowserComponent::instance()->registrarCanales(m_navegador, canales());
    QStringList scripts{PaginaScripts::portapapeles(), PaginaScripts::scriptImpresionCef()};
    if (m_intercepta)
        scripts.append(PaginaScripts::scriptCef(BuildSettings::platformDomain()));
    siguientePaso(scripts);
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

void CefWebviewLogica::impresionDelNavegador(const QUrl &actual)
{
    if (m_desechada)
        return;
    QJsonObject mensaje;
    mensaje.insert(QStringLiteral("tipo"), QStringLiteral("pagina"));
    mensaje.insert(QStringLiteral("url"), actual.toString(QUrl::FullyEncoded));
    // QJsonObject orders keys alphabetically, which puts "tipo" before "url" as the page does.
    Q_EMIT mensajeImpresion(QString::fromUtf8(QJsonDocument(mensaje).toJson(QJsonDocument::Compact)));
}

void CefWebviewLogica::atajoImpresion()
{
    if (m_desechada)
        return;
    BrowserComponent::instance()->ejecutarScript(m_navegador, PaginaScripts::atajoImpresion(),
                                                 [](bool) {});
}

void CefWebviewLogica::desechar()
{
    if (m_desechada)
        return;
    m_desechada = true;
    BrowserComponent *component = BrowserComponent::instance();
    component->close(m_navegador);
    if (m_intercepta)
        component->quit();
}

void CefWebviewLogica::alMensaje(const QString &nombre, const QString &texto)
{
    if (m_desechada)
        return;
    if (nombre == kCanalImprimir) {
        Q_EMIT mensajeImpresion(texto);
    } else if (nombre == kCanalVentana && m_intercepta) {
        const QString direccion = direccionVentana(texto);
        if (!direccion.isEmpty())
            Q_EMIT ventana(direccion);
    }
}
