// SPDX-License-Identifier: MIT
// The floor for the first frame: a minimal Qt Quick program set up as a Qt WebEngine program
// must be (contexts shared before the application object, OpenGL), with one window of the
// program's size showing one line of text on the light theme's page background.
#include <QGuiApplication>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setTitle(QStringLiteral("Reference"));
    view.setColor(QColor(QRgb(0xF8FAFC)));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/reference_quick.qml")));
    view.setGeometry(10, 10, 1280, 720);
    view.show();
    return QGuiApplication::exec();
}
