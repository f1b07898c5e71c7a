// SPDX-License-Identifier: MIT
#include "sitio_ajeno.h"

#include "web/politica/politica_pagina.h"
#include "web/popup/host_mostrado.h"

void SitioAjeno::setDireccion(const QUrl &direccion)
{
    if (m_direccion == direccion)
        return;
    m_direccion = direccion;
    // The site, host and security answers are computed from the address on each read, so this one
    // signal covers them all.
    Q_EMIT cambiado();
}

QUrl SitioAjeno::sitioDe(const QUrl &direccion)
{
    const QString esquema = direccion.scheme().toLower();
    if (esquema == QLatin1String("blob") || esquema == QLatin1String("filesystem"))
        return QUrl(direccion.path(QUrl::FullyEncoded), QUrl::StrictMode);
    return direccion;
}

bool SitioAjeno::fuera() const
{
    // No address yet counts as inside; one that fails to parse counts as outside.
    return !m_direccion.isEmpty() && !PoliticaPagina::enDominioPropio(sitioDe(m_direccion));
}

QString SitioAjeno::host() const
{
    const QUrl sitio = sitioDe(m_direccion);
    // So about:blank shows as "about:".
    if (sitio.host().isEmpty())
        return sitio.scheme().isEmpty() ? QString() : sitio.scheme() + QLatin1Char(':');
    // The one place a site's host is written for the user.
    return HostMostrado::host(sitio);
}

bool SitioAjeno::segura() const
{
    return sitioDe(m_direccion).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}
