// SPDX-License-Identifier: MIT
#include "enlace_plataforma.h"

#include "core/build_settings.h"

namespace EnlacePlataforma {

namespace {

const QString kEsquema = QStringLiteral("vecinara");

int puerto(const QUrl &u)
{
    const QString esquema = u.scheme().toLower();
    return u.port(esquema == QLatin1String("https") ? 443
            : esquema == QLatin1String("http")      ? 80
                                                    : -1);
}

bool mismoOrigen(const QUrl &a, const QUrl &b)
{
    return a.isValid() && b.isValid() && !a.host().isEmpty()
        && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && puerto(a) == puerto(b);
}

Lectura rechazo(const char *motivo)
{
    return { {}, QString::fromLatin1(motivo) };
}

// Characters no address of ours carries as they are: white space, controls, and the backslash
// that browsers read as a slash (`vecinara:/\evil.example` would leave the host).
bool tieneRaros(const QString &texto)
{
    for (const QChar c : texto) {
        if (c.isSpace() || c.category() == QChar::Other_Control
            || c.category() == QChar::Other_Format || c == QLatin1Char('\\'))
            return true;
    }
    return false;
}

// The platform's page for a path and query: the platform host's address followed by them, and
// still on the platform host once read as the browser reads it.
Lectura enPlataforma(const QString &rutaYConsulta)
{
    const QUrl plataforma(BuildSettings::platformHost());
    QString base = BuildSettings::platformHost();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl direccion(base + rutaYConsulta, QUrl::StrictMode);
    if (!direccion.isValid() || !mismoOrigen(direccion, plataforma)
        || !direccion.userInfo().isEmpty())
        return rechazo("it leaves the platform host");
    return { direccion, {} };
}

} // namespace

Lectura leer(const QString &argumento)
{
    const qsizetype dosPuntos = argumento.indexOf(QLatin1Char(':'));
    const QString esquema = dosPuntos > 0 ? argumento.left(dosPuntos).toLower() : QString();
    const bool esVecinara = esquema == kEsquema;
    const bool esWeb = esquema == QLatin1String("https") || esquema == QLatin1String("http");
    if (!esVecinara && !esWeb)
        return {};
    if (argumento.size() > kLimite)
        return rechazo("it is too long");
    if (tieneRaros(argumento))
        return rechazo("it holds white space, control characters or a backslash");

    if (esWeb) {
        const QUrl url(argumento, QUrl::StrictMode);
        if (!url.isValid() || !mismoOrigen(url, QUrl(BuildSettings::platformHost())))
            return rechazo("it is not on the platform host");
        if (!url.userInfo().isEmpty())
            return rechazo("it carries a user name");
        return { url, {} };
    }

    // vecinara: followed by a path from the root and an optional query; no host, not even an
    // empty one ("vecinara://evil.example/", "vecinara:////evil"), and no fragment.
    const QString resto = argumento.mid(dosPuntos + 1);
    if (!resto.startsWith(QLatin1Char('/')) || resto.startsWith(QLatin1String("//")))
        return rechazo("it names a host or no path");
    if (resto.contains(QLatin1Char('#')))
        return rechazo("it carries a fragment");
    // A path that would begin with two slashes once decoded is another host to a browser.
    const QString ruta = resto.section(QLatin1Char('?'), 0, 0);
    if (QUrl::fromPercentEncoding(ruta.toUtf8()).startsWith(QLatin1String("//")))
        return rechazo("it names a host or no path");
    return enPlataforma(resto);
}

} // namespace EnlacePlataforma
