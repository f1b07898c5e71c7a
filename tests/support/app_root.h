// SPDX-License-Identifier: MIT
#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

// Builds the application frame in-process from the static QML module, as the program does.
// Null with `error` filled when it cannot be built.
inline std::unique_ptr<QQuickItem> loadAppFrame(QQmlEngine &engine, QString &error)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import Vecinara\nMain {}\n", QUrl());
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
    if (!root)
        error = component.errorString();
    return root;
}
