// SPDX-License-Identifier: MIT
// The downloads panel without a browser: a name the page or server chose is shown as the plain
// text it is, never as markup; and the panel goes by itself once nothing holds it, stays while
// the pointer or the keyboard is in it, and Control+J brings it back.
#include "core/services.h"
#include "support/fakes.h"
#include "support/quick_items.h"
#include "web/downloads/descargas.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VecinaraStaticPlugin)
Q_IMPORT_QML_PLUGIN(VecinaraWebPlugin)

namespace {

// The close delay of these tests: short, so the panel is seen to go.
constexpr int kEsperaMs = 200;

} // namespace

class TestPanelDescargas : public QObject {
    Q_OBJECT

    FixedDesktopSettings *m_desktop = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    QQuickItem *panel() const
    {
        return findItem(m_window->contentItem(), QStringLiteral("panelDescargas"));
    }

    std::unique_ptr<QObject> crear(const QByteArray &qml)
    {
        QQmlComponent componente(m_engine.get());
        componente.setData(qml, QUrl());
        std::unique_ptr<QObject> objeto(componente.create());
        if (!objeto)
            qWarning() << componente.errorString();
        return objeto;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Services::Slot<PreferencesStore>::set(std::make_unique<MemoryPreferences>());
        useFixedDesktopSettings(&m_desktop);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        std::unique_ptr<QObject> ventana
            = crear("import QtQuick\nimport QtQuick.Window\nimport Vecinara.Web\n"
                    "Window { width: 800; height: 600; visible: true\n"
                    "  Item { objectName: 'pagina'; anchors.fill: parent; focus: true }\n"
                    "  PanelDescargas { anchors.right: parent.right;"
                    " anchors.bottom: parent.bottom; anchors.margins: 16 } }\n");
        m_window.reset(qobject_cast<QQuickWindow *>(ventana.release()));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(panel());
    }

    void init()
    {
        Descargas::instance()->setEsperaCierre(kEsperaMs);
        // The pointer away from the panel, in the page's top left corner.
        QTest::mouseMove(m_window.get(), QPoint(10, 10));
    }

    void cleanup()
    {
        Descargas::instance()->setAbierto(false);
        QTRY_VERIFY(!panel()->isVisible());
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_engine.reset();
    }

    void namesAreShownAsTheirText_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::newRow("plain") << QStringLiteral("cuotas.csv");
        // Shown as markup, this one reads "factura.pdf", the rest in white on white.
        QTest::newRow("hidden extension")
            << QStringLiteral("factura.pdf<font color='#FFFFFF'>.desktop");
        QTest::newRow("line breaks") << QStringLiteral("uno<br>dos<hr>.txt");
        QTest::newRow("bold") << QStringLiteral("<b>urgente</b>.pdf");
        QTest::newRow("entity") << QStringLiteral("a&amp;b&lt;c.txt");
        QTest::newRow("image") << QStringLiteral("<img src='file:///etc/hostname'>x.png");
        QTest::newRow("link") << QStringLiteral("<a href='https://ajeno.example/'>recibo</a>.pdf");
        QTest::newRow("styled table")
            << QStringLiteral("<table><tr><td>a</td><td>b</td></tr></table>.csv");
    }

    // The row's name is the text itself: as wide as that text set plainly in the same font, and
    // on one line.
    void namesAreShownAsTheirText()
    {
        QFETCH(QString, nombre);
        std::unique_ptr<QObject> fila
            = crear("import QtQuick\nimport Vecinara.Web\n"
                    "FilaDescarga { width: 360; index: 0; nombre: ''; estado: Descargas.Terminada;"
                    " detalle: '1 KB'; progreso: 1;"
                    " estilo: QtObject { property color colorTitulo: 'black';"
                    "  property color colorTexto: 'gray'; property color colorError: 'red';"
                    "  property color azul: 'blue'; function texto(c) { return c } } }\n");
        QVERIFY(fila);
        fila->setProperty("nombre", nombre);
        auto *texto
            = findItem(qobject_cast<QQuickItem *>(fila.get()), QStringLiteral("nombreDescarga"));
        QVERIFY(texto);
        std::unique_ptr<QObject> referencia
            = crear("import QtQuick\nText { textFormat: Text.PlainText }\n");
        QVERIFY(referencia);
        referencia->setProperty("font", texto->property("font"));
        referencia->setProperty("text", nombre);

        QCOMPARE(texto->property("text").toString(), nombre);
        QCOMPARE(texto->property("lineCount").toInt(), 1);
        QCOMPARE(
            texto->implicitWidth(), qobject_cast<QQuickItem *>(referencia.get())->implicitWidth());
    }

    void goesByItselfWhenNothingHoldsIt()
    {
        Descargas *descargas = Descargas::instance();
        descargas->setAbierto(true);
        QTRY_VERIFY(panel()->isVisible());
        QVERIFY(!descargas->retenido());
        QTRY_VERIFY(!descargas->abierto());
        QTRY_VERIFY(!panel()->isVisible());
    }

    // The pointer over it holds it for as long as it stays; it goes once the pointer leaves.
    void staysWhileThePointerIsOverIt()
    {
        Descargas *descargas = Descargas::instance();
        descargas->setAbierto(true);
        QTRY_VERIFY(panel()->isVisible());
        const QPoint centro
            = panel()->mapToScene(QPointF(panel()->width() / 2, panel()->height() / 2)).toPoint();
        QTest::mouseMove(m_window.get(), centro);
        QTRY_VERIFY(descargas->retenido());
        // Many times the delay: it is still there.
        QTest::qWait(5 * kEsperaMs);
        QVERIFY(descargas->abierto());
        QTest::mouseMove(m_window.get(), QPoint(10, 10));
        QTRY_VERIFY(!descargas->retenido());
        QTRY_VERIFY(!descargas->abierto());
    }

    // Control+J opens it with the keyboard in it, which holds it; Escape closes it and the page
    // has the keyboard again.
    void controlJBringsItBackAndTheKeyboardHoldsIt()
    {
        Descargas *descargas = Descargas::instance();
        QQuickItem *pagina = findItem(m_window->contentItem(), QStringLiteral("pagina"));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        pagina->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_J, Qt::ControlModifier);
        QTRY_VERIFY(panel()->isVisible() && panel()->hasActiveFocus());
        QTRY_VERIFY(descargas->retenido());
        QTest::qWait(5 * kEsperaMs);
        QVERIFY(descargas->abierto());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!panel()->isVisible());
        QVERIFY(!descargas->abierto());
        QTRY_VERIFY(!descargas->retenido());
    }
};

QTEST_MAIN(TestPanelDescargas)

#include "tst_panel_descargas.moc"
