// SPDX-License-Identifier: MIT
// A page that no longer answers: asked every second, it gets the notice after ten silent
// seconds, never while a dialog holds it or before it has ever answered, and loses it when it
// answers again; driven by a hand-moved clock and a hand-fired timer.
#include "web/browser/aviso_sin_respuesta.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The timer of the questions, fired by the test.
class TemporizadorManual final : public Temporizador {
public:
    std::function<void()> pendiente;
    std::chrono::milliseconds plazo { 0 };
    void iniciar(std::chrono::milliseconds p, std::function<void()> alVencer) override
    {
        plazo = p;
        pendiente = std::move(alVencer);
    }
    void detener() override { pendiente = nullptr; }
};

} // namespace

class TestAvisoSinRespuesta : public QObject {
    Q_OBJECT

    qint64 m_ahora = 0;
    TemporizadorManual *m_temporizador = nullptr;

    std::unique_ptr<AvisoSinRespuesta> nuevo()
    {
        auto t = std::make_unique<TemporizadorManual>();
        m_temporizador = t.get();
        return std::make_unique<AvisoSinRespuesta>([this] { return m_ahora; }, std::move(t));
    }

    // `segundos` seconds go by, the timer firing each one as the real one would.
    void pasan(int segundos)
    {
        for (int i = 0; i < segundos; ++i) {
            m_ahora += 1000;
            if (auto alVencer = std::exchange(m_temporizador->pendiente, nullptr))
                alVencer();
        }
    }

private Q_SLOTS:
    void init() { m_ahora = 100'000; }

    void aSilentPageGetsTheNoticeAndLosesItWhenItAnswers()
    {
        auto aviso = nuevo();
        QSignalSpy sondeos(aviso.get(), &AvisoSinRespuesta::sondeo);
        // Asked at once when watching starts, and again as each new document has loaded.
        aviso->setVigilar(true);
        QCOMPARE(sondeos.count(), 1);
        aviso->cargaTerminada();
        QCOMPARE(sondeos.count(), 2);
        QCOMPARE(m_temporizador->plazo, AvisoSinRespuesta::kIntervalo);
        aviso->senal();
        // Answering: never a notice, and a question every second.
        for (int i = 0; i < 30; ++i) {
            pasan(1);
            aviso->senal();
        }
        QCOMPARE(sondeos.count(), 32);
        QVERIFY(!aviso->visible());
        QVERIFY(!aviso->atascada());

        // Stuck: a reload key ends it after two seconds, the notice shows after ten.
        pasan(1);
        QVERIFY(!aviso->atascada());
        pasan(1);
        QVERIFY(aviso->atascada());
        pasan(7);
        QVERIFY(!aviso->visible());
        pasan(1);
        QVERIFY(aviso->visible());
        // Still asked: a page that comes back takes the notice away.
        const int antes = sondeos.count();
        pasan(5);
        QCOMPARE(sondeos.count(), antes + 5);
        aviso->senal();
        QVERIFY(!aviso->visible());
        QVERIFY(!aviso->atascada());
    }

    void theButtonEndsThePageAndLoadsItAgain()
    {
        auto aviso = nuevo();
        QSignalSpy forzadas(aviso.get(), &AvisoSinRespuesta::recargaForzada);
        aviso->recargar(); // no notice: nothing to do
        QCOMPARE(forzadas.count(), 0);
        aviso->setVigilar(true);
        aviso->senal();
        pasan(10);
        QVERIFY(aviso->visible());
        aviso->recargar();
        QCOMPARE(forzadas.count(), 1);
        QVERIFY(!aviso->visible());
        // The process ended: nothing more is waited for until the new page answers.
        aviso->procesoTerminado();
        pasan(30);
        QVERIFY(!aviso->visible());
        QVERIFY(!aviso->atascada());
    }

    // An error page or a PDF has no channel and never answers: it is not judged. Each new
    // document must answer once before it is.
    void aDocumentThatNeverAnsweredIsNotJudged()
    {
        auto aviso = nuevo();
        aviso->setVigilar(true);
        pasan(60);
        QVERIFY(!aviso->visible());
        QVERIFY(!aviso->atascada());
        aviso->senal();
        aviso->cargaTerminada();
        pasan(60);
        QVERIFY(!aviso->visible());
    }

    // A script dialog holds the page's script: the time it is up is no silence.
    void aDialogsTimeIsNoSilence()
    {
        auto aviso = nuevo();
        aviso->setVigilar(true);
        aviso->senal();
        pasan(5);
        aviso->setVigilar(false);
        QVERIFY(!m_temporizador->pendiente);
        m_ahora += 120'000;
        aviso->setVigilar(true);
        QVERIFY(!aviso->atascada());
        pasan(9);
        QVERIFY(!aviso->visible());
        pasan(1);
        QVERIFY(aviso->visible());
    }
};

QTEST_GUILESS_MAIN(TestAvisoSinRespuesta)
#include "tst_aviso_sin_respuesta.moc"
