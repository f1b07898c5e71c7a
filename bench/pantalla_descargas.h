// SPDX-License-Identifier: MIT
// The whole screen as the download benchmarks run it: the desktop's download folder in a private
// configuration, the program's screen in a window of its size against the sample platform, and
// its downloads page shown.
#pragma once

#include "../tests/support/esperar_en_bucle.h"
#include "../tests/support/fakes.h"
#include "../tests/support/quick_items.h"
#include "core/services.h"
#include "screens/desktop_webview_screen.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// Before the application object: the download folder is `carpeta` (the desktop's setting, kept
// in `config`), and the platform is at `origen`. False when the setting cannot be written.
inline bool prepararCarpetaYPlataforma(
    const QTemporaryDir &config, const QString &carpeta, const QString &origen)
{
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    if (!dirs.open(QIODevice::WriteOnly))
        return false;
    dirs.write("XDG_DOWNLOAD_DIR=\"" + carpeta.toUtf8() + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("VECINARA_PLATFORM_HOST", origen.toUtf8());
    return true;
}

// After the application object: the screen in a window of the program's size, with `extra`
// (QML) inside the window beside it; null with `error` said when it cannot be made.
inline std::unique_ptr<QQuickWindow> abrirPantalla(
    QQmlEngine &engine, const QByteArray &extra, QString &error)
{
    Services::Slot<PreferencesStore>::set(std::make_unique<MemoryPreferences>());
    DesktopWebviewScreen::setComprobadorBienvenida([](std::function<void(bool)> r) { r(false); });
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Vecinara\n"
                      "Window { width: 1280; height: 720; visible: true\n"
                      "Main { anchors.fill: parent }\n"
            + extra + "}\n",
        QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window)
        error = component.errorString();
    return window;
}

// Waits for the platform's first page, then shows its downloads page; the page's view, or null
// with `error` said.
inline QObject *abrirPaginaDescargas(QQuickWindow *window, const QString &origen, QString &error)
{
    QObject *web = nullptr;
    if (!esperarEnBucle(
            [&] {
                web = findItem(window->contentItem(), QStringLiteral("webEngineView"));
                return web && !web->property("loading").toBool()
                    && web->property("url").toUrl().path().endsWith(QLatin1String("/login"));
            },
            60000)) {
        error = QStringLiteral("the platform's page did not load");
        return nullptr;
    }
    web->setProperty("url", QUrl(origen + QStringLiteral("/descargas/")));
    if (!esperarEnBucle(
            [&] {
                return !web->property("loading").toBool()
                    && web->property("url").toUrl().path() == QLatin1String("/descargas/");
            },
            30000)) {
        error = QStringLiteral("the downloads page did not load");
        return nullptr;
    }
    return web;
}
