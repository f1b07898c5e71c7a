// SPDX-License-Identifier: MIT
// The whole messages of one name that a view's page channel hands on, recorded on their way to
// the view, which still receives them. The print script's word that a print starts, sent
// before each print's message, is not recorded.
#pragma once

#include "web/browser/browser_component.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

class GrabadorCanal {
public:
    static constexpr QByteArrayView kInicioImpresion = "{\"tipo\":\"inicio\"}";

    GrabadorCanal(CanalPagina *canal, const QString &nombre)
        : m_canal(canal)
        , m_anterior(canal->receptor())
    {
        canal->setReceptor([this, nombre](const QString &n, QByteArray m) {
            if (n == nombre && m != kInicioImpresion)
                mensajes.append(m);
            if (m_anterior)
                m_anterior(n, std::move(m));
        });
    }
    ~GrabadorCanal()
    {
        if (m_canal)
            m_canal->setReceptor(m_anterior);
    }
    GrabadorCanal(const GrabadorCanal &) = delete;
    GrabadorCanal &operator=(const GrabadorCanal &) = delete;

    // In the order they arrived, as UTF-8.
    QList<QByteArray> mensajes;

    [[nodiscard]] qsizetype size() const { return mensajes.size(); }
    // The messages so far, taken out of the record.
    QList<QByteArray> tomar() { return std::exchange(mensajes, {}); }

private:
    QPointer<CanalPagina> m_canal;
    CanalPagina::Receptor m_anterior;
};
