// SPDX-License-Identifier: MIT
// What a view does when its page's process ends: one load of the page by itself, the notice on
// a second end within a minute, never a loop; driven by a hand-moved clock.
#include "web/browser/aviso_pagina_detenida.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Fin = AvisoPaginaDetenida::Fin;

// One step of a run: a process end (its status) after `ms` more milliseconds, or, with the
// status -1, a press of the notice's button, or, with -2, an end the program itself asked for
// (a page that no longer answered).
struct Paso {
    qint64 ms;
    int fin;
};
constexpr int kBoton = -1;
constexpr int kPedido = -2;

} // namespace

Q_DECLARE_METATYPE(QList<Paso>)

class TestPaginaDetenida : public QObject {
    Q_OBJECT

    const QUrl m_url { QStringLiteral(
        "https://app.example.com/es/cuotas?comunidad=4&token=s3cr3t#f") };

private Q_SLOTS:
    void finesSeguidos_data()
    {
        QTest::addColumn<QList<Paso>>("pasos");
        // What each step should do: "cargar" (the page loaded), "aviso" (the notice shows),
        // "-" (nothing).
        QTest::addColumn<QStringList>("efectos");
        const int fallo = int(Fin::Fallo), matado = int(Fin::Matado), anormal = int(Fin::Anormal);
        const int normal = int(Fin::Normal);
        QTest::newRow("a crash loads the page once")
            << QList<Paso> { { 0, fallo } } << QStringList { QStringLiteral("cargar") };
        QTest::newRow("killed, then out of memory within a minute")
            << QList<Paso> { { 0, matado }, { 30'000, anormal } }
            << QStringList { QStringLiteral("cargar"), QStringLiteral("aviso") };
        QTest::newRow("just inside the minute")
            << QList<Paso> { { 0, fallo }, { 59'999, fallo } }
            << QStringList { QStringLiteral("cargar"), QStringLiteral("aviso") };
        QTest::newRow("a minute apart, each comes back by itself")
            << QList<Paso> { { 0, fallo }, { 60'000, fallo }, { 61'000, matado } }
            << QStringList { QStringLiteral("cargar"), QStringLiteral("cargar"),
                   QStringLiteral("cargar") };
        QTest::newRow("a normal end is no failure")
            << QList<Paso> { { 0, normal }, { 1'000, fallo }, { 1'000, normal }, { 1'000, normal } }
            << QStringList { QStringLiteral("-"), QStringLiteral("cargar"), QStringLiteral("-"),
                   QStringLiteral("-") };
        QTest::newRow("the button loads; an end soon after shows the notice again, no loop")
            << QList<Paso> { { 0, fallo }, { 5'000, fallo }, { 2'000, kBoton }, { 3'000, fallo } }
            << QStringList { QStringLiteral("cargar"), QStringLiteral("aviso"),
                   QStringLiteral("cargar"), QStringLiteral("aviso") };
        QTest::newRow("long after the button, the page comes back by itself again")
            << QList<Paso> { { 0, fallo }, { 5'000, fallo }, { 2'000, kBoton }, { 90'000, fallo } }
            << QStringList { QStringLiteral("cargar"), QStringLiteral("aviso"),
                   QStringLiteral("cargar"), QStringLiteral("cargar") };
        QTest::newRow("an end under the notice keeps it") << QList<Paso> {
            { 0, fallo }, { 1'000, fallo }, { 120'000, fallo }
        } << QStringList { QStringLiteral("cargar"), QStringLiteral("aviso"), QStringLiteral("-") };
        QTest::newRow("the button with no notice does nothing")
            << QList<Paso> { { 0, kBoton } } << QStringList { QStringLiteral("-") };
        // The program ended a page that no longer answered: it comes back at once, and that end
        // is no failure of the page's.
        QTest::newRow("an end the program asked for loads the page and counts for nothing")
            << QList<Paso> { { 0, kPedido }, { 5'000, fallo }, { 5'000, kPedido } }
            << QStringList { QStringLiteral("cargar"), QStringLiteral("cargar"),
                   QStringLiteral("cargar") };
        QTest::newRow("a crash soon after still shows the notice")
            << QList<Paso> { { 0, fallo }, { 5'000, kPedido }, { 5'000, fallo } }
            << QStringList { QStringLiteral("cargar"), QStringLiteral("cargar"),
                   QStringLiteral("aviso") };
    }

    void finesSeguidos()
    {
        QFETCH(QList<Paso>, pasos);
        QFETCH(QStringList, efectos);
        qint64 ahora = 1'000'000;
        AvisoPaginaDetenida aviso([&ahora] { return ahora; });
        QSignalSpy cargas(&aviso, &AvisoPaginaDetenida::cargar);
        for (qsizetype i = 0; i < pasos.size(); ++i) {
            ahora += pasos.at(i).ms;
            const bool antes = aviso.visible();
            cargas.clear();
            if (pasos.at(i).fin == kBoton) {
                aviso.recargar();
            } else if (pasos.at(i).fin == kPedido) {
                aviso.finPedido();
                aviso.procesoTerminado(int(Fin::Matado), 9, m_url);
            } else {
                aviso.procesoTerminado(pasos.at(i).fin, 9, m_url);
            }
            const QString efecto = !cargas.isEmpty() ? QStringLiteral("cargar")
                : (aviso.visible() && !antes)        ? QStringLiteral("aviso")
                                                     : QStringLiteral("-");
            QVERIFY2(efecto == efectos.at(i),
                qPrintable(QStringLiteral("step %1: %2").arg(i).arg(efecto)));
            if (!cargas.isEmpty()) {
                QCOMPARE(cargas.size(), 1);
                // The page as it was, query and all: it is the user's page that comes back.
                QCOMPARE(cargas.at(0).at(0).toUrl(), m_url);
                QVERIFY(!aviso.visible());
            }
            if (aviso.visible())
                QCOMPARE(aviso.direccion(), m_url);
        }
    }

    // What support reads: the status and the exit code, where the page was, and nothing of its
    // query or fragment.
    void elRegistroDiceComoTermino()
    {
        AvisoPaginaDetenida aviso([] { return qint64(0); });
        QTest::ignoreMessage(QtWarningMsg,
            "the page's process ended: killed exit code 9 page https://app.example.com/es/cuotas "
            "- the page is loaded again");
        aviso.procesoTerminado(int(Fin::Matado), 9,
            QUrl(QStringLiteral("https://ana:clave@app.example.com/es/cuotas?token=s3cr3t#x")));
        QTest::ignoreMessage(QtWarningMsg,
            "the page's process ended: crashed exit code 11 page https://app.example.com/es/cuotas "
            "- the notice shows");
        aviso.procesoTerminado(int(Fin::Fallo), 11,
            QUrl(QStringLiteral("https://app.example.com/es/cuotas?token=s3cr3t")));
    }
};

QTEST_GUILESS_MAIN(TestPaginaDetenida)
#include "tst_pagina_detenida.moc"
