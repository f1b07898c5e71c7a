// SPDX-License-Identifier: MIT
// What the sample platform's page that asks things reported, read from the platform's log: each
// answer is a request to /pruebas/dialogos-resultado with what it is about and its value.
// And the files the tests upload, as the platform describes them.
#pragma once

#include <QCryptographicHash>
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

// A small file with the bytes a careless upload would change, and a larger one of every value.
inline const QByteArray kFactura = QByteArray("factura\0\xff\r\n--x\r\n\r\n", 19);
inline QByteArray extracto()
{
    QByteArray b;
    for (int i = 0; i < 70000; ++i)
        b.append(char((i * 7 + i / 256) & 0xff));
    return b;
}

// How the platform describes a file it received.
inline QString resumen(const QString &nombre, const QByteArray &datos)
{
    return QStringLiteral("%1:%2:%3")
        .arg(nombre)
        .arg(datos.size())
        .arg(QString::fromLatin1(
            QCryptographicHash::hash(datos, QCryptographicHash::Sha256).toHex()));
}
