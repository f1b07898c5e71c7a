// SPDX-License-Identifier: MIT
#include "idioma_vista.h"

#include "core/build_settings.h"
#include "i18n/traducciones_provider.h"
#include "screens/desktop_webview_screen.h"

#include <QRegularExpression>

// Applies the chosen language to a web engine profile, as its Accept-Language header and spelling
// dictionary, and works out the address a login page moves to after a language change. The setters
// store their value, call aplicar() and then signal, so listeners find the profile already
// updated. They may come in any order, because aplicar() waits until both profile and language are
// known.
IdiomaVista::IdiomaVista(QObject *parent)
    : QObject(parent)
{
}

void IdiomaVista::setIdioma(const QString &idioma)
{
    if (m_idioma == idioma)
        return;
    m_idioma = idioma;
    aplicar();
    Q_EMIT idiomaChanged();
}

void IdiomaVista::setPerfil(QQuickWebEngineProfile *perfil)
{
    if (m_perfil == perfil)
        return;
    m_perfil = perfil;
    aplicar();
    Q_EMIT perfilChanged();
}

void IdiomaVista::setOrtografia(bool ortografia)
{
    // Once on it stays on: the shared profile's other view may still be starting.
    if (m_ortografia || !ortografia)
        return;
    m_ortografia = true;
    aplicar();
    Q_EMIT ortografiaChanged();
}

QString IdiomaVista::diccionario(const QString &idioma)
{
    if (idioma == QLatin1String("en"))
        return QStringLiteral("en_US");
    if (idioma == QLatin1String("it"))
        return QStringLiteral("it_IT");
    // Spanish serves every other code, unknown ones included.
    return QStringLiteral("es_ES");
}

QString IdiomaVista::cabeceraIdioma(const QString &idioma)
{
    // An unlisted code falls back to Spanish, giving "es,en;q=0.8".
    const QString codigo
        = TraduccionesProvider::idiomas().contains(idioma) ? idioma : QStringLiteral("es");
    // English second, as a browser set to one language asks for it.
    if (codigo == QLatin1String("en"))
        return QStringLiteral("en");
    return codigo + QStringLiteral(",en;q=0.8");
}

QUrl IdiomaVista::direccionTrasCambio(const QUrl &actual, const QString &idioma)
{
    if (!TraduccionesProvider::idiomas().contains(idioma))
        return {};
    const QUrl plataforma(BuildSettings::platformHost());
    // With -1 for an absent port, an address that spells out its default port does not match one
    // that omits it.
    if (actual.scheme() != plataforma.scheme() || actual.host() != plataforma.host()
        || actual.port(-1) != plataforma.port(-1))
        return {};
    // The login page in any language, as the platform's home gives it.
    static const QRegularExpression login(QStringLiteral("^/[a-z]{2}/login/?$"));
    if (!login.match(actual.path()).hasMatch())
        return {};
    const QUrl destino(DesktopWebviewScreen::homeUrl(idioma));
    // Already being at the destination also gives an empty address, like the refusals above.
    return destino == actual ? QUrl() : destino;
}

void IdiomaVista::aplicar()
{
    if (!m_perfil || m_idioma.isEmpty())
        return;
    m_perfil->setHttpAcceptLanguage(cabeceraIdioma(m_idioma));
    // The header is set regardless of spelling; the dictionary waits until setOrtografia() has
    // turned it on.
    if (!m_ortografia)
        return;
    m_perfil->setSpellCheckLanguages({ diccionario(m_idioma) });
    m_perfil->setSpellCheckEnabled(true);
}
