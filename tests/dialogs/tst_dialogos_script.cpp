// SPDX-License-Identifier: MIT
// A view's script dialogs: what each answer gives the page, one dialog at a time, the user's stop
// of a site that asks in a loop, requests held until answered, dialogs that go with their page,
// and closing a view that asks before it is left.
#include "peticiones_falsas.h"
#include "web/dialogs/dialogos_script.h"

#include <QJSEngine>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int kAviso = 0, kConfirmacion = 1, kPregunta = 2, kSalida = 3;

// A view's dialogs with the sites' counts and stops of the test's own, not the program's.
class Dialogos : public DialogosScript {
public:
    explicit Dialogos(OrigenesDialogos *compartidos = nullptr)
    {
        setOrigenes(compartidos ? compartidos : &m_origenes);
    }

private:
    OrigenesDialogos m_origenes;
};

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
        Dialogos dialogos;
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
        Dialogos dialogos;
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
            Dialogos dialogos;
            dialogos.pedir(&abierta);
            dialogos.pedir(&esperando);
        }
        QCOMPARE(abierta.respuestas, QStringList { QStringLiteral("reject") });
        QCOMPARE(esperando.respuestas, QStringList { QStringLiteral("reject") });
    }

    void theSecondDialogOnOffersTheStopWhichAnswersTheRestAtOnce()
    {
        Dialogos dialogos;
        const QUrl origen(QStringLiteral("https://app.example:8443"));
        PeticionDialogoFalsa primera(kAviso);
        dialogos.pedir(&primera);
        QVERIFY(!dialogos.ofrecerBloqueo());
        dialogos.responder(true, {}, true); // no box shown: nothing stopped
        QVERIFY(!dialogos.bloqueado(origen));

        PeticionDialogoFalsa segunda(kAviso);
        PeticionDialogoFalsa enCola(kConfirmacion);
        dialogos.pedir(&segunda);
        dialogos.pedir(&enCola);
        QVERIFY(dialogos.ofrecerBloqueo());
        dialogos.responder(true, {}, true);
        QVERIFY(dialogos.bloqueado(origen));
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

        // The stop outlives the page: a reload of the same site is still stopped.
        dialogos.paginaIda();
        PeticionDialogoFalsa trasRecargar(kConfirmacion);
        dialogos.pedir(&trasRecargar);
        QCOMPARE(trasRecargar.respuestas, QStringList { QStringLiteral("reject") });
        QVERIFY(!dialogos.abierto());
    }

    // An advert's frame that asks in a loop is stopped on its own: the platform's questions in
    // the same view still reach the user, and the advert stays stopped in every view.
    void theStopIsPerSiteAndForTheWholeRun()
    {
        OrigenesDialogos programa;
        Dialogos dialogos(&programa);
        const QUrl anuncio(QStringLiteral("https://anuncios.example"));
        const QUrl plataforma(QStringLiteral("https://app.vecinara.com"));
        PeticionDialogoFalsa a1(kAviso), a2(kAviso), confirmacion(kConfirmacion), a3(kAviso);
        a1.securityOrigin = a2.securityOrigin = a3.securityOrigin = anuncio;
        confirmacion.securityOrigin = plataforma;
        dialogos.pedir(&a1);
        dialogos.responder(true, {}, false);
        dialogos.pedir(&a2);
        // The platform asks while the advert's second alert is up.
        dialogos.pedir(&confirmacion);
        dialogos.pedir(&a3);
        QVERIFY(dialogos.ofrecerBloqueo());
        dialogos.responder(true, {}, true);
        QVERIFY(dialogos.bloqueado(anuncio));
        QVERIFY(!dialogos.bloqueado(plataforma));
        QCOMPARE(a3.respuestas, QStringList { QStringLiteral("accept") });
        // The platform's question is still there, to be answered by the user, with no stop box:
        // the advert's dialogs are not the platform's.
        QVERIFY(dialogos.abierto());
        QCOMPARE(int(dialogos.tipo()), kConfirmacion);
        QVERIFY(confirmacion.respuestas.isEmpty());
        QVERIFY(!dialogos.ofrecerBloqueo());
        QCOMPARE(dialogos.sitio(), QStringLiteral("app.vecinara.com"));
        dialogos.responder(true, {}, false);
        QCOMPARE(confirmacion.respuestas, QStringList { QStringLiteral("accept") });

        // Another view (the pop-up) in the same run: the advert is still stopped there.
        Dialogos otraVista(&programa);
        PeticionDialogoFalsa enOtraVista(kConfirmacion);
        enOtraVista.securityOrigin = anuncio;
        otraVista.pedir(&enOtraVista);
        QCOMPARE(enOtraVista.respuestas, QStringList { QStringLiteral("reject") });
        QVERIFY(!otraVista.abierto());
    }

    // alert(); location.reload() in a loop: each dialog comes from a new document of the same
    // site, and from the second one on the stop is offered all the same.
    void aSiteThatReloadsBetweenItsDialogsIsOfferedTheStop()
    {
        Dialogos dialogos;
        for (int vez = 0; vez < 3; ++vez) {
            PeticionDialogoFalsa p(kAviso);
            dialogos.pedir(&p);
            QCOMPARE(dialogos.ofrecerBloqueo(), vez > 0);
            dialogos.responder(true, {}, false);
            dialogos.paginaIda();
        }
    }

    void theLeaveQuestionNeitherCountsNorOffersTheStop()
    {
        Dialogos dialogos;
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
        Dialogos dialogos;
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
        Dialogos dialogos;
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
        Dialogos dialogos;
        dialogos.setPlazoCierre(30);
        QSignalSpy confirmado(&dialogos, &DialogosScript::cierreConfirmado);
        dialogos.pedirCierre();
        QVERIFY(confirmado.wait(5000));
    }

    void theUserIsGivenAllTheTimeToAnswer()
    {
        Dialogos dialogos;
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

    // A prompt's default longer than a dialog shows: left as shown, the page gets it back whole;
    // edited, the page gets the edit.
    void aPromptLeftUneditedReturnsItsWholeDefault()
    {
        const QString largo = QString(DialogosScript::kLargoMaximo + 500, QLatin1Char('x'));
        Dialogos dialogos;
        PeticionDialogoFalsa sinEditar(kPregunta);
        sinEditar.defaultText = largo;
        dialogos.pedir(&sinEditar);
        QCOMPARE(dialogos.textoInicial(), DialogosScript::recortado(largo));
        dialogos.responder(true, dialogos.textoInicial(), false);
        QCOMPARE(sinEditar.respuestas, QStringList { QStringLiteral("accept:") + largo });

        PeticionDialogoFalsa editada(kPregunta);
        editada.defaultText = largo;
        dialogos.pedir(&editada);
        dialogos.responder(true, QStringLiteral("Juan"), false);
        QCOMPARE(editada.respuestas, QStringList { QStringLiteral("accept:Juan") });
    }

    // A reload, a navigation or the end of the page's process: the page that asked is gone, and
    // its dialog with it; nothing is left on screen that would answer nobody.
    void aPageThatGoesTakesItsDialogsAlong()
    {
        Dialogos dialogos;
        QSignalSpy cambios(&dialogos, &DialogosScript::cambiado);
        PeticionDialogoFalsa aviso(kAviso);
        PeticionDialogoFalsa enCola(kPregunta);
        dialogos.pedir(&aviso);
        dialogos.pedir(&enCola);
        QVERIFY(dialogos.abierto());
        cambios.clear();
        dialogos.paginaIda();
        QVERIFY(!dialogos.abierto());
        QVERIFY(cambios.count() >= 1);
        QCOMPARE(aviso.respuestas, QStringList { QStringLiteral("reject") });
        QCOMPARE(enCola.respuestas, QStringList { QStringLiteral("reject") });
        // The next page's dialog shows as any other.
        PeticionDialogoFalsa siguiente(kConfirmacion);
        dialogos.pedir(&siguiente);
        QVERIFY(dialogos.abierto());
        QVERIFY(siguiente.respuestas.isEmpty());
    }

    // Qt WebEngine hands its request over owned by the QML engine: a garbage collection while
    // the dialog is up must not take it, or the page would wait for ever. Once answered, it goes.
    void aRequestOutlivesTheScriptEnginesCollection()
    {
        QJSEngine motor;
        QPointer<PeticionDialogoFalsa> peticion = new PeticionDialogoFalsa(kAviso);
        motor.newQObject(peticion); // as the view does: the engine's own, referenced by nobody
        QCOMPARE(QJSEngine::objectOwnership(peticion), QJSEngine::JavaScriptOwnership);
        Dialogos dialogos;
        dialogos.pedir(peticion);
        motor.collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(peticion);
        QVERIFY(dialogos.abierto());
        dialogos.responder(true, {}, false);
        QCOMPARE(peticion->respuestas, QStringList { QStringLiteral("accept") });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!peticion);

        // Without the dialogs holding it, the same collection takes it: the check above means
        // something.
        QPointer<PeticionDialogoFalsa> suelta = new PeticionDialogoFalsa(kAviso);
        motor.newQObject(suelta);
        motor.collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!suelta);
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

        Dialogos dialogos;
        PeticionDialogoFalsa p(kPregunta, largo);
        p.defaultText = largo;
        dialogos.pedir(&p);
        QCOMPARE(dialogos.mensaje(), cortado);
        QCOMPARE(dialogos.textoInicial(), cortado);
    }
};

QTEST_GUILESS_MAIN(TestDialogosScript)
#include "tst_dialogos_script.moc"
