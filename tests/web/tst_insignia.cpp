// SPDX-License-Identifier: MIT
// The badge a page asks for on the program's icon: what the page script's messages mean, and
// which pages may set it.
#include "programa/programa.h"
#include "web/insignia/insignia_pagina.h"

#include <QSignalSpy>
#include <QTest>

using PoliticaPagina::Vista;

// Checks badge messages in two stages: InsigniaPagina::leer turns the text into a number or
// nothing, and recibir also weighs the page's origin and view before the badge in Programa
// changes. The last test uses one Programa instance for all its calls, so their order matters: the
// refusals come first, while the change count must still be zero.
class TestInsignia : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("VECINARA_PLATFORM_HOST", "https://app.vecinara.com");
        qputenv("VECINARA_DOCUMENTS_HOST", "https://docs.vecinara.com");
    }

    void mensajes_data()
    {
        QTest::addColumn<QByteArray>("mensaje");
        QTest::addColumn<qint64>("insignia"); // -2: refused
        QTest::newRow("count") << QByteArray("3") << qint64(3);
        QTest::newRow("clear") << QByteArray("0") << qint64(0);
        QTest::newRow("mark") << QByteArray("marca") << Programa::kMarca;
        // This is 2^53 - 1, the top of the range in which a JavaScript number holds every integer
        // exactly. It has 16 digits; the refused row after it has 17.
        QTest::newRow("largest") << QByteArray("9007199254740991") << qint64(9007199254740991);
        QTest::newRow("too long") << QByteArray("12345678901234567") << qint64(-2);
        QTest::newRow("negative") << QByteArray("-1") << qint64(-2);
        QTest::newRow("fraction") << QByteArray("2.5") << qint64(-2);
        QTest::newRow("white space") << QByteArray(" 3") << qint64(-2);
        QTest::newRow("empty") << QByteArray() << qint64(-2);
        QTest::newRow("words") << QByteArray("tres") << qint64(-2);
    }

    void mensajes()
    {
        QFETCH(QByteArray, mensaje);
        QFETCH(qint64, insignia);
        const std::optional<qint64> leida = InsigniaPagina::leer(mensaje);
        // An empty optional becomes -2, so refused and accepted rows share one comparison.
        QCOMPARE(leida.value_or(-2), insignia);
    }

    // Only the platform's own page in the main view sets it; the others' messages change
    // nothing.
    void soloLaPlataforma()
    {
        Programa *programa = Programa::instancia();
        QSignalSpy cambios(programa, &Programa::insigniaChanged);
        const QUrl app(QStringLiteral("https://app.vecinara.com/es/incidencias"));
        QVERIFY(!InsigniaPagina::recibir("5", { .origen = app, .vista = Vista::Emergente }));
        // No view is named from here on, and the platform's page is accepted that way below, so
        // the origin alone causes this refusal.
        QVERIFY(!InsigniaPagina::recibir(
            "5", { .origen = QUrl(QStringLiteral("https://docs.vecinara.com/d")) }));
        QVERIFY(!InsigniaPagina::recibir(
            "5", { .origen = QUrl(QStringLiteral("https://ajeno.example/")) }));
        QVERIFY(!InsigniaPagina::recibir("cinco", { .origen = app }));
        QCOMPARE(cambios.size(), 0);
        QVERIFY(InsigniaPagina::recibir("5", { .origen = app }));
        QCOMPARE(programa->insignia(), 5);
        // Repeating the value still counts as accepted, but insigniaChanged must not fire again:
        // two messages of 5 give one signal.
        QVERIFY(InsigniaPagina::recibir("5", { .origen = app }));
        QCOMPARE(cambios.size(), 1);
        QVERIFY(InsigniaPagina::recibir("0", { .origen = app }));
        QCOMPARE(programa->insignia(), 0);
    }
};

QTEST_GUILESS_MAIN(TestInsignia)
#include "tst_insignia.moc"
