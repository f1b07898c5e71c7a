// SPDX-License-Identifier: MIT
#include "aviso_sin_respuesta.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcSinRespuesta, "vecinara.web")

} // namespace

AvisoSinRespuesta::AvisoSinRespuesta(
    std::function<qint64()> relojMs, std::unique_ptr<Temporizador> temporizador, QObject *parent)
    : QObject(parent)
    , m_relojMs(std::move(relojMs))
    , m_temporizador(std::move(temporizador))
{
}

bool AvisoSinRespuesta::atascada() const
{
    // Independent of whether the notice shows; a page that has not answered since its load is
    // never reported here.
    return m_vigilar && m_armada && m_relojMs() - m_ultimaSenal >= kAtascoMs;
}

void AvisoSinRespuesta::setVigilar(bool vigilar)
{
    if (m_vigilar == vigilar)
        return;
    m_vigilar = vigilar;
    // Stopping leaves the notice and m_armada as they are; only the probing ends.
    if (!vigilar) {
        m_temporizador->detener();
        return;
    }
    // Time spent unwatched must not count as silence, or a page still armed from before could get
    // the notice at the first wait.
    m_ultimaSenal = m_relojMs();
    Q_EMIT sondeo();
    siguiente();
}

void AvisoSinRespuesta::senal()
{
    m_armada = true;
    m_ultimaSenal = m_relojMs();
    if (m_visible)
        qCWarning(lcSinRespuesta) << "the page answers again";
    setVisible(false);
}

void AvisoSinRespuesta::cargaTerminada()
{
    // Silence counts only once the new page has answered a first time, which senal records.
    m_armada = false;
    m_ultimaSenal = m_relojMs();
    setVisible(false);
    // Asked at once: a page that hangs right after its load has answered this first.
    if (m_vigilar)
        Q_EMIT sondeo();
}

void AvisoSinRespuesta::procesoTerminado()
{
    m_armada = false;
    setVisible(false);
}

void AvisoSinRespuesta::recargar()
{
    if (!m_visible)
        return;
    setVisible(false);
    m_armada = false;
    // Emitted last, so whoever handles it finds the notice gone and the count disarmed.
    Q_EMIT recargaForzada();
}

void AvisoSinRespuesta::siguiente()
{
    // Each wait fires once, so the callback plans the next. Probing goes on under the notice,
    // which lets a late answer reach senal and hide it.
    m_temporizador->iniciar(kIntervalo, [this] {
        if (!m_vigilar)
            return;
        if (m_armada && !m_visible && m_relojMs() - m_ultimaSenal >= kPlazoMs) {
            qCWarning(lcSinRespuesta) << "the page has not answered for"
                                      << (m_relojMs() - m_ultimaSenal) << "ms - the notice shows";
            setVisible(true);
        }
        Q_EMIT sondeo();
        siguiente();
    });
}

void AvisoSinRespuesta::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT cambiado();
}
