// SPDX-License-Identifier: MIT
#pragma once

#include <QEventLoop>
#include <QTimer>

// Waits until `condicion` holds, at most `ms`, in a running event loop that looks every 20 ms.
// QTest::qWaitFor sleeps 10 ms between its passes over the events, and the browser's own work,
// which runs on this thread and hops between threads several times for each download, would
// wait with it: a burst of downloads would go at the pace of the sleeps, not at the program's.
template <typename Condicion> bool esperarEnBucle(Condicion condicion, int ms)
{
    if (condicion())
        return true;
    QEventLoop bucle;
    QTimer sondeo;
    QObject::connect(&sondeo, &QTimer::timeout, &bucle, [&] {
        if (condicion())
            bucle.quit();
    });
    QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
    sondeo.start(20);
    bucle.exec();
    return condicion();
}
