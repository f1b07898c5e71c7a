// SPDX-License-Identifier: MIT
#include "politica_pagina.h"

#include "core/build_settings.h"
#include "core/services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>

namespace PoliticaPagina {

namespace {

int puerto(const QUrl &u)
{
    const QString esquema = u.scheme().toLower();
    return u.port(esquema == QLatin1String("https") ? 443
            : esquema == QLatin1String("http")      ? 80
                                                    : -1);
}

// The page that decides: the top page when one is given, else the document that asks.
const QUrl &superiorDe(const Pagina &p)
{
    return p.superior.isEmpty() ? p.origen : p.superior;
}

// A platform page in the main view, asking from its top document or a frame of its own origin.
bool plataformaEnPrincipal(const Pagina &p)
{
    return p.vista == Vista::Principal && esPlataforma(p.origen) && esPlataforma(superiorDe(p));
}

} // namespace

bool mismoOrigen(const QUrl &a, const QUrl &b)
{
    return a.isValid() && b.isValid() && !a.host().isEmpty()
        && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && puerto(a) == puerto(b);
}

bool esPlataforma(const QUrl &url)
{
    return mismoOrigen(url, QUrl(BuildSettings::platformHost()));
}

bool esPropio(const QUrl &url)
{
    return esPlataforma(url) || mismoOrigen(url, QUrl(BuildSettings::documentsHost()));
}

bool enDominioPropio(const QUrl &url)
{
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")))
        return false;
    if (esPropio(url))
        return true;
    const QString dominio = BuildSettings::platformDomain().toLower();
    const QString host = url.host().toLower();
    return !dominio.isEmpty() && !host.isEmpty()
        && (host == dominio || host.endsWith(QLatin1Char('.') + dominio));
}

bool permite(Poder poder, const Pagina &p)
{
    // A hidden window a page writes may print, as its page may, and nothing else.
    if (p.vista == Vista::Oculta && poder != Poder::ImpresionEnNavegador
        && poder != Poder::ImpresionSinPausa)
        return false;
    switch (poder) {
    case Poder::Ventana:
    case Poder::SesionEditor:
        // Only the platform's own page in its own frame asks for the pop-up and signs the
        // editor in; a frame of it might be anyone's.
        return plataformaEnPrincipal(p) && !p.marco;
    case Poder::Portapapeles:
        return plataformaEnPrincipal(p);
    case Poder::PantallaCompleta:
    case Poder::Notificaciones:
        // The platform's and the editor's pages, wherever shown, but not inside a stranger's.
        return esPropio(p.origen) && esPropio(superiorDe(p));
    case Poder::Insignia:
        return plataformaEnPrincipal(p) && !p.marco;
    case Poder::AperturaExterna:
        return !p.marco && p.accionReciente;
    case Poder::ImpresionEnNavegador:
        return plataformaEnPrincipal(p)
            || (p.vista == Vista::Oculta && esPlataforma(p.origen) && esPlataforma(superiorDe(p)))
            || p.accionReciente;
    case Poder::ImpresionSinPausa:
        return p.accionReciente;
    case Poder::DescargaSinPregunta:
        // As a browser does: what the user just asked for, from any page; downloads that come
        // by themselves ask first, the platform's too.
        return p.accionReciente;
    }
    return false;
}

} // namespace PoliticaPagina

namespace {

qint64 ahora()
{
    if (const Clock *reloj = Services::clock())
        return reloj->monotonicMs();
    static const QElapsedTimer desdeInicio = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return desdeInicio.elapsed();
}

// No action yet: far enough in the past never to count.
qint64 &ultimaAccion()
{
    static qint64 ultima = std::numeric_limits<qint64>::min() / 2;
    return ultima;
}

} // namespace

void AccionUsuario::vigilar()
{
    static AccionUsuario *vigilante = nullptr;
    if (vigilante || !QCoreApplication::instance())
        return;
    vigilante = new AccionUsuario(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(vigilante);
}

bool AccionUsuario::reciente()
{
    return ahora() - ultimaAccion() <= kVigenciaMs;
}

void AccionUsuario::registrar()
{
    ultimaAccion() = ahora();
}

bool AccionUsuario::eventFilter(QObject *objeto, QEvent *evento)
{
    switch (evento->type()) {
    case QEvent::KeyPress:
        // A key held down repeats by itself; only the press is the user's.
        if (!static_cast<QKeyEvent *>(evento)->isAutoRepeat())
            registrar();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        registrar();
        break;
    default:
        break;
    }
    return QObject::eventFilter(objeto, evento);
}
