// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include "models/financiero.h"
#include "observable_holder.h"

#include <QList>
#include <QVariant>

// Holds five separate lists of financial records beside a balance, a loading flag and a last
// error, with read access only from outside. The lists are returned by const reference, so reading
// them copies nothing, but the reference is good only while the holder lives.
class ApiService;

// The finances of the current community: expenses, income, accounts, movements and invoices.
class VECINARA_CORE_EXPORT FinancialProvider : public ObservableHolder {
    Q_OBJECT

public:
    explicit FinancialProvider(QObject *parent = nullptr);

    [[nodiscard]] ApiService &api() const { return m_api; }
    [[nodiscard]] const QList<Gasto> &gastos() const { return m_gastos; }
    [[nodiscard]] const QList<Ingreso> &ingresos() const { return m_ingresos; }
    [[nodiscard]] const QList<Cuenta> &cuentas() const { return m_cuentas; }
    [[nodiscard]] const QList<Movimiento> &movimientos() const { return m_movimientos; }
    [[nodiscard]] const QList<FacturaPendiente> &facturasPendientes() const
    {
        return m_facturasPendientes;
    }
    // Returns the stored figure; it is not worked out from ingresos or gastos, so a change to
    // those lists alone leaves it as it was.
    [[nodiscard]] double saldo() const { return m_saldo; }
    [[nodiscard]] bool cargando() const { return m_cargando; }
    [[nodiscard]] QVariant ultimoError() const { return m_ultimoError; }

private:
    ApiService &m_api;
    QList<Gasto> m_gastos;
    QList<Ingreso> m_ingresos;
    QList<Cuenta> m_cuentas;
    QList<Movimiento> m_movimientos;
    QList<FacturaPendiente> m_facturasPendientes;
    double m_saldo = 0.0;
    bool m_cargando = false;
    QVariant m_ultimoError;
};
