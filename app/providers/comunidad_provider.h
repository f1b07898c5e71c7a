// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include "models/comunidad.h"
#include "observable_holder.h"

#include <QList>
#include <QSet>
#include <QVariant>

// Keeps the list of communities, the selected one, a set of marked ids, a loading flag and a last
// error, and gives outside code read access only.
class ApiService;

// The communities of the signed-in user.
class VECINARA_CORE_EXPORT ComunidadProvider : public ObservableHolder {
    Q_OBJECT

public:
    explicit ComunidadProvider(QObject *parent = nullptr);

    [[nodiscard]] ApiService &api() const { return m_api; }
    [[nodiscard]] const QList<Comunidad> &comunidades() const { return m_comunidades; }
    // Null until a selection is stored, so callers check isNull() before using the value.
    [[nodiscard]] QVariant seleccionada() const { return m_seleccionada; }
    [[nodiscard]] bool cargando() const { return m_cargando; }
    [[nodiscard]] QVariant ultimoError() const { return m_ultimoError; }
    [[nodiscard]] const QSet<qint64> &idsMarcados() const { return m_idsMarcados; }

private:
    ApiService &m_api;
    QList<Comunidad> m_comunidades;
    QVariant m_seleccionada;
    bool m_cargando = false;
    QVariant m_ultimoError;
    // Being a set, it keeps one entry for an id marked twice and has no order.
    QSet<qint64> m_idsMarcados;
};
