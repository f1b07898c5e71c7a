// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

class TraduccionesProvider;

// The first-run welcome: whether it is due, recording that it was seen, and the state its view
// shows (colours of the theme, languages offered, benefits) and acts on (language, start).
class VECINARA_CORE_EXPORT WelcomeOverlay : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("i18n/traducciones_provider.h")
    /// @brief The language holder that the selector reads and changes.
    Q_PROPERTY(TraduccionesProvider *traducciones READ traducciones WRITE setTraducciones NOTIFY
                   traduccionesChanged)
    /// @brief Whether the dark theme is in force; the colours below follow it.
    Q_PROPERTY(bool oscuro READ oscuro WRITE setOscuro NOTIFY oscuroChanged)
    /// @brief Opaque background of the whole overlay.
    Q_PROPERTY(QColor fondo READ fondo NOTIFY oscuroChanged)
    /// @brief Title and benefit texts.
    Q_PROPERTY(QColor textoPrincipal READ textoPrincipal NOTIFY oscuroChanged)
    /// @brief Subtitle, globe icon and unselected language labels.
    Q_PROPERTY(QColor textoSecundario READ textoSecundario NOTIFY oscuroChanged)
    /// @brief Border of an unselected language button.
    Q_PROPERTY(QColor bordeTenue READ bordeTenue NOTIFY oscuroChanged)
    /// @brief The accent: selected language, benefit icons, start button.
    Q_PROPERTY(QColor acento READ acento CONSTANT)
    /// @brief Background of the selected language button (accent at 14 %).
    Q_PROPERTY(QColor fondoSeleccion READ fondoSeleccion CONSTANT)
    /// @brief Background of an unselected language button (the accent fully transparent).
    Q_PROPERTY(QColor fondoSinSeleccion READ fondoSinSeleccion CONSTANT)
    /// @brief Background of the benefit icons' squares (accent at 12 %).
    Q_PROPERTY(QColor fondoIcono READ fondoIcono CONSTANT)
    /// @brief Language codes offered, in order.
    Q_PROPERTY(QStringList idiomas READ idiomas CONSTANT)
    /// @brief The benefits in order, each {clave: translation key, icono: icon file}.
    Q_PROPERTY(QVariantList puntos READ puntos CONSTANT)
    /// @brief Whether a press of the start button is being stored.
    Q_PROPERTY(bool guardando READ guardando NOTIFY guardandoChanged)

public:
    explicit WelcomeOverlay(QObject *parent = nullptr);

    // True unless "welcome_shown" is stored as true.
    [[nodiscard]] static bool pendiente();
    // Stores true under "welcome_shown"; answers whether it reached the store.
    static bool marcarVista();

    // A language's name in its own language; an unknown code is shown as itself.
    [[nodiscard]] Q_INVOKABLE static QString nombreIdioma(const QString &codigo);

    [[nodiscard]] TraduccionesProvider *traducciones() const;
    void setTraducciones(TraduccionesProvider *traducciones);
    [[nodiscard]] bool oscuro() const { return m_oscuro; }
    void setOscuro(bool oscuro);
    [[nodiscard]] QColor fondo() const;
    [[nodiscard]] QColor textoPrincipal() const;
    [[nodiscard]] QColor textoSecundario() const;
    [[nodiscard]] QColor bordeTenue() const;
    [[nodiscard]] QColor acento() const;
    [[nodiscard]] QColor fondoSeleccion() const;
    [[nodiscard]] QColor fondoSinSeleccion() const;
    [[nodiscard]] QColor fondoIcono() const;
    [[nodiscard]] QStringList idiomas() const;
    [[nodiscard]] QVariantList puntos() const;
    [[nodiscard]] bool guardando() const { return m_guardando; }

    // A tap on a language button: switches to it unless it is already the current one (then
    // nothing changes and nothing is stored).
    Q_INVOKABLE void elegirIdioma(const QString &codigo);
    // The start button: stores that the welcome was seen, then asks to close. A failed write
    // leaves everything as it was, so the button can be pressed again.
    Q_INVOKABLE void empezar();

Q_SIGNALS:
    void traduccionesChanged();
    void oscuroChanged();
    void guardandoChanged();
    // The welcome has been stored as seen: the screen may remove the overlay.
    void cerrar();

private:
    void setGuardando(bool guardando);

    QPointer<TraduccionesProvider> m_traducciones;
    bool m_oscuro = false;
    bool m_guardando = false;
};
