// SPDX-License-Identifier: MIT
#pragma once

#include "core/fuente_red.h"
#include "web/popup/host_mostrado.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

// Waits before the next try; one wait at a time.
class Temporizador {
public:
    virtual ~Temporizador() = default;
    // Calls `alVencer` once after `plazo`; starting again replaces the pending wait.
    virtual void iniciar(std::chrono::milliseconds plazo, std::function<void()> alVencer) = 0;
    virtual void detener() = 0;
};

// The real wait: a single-shot QTimer.
class TemporizadorQt final : public Temporizador {
public:
    TemporizadorQt();
    void iniciar(std::chrono::milliseconds plazo, std::function<void()> alVencer) override;
    void detener() override;

private:
    QTimer m_timer;
    std::function<void()> m_alVencer;
};

// The notice over a page that could not be loaded for a network reason, and the tries that
// follow it: after 5, 10, 20 and 40 seconds, then every minute, and at once when the network
// comes back. Each try is a normal load of the address that failed; a load that succeeds ends
// the notice. The platform's own HTTP error pages are pages like any other.
class AvisoConexion : public QObject {
    Q_OBJECT
    /// @brief Whether the notice shows over the page.
    Q_PROPERTY(bool visible READ visible NOTIFY cambiado)
    /// @brief The connection was refused as not secure (certificate or TLS failure).
    Q_PROPERTY(bool inseguro READ inseguro NOTIFY cambiado)
    /// @brief Host of the address that could not be loaded.
    Q_PROPERTY(QString host READ host NOTIFY cambiado)
    /// @brief The address every try loads again.
    Q_PROPERTY(QUrl direccion READ direccion NOTIFY cambiado)

public:
    enum class Causa { Ninguna, Red, Certificado };

    // Why a load failed, from the browser's error domain (QWebEngineLoadingInfo::ErrorDomain)
    // and its error code. Aborted loads, blocked requests and HTTP answers are no cause.
    [[nodiscard]] static Causa causa(int dominio, int codigo);
    // Whether a failed load is a page the server answered (an HTTP status of 400 or more, in
    // its own domain or in the HTTP one), which ends the notice as a load that succeeded does.
    [[nodiscard]] static bool respondida(int dominio, int codigo);
    // The wait before the next try, after `hechos` tries since the first failure.
    [[nodiscard]] static std::chrono::milliseconds plazo(int hechos);

    // `red` answers the system's network reports when asked; it is asked on the first failed
    // load only, since making it loads the system's network monitor, which a start that goes
    // well does not need.
    AvisoConexion(std::unique_ptr<Temporizador> temporizador, std::function<FuenteRed *()> red,
        QObject *parent = nullptr);

    [[nodiscard]] bool visible() const { return m_causa != Causa::Ninguna; }
    [[nodiscard]] bool inseguro() const { return m_causa == Causa::Certificado; }
    // As the program names a site to the user: never a look-alike of another.
    [[nodiscard]] QString host() const { return HostMostrado::host(m_direccion); }
    [[nodiscard]] QUrl direccion() const { return m_direccion; }

    // Reports of the view's main frame.
    Q_INVOKABLE void cargaFallida(const QUrl &url, int dominio, int codigo);
    Q_INVOKABLE void cargaLograda();
    // Tries now (the notice's button, a reload key); nothing while no notice shows.
    Q_INVOKABLE void reintentar();

Q_SIGNALS:
    void cambiado();
    // Load this address, as a normal load.
    void cargar(const QUrl &url);

private:
    std::unique_ptr<Temporizador> m_temporizador;
    std::function<FuenteRed *()> m_red;
    Causa m_causa = Causa::Ninguna;
    QUrl m_direccion;
    int m_hechos = 0;
    // The last failure written to the log, so that the tries that repeat it are not.
    QUrl m_ultimoFallo;
    int m_ultimoCodigo = 0;
};
