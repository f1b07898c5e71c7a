// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include "holder_registry.h"
#include "i18n/traducciones_qt.h"
#include "notice_service.h"
#include "theme/app_theme.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QQmlEngine;
class ThemeProvider;
class TraduccionesProvider;

// The largest text scale the screens accept; larger desktop scales are cut to it.
inline constexpr double kEscalaTextoMaxima = 1.3;
[[nodiscard]] double limitarEscalaTexto(double escalaSistema);

// The root of the screen tree: offers the shared state holders (each created on its first
// lookup) and the frame settings that follow the theme and the language.
class VECINARA_CORE_EXPORT MyApp : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("i18n/traducciones_provider.h")
    Q_MOC_INCLUDE("theme/theme_provider.h")
    /// @brief Current language and translations; created on first read.
    Q_PROPERTY(TraduccionesProvider *traducciones READ traducciones CONSTANT)
    /// @brief Theme mode holder; created on first read.
    Q_PROPERTY(ThemeProvider *themeProvider READ themeProvider CONSTANT)
    /// @brief The theme in force (light or dark).
    Q_PROPERTY(TemaVisual tema READ tema NOTIFY temaChanged)
    /// @brief The desktop's text scale limited to at most 1.3.
    Q_PROPERTY(double escalaTexto READ escalaTexto NOTIFY escalaTextoChanged)
    /// @brief The application frame's title.
    Q_PROPERTY(QString titulo READ titulo CONSTANT)
    /// @brief The frame's locale: the current language code.
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    /// @brief Locales the frame supports, in order.
    Q_PROPERTY(QStringList supportedLocales READ supportedLocales CONSTANT)
    /// @brief Notice service of this window.
    Q_PROPERTY(NoticeService *avisos READ avisos CONSTANT)

public:
    explicit MyApp(QString idiomaInicial, QQmlEngine *engine = nullptr, QObject *parent = nullptr);
    ~MyApp() override;

    [[nodiscard]] QString idiomaInicial() const { return m_idiomaInicial; }
    [[nodiscard]] TraduccionesProvider *traducciones();
    [[nodiscard]] ThemeProvider *themeProvider();
    [[nodiscard]] TemaVisual tema();
    [[nodiscard]] double escalaTexto();
    [[nodiscard]] QString titulo() const { return QStringLiteral("Vecinara"); }
    [[nodiscard]] QString locale();
    [[nodiscard]] QStringList supportedLocales() const;
    [[nodiscard]] NoticeService *avisos() { return &m_avisos; }

    // Looks a holder up by its class, creating it on the first lookup.
    template<typename T>
    T *holder()
    {
        return m_holders.buscar<T>();
    }
    // Class names of the holders created so far.
    [[nodiscard]] Q_INVOKABLE QStringList holdersCreados() const { return m_holders.creados(); }

    // Binds the root navigator key to this window (done when the frame is first built).
    Q_INVOKABLE void marcoConstruido();

Q_SIGNALS:
    void temaChanged();
    void escalaTextoChanged();
    void localeChanged();

private:
    void applyLocale();

    QString m_idiomaInicial;
    QPointer<QQmlEngine> m_engine;
    NoticeService m_avisos;
    TraduccionesQt m_traduccionesQt;
    HolderRegistry m_holders;
    bool m_temaConectado = false;
};
