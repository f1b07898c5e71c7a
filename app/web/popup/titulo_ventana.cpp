// SPDX-License-Identifier: MIT
#include "titulo_ventana.h"

#include "web/popup/host_mostrado.h"

#include <QUrl>

QString TituloVentana::de(const QString &direccion)
{
    // Strict mode repairs nothing: a raw space in the path makes the address invalid.
    const QUrl url(direccion, QUrl::StrictMode);
    // Empty text is invalid too, so it comes back empty.
    if (!url.isValid())
        return direccion;
    return HostMostrado::host(url);
}

QString TituloVentana::dePagina(const QUrl &pagina)
{
    return HostMostrado::host(pagina);
}
