// SPDX-License-Identifier: MIT
#include "my_app.h"

#include "i18n/traducciones_provider.h"
#include "root/root_holders.h"
#include "theme/theme_provider.h"

#include <QLocale>
#include <QQmlEngine>

#include <algorithm>

// Ties the root's shared holders to what the interface reads: language, theme and text scale.
// Holders are registered in the constructor but created on first use, and that is when their
// change signals are connected to the root's own. A language change passes through applyLocale,
// which updates Qt before announcing it. The text scale is held between 0 and kEscalaTextoMaxima.
double limitarEscalaTexto(double escalaSistema)
{
    return std::clamp(escalaSistema, 0.0, kEscalaTextoMaxima);
}

MyApp::MyApp(QString idiomaInicial, QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_idiomaInicial(std::move(idiomaInicial))
    , m_engine(engine)
{
    registrarHolders(m_holders, *this);
}

MyApp::~MyApp()
{
    // Detaches only when the current context is this root's own, so a context attached by another
    // root stays in place.
    if (rootNavigatorKey().currentContext() == &m_avisos)
        rootNavigatorKey().attach(nullptr);
}

TraduccionesProvider *MyApp::traducciones()
{
    // Has to be read before buscar, which creates the holder and adds its name to creados().
    const bool first = !m_holders.creados().contains(QLatin1String(TraduccionesProvider::staticMetaObject.className()));
    TraduccionesProvider *t = m_holders.buscar<TraduccionesProvider>();
    if (first) {
        connect(t, &TraduccionesProvider::idiomaChanged, this, &MyApp::applyLocale);
        // The connection reports later changes only, so the initial language is applied here by
        // hand.
        applyLocale();
    }
    return t;
}

ThemeProvider *MyApp::themeProvider()
{
    ThemeProvider *p = m_holders.buscar<ThemeProvider>();
    // Connecting on every call would make one theme change emit temaChanged several times.
    if (!m_temaConectado) {
        m_temaConectado = true;
        connect(p, &ThemeProvider::oscuroChanged, this, &MyApp::temaChanged);
        connect(p, &ThemeProvider::escalaSistemaChanged, this, &MyApp::escalaTextoChanged);
    }
    return p;
}

TemaVisual MyApp::tema()
{
    return themeProvider()->oscuro() ? AppTheme::darkTheme() : AppTheme::lightTheme();
}

double MyApp::escalaTexto()
{
    return limitarEscalaTexto(themeProvider()->escalaSistema());
}

QString MyApp::locale()
{
    return traducciones()->idioma();
}

QStringList MyApp::supportedLocales() const
{
    return TraduccionesProvider::idiomas();
}

void MyApp::marcoConstruido()
{
    rootNavigatorKey().attach(&m_avisos);
}

void MyApp::applyLocale()
{
    const QString code = m_holders.buscar<TraduccionesProvider>()->idioma();
    QLocale::setDefault(QLocale(code));
    // Before anyone hears of the change, so what Qt shows next is in the new language; a stored
    // code outside the table shows the Spanish texts, and so does Qt.
    m_traduccionesQt.aplicar(TraduccionesProvider::idiomas().contains(code) ? code
                                                                            : QStringLiteral("es"));
    if (m_engine)
        m_engine->setUiLanguage(code);
    // Comes last, so a listener that formats a date or reads locale() already gets the new
    // language.
    Q_EMIT localeChanged();
}
