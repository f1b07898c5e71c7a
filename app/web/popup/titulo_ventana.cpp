// SPDX-License-Identifier: MIT
#include "titulo_ventana.h"

#include <QUrl>

QString TituloVentana::de(const QString &direccion)
{
    const QUrl url(direccion, QUrl::StrictMode);
    if (!url.isValid())
        return direccion;
    return url.host(QUrl::PrettyDecoded);
}
