// SPDX-License-Identifier: MIT
#include "auth_provider.h"

#include "api/api_service.h"
#include "core/services.h"

#include <QPointer>

AuthProvider::AuthProvider(QObject *parent)
    : ObservableHolder(parent)
    , m_api(ApiService::instance())
{
    // Guarded: the client outlives this holder, and a late 401 must not reach a gone one.
    QPointer<AuthProvider> self(this);
    m_api.setTokenExpiredCallback([self] {
        if (self)
            self->onTokenExpired();
    });
}

AuthProvider::~AuthProvider() = default;

void AuthProvider::setSesion(const QVariant &sesion)
{
    m_sesion = sesion;
    Q_EMIT cambiado();
}

bool AuthProvider::onTokenExpired()
{
    PreferencesStore *prefs = Services::preferences();
    if (!prefs || !prefs->remove(PrefKeys::authToken))
        return false;
    m_sesion = QVariant();
    Q_EMIT cambiado();
    return true;
}
