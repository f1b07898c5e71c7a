// SPDX-License-Identifier: MIT
// The floor for showing a page: a minimal Qt WebEngine Quick program with one window of the
// program's size showing the address given as its argument.
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickView>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

int main(int argc, char *argv[])
{
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setTitle(QStringLiteral("Reference WebEngine"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{QStringLiteral("address"), app.arguments().value(1)}});
    view.setSource(QUrl(QStringLiteral("qrc:/reference_webengine.qml")));
    view.setGeometry(10, 10, 1280, 720);
    view.show();
    return QGuiApplication::exec();
}
