// SPDX-License-Identifier: MIT
// Qt's own texts follow the program's language: at start and after every change.
#include "i18n/traducciones_provider.h"
#include "root/my_app.h"
#include "support/fakes.h"

#include "core/services.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

namespace {

// Checks that Qt's button, print dialog and web view texts follow the chosen language. The two
// helpers build a new widget on each call, so the text they return reflects the translators
// installed at that moment. The table-driven test picks the language through a MyApp root and its
// provider, while the last test drives TraduccionesQt directly. Installed translators are shared
// by the whole process, so what one test leaves loaded would show in the next.
QString cancelar()
{
    QDialogButtonBox botones(QDialogButtonBox::Cancel);
    return botones.button(QDialogButtonBox::Cancel)->text();
}

QString tituloDialogoImpresion()
{
    // Declared before the dialog, which holds a pointer to it, so that it is destroyed after the
    // dialog.
    QPrinter printer;
    QPrintDialog dialogo(&printer);
    return dialogo.windowTitle();
}

} // namespace

class TestTraduccionesQt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs initTestCase once before the other tests, so this one store is set for all
        // rows and not renewed between them.
        Services::Slot<PreferencesStore>::set(std::make_unique<MemoryPreferences>());
    }

    void qtTextsFollowTheLanguage_data()
    {
        // An empty elegido means the language is not changed after the start.
        QTest::addColumn<QString>("inicial");
        QTest::addColumn<QString>("elegido");
        QTest::addColumn<QString>("boton");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("start in es") << "es" << QString() << "Cancelar"
                                     << "Imprimir";
        QTest::newRow("start in it") << "it" << QString() << "Annulla"
                                     << "Stampa";
        QTest::newRow("start in en") << "en" << QString() << "Cancel"
                                     << "Print";
        QTest::newRow("en to es") << "en"
                                  << "es"
                                  << "Cancelar"
                                  << "Imprimir";
        QTest::newRow("es to it") << "es"
                                  << "it"
                                  << "Annulla"
                                  << "Stampa";
        QTest::newRow("it to en") << "it"
                                  << "en"
                                  << "Cancel"
                                  << "Print";
        QTest::newRow("es to en") << "es"
                                  << "en"
                                  << "Cancel"
                                  << "Print";
        // A stored code outside the table shows the Spanish texts; Qt's follow them.
        QTest::newRow("stored code outside the table") << "pt" << QString() << "Cancelar"
                                                       << "Imprimir";
    }

    void qtTextsFollowTheLanguage()
    {
        QFETCH(QString, inicial);
        QFETCH(QString, elegido);
        QFETCH(QString, boton);
        QFETCH(QString, titulo);
        MyApp raiz(inicial);
        TraduccionesProvider *traducciones = raiz.traducciones();
        // In "es to it" the root starts in es, setIdioma("it") must return true, and the widgets
        // built next must read Annulla and Stampa.
        if (!elegido.isEmpty())
            QVERIFY(traducciones->setIdioma(elegido));
        QCOMPARE(cancelar(), boton);
        QCOMPARE(tituloDialogoImpresion(), titulo);
    }

    // The root gone, its catalogues go with it.
    void theCataloguesLeaveWithTheRoot()
    {
        {
            MyApp raiz(QStringLiteral("es"));
            (void)raiz.traducciones();
            // Without this check the last comparison would also pass if no catalogue had ever
            // loaded.
            QCOMPARE(cancelar(), QStringLiteral("Cancelar"));
        }
        // With no matching translator, Qt shows its English source text.
        QCOMPARE(cancelar(), QStringLiteral("Cancel"));
    }

    void theBrowsersOwnTextsAreAmongThem()
    {
        TraduccionesQt qt;
        qt.aplicar(QStringLiteral("es"));
        QVERIFY2(qt.cargados().contains(QStringLiteral("qtwebengine_es.qm")),
            qPrintable(qt.cargados().join(u' ')));
        QVERIFY(qt.cargados().contains(QStringLiteral("qtbase_es.qm")));
        // An entry of the page's context menu.
        QCOMPARE(QCoreApplication::translate("QQuickWebEngineView", "Back"), QStringLiteral("Atrás"));
        qt.aplicar(QStringLiteral("en"));
        QVERIFY(qt.cargados().isEmpty());
        // An empty list alone would not show that the translator is out of use; translate() giving
        // back the source text does.
        QCOMPARE(QCoreApplication::translate("QQuickWebEngineView", "Back"), QStringLiteral("Back"));
    }
};

QTEST_MAIN(TestTraduccionesQt)
#include "tst_traducciones_qt.moc"
