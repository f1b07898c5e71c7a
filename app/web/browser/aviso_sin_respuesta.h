// SPDX-License-Identifier: MIT
#pragma once

#include "web/browser/aviso_conexion.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// A page that no longer answers: its script runs on without ever yielding (a loop that never
// ends), so nothing in it moves and no key reaches it. Every second, while the view watches it,
// the page is asked for a sign of life through the program's page channel; a page that has given
// one and then gives none for kPlazoMs gets the notice, as a browser's "page unresponsive", whose
// button ends the process that runs it and loads the page again. A sign that comes in the end
// takes the notice away. A document that has never answered (an error page, a PDF) is not judged.
class AvisoSinRespuesta : public QObject {
    Q_OBJECT
    /// @brief Whether the notice shows over the page.
    Q_PROPERTY(bool visible READ visible NOTIFY cambiado)

public:
    // Silent this long, the page gets the notice.
    static constexpr qint64 kPlazoMs = 10'000;
    // Silent this long, a reload key ends the page's process rather than ask a page that cannot
    // hear it.
    static constexpr qint64 kAtascoMs = 2'000;
    // How often the page is asked.
    static constexpr std::chrono::milliseconds kIntervalo { 1000 };

    // `relojMs` answers a monotonic time in milliseconds; `temporizador` paces the questions.
    AvisoSinRespuesta(std::function<qint64()> relojMs, std::unique_ptr<Temporizador> temporizador,
        QObject *parent = nullptr);

    [[nodiscard]] bool visible() const { return m_visible; }
    // Whether the page has answered before and has now been silent for kAtascoMs or more.
    [[nodiscard]] bool atascada() const;

    // Whether to watch: the view shows a page, and nothing of the program holds its script (a
    // script dialog stops it until answered). The time unwatched does not count.
    void setVigilar(bool vigilar);
    // A sign of life from the page.
    void senal();
    // A new document finished loading: it is asked at once, and judged once it has answered.
    void cargaTerminada();
    // The process that ran the page ended: there is nothing to wait for.
    void procesoTerminado();
    // The notice's button: the page is loaded again, its process ended first.
    Q_INVOKABLE void recargar();

Q_SIGNALS:
    void cambiado();
    // Ask the page for a sign of life now.
    void sondeo();
    // End the page's process and load the page again.
    void recargaForzada();

private:
    void siguiente();
    void setVisible(bool visible);

    std::function<qint64()> m_relojMs;
    std::unique_ptr<Temporizador> m_temporizador;
    bool m_vigilar = false;
    // The current document has answered at least once.
    bool m_armada = false;
    // The last sign of life, or the moment watching (re)started.
    qint64 m_ultimaSenal = 0;
    bool m_visible = false;
};
