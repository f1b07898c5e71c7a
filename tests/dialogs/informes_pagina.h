// SPDX-License-Identifier: MIT
// What the sample platform's page that asks things reported, read from the platform's log: each
// answer is a request to /pruebas/dialogos-resultado with what it is about and its value.
#pragma once

#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

// The values the page on `host` ("platform" or "foreign") reported for `que`, in order.
inline QStringList valoresInformados(
    const QString &log, const QString &que, const QString &host = QStringLiteral("platform"))
{
    QStringList r;
    static const QRegularExpression linea(
        QStringLiteral("^REQUEST (\\S+) GET /pruebas/dialogos-resultado\\?(\\S*)$"),
        QRegularExpression::MultilineOption);
    auto it = linea.globalMatch(log);
    while (it.hasNext()) {
        const auto m = it.next();
        const QUrlQuery q(m.captured(2));
        if (m.captured(1) == host && q.queryItemValue(QStringLiteral("que")) == que)
            r << q.queryItemValue(QStringLiteral("valor"), QUrl::FullyDecoded);
    }
    return r;
}
