// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/traducciones_provider.h"

#include <QObject>
#include <QPointer>
#include <QString>

// The find bar of one view: the text sought, and which of how many matches is the active one.
// The bar hands the text to the browser and reports its answers here.
class BusquedaPagina : public QObject {
    Q_OBJECT
    /// @brief Translations the result line is taken from.
    Q_PROPERTY(TraduccionesProvider *traducciones READ traducciones WRITE setTraducciones NOTIFY
            traduccionesChanged)
    /// @brief The text sought; empty clears the marks.
    Q_PROPERTY(QString texto READ texto WRITE setTexto NOTIFY textoChanged)
    /// @brief How many matches the page holds for the text.
    Q_PROPERTY(int total READ total NOTIFY resultadoChanged)
    /// @brief The active match, counted from 1; 0 when there is none.
    Q_PROPERTY(int activa READ activa NOTIFY resultadoChanged)
    /// @brief The result line: "n of m", no matches, or empty before an answer.
    Q_PROPERTY(QString resultado READ resultado NOTIFY resultadoChanged)

public:
    explicit BusquedaPagina(QObject *parent = nullptr);

    [[nodiscard]] TraduccionesProvider *traducciones() const { return m_traducciones; }
    void setTraducciones(TraduccionesProvider *traducciones);
    [[nodiscard]] QString texto() const { return m_texto; }
    void setTexto(const QString &texto);
    [[nodiscard]] int total() const { return m_total; }
    [[nodiscard]] int activa() const { return m_activa; }
    [[nodiscard]] QString resultado() const;

    // The browser's answer for `texto`; an answer for a text no longer sought is dropped.
    Q_INVOKABLE void respuesta(const QString &texto, int total, int activa);

Q_SIGNALS:
    void traduccionesChanged();
    void textoChanged();
    void resultadoChanged();

private:
    QPointer<TraduccionesProvider> m_traducciones;
    QString m_texto;
    int m_total = 0;
    int m_activa = 0;
    bool m_respondida = false;
};
