// SPDX-License-Identifier: MIT
#include "puente_impresion.h"

#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "impresion.h"
#include "print_service.h"
#include "root/notice_service.h"

#include <QLoggingCategory>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(lcPuente, "vecinara.printing")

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

void PuenteImpresion::imprimir(QByteArray mensaje, QWindow *ventana)
{
    const std::optional<Impresion> impresion = Impresion::desde(std::move(mensaje));
    if (!impresion)
        return;
    if (impresion->pdf) {
        imprimirPdf(*impresion->pdf, ventana);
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

void PuenteImpresion::imprimirPdf(const QByteArray &pdf, QWindow *ventana,
                                   std::function<void(ResultadoImpresion)> terminado)
{
    PrintService *servicio = Services::printService();
    if (!servicio) {
        qCWarning(lcPuente) << "a PDF could not be printed: no print service";
        avisar(rootNavigatorKey().currentContext(), QStringLiteral("imprimir_error"));
        if (terminado)
            terminado(ResultadoImpresion::Rechazado);
        return;
    }
    servicio->imprimirPdf(
        pdf, nombreDocumento(), ventana,
        [puente = QPointer<PuenteImpresion>(this), terminado = std::move(terminado)](
            ResultadoImpresion resultado) {
            // The screen shown when the job ends hears of a refusal; a bridge gone by then
            // (its engine closed) has nobody left to tell.
            if (resultado == ResultadoImpresion::Rechazado)
                qCWarning(lcPuente) << "the print job of a PDF was refused";
            if (resultado == ResultadoImpresion::Rechazado && puente)
                puente->avisar(rootNavigatorKey().currentContext(),
                               QStringLiteral("imprimir_error"));
            if (terminado)
                terminado(resultado);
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
    if (!abierta)
        qCWarning(lcPuente) << "a page to print could not be opened in the browser:"
                            << direccion
                                   .adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery
                                       | QUrl::RemoveFragment)
                                   .toString();
    avisar(aviso,
           abierta ? QStringLiteral("imprimir_navegador") : QStringLiteral("imprimir_error"));
}

void PuenteImpresion::avisar(NoticeService *contexto, const QString &clave)
{
    if (contexto)
        contexto->mostrar(m_traducciones ? m_traducciones->texto(clave) : QString());
}
