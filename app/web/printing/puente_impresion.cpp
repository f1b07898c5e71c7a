// SPDX-License-Identifier: MIT
#include "puente_impresion.h"

#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "impresion.h"
#include "print_service.h"
#include "root/notice_service.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace {

Q_LOGGING_CATEGORY(lcPuente, "vecinara.printing")

// Only pages the user could open themselves: absolute web addresses, nothing that would run a
// local program or open a file through the desktop's handlers.
bool esDireccionWeb(const QUrl &url)
{
    return url.isValid() && !url.isRelative() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

int puerto(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// Same scheme, host and port; both web addresses.
bool mismoOrigen(const QUrl &a, const QUrl &b)
{
    return esDireccionWeb(a) && esDireccionWeb(b) && a.scheme() == b.scheme()
        && a.host() == b.host() && puerto(a) == puerto(b);
}

} // namespace

PuenteImpresion::PuenteImpresion(TraduccionesProvider *traducciones, QObject *parent)
    : QObject(parent)
    , m_traducciones(traducciones)
{
    m_reloj.start();
}

bool PuenteImpresion::esPdf(const QByteArray &bytes)
{
    return QByteArrayView(bytes).first(std::min(bytes.size(), kCabeceraPdf)).contains("%PDF-");
}

QWindow *PuenteImpresion::ventanaSuperior(QWindow *ventana)
{
    // A window embedded in another (the program's content inside the host's frame) cannot be
    // a dialog's transient parent: Qt refuses it, and the dialog would neither sit over the
    // program nor block it.
    while (ventana && ventana->parent())
        ventana = ventana->parent();
    return ventana;
}

qint64 PuenteImpresion::ahoraMs() const
{
    if (const Clock *reloj = Services::clock())
        return reloj->monotonicMs();
    return m_reloj.elapsed();
}

QString PuenteImpresion::origenDePausa(const QUrl &pagina)
{
    // A blob: page's origin is that of the address inside it.
    const QUrl url = pagina.scheme() == QLatin1String("blob") ? QUrl(pagina.path()) : pagina;
    return url
        .adjusted(
            QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString();
}

bool PuenteImpresion::fueraDePausa(const PoliticaPagina::Pagina &pagina) const
{
    if (PoliticaPagina::permite(PoliticaPagina::Poder::ImpresionSinPausa, pagina))
        return true;
    const auto pausa = m_pausas.constFind(origenDePausa(pagina.origen));
    if (pausa == m_pausas.constEnd() || ahoraMs() >= pausa->hasta)
        return true;
    qCInfo(lcPuente) << "an unasked print request waits its pause:" << pausa.key();
    return false;
}

void PuenteImpresion::anotarFin(const PoliticaPagina::Pagina &pagina, ResultadoImpresion resultado)
{
    // Every print cancelled or refused lengthens the pause, the user's own too: a page that
    // prints again by itself the moment the user cancels is what the pause is for. Only the
    // unasked requests wait it out.
    const QString origen = origenDePausa(pagina.origen);
    if (resultado == ResultadoImpresion::Enviado) {
        m_pausas.remove(origen);
        return;
    }
    Pausa &pausa = m_pausas[origen];
    pausa.seguidas = std::min(pausa.seguidas + 1, 16);
    const qint64 espera
        = std::min(kPausaMaximaMs, kPausaInicialMs << std::min(pausa.seguidas - 1, 10));
    pausa.hasta = ahoraMs() + espera;
}

void PuenteImpresion::imprimir(
    QByteArray mensaje, QWindow *ventana, const PoliticaPagina::Pagina &pagina)
{
    if (Impresion::demasiadoLargo(mensaje)) {
        mensajeRechazado();
        return;
    }
    const std::optional<Impresion> impresion = Impresion::desde(std::move(mensaje));
    if (!impresion || !fueraDePausa(pagina))
        return;
    if (impresion->pdf) {
        imprimirPdf(*impresion->pdf, ventana,
            [puente = QPointer<PuenteImpresion>(this), pagina](ResultadoImpresion r) {
                if (puente)
                    puente->anotarFin(pagina, r);
            });
        return;
    }
    if (impresion->pagina && !impresion->pagina->isEmpty())
        imprimirPagina(*impresion->pagina, pagina);
}

void PuenteImpresion::imprimirPagina(const QString &pagina, const PoliticaPagina::Pagina &quien)
{
    NoticeService *contexto = rootNavigatorKey().currentContext();
    const QUrl url(pagina, QUrl::StrictMode);
    // A page cannot be printed outside when its address means nothing there (a blob: or data:
    // document) or starts like a web address without being one (a "httpx:" scheme, a relative
    // text): the user hears it could not print.
    if (!pagina.startsWith(QLatin1String("http")) || !esDireccionWeb(url)) {
        avisar(contexto, QStringLiteral("imprimir_error"));
        return;
    }
    // Another origin's address is not the page's to print: a page may not open sites in the
    // user's browser through the program.
    if (!mismoOrigen(url, quien.origen))
        return;
    // A stranger's page opens the user's browser only when the user has just asked for it.
    if (!PoliticaPagina::permite(PoliticaPagina::Poder::ImpresionEnNavegador, quien)) {
        qCInfo(lcPuente) << "a page's unasked print was not opened in the browser:"
                         << origenDePausa(quien.origen);
        return;
    }
    // A page that asks again and again opens one tab now and then, not one per request.
    const qint64 ahora = ahoraMs();
    if (m_ultimaApertura && ahora - *m_ultimaApertura < kEntreAperturasMs)
        return;
    m_ultimaApertura = ahora;
    if (!imprimirEnNavegador(contexto, pagina))
        anotarFin(quien, ResultadoImpresion::Rechazado);
}

bool PuenteImpresion::imprimirRenderizado(QWindow *ventana, const PoliticaPagina::Pagina &pagina,
    const std::function<void(Renderizado)> &renderizar)
{
    QWindow *superior = ventanaSuperior(ventana);
    if (m_imprimiendo.contains(superior)) {
        qCInfo(lcPuente) << "a document to render was dropped: a print of its window is open";
        return false;
    }
    if (!fueraDePausa(pagina))
        return false;
    // The window counts as printing from now: rendering is the first part of its print.
    m_imprimiendo.append(superior);
    auto pendiente = std::make_shared<bool>(true);
    QPointer<PuenteImpresion> puente(this);
    QPointer<QWindow> sobre(ventana);
    auto terminar = [puente, pendiente, superior, sobre, pagina](std::optional<QByteArray> pdf) {
        if (!puente || !std::exchange(*pendiente, false))
            return;
        puente->m_imprimiendo.removeOne(superior);
        if (!pdf || pdf->isEmpty()) {
            qCWarning(lcPuente) << "a document could not be rendered for printing";
            puente->avisar(rootNavigatorKey().currentContext(), QStringLiteral("imprimir_error"));
            puente->anotarFin(pagina, ResultadoImpresion::Rechazado);
            return;
        }
        puente->imprimirPdf(*pdf, sobre, [puente, pagina](ResultadoImpresion r) {
            if (puente)
                puente->anotarFin(pagina, r);
        });
    };
    // A renderer that never answers must not keep the window from printing for ever.
    QTimer::singleShot(m_plazoRenderizadoMs, this, [terminar] { terminar(std::nullopt); });
    renderizar(terminar);
    return true;
}

void PuenteImpresion::mensajeRechazado()
{
    avisar(rootNavigatorKey().currentContext(), QStringLiteral("imprimir_error"));
}

void PuenteImpresion::imprimirPdf(const QByteArray &pdf, QWindow *ventana,
                                   std::function<void(ResultadoImpresion)> terminado)
{
    ventana = ventanaSuperior(ventana);
    if (m_imprimiendo.contains(ventana))
        return; // one dialog per window: the page's repeated requests add nothing
    // A login or error page fetched in the document's place, or any other bytes: the printer
    // would take them and drop the job without a word.
    if (!esPdf(pdf)) {
        avisar(rootNavigatorKey().currentContext(), QStringLiteral("imprimir_error"));
        if (terminado)
            terminado(ResultadoImpresion::Rechazado);
        return;
    }
    PrintService *servicio = Services::printService();
    if (!servicio) {
        qCWarning(lcPuente) << "a PDF could not be printed: no print service";
        avisar(rootNavigatorKey().currentContext(), QStringLiteral("imprimir_error"));
        if (terminado)
            terminado(ResultadoImpresion::Rechazado);
        return;
    }
    m_imprimiendo.append(ventana);
    servicio->imprimirPdf(pdf, nombreDocumento(), ventana,
        [puente = QPointer<PuenteImpresion>(this), ventana, terminado = std::move(terminado)](
            ResultadoImpresion resultado) {
            if (puente)
                puente->m_imprimiendo.removeOne(ventana);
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

bool PuenteImpresion::imprimirEnNavegador(NoticeService *contexto, const QString &url)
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
    return abierta;
}

void PuenteImpresion::avisar(NoticeService *contexto, const QString &clave)
{
    if (contexto)
        contexto->mostrar(m_traducciones ? m_traducciones->texto(clave) : QString());
}
