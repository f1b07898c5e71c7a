// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include "models/banco.h"
#include "observable_holder.h"

#include <QList>

// Keeps banks and bank accounts as two separate lists beside a loading flag, and hands the lists
// out by const reference, so a caller that needs them beyond the holder's life must take a copy.
class ApiService;

// Banks and the community's bank accounts.
class VECINARA_CORE_EXPORT BancoProvider : public ObservableHolder {
    Q_OBJECT

public:
    explicit BancoProvider(QObject *parent = nullptr);

    [[nodiscard]] ApiService &api() const { return m_api; }
    [[nodiscard]] const QList<Banco> &bancos() const { return m_bancos; }
    [[nodiscard]] const QList<CuentaBanco> &cuentasBanco() const { return m_cuentasBanco; }
    [[nodiscard]] bool cargando() const { return m_cargando; }

private:
    ApiService &m_api;
    QList<Banco> m_bancos;
    QList<CuentaBanco> m_cuentasBanco;
    bool m_cargando = false;
};
