// SPDX-License-Identifier: MIT
// A window with one main browser view (the program's own component) at an address, and
// JavaScript run in the view's top document: for the printing end-to-end test and its bench.
#pragma once

#include <QDeadlineTimer>
#include <QQuickWindow>
#include <QTest>
#include <QVariant>

// Its view is "vista", at the window's property `urlInicial`.
inline constexpr const char *kVentanaConVista = R"(
import QtQuick
import QtQuick.Window
import Vecinara.Web
Window {
    id: w
    width: 1000; height: 700; visible: true
    property string urlInicial
    property var resultados: ({})
    property int contador: 0
    function evaluar(web, codigo) {
        const id = ++contador
        web.runJavaScript(codigo, r => { resultados[id] = r === undefined ? null : r })
        return id
    }
    function resultado(id) { return id in resultados ? resultados[id] : undefined }
    CefWebview { objectName: "vista"; anchors.fill: parent; intercepta: true; urlInicial: w.urlInicial }
}
)";

// Runs `codigo` in the top document of `web` (the view's browser) and waits for its answer;
// an invalid value when none comes in time.
inline QVariant ejecutarJs(
    QQuickWindow *ventana, QObject *web, const QString &codigo, int ms = 30000)
{
    if (!web)
        return {};
    QVariant id;
    QMetaObject::invokeMethod(ventana, "evaluar", Q_RETURN_ARG(QVariant, id),
        Q_ARG(QVariant, QVariant::fromValue(web)), Q_ARG(QVariant, codigo));
    for (QDeadlineTimer plazo(ms); !plazo.hasExpired(); QTest::qWait(20)) {
        QVariant r;
        QMetaObject::invokeMethod(
            ventana, "resultado", Q_RETURN_ARG(QVariant, r), Q_ARG(QVariant, id));
        if (r.isValid())
            return r;
    }
    return {};
}
