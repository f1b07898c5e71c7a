// SPDX-License-Identifier: MIT
#include "menu_contextual.h"

#include "diccionario_usuario.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

MenuContextualLogica::MenuContextualLogica(QObject *parent)
    : QObject(parent)
{
}

bool MenuContextualLogica::puedeCopiar() const
{
    // Outside a field the browser reports no edit flags; a selection is what can be copied.
    return m_editable ? bool(m_edicion & Copiar) : !m_seleccion.isEmpty();
}

void MenuContextualLogica::preparar(const QUrl &enlace, const QString &seleccion, bool editable,
    int edicion, const QString &malEscrita, const QStringList &sugerencias, bool atras,
    bool adelante)
{
    // Only addresses the browser could follow; a javascript: link has nothing to copy or open.
    const bool valido = enlace.isValid() && !enlace.isRelative()
        && enlace.scheme() != QLatin1String("javascript");
    m_enlace = valido ? enlace : QUrl();
    m_seleccion = seleccion;
    m_editable = editable;
    m_edicion = edicion;
    // A word the user added in this run is still marked by the browser until the next start.
    const bool conocida
        = !malEscrita.isEmpty() && DiccionarioUsuario::delPerfil().contiene(malEscrita);
    m_malEscrita = editable && !conocida ? malEscrita : QString();
    m_sugerencias = m_malEscrita.isEmpty() ? QStringList() : sugerencias.mid(0, kMaxSugerencias);
    m_atras = atras;
    m_adelante = adelante;
    Q_EMIT cambiado();
}

void MenuContextualLogica::copiarEnlace() const
{
    if (m_enlace.isEmpty())
        return;
    auto *datos = new QMimeData;
    datos->setText(m_enlace.toString(QUrl::FullyEncoded));
    datos->setUrls({ m_enlace });
    QGuiApplication::clipboard()->setMimeData(datos);
}

void MenuContextualLogica::anadirAlDiccionario()
{
    if (m_malEscrita.isEmpty())
        return;
    DiccionarioUsuario::delPerfil().anadir(m_malEscrita);
    m_malEscrita.clear();
    m_sugerencias.clear();
    Q_EMIT cambiado();
}
