// SPDX-License-Identifier: MIT
#include "welcome_overlay.h"

#include "core/services.h"
#include "i18n/traducciones_provider.h"

#include <QTimer>
#include <QVariantMap>

namespace {

// Backs the first-run welcome: reads and writes the stored "seen" flag, supplies the view's
// colours, languages and benefits, and passes a language choice on to the translations provider.
// The theme flag picks between two sets of colours, while those built on the accent stay the same
// in both. Starting runs from empezar through marcarVista to the cerrar signal, which is emitted
// only after a successful write.
const QColor kAcento(QRgb(0x2563EB));

QColor conOpacidad(QColor c, double opacidad)
{
    // The colour came in by value, so the shared accent constant is not altered.
    c.setAlphaF(float(opacidad));
    return c;
}

} // namespace

WelcomeOverlay::WelcomeOverlay(QObject *parent)
    : QObject(parent)
{
}

bool WelcomeOverlay::pendiente()
{
    PreferencesStore *prefs = Services::preferences();
    // With no store there is no record of an earlier showing, so the welcome counts as due.
    if (!prefs)
        return true;
    const PrefRead<bool> shown = prefs->flag(PrefKeys::welcomeShown);
    return !(shown.present() && shown.value);
}

bool WelcomeOverlay::marcarVista()
{
    PreferencesStore *prefs = Services::preferences();
    return prefs && prefs->setFlag(PrefKeys::welcomeShown, true);
}

QString WelcomeOverlay::nombreIdioma(const QString &codigo)
{
    if (codigo == QLatin1String("es"))
        return QStringLiteral("Español");
    if (codigo == QLatin1String("en"))
        return QStringLiteral("English");
    if (codigo == QLatin1String("it"))
        return QStringLiteral("Italiano");
    return codigo;
}

TraduccionesProvider *WelcomeOverlay::traducciones() const
{
    return m_traducciones.data();
}

void WelcomeOverlay::setTraducciones(TraduccionesProvider *traducciones)
{
    // The member is a QPointer: it turns null by itself when the provider is destroyed, and
    // traduccionesChanged is not emitted for that.
    if (m_traducciones == traducciones)
        return;
    m_traducciones = traducciones;
    Q_EMIT traduccionesChanged();
}

void WelcomeOverlay::setOscuro(bool oscuro)
{
    if (m_oscuro == oscuro)
        return;
    m_oscuro = oscuro;
    Q_EMIT oscuroChanged();
}

QColor WelcomeOverlay::fondo() const
{
    // QColor ignores the alpha bits of a QRgb, so these values without them still come out opaque.
    return m_oscuro ? QColor(QRgb(0x0F172A)) : QColor(QRgb(0xF8FAFC));
}

QColor WelcomeOverlay::textoPrincipal() const
{
    return m_oscuro ? QColor(Qt::white) : QColor(QRgb(0x1E293B));
}

QColor WelcomeOverlay::textoSecundario() const
{
    return m_oscuro ? QColor(QRgb(0xBDBDBD)) : QColor(QRgb(0x64748B));
}

QColor WelcomeOverlay::bordeTenue() const
{
    return m_oscuro ? conOpacidad(Qt::white, 0.24) : conOpacidad(Qt::black, 0.12);
}

QColor WelcomeOverlay::acento() const
{
    return kAcento;
}

QColor WelcomeOverlay::fondoSeleccion() const
{
    return conOpacidad(kAcento, 0.14);
}

QColor WelcomeOverlay::fondoSinSeleccion() const
{
    // The accent's own hue at zero opacity, so the 200 ms fade does not pass through grey.
    return conOpacidad(kAcento, 0.0);
}

QColor WelcomeOverlay::fondoIcono() const
{
    return conOpacidad(kAcento, 0.12);
}

QStringList WelcomeOverlay::idiomas() const
{
    return {QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("it")};
}

QVariantList WelcomeOverlay::puntos() const
{
    const auto punto = [](const char *clave, const char *icono) {
        // The keys "clave" and "icono" are what the view reads from each entry, so renaming one
        // here means changing the view as well.
        return QVariantMap{{QStringLiteral("clave"), QString::fromLatin1(clave)},
                           {QStringLiteral("icono"), QString::fromLatin1(icono)}};
    };
    return {punto("bienvenida_punto_1", "icono_edificio.svg"),
            punto("bienvenida_punto_2", "icono_recibo.svg"),
            punto("bienvenida_punto_3", "icono_sincronizar.svg")};
}

void WelcomeOverlay::elegirIdioma(const QString &codigo)
{
    // Without a provider, or after it has been destroyed, a tap does nothing.
    if (!m_traducciones || codigo == m_traducciones->idioma())
        return;
    m_traducciones->setIdioma(codigo);
}

void WelcomeOverlay::empezar()
{
    // Presses that arrive between the write and the queued close are dropped, so one start cannot
    // emit cerrar twice.
    if (m_guardando)
        return;
    setGuardando(true);
    // The write happens now and its result travels in the lambda; only the reaction to it waits.
    const bool escrito = marcarVista();
    // The close is handed over on the next turn of the loop: closing from inside the button's
    // own click would remove the button while it still handles that click. An overlay that has
    // gone by then takes its pending close with it.
    QTimer::singleShot(0, this, [this, escrito] {
        // Cleared on success and failure alike, and before cerrar, whose handlers may remove this
        // object.
        setGuardando(false);
        if (escrito)
            Q_EMIT cerrar();
    });
}

void WelcomeOverlay::setGuardando(bool guardando)
{
    if (m_guardando == guardando)
        return;
    m_guardando = guardando;
    Q_EMIT guardandoChanged();
}
