// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// What a view does when the process that draws its page ends: the page is loaded again by itself
// once; a second end within a minute shows the program's notice instead, whose button loads the
// page, so a page that keeps failing never loops. A normal end (the view closed) is no failure.
class AvisoPaginaDetenida : public QObject {
    Q_OBJECT
    /// @brief Whether the notice shows over the page.
    Q_PROPERTY(bool visible READ visible NOTIFY cambiado)
    /// @brief The address the notice's button loads.
    Q_PROPERTY(QUrl direccion READ direccion NOTIFY cambiado)

public:
    // The browser's own statuses (WebEngineView.RenderProcessTerminationStatus), same values.
    enum class Fin { Normal = 0, Anormal = 1, Fallo = 2, Matado = 3 };
    Q_ENUM(Fin)

    // Within this time of the last end, another end shows the notice.
    static constexpr qint64 kVentanaMs = 60 * 1000;

    // `relojMs` answers a monotonic time in milliseconds.
    explicit AvisoPaginaDetenida(std::function<qint64()> relojMs, QObject *parent = nullptr);

    [[nodiscard]] bool visible() const { return m_visible; }
    [[nodiscard]] QUrl direccion() const { return m_direccion; }

    // The page's process ended with this status and exit code while the view showed `url`.
    Q_INVOKABLE void procesoTerminado(int estado, int codigo, const QUrl &url);
    // The notice's button (or a reload key over it): loads the page now; nothing while no notice
    // shows.
    Q_INVOKABLE void recargar();
    // The program has just ended the page's process itself (the page did not answer): that end
    // loads the page again at once and is no failure.
    void finPedido() { m_finPedido = true; }

    // The status as the support log names it.
    [[nodiscard]] static QString nombreFin(int estado);

Q_SIGNALS:
    void cambiado();
    // Load this address, as a normal load.
    void cargar(const QUrl &url);

private:
    std::function<qint64()> m_relojMs;
    bool m_visible = false;
    QUrl m_direccion;
    bool m_huboFin = false;
    bool m_finPedido = false;
    qint64 m_ultimoFin = 0;
};
