// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include "models/propietario.h"
#include "observable_holder.h"

#include <QList>
#include <QString>

#include <memory>

class ApiService;
class QTimer;

// The owners of the current community, paged, with a search that waits for the typing to stop.
class VECINARA_CORE_EXPORT PropietarioProvider : public ObservableHolder {
    Q_OBJECT

public:
    explicit PropietarioProvider(QObject *parent = nullptr);
    // Cancels a pending search before the holder goes.
    ~PropietarioProvider() override;

    [[nodiscard]] ApiService &api() const { return m_api; }
    [[nodiscard]] const QList<Propietario> &propietarios() const { return m_propietarios; }
    [[nodiscard]] bool cargando() const { return m_cargando; }
    [[nodiscard]] int pagina() const { return m_pagina; }
    [[nodiscard]] int totalPaginas() const { return m_totalPaginas; }
    [[nodiscard]] QString busqueda() const { return m_busqueda; }
    // Whether a search is waiting for the typing to stop.
    [[nodiscard]] bool busquedaPendiente() const;

    // Takes `texto` as the search once no further text has come for kEsperaBusquedaMs; the
    // search starts again from the first page.
    void programarBusqueda(const QString &texto);

    static constexpr int kEsperaBusquedaMs = 400;

private:
    ApiService &m_api;
    QList<Propietario> m_propietarios;
    bool m_cargando = false;
    int m_pagina = 1;
    int m_totalPaginas = 1;
    QString m_busqueda;
    std::unique_ptr<QTimer> m_temporizador;
    QString m_busquedaEnEspera;
};
