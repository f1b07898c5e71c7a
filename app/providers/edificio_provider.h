// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include "models/edificio.h"
#include "observable_holder.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

// Holds the buildings together with the state of their list: search text, use filter, counts by
// use, and the expanded and selected ids. Reading goes through const accessors, and the
// collections come out by reference. The buildings are handed over as stored, without the search
// or the filter applied to them.
class ApiService;

// The buildings of the current community, with the list's search and filter.
class VECINARA_CORE_EXPORT EdificioProvider : public ObservableHolder {
    Q_OBJECT

public:
    explicit EdificioProvider(QObject *parent = nullptr);

    [[nodiscard]] ApiService &api() const { return m_api; }
    [[nodiscard]] const QList<Edificio> &edificios() const { return m_edificios; }
    [[nodiscard]] bool cargando() const { return m_cargando; }
    [[nodiscard]] QVariant ultimoError() const { return m_ultimoError; }
    [[nodiscard]] QString busqueda() const { return m_busqueda; }
    [[nodiscard]] FiltroUsoPropiedad filtro() const { return m_filtro; }
    // Reading a missing key with value() gives 0 and adds no entry.
    [[nodiscard]] const QMap<QString, qint64> &conteoPorUso() const { return m_conteoPorUso; }
    [[nodiscard]] const QSet<qint64> &idsExpandidos() const { return m_idsExpandidos; }
    // Kept apart from the expanded ids, so a building can be in both sets, in one or in neither.
    [[nodiscard]] const QSet<qint64> &idsSeleccionados() const { return m_idsSeleccionados; }

private:
    ApiService &m_api;
    QList<Edificio> m_edificios;
    bool m_cargando = false;
    QVariant m_ultimoError;
    QString m_busqueda;
    FiltroUsoPropiedad m_filtro = FiltroUsoPropiedad::todas;
    QMap<QString, qint64> m_conteoPorUso;
    QSet<qint64> m_idsExpandidos;
    QSet<qint64> m_idsSeleccionados;
};
