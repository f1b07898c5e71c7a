// SPDX-License-Identifier: MIT
// Draws the welcome overlay after its entrance, in a given theme and language, to a PNG file
// (for the pictures in docs/). Usage: capturas_bienvenida <es|en|it> <claro|oscuro> <file.png>
#include "core/services.h"
#include "screens/desktop_webview_screen.h"
#include "support/fakes.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <es|en|it> <claro|oscuro> <file.png>\n", argv[0]);
        return 2;
    }
    const QString idioma = QString::fromLocal8Bit(argv[1]);
    const bool oscuro = qstrcmp(argv[2], "oscuro") == 0;
    const QString salida = QString::fromLocal8Bit(argv[3]);

    auto prefs = std::make_unique<MemoryPreferences>();
    prefs->values.insert(PrefKeys::selectedLanguage, idioma);
    Services::Slot<PreferencesStore>::set(std::move(prefs));
    DesktopSettings::setFactory([oscuro] {
        auto d = std::make_unique<FixedDesktopSettings>();
        d->dark = oscuro;
        d->scale = 1.0;
        return d;
    });
    DesktopWebviewScreen::setComprobadorBienvenida([](std::function<void(bool)> r) { r(true); });

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(1000, 760);
    QQmlComponent component(&engine);
    component.setData("import Vecinara\nMain {}\n", QUrl());
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    root->setParentItem(window.contentItem());
    root->setSize(window.size());
    window.show();
    int codigo = 1;
    // Well past the entrance: a loaded machine draws fewer frames, and the animations follow
    // the frames.
    QTimer::singleShot(5000, &window, [&] {
        codigo = window.grabWindow().save(salida) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return codigo;
}
