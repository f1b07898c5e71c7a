// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractItemModel>
#include <QEventLoop>
#include <QTimer>

// Waits until `condicion` holds, at most `ms`, in a running event loop that looks every 20 ms
// (and at every change of `modelo`, when one is given, as it comes). QTest::qWaitFor sleeps
// 10 ms between its passes over the events, and the browser's own work, which runs on this thread
// and hops between threads several times for each download, would wait with it: downloads would
// go at the pace of the sleeps, not at the program's.
template <typename Condicion>
bool esperarEnBucle(Condicion condicion, int ms, const QAbstractItemModel *modelo = nullptr)
{
    if (condicion())
        return true;
    QEventLoop bucle;
    const auto mirar = [&] {
        if (condicion())
            bucle.quit();
    };
    if (modelo) {
        QObject::connect(modelo, &QAbstractItemModel::dataChanged, &bucle, mirar);
        QObject::connect(modelo, &QAbstractItemModel::rowsInserted, &bucle, mirar);
    }
    QTimer sondeo;
    QObject::connect(&sondeo, &QTimer::timeout, &bucle, mirar);
    QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
    sondeo.start(20);
    bucle.exec();
    return condicion();
}
