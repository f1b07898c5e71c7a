// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include "observable_holder.h"

#include <QVariant>

class ApiService;

// The session holder: ends the session when the API says it is no longer valid.
class VECINARA_CORE_EXPORT AuthProvider : public ObservableHolder {
    Q_OBJECT
    /// @brief Whether a session is open.
    Q_PROPERTY(bool haySesion READ haySesion NOTIFY cambiado)

public:
    // Takes the API client (creating it if needed) and listens for expired sessions.
    explicit AuthProvider(QObject *parent = nullptr);
    ~AuthProvider() override;

    [[nodiscard]] ApiService &api() const { return m_api; }
    // The current session, null when there is none.
    [[nodiscard]] QVariant sesion() const { return m_sesion; }
    [[nodiscard]] bool haySesion() const { return !m_sesion.isNull(); }
    void setSesion(const QVariant &sesion);

    [[nodiscard]] bool cargando() const { return m_cargando; }
    [[nodiscard]] QVariant ultimoError() const { return m_ultimoError; }
    [[nodiscard]] bool esperandoCodigo() const { return m_esperandoCodigo; }

    // Removes the stored token, then clears the session and announces it. When the token
    // cannot be removed the session stays as it is. Answers whether the session was ended.
    bool onTokenExpired();

private:
    ApiService &m_api;
    QVariant m_sesion;
    bool m_cargando = false;
    QVariant m_ultimoError;
    bool m_esperandoCodigo = false;
};
