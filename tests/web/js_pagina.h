// SPDX-License-Identifier: MIT
// JavaScript in a page of the real browser, for the end-to-end tests. The test's window carries
// the QML side (kEvaluarQml): a function that runs the code and keeps its result by number.
#pragma once

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QTest>
#include <QVariant>

// Goes inside the test's QML Window.
inline constexpr const char *kEvaluarQml = R"(
    property var resultados: ({})
    property int contador: 0
    function evaluar(web, codigo) {
        const id = ++contador
        web.runJavaScript(codigo, r => {
            resultados[id] = JSON.stringify(r === undefined ? null : r)
            resultadosChanged()
        })
        return id
    }
)";

// A text as a JavaScript string literal.
inline QString literalJs(const QString &s)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// Runs the code in the top document of `web` (a WebEngineView) and waits for its result;
// "<timeout>" when none comes.
inline QVariant jsEnPagina(QObject *ventana, QObject *web, const QString &codigo, int esperaMs = 10000)
{
    if (!web)
        return {};
    QVariant id;
    QMetaObject::invokeMethod(ventana, "evaluar", Q_RETURN_ARG(QVariant, id),
                              Q_ARG(QVariant, QVariant::fromValue(web)), Q_ARG(QVariant, codigo));
    const QString clave = id.toString();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < esperaMs) {
        const QVariantMap r = ventana->property("resultados").toMap();
        if (r.contains(clave))
            return QJsonDocument::fromJson("[" + r.value(clave).toString().toUtf8() + "]").array().at(0).toVariant();
        QTest::qWait(20);
    }
    return QStringLiteral("<timeout>");
}
