// SPDX-License-Identifier: MIT
#include "puente_impresion.h"

#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "impresion.h"
#include "print_service.h"
#include "root/notice_service.h"

#include <QUrl>

namespace {

// Only pages the user could open themselves: absolute web addresses, nothing that would run a
// local program or open a file through the desktop's handlers.
bool esDireccionWeb(const QUrl &url)
{
    return url.isValid() && !url.isRelative() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

PuenteImpresion::PuenteImpresion(TraduccionesProvider *traducciones, QObject *parent)
    : QObject(parent)
    , m_traducciones(traducciones)
{
}

void PuenteImpresion::imprimir(const QString &mensaje)
{
    const std::optional<Impresion> impresion = Impresion::desde(mensaje);
    if (!impresion)
        return;
    if (impresion->pdf) {
        imprimirPdf(*impresion->pdf);
        return;
    }
    if (!impresion->pagina || !impresion->pagina->startsWith(QLatin1String("http")))
        return;
    const QUrl url(*impresion->pagina, QUrl::StrictMode);
    // Anything else that merely starts with "http" (a "httpx:" scheme, a relative text) would
    // be handed to some other program: it is dropped like the other non-web addresses.
    if (url.isValid() && !esDireccionWeb(url))
        return;
    imprimirEnNavegador(rootNavigatorKey().currentContext(), *impresion->pagina);
}

void PuenteImpresion::imprimirPdf(const QByteArray &pdf, std::function<void()> terminado)
{
    PrintService *servicio = Services::printService();
    if (!servicio) {
        if (terminado)
            terminado();
        return;
    }
    servicio->imprimirPdf(pdf, nombreDocumento(), [terminado = std::move(terminado)](bool) {
        if (terminado)
            terminado();
    });
}

void PuenteImpresion::imprimirEnNavegador(NoticeService *contexto, const QString &url)
{
    QPointer<NoticeService> aviso(contexto);
    const QUrl direccion(url, QUrl::StrictMode);
    bool abierta = false;
    if (esDireccionWeb(direccion)) {
        ExternalBrowser *navegador = Services::externalBrowser();
        abierta = navegador && navegador->open(direccion);
    }
    if (!aviso)
        return;
    const QString clave = abierta ? QStringLiteral("imprimir_navegador") : QStringLiteral("imprimir_error");
    aviso->mostrar(m_traducciones ? m_traducciones->texto(clave) : QString());
}
