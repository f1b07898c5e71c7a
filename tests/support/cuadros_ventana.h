// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QQuickWindow>

#include <algorithm>

// The times at which a window swaps its frames, taken where it swaps them (on the render thread
// where there is one). With something always moving in the window, the longest gap between two
// frames is the longest its user interface stood still.
class CuadrosVentana {
public:
    explicit CuadrosVentana(QQuickWindow *ventana)
    {
        m_reloj.start();
        m_conexion = QObject::connect(
            ventana, &QQuickWindow::frameSwapped, ventana,
            [this] {
                QMutexLocker l(&m_cerrojo);
                m_tiempos.append(m_reloj.elapsed());
            },
            Qt::DirectConnection);
    }
    ~CuadrosVentana()
    {
        QObject::disconnect(m_conexion);
        QMutexLocker l(&m_cerrojo); // a frame being counted now is counted first
    }
    CuadrosVentana(const CuadrosVentana &) = delete;
    CuadrosVentana &operator=(const CuadrosVentana &) = delete;

    [[nodiscard]] qsizetype cuantos()
    {
        QMutexLocker l(&m_cerrojo);
        return m_tiempos.size();
    }
    // The longest gap between two frames from frame `desde` on, in milliseconds.
    [[nodiscard]] qint64 peor(qsizetype desde)
    {
        QMutexLocker l(&m_cerrojo);
        qint64 peor = 0;
        for (qsizetype i = std::max<qsizetype>(desde, 1); i < m_tiempos.size(); ++i)
            peor = std::max(peor, m_tiempos.at(i) - m_tiempos.at(i - 1));
        return peor;
    }

private:
    QElapsedTimer m_reloj;
    QMutex m_cerrojo;
    QList<qint64> m_tiempos;
    QMetaObject::Connection m_conexion;
};
