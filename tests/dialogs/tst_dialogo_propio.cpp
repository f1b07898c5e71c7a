// SPDX-License-Identifier: MIT
// Qt's own file dialog, shown where the desktop offers none, in the program's theme and
// language: the real Qt Quick dialog opened in a window of the test's own and looked at.
#include "web/dialogs/archivos_pagina.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// The dialog's items as a person reads them: every text it shows.
QStringList textos(QQuickItem *raiz)
{
    QStringList r;
    QList<QQuickItem *> pendientes { raiz };
    while (!pendientes.isEmpty()) {
        // Taking from the end before adding this item's children makes the walk depth first, last
        // child first, so the texts don't come out in reading order and suit a membership check
        // only.
        QQuickItem *item = pendientes.takeLast();
        pendientes.append(item->childItems());
        // Children of a hidden item are still walked, but isVisible() is false for them too, so
        // their text is left out.
        if (item->isVisible() && item->inherits("QQuickText"))
            r << item->property("text").toString();
    }
    return r;
}

// Finds the dialog by Qt's internal class names. The second check uses parent(), the QObject
// owner, not the visual parent, which tells the file dialog's popup from other popups. Gives null
// when the window holds none.
QQuickItem *popupDelDialogo(QQuickWindow &ventana)
{
    QList<QQuickItem *> pendientes { ventana.contentItem() };
    while (!pendientes.isEmpty()) {
        QQuickItem *item = pendientes.takeLast();
        pendientes.append(item->childItems());
        if (item->inherits("QQuickPopupItem") && item->parent()
            && item->parent()->inherits("QQuickFileDialogImpl"))
            return item;
    }
    return nullptr;
}

} // namespace

class TestDialogoPropio : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the test by the _data suffix and runs the test once per row.
    void qtsDialogTakesTheProgramsThemeAndLanguage_data()
    {
        QTest::addColumn<bool>("oscuro");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void qtsDialogTakesTheProgramsThemeAndLanguage()
    {
        QFETCH(bool, oscuro);
        // Declared before the component and the object so that it is destroyed after them.
        QQmlEngine motor;
        QQmlComponent componente(&motor);
        componente.setData("import QtQuick\nimport QtQuick.Controls.Material\n"
                           "import QtQuick.Dialogs\n"
                           "Item { anchors.fill: parent\n"
                           "  property FileDialog dialogo: FileDialog {\n"
                           "    nameFilters: [\"Archivos admitidos (*.bin)\", \"Todos (*)\"] } }",
            QUrl::fromLocalFile(QStringLiteral("/prueba/Prueba.qml")));
        std::unique_ptr<QObject> objeto(componente.create());
        QVERIFY2(objeto, qPrintable(componente.errorString()));
        QQuickWindow ventana;
        ventana.resize(800, 600);
        auto *raiz = qobject_cast<QQuickItem *>(objeto.get());
        // Sets the visual parent only; objeto still owns the item.
        raiz->setParentItem(ventana.contentItem());
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));

        ArchivosPagina archivos;
        archivos.traducirDialogoPropio({ { QStringLiteral("Filter"), QStringLiteral("Filtro") } });
        auto *dialogo = raiz->property("dialogo").value<QObject *>();
        // The popup must open in this window, the only one popupDelDialogo searches.
        QVERIFY(dialogo->setProperty("parentWindow", QVariant::fromValue<QWindow *>(&ventana)));
        QVERIFY(QMetaObject::invokeMethod(dialogo, "open"));
        archivos.vestirDialogoPropio(raiz, oscuro, QColor(0x2563EB));
        QQuickItem *popup = popupDelDialogo(ventana);
        QVERIFY(popup);
        // The height check waits for a laid-out popup, since the samples below are fractions of
        // its size.
        QTRY_VERIFY(popup->isVisible() && popup->height() > 100);
        QVERIFY(textos(popup).contains(QStringLiteral("Filtro")));

        // The list, the header and the folder bar in the theme's colours: a light or a dark
        // dialog throughout, never a mix.
        const QImage imagen = ventana.grabWindow();
        const QRectF caja = popup->mapRectToScene(popup->boundingRect());
        for (const double alto : { 0.12, 0.25, 0.6, 0.75 }) {
            // Scene coordinates are logical, the grabbed image's are device pixels: x 640 at ratio
            // 2 reads pixel 1280.
            const QPoint punto((caja.left() + caja.width() * 0.9) * imagen.devicePixelRatio(),
                (caja.top() + caja.height() * alto) * imagen.devicePixelRatio());
            const int luz = imagen.pixelColor(punto).lightness();
            // Lightness runs from 0 to 255; a middle grey such as 150 fails both rows.
            QVERIFY2(oscuro ? luz < 90 : luz > 200,
                qPrintable(QStringLiteral("%1 at %2").arg(luz).arg(alto)));
        }
    }
};

QTEST_MAIN(TestDialogoPropio)
#include "tst_dialogo_propio.moc"
