// SPDX-License-Identifier: MIT
// JavaScript in a page of the real browser, for the end-to-end tests. The test's window carries
// the QML side (kEvaluarQml): a function that runs the code and keeps its result by number.
#pragma once

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QPoint>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariant>

#include <memory>
#include <optional>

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

// The program's whole screen in a window of the test's own, as the host shows it, with the page
// evaluation of kEvaluarQml; `error` tells why when it could not be made.
inline std::unique_ptr<QQuickWindow> pantallaCompleta(QQmlEngine &engine, QString &error)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Window\nimport Vecinara\n"
                                     "Window { width: 1280; height: 720; visible: true; %1\n"
                                     "Main { anchors.fill: parent } }\n")
                          .arg(QLatin1String(kEvaluarQml))
                          .toUtf8(),
        QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window)
        error = component.errorString();
    return window;
}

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

// Where a click on the page's element lands in the window, taken once the page has drawn a frame
// with it in view: right after a navigation Chromium drops input until the new document has been
// painted, so a click sent as soon as the scripts are in could be lost.
inline std::optional<QPoint> puntoDeElemento(QObject *ventana, QQuickItem *vista, QObject *web,
                                             const QString &id)
{
    jsEnPagina(ventana, web, QStringLiteral(
        "(function(){ document.getElementById(%1).scrollIntoView(); window.__pruebaPintada = false;"
        " requestAnimationFrame(function(){ requestAnimationFrame(function(){"
        " window.__pruebaPintada = true; }); }); return true; })()").arg(literalJs(id)));
    const bool pintada = QTest::qWaitFor([&] {
        return jsEnPagina(ventana, web, QStringLiteral("window.__pruebaPintada === true")).toBool();
    }, 20000);
    if (!pintada)
        return std::nullopt;
    const QVariantMap r = jsEnPagina(ventana, web, QStringLiteral(
        "(function(){ var r = document.getElementById(%1).getBoundingClientRect();"
        " return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })()").arg(literalJs(id)))
                              .toMap();
    if (!r.contains(QStringLiteral("x")))
        return std::nullopt;
    return vista->mapToScene(QPointF(r.value(QStringLiteral("x")).toDouble(),
                                     r.value(QStringLiteral("y")).toDouble()))
        .toPoint();
}

// A real click on the page's element, as the window receives it. False when the element is not
// there or the page never drew it.
inline bool clicEnElemento(QQuickWindow *ventana, QQuickItem *vista, QObject *web, const QString &id,
                           Qt::MouseButton boton = Qt::LeftButton,
                           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const std::optional<QPoint> p = puntoDeElemento(ventana, vista, web, id);
    if (!p)
        return false;
    QTest::mouseClick(ventana, boton, mods, *p);
    return true;
}
