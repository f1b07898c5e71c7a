// SPDX-License-Identifier: MIT
#include "busqueda_pagina.h"

#include "i18n/traducciones_provider.h"

BusquedaPagina::BusquedaPagina(QObject *parent)
    : QObject(parent)
{
}

void BusquedaPagina::setTraducciones(TraduccionesProvider *traducciones)
{
    if (m_traducciones == traducciones)
        return;
    // The old object's signals are cut off first, so its language changes no longer refresh this
    // result line.
    if (m_traducciones)
        disconnect(m_traducciones, nullptr, this, nullptr);
    m_traducciones = traducciones;
    if (m_traducciones) {
        // resultado() builds its text on each read, so signalling a change is enough for bindings
        // to show the new language.
        connect(m_traducciones, &TraduccionesProvider::idiomaChanged, this,
            &BusquedaPagina::resultadoChanged);
    }
    Q_EMIT traduccionesChanged();
    Q_EMIT resultadoChanged();
}

void BusquedaPagina::setTexto(const QString &texto)
{
    if (m_texto == texto)
        return;
    m_texto = texto;
    m_total = 0;
    m_activa = 0;
    // Marks the zero total as not yet known, which keeps the result line empty until respuesta()
    // accepts an answer.
    m_respondida = false;
    Q_EMIT textoChanged();
    Q_EMIT resultadoChanged();
}

void BusquedaPagina::respuesta(const QString &texto, int total, int activa)
{
    if (texto != m_texto)
        return;
    m_total = qMax(0, total);
    // With a total of 5, an active match of 0 becomes 1 and 9 becomes 5. A total of 0 is handled
    // apart because qBound needs its lower limit not above its upper one.
    m_activa = m_total > 0 ? qBound(1, activa, m_total) : 0;
    m_respondida = true;
    Q_EMIT resultadoChanged();
}

QString BusquedaPagina::resultado() const
{
    if (m_texto.isEmpty() || !m_respondida)
        return {};
    const auto texto = [this](const char *clave) {
        return m_traducciones ? m_traducciones->texto(QLatin1String(clave)) : QString();
    };
    if (m_total == 0)
        return texto("buscar_sin_resultados");
    // Placeholders let each translation order the numbers its own way; without translations the
    // text stays empty.
    return texto("buscar_resultado")
        .replace(QStringLiteral("{n}"), QString::number(m_activa))
        .replace(QStringLiteral("{m}"), QString::number(m_total));
}
