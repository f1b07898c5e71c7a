// SPDX-License-Identifier: MIT
// Draws the welcome overlay after its entrance, in a given theme and language, to a PNG file
// (for the pictures in docs/, and to compare two builds' pictures pixel by pixel). Usage:
// capturas_bienvenida <es|en|it> <claro|oscuro> <file.png>
#include "core/services.h"
#include "screens/desktop_webview_screen.h"
#include "support/fakes.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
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
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    // The entrance at its end and the beat at a fixed phase: pictures taken at different times,
    // or from different builds, then compare pixel by pixel.
    for (const char *nombre : { "animacionEntrada", "animacionLatido" }) {
        QObject *animacion = root->findChild<QObject *>(QLatin1String(nombre));
        if (!animacion)
            return 1;
        animacion->setProperty("running", false);
    }
    QObject *entrada = root->findChild<QObject *>(QStringLiteral("entradaBienvenida"));
    if (!entrada)
        return 1;
    entrada->setProperty("x", 1.0);
    entrada->setProperty("h", 0.5);
    return window.grabWindow().save(salida) ? 0 : 1;
}
