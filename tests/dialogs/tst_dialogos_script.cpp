// SPDX-License-Identifier: MIT
// A view's script dialogs: what each answer gives the page, one dialog at a time, the user's stop
// of a page that asks in a loop, and closing a view that asks before it is left.
#include "peticiones_falsas.h"
#include "web/dialogs/dialogos_script.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int kAviso = 0, kConfirmacion = 1, kPregunta = 2, kSalida = 3;

// Runs the event loop for a while, for a check that something does not happen.
void dejarPasar(int ms)
{
    QEventLoop bucle;
    QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
    bucle.exec();
}

} // namespace

class TestDialogosScript : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachAnswerReachesThePage_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("aceptar");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("alert closed") << kAviso << true << "accept";
        QTest::newRow("confirm yes") << kConfirmacion << true << "accept";
        QTest::newRow("confirm no") << kConfirmacion << false << "reject";
        QTest::newRow("prompt with text") << kPregunta << true << "accept:Juan Pérez";
        QTest::newRow("prompt cancelled") << kPregunta << false << "reject";
        QTest::newRow("leave") << kSalida << true << "accept";
        QTest::newRow("stay") << kSalida << false << "reject";
    }

    void eachAnswerReachesThePage()
    {
        QFETCH(int, tipo);
        QFETCH(bool, aceptar);
        QFETCH(QString, esperada);
        DialogosScript dialogos;
        PeticionDialogoFalsa p(tipo, QStringLiteral("¿Eliminar este recibo?"));
        p.defaultText = QStringLiteral("Ana");
        dialogos.pedir(&p);
        QVERIFY(p.accepted); // taken, so Qt WebEngine does not look for dialogs of its own
        QVERIFY(p.respuestas.isEmpty());
        QVERIFY(dialogos.abierto());
        QCOMPARE(int(dialogos.tipo()), tipo);
        QCOMPARE(dialogos.sitio(), QStringLiteral("app.example:8443"));
        QCOMPARE(dialogos.textoInicial(), tipo == kPregunta ? QStringLiteral("Ana") : QString());
        dialogos.responder(aceptar, QStringLiteral("Juan Pérez"), false);
        QCOMPARE(p.respuestas, QStringList { esperada });
        QVERIFY(!dialogos.abierto());
    }

    void requestsWaitTheirTurn()
    {
        DialogosScript dialogos;
        PeticionDialogoFalsa primera(kConfirmacion, QStringLiteral("uno"));
        PeticionDialogoFalsa segunda(kPregunta, QStringLiteral("dos"));
        dialogos.pedir(&primera);
        dialogos.pedir(&segunda);
        QCOMPARE(dialogos.mensaje(), QStringLiteral("uno"));
        dialogos.responder(true, QStringLiteral("x"), false);
        QCOMPARE(primera.respuestas, QStringList { QStringLiteral("accept") });
        QCOMPARE(dialogos.mensaje(), QStringLiteral("dos"));
        QVERIFY(segunda.respuestas.isEmpty());
        // A request whose page has gone is skipped without harm.
        {
            PeticionDialogoFalsa perdida(kAviso);
            dialogos.pedir(&perdida);
        }
        dialogos.responder(true, QStringLiteral("y"), false);
        QCOMPARE(segunda.respuestas, QStringList { QStringLiteral("accept:y") });
        QVERIFY(!dialogos.abierto());
    }

    void aViewThatGoesAnswersWhatIsPending()
    {
        PeticionDialogoFalsa abierta(kConfirmacion);
        PeticionDialogoFalsa esperando(kAviso);
        {
            DialogosScript dialogos;
            dialogos.pedir(&abierta);
            dialogos.pedir(&esperando);
        }
        QCOMPARE(abierta.respuestas, QStringList { QStringLiteral("reject") });
        QCOMPARE(esperando.respuestas, QStringList { QStringLiteral("reject") });
    }

    void theSecondDialogOnOffersTheStopWhichAnswersTheRestAtOnce()
    {
        DialogosScript dialogos;
        PeticionDialogoFalsa primera(kAviso);
        dialogos.pedir(&primera);
        QVERIFY(!dialogos.ofrecerBloqueo());
        dialogos.responder(true, {}, true); // no box shown: nothing stopped
        QVERIFY(!dialogos.bloqueada());

        PeticionDialogoFalsa segunda(kAviso);
        PeticionDialogoFalsa enCola(kConfirmacion);
        dialogos.pedir(&segunda);
        dialogos.pedir(&enCola);
        QVERIFY(dialogos.ofrecerBloqueo());
        dialogos.responder(true, {}, true);
        QVERIFY(dialogos.bloqueada());
        QCOMPARE(segunda.respuestas, QStringList { QStringLiteral("accept") });
        QCOMPARE(enCola.respuestas, QStringList { QStringLiteral("reject") });
        QVERIFY(!dialogos.abierto());

        // From now on nothing shows: an alert returns, a question gets "no", leaving is allowed.
        const QList<std::pair<int, QString>> casos { { kAviso, QStringLiteral("accept") },
            { kConfirmacion, QStringLiteral("reject") }, { kPregunta, QStringLiteral("reject") },
            { kSalida, QStringLiteral("accept") } };
        for (const auto &[tipo, esperada] : casos) {
            PeticionDialogoFalsa p(tipo);
            dialogos.pedir(&p);
            QVERIFY(p.accepted);
            QCOMPARE(p.respuestas, QStringList { esperada });
            QVERIFY(!dialogos.abierto());
        }

        // A new document of the view asks again, and its first dialog offers no stop.
        dialogos.paginaNueva();
        PeticionDialogoFalsa nueva(kConfirmacion);
        dialogos.pedir(&nueva);
        QVERIFY(dialogos.abierto());
        QVERIFY(!dialogos.ofrecerBloqueo());
    }

    void theLeaveQuestionNeitherCountsNorOffersTheStop()
    {
        DialogosScript dialogos;
        PeticionDialogoFalsa salida(kSalida);
        dialogos.pedir(&salida);
        QVERIFY(!dialogos.ofrecerBloqueo());
        dialogos.responder(false, {}, false);
        PeticionDialogoFalsa aviso(kAviso);
        dialogos.pedir(&aviso);
        QVERIFY(!dialogos.ofrecerBloqueo());
    }

    void closingAsksThePageFirst()
    {
        DialogosScript dialogos;
        QSignalSpy alNavegador(&dialogos, &DialogosScript::cierreAlNavegador);
        QSignalSpy confirmado(&dialogos, &DialogosScript::cierreConfirmado);

        // The page's own window.close() does not close the view.
        dialogos.cierreDelNavegador();
        QCOMPARE(confirmado.count(), 0);

        dialogos.pedirCierre();
        QCOMPARE(alNavegador.count(), 1);
        PeticionDialogoFalsa salida(kSalida);
        dialogos.pedir(&salida);
        dialogos.responder(false, {}, false); // the user stays
        QCOMPARE(salida.respuestas, QStringList { QStringLiteral("reject") });
        dialogos.cierreDelNavegador();
        QCOMPARE(confirmado.count(), 0);

        dialogos.pedirCierre();
        QCOMPARE(alNavegador.count(), 2);
        PeticionDialogoFalsa otra(kSalida);
        dialogos.pedir(&otra);
        dialogos.responder(true, {}, false);
        dialogos.cierreDelNavegador();
        QCOMPARE(confirmado.count(), 1);
    }

    void aPageStoppedInAnAlertIsReleasedWhenClosed()
    {
        DialogosScript dialogos;
        QSignalSpy confirmado(&dialogos, &DialogosScript::cierreConfirmado);
        PeticionDialogoFalsa aviso(kAviso);
        dialogos.pedir(&aviso);
        dialogos.pedirCierre();
        QCOMPARE(aviso.respuestas, QStringList { QStringLiteral("reject") });
        QVERIFY(!dialogos.abierto());
        dialogos.cierreDelNavegador();
        QCOMPARE(confirmado.count(), 1);
    }

    void aPageThatNeverAnswersIsClosedAnyway()
    {
        DialogosScript dialogos;
        dialogos.setPlazoCierre(30);
        QSignalSpy confirmado(&dialogos, &DialogosScript::cierreConfirmado);
        dialogos.pedirCierre();
        QVERIFY(confirmado.wait(5000));
    }

    void theUserIsGivenAllTheTimeToAnswer()
    {
        DialogosScript dialogos;
        dialogos.setPlazoCierre(30);
        QSignalSpy confirmado(&dialogos, &DialogosScript::cierreConfirmado);
        dialogos.pedirCierre();
        PeticionDialogoFalsa salida(kSalida);
        dialogos.pedir(&salida);
        dejarPasar(200);
        QCOMPARE(confirmado.count(), 0);
        QVERIFY(dialogos.abierto());
        // Leaving: the browser's own close is waited for, but not for ever.
        dialogos.responder(true, {}, false);
        QVERIFY(confirmado.wait(5000));
    }

    void theSiteNamesHostAndPortOnly_data()
    {
        QTest::addColumn<QUrl>("origen");
        QTest::addColumn<QString>("sitio");
        QTest::newRow("default port")
            << QUrl(QStringLiteral("https://app.vecinara.com")) << "app.vecinara.com";
        QTest::newRow("default port written")
            << QUrl(QStringLiteral("https://app.vecinara.com:443")) << "app.vecinara.com";
        QTest::newRow("other port")
            << QUrl(QStringLiteral("http://127.0.0.1:8470")) << "127.0.0.1:8470";
        QTest::newRow("user, path and query left out")
            << QUrl(QStringLiteral("http://ana:secreto@docs.example/a/b?token=1"))
            << "docs.example";
        QTest::newRow("IPv6") << QUrl(QStringLiteral("http://[::1]:81")) << "[::1]:81";
        QTest::newRow("no host") << QUrl(QStringLiteral("data:text/html,hola")) << "";
    }

    void theSiteNamesHostAndPortOnly()
    {
        QFETCH(QUrl, origen);
        QFETCH(QString, sitio);
        QCOMPARE(DialogosScript::sitioDe(origen), sitio);
    }

    void aHugeTextIsCutWithoutBreakingACharacter()
    {
        const QString corto = QStringLiteral("¿Eliminar este recibo?");
        QCOMPARE(DialogosScript::recortado(corto), corto);

        const QString largo(DialogosScript::kLargoMaximo * 3, QLatin1Char('a'));
        const QString cortado = DialogosScript::recortado(largo);
        QCOMPARE(cortado.size(), DialogosScript::kLargoMaximo + 1);
        QVERIFY(cortado.endsWith(QChar(0x2026)));

        // An emoji (two UTF-16 units) straddling the cut goes whole.
        QString conPar(DialogosScript::kLargoMaximo - 1, QLatin1Char('b'));
        conPar += QString::fromUtf8("\U0001F3E0") + QStringLiteral("tail");
        const QString sinRomper = DialogosScript::recortado(conPar);
        QVERIFY(!sinRomper.chopped(1).back().isHighSurrogate());
        QCOMPARE(sinRomper.size(), DialogosScript::kLargoMaximo);

        DialogosScript dialogos;
        PeticionDialogoFalsa p(kPregunta, largo);
        p.defaultText = largo;
        dialogos.pedir(&p);
        QCOMPARE(dialogos.mensaje(), cortado);
        QCOMPARE(dialogos.textoInicial(), cortado);
    }
};

QTEST_GUILESS_MAIN(TestDialogosScript)
#include "tst_dialogos_script.moc"
