// SPDX-License-Identifier: MIT
#include "aviso_conexion.h"

#include <QLoggingCategory>
#include <QWebEngineLoadingInfo>

#include <algorithm>
#include <array>
#include <utility>

namespace {

using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(lcCarga, "vecinara.web")

// Chromium's code for a load that was cut short on purpose (a new navigation): no failure.
constexpr int kErrAborted = -3;

// Chromium's network error codes that the browser files outside the connection range.
constexpr int kErrTimedOut = -7;
constexpr int kErrNetworkChanged = -21;
constexpr int kErrEmptyResponse = -324;
// TLS failures inside the connection range: the connection is not secure either.
constexpr std::array kErroresTls{-107 /* SSL_PROTOCOL_ERROR */,
                                 -113 /* SSL_VERSION_OR_CIPHER_MISMATCH */,
                                 -117 /* BAD_SSL_CLIENT_AUTH_CERT */};

constexpr std::array kPlazos{5s, 10s, 20s, 40s, 60s};

} // namespace

TemporizadorQt::TemporizadorQt()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (auto alVencer = std::exchange(m_alVencer, nullptr))
            alVencer();
    });
}

void TemporizadorQt::iniciar(std::chrono::milliseconds plazo, std::function<void()> alVencer)
{
    m_alVencer = std::move(alVencer);
    m_timer.start(plazo);
}

void TemporizadorQt::detener()
{
    m_timer.stop();
    m_alVencer = nullptr;
}

AvisoConexion::Causa AvisoConexion::causa(int dominio, int codigo)
{
    switch (static_cast<QWebEngineLoadingInfo::ErrorDomain>(dominio)) {
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return Causa::Certificado;
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
        return std::find(kErroresTls.begin(), kErroresTls.end(), codigo) != kErroresTls.end()
            ? Causa::Certificado
            : Causa::Red;
    case QWebEngineLoadingInfo::DnsErrorDomain:
        return Causa::Red;
    case QWebEngineLoadingInfo::InternalErrorDomain:
        return codigo == kErrTimedOut || codigo == kErrNetworkChanged ? Causa::Red : Causa::Ninguna;
    case QWebEngineLoadingInfo::HttpErrorDomain:
        // A server that took the connection and closed it unanswered; HTTP statuses are pages.
        return codigo == kErrEmptyResponse ? Causa::Red : Causa::Ninguna;
    default:
        return Causa::Ninguna;
    }
}

std::chrono::milliseconds AvisoConexion::plazo(int hechos)
{
    return kPlazos[std::clamp<std::size_t>(std::size_t(std::max(hechos, 0)), 0, kPlazos.size() - 1)];
}

AvisoConexion::AvisoConexion(
    std::unique_ptr<Temporizador> temporizador, std::function<FuenteRed *()> red, QObject *parent)
    : QObject(parent)
    , m_temporizador(std::move(temporizador))
    , m_red(std::move(red))
{
}

bool AvisoConexion::respondida(int dominio, int codigo)
{
    switch (static_cast<QWebEngineLoadingInfo::ErrorDomain>(dominio)) {
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        return true;
    case QWebEngineLoadingInfo::HttpErrorDomain:
        // Chromium's own failures in this domain are negative network codes; an HTTP status is
        // a page the server sent.
        return codigo >= 100;
    default:
        return false;
    }
}

void AvisoConexion::cargaFallida(const QUrl &url, int dominio, int codigo)
{
    if (respondida(dominio, codigo)) {
        // The server is there and its page shows: whatever it says is the server's to say.
        cargaLograda();
        return;
    }
    // For support: each failure once, not each of the tries that repeat it.
    const QUrl donde
        = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (codigo != kErrAborted && (donde != m_ultimoFallo || codigo != m_ultimoCodigo)) {
        m_ultimoFallo = donde;
        m_ultimoCodigo = codigo;
        qCWarning(lcCarga).noquote() << "a page failed to load:" << donde.toString() << "error"
                                     << codigo << "in domain" << dominio;
    }
    const Causa nueva = causa(dominio, codigo);
    if (nueva == Causa::Ninguna || url.isEmpty())
        return;
    if (m_red) {
        // From now on a network that comes back is a reason to try at once.
        if (FuenteRed *red = std::exchange(m_red, nullptr)())
            connect(red, &FuenteRed::redDisponible, this, &AvisoConexion::reintentar);
    }
    if (m_direccion != url)
        m_hechos = 0; // another address failed: its own schedule from the start
    const bool cambia = m_causa != nueva || m_direccion != url;
    m_causa = nueva;
    m_direccion = url;
    if (cambia)
        Q_EMIT cambiado();
    m_temporizador->iniciar(plazo(m_hechos), [this] { reintentar(); });
}

void AvisoConexion::cargaLograda()
{
    m_ultimoFallo.clear();
    m_ultimoCodigo = 0;
    m_temporizador->detener();
    m_hechos = 0;
    if (m_causa == Causa::Ninguna)
        return;
    m_causa = Causa::Ninguna;
    m_direccion.clear();
    Q_EMIT cambiado();
}

void AvisoConexion::reintentar()
{
    if (!visible())
        return;
    ++m_hechos;
    // The next try is already planned, in case this load never reports (another navigation
    // cut it short); its failure plans it again from that moment.
    m_temporizador->iniciar(plazo(m_hechos), [this] { reintentar(); });
    Q_EMIT cargar(m_direccion);
}
