// SPDX-License-Identifier: MIT
// What the sample platform's pages under /pruebas/poderes/ reported to their hosts.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

inline const QString kPrefijoPoderes = QStringLiteral("/pruebas/poderes");

// What the page of `host` ("platform", "foreign") reported for `que`, in order, from the
// sample platform's request log.
inline QStringList informesPoderes(const QString &registro, const QString &host, const QString &que)
{
    QStringList r;
    const QRegularExpression linea(
        QStringLiteral("^REQUEST %1 GET %2/informe\\?(\\S*)$").arg(host, kPrefijoPoderes),
        QRegularExpression::MultilineOption);
    auto it = linea.globalMatch(registro);
    while (it.hasNext()) {
        const QUrlQuery q(it.next().captured(1));
        if (q.queryItemValue(QStringLiteral("que")) == que)
            r << q.queryItemValue(QStringLiteral("valor"), QUrl::FullyDecoded);
    }
    return r;
}
