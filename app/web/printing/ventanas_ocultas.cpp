// SPDX-License-Identifier: MIT
#include "ventanas_ocultas.h"

#include <QFile>
#include <QLoggingCategory>

namespace {

// Keeps the books for windows a page opens without an address and for documents waiting to become
// PDFs, while the view does the actual work on request signals. A slot is taken with reservar()
// and given back with cerrada(). A render parks its callback under the view until renderizada(),
// cerrada() or the view's destruction takes it out, so whichever comes first answers it.
Q_LOGGING_CATEGORY(lcOcultas, "vecinara.printing")

} // namespace

VentanasOcultas::VentanasOcultas(QObject *parent)
    : QObject(parent)
{
}

QString VentanasOcultas::scriptPapel()
{
    QFile script(QStringLiteral(":/vecinara/scripts/papel.js"));
    return script.open(QIODevice::ReadOnly) ? QString::fromUtf8(script.readAll()) : QString();
}

bool VentanasOcultas::sinDireccion(const QUrl &url)
{
    // Chromium names a window opened with no address (or one it would not load) about:blank,
    // sometimes with a fragment.
    return url.isEmpty()
        || (url.scheme() == QLatin1String("about") && url.path() == QLatin1String("blank"));
}

bool VentanasOcultas::esDireccionWeb(const QUrl &url)
{
    return url.isValid()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void VentanasOcultas::activar()
{
    if (std::exchange(m_activa, true))
        return;
    Q_EMIT activaChanged();
}

bool VentanasOcultas::reservar()
{
    // With four windows open the fifth request is refused, and the count stays at 4.
    if (m_abiertas >= kMaximo) {
        qCInfo(lcOcultas) << "a page's window with no address was refused: it holds" << m_abiertas;
        return false;
    }
    activar();
    ++m_abiertas;
    Q_EMIT abiertasChanged();
    return true;
}

int VentanasOcultas::adoptada(QObject *vista)
{
    // Asking again for the same view gives its existing number; the first number given is 1.
    for (auto it = m_numeradas.cbegin(); it != m_numeradas.cend(); ++it) {
        if (it.value() == vista)
            return it.key();
    }
    m_numeradas.insert(++m_ultimoNumero, vista);
    return m_ultimoNumero;
}

QObject *VentanasOcultas::vista(int numero) const
{
    return m_numeradas.value(numero);
}

void VentanasOcultas::cerrada(QObject *vista)
{
    // Entries whose view has already been destroyed read as null and are swept out too.
    m_numeradas.removeIf([vista](const auto &par) { return !par.value() || par.value() == vista; });
    if (auto fin = m_pendientes.take(vista))
        fin(std::nullopt);
    // Keeps the count from going below zero.
    if (m_abiertas == 0)
        return;
    --m_abiertas;
    Q_EMIT abiertasChanged();
}

bool VentanasOcultas::renderizando(QObject *vista) const
{
    return m_pendientes.contains(vista);
}

void VentanasOcultas::renderizar(QObject *vista, PuenteImpresion::Renderizado fin)
{
    if (!vista || m_pendientes.contains(vista)) {
        fin(std::nullopt);
        return;
    }
    // Stored before the signal, since a directly connected view may answer at once.
    m_pendientes.insert(vista, std::move(fin));
    // A view that goes while it renders (the pop-up closed) ends its request.
    if (!std::exchange(m_vigiladas[vista], true))
        connect(vista, &QObject::destroyed, this, [this, vista] {
            m_vigiladas.remove(vista);
            if (auto resto = m_pendientes.take(vista))
                resto(std::nullopt);
        });
    activar();
    Q_EMIT renderizarPedido(vista);
}

void VentanasOcultas::renderizada(QObject *vista, const QByteArray &pdf)
{
    // Taking the callback out first makes a late or second answer do nothing.
    auto fin = m_pendientes.take(vista);
    if (!fin)
        return;
    if (pdf.isEmpty())
        fin(std::nullopt);
    else
        fin(pdf);
}

void VentanasOcultas::paginaDejada()
{
    // The count is left alone here; it falls as cerrada() reports each window.
    if (m_abiertas > 0)
        Q_EMIT cerrarTodasPedido();
}
