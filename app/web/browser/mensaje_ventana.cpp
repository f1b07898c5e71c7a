// SPDX-License-Identifier: MIT
#include "mensaje_ventana.h"

#include <QUrl>

namespace MensajeVentana {

QString limpio(const QString &mensaje)
{
    QString result = mensaje.trimmed();
    result.remove(QLatin1Char('"'));
    return result;
}

QString direccion(const QString &mensaje)
{
    const QString limpia = limpio(mensaje);
    if (!limpia.startsWith(QLatin1String("http")))
        return {};
    const QUrl parsed(limpia, QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    if (!parsed.isValid() || parsed.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    // The scheme as written, not as QUrl lower-cases it.
    if (!limpia.startsWith(scheme + QLatin1Char(':')))
        return {};
    // The cleaned text itself goes back, not QUrl's normalised form of it.
    return limpia;
}

} // namespace MensajeVentana
