// SPDX-License-Identifier: MIT
#include "api/api_service.h"
#include "banco_provider.h"
#include "comunidad_provider.h"
#include "cuotas_provider.h"
#include "edificio_provider.h"
#include "financial_provider.h"
#include "notification_count_provider.h"
#include "propietario_provider.h"

#include <QTimer>

// Builds the data holders on top of the single API client and carries out the delayed search for
// owners. Most constructors bind a reference to the client, which therefore has to outlive the
// holder. The search keeps the typed text aside until a timer fires, and only then changes the
// state that readers see and emits cambiado.
ComunidadProvider::ComunidadProvider(QObject *parent)
    : ObservableHolder(parent)
    , m_api(ApiService::instance())
{
}

EdificioProvider::EdificioProvider(QObject *parent)
    : ObservableHolder(parent)
    , m_api(ApiService::instance())
{
}

FinancialProvider::FinancialProvider(QObject *parent)
    : ObservableHolder(parent)
    , m_api(ApiService::instance())
{
}

BancoProvider::BancoProvider(QObject *parent)
    : ObservableHolder(parent)
    , m_api(ApiService::instance())
{
}

PropietarioProvider::PropietarioProvider(QObject *parent)
    : ObservableHolder(parent)
    , m_api(ApiService::instance())
{
}

PropietarioProvider::~PropietarioProvider()
{
    // The timer exists only after a first programarBusqueda, hence the null check.
    if (m_temporizador)
        m_temporizador->stop();
}

bool PropietarioProvider::busquedaPendiente() const
{
    return m_temporizador && m_temporizador->isActive();
}

void PropietarioProvider::programarBusqueda(const QString &texto)
{
    m_busquedaEnEspera = texto;
    if (!m_temporizador) {
        m_temporizador = std::make_unique<QTimer>();
        m_temporizador->setSingleShot(true);
        m_temporizador->setInterval(kEsperaBusquedaMs);
        connect(m_temporizador.get(), &QTimer::timeout, this, [this] {
            // The text and the page change together before the signal, so listeners never see the
            // new search with an old page number.
            m_busqueda = m_busquedaEnEspera;
            m_pagina = 1;
            Q_EMIT cambiado();
        });
    }
    // Starting a running timer restarts its wait: texts arriving at 0 and 300 ms lead to one
    // search at 700 ms, with the second text.
    m_temporizador->start();
}

CuotasProvider::CuotasProvider(QObject *parent)
    : ObservableHolder(parent)
{
    (void)ApiService::instance();
}

NotificationCountProvider &NotificationCountProvider::instance()
{
    // Never deleted: the same object serves the whole run.
    static auto *shared = new NotificationCountProvider();
    return *shared;
}
