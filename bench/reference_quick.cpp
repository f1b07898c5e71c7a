// SPDX-License-Identifier: MIT
// The floor for start-up: a minimal Qt Quick program with one window of the program's size.
#include <QGuiApplication>
#include <QQuickView>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setTitle(QStringLiteral("Reference"));
    view.setColor(QColor(QRgb(0xF8FAFC)));
    view.setGeometry(10, 10, 1280, 720);
    view.show();
    return QGuiApplication::exec();
}
