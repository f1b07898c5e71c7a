// SPDX-License-Identifier: MIT
// The page channel's receiving end, called as the page would call it: which messages it puts
// together and hands on, and which it drops, whatever order or size the calls come in.
#include "web/browser/browser_component.h"

#include <QTest>

namespace {

// One call the page makes, or something that happens to the browser meanwhile.
struct Paso {
    // Each value stands for one call on CanalPagina: recibir, recibirTrozo, descartar, and
    // setNombres with an empty list.
    enum Tipo { Entero, Trozo, Navegacion, SinNombres };
    Tipo tipo = Trozo;
    QString nombre = QStringLiteral("vecinaraImprimir");
    QString id;
    // Where the piece starts, counted in QString characters and not in UTF-8 bytes: after "abc"
    // and "dé" the next piece starts at 5, although those take six bytes.
    int desde = 0;
    QString texto;
    bool ultimo = false;
    // The announced length of the whole message, in the same characters as desde. 0 means that
    // none was announced.
    int previsto = 0;
    // Read for pieces alone: recibir gives no answer, so a whole message that is refused shows
    // only by its absence from the delivered list.
    bool tomado = true; // what a piece is answered
};

Paso entero(const QString &texto, const QString &nombre = QStringLiteral("vecinaraImprimir"))
{
    Paso p;
    p.tipo = Paso::Entero;
    p.nombre = nombre;
    p.texto = texto;
    return p;
}

// A piece that is not the last one of its message.
Paso trozo(const QString &id, int desde, const QString &texto, bool tomado = true,
    const QString &nombre = QStringLiteral("vecinaraImprimir"))
{
    // Filled in by position, so the order of the fields in Paso matters here and in ultimo: a
    // field put in the middle would shift the values after it.
    return { Paso::Trozo, nombre, id, desde, texto, false, 0, tomado };
}

// The last piece of a message.
Paso ultimo(const QString &id, int desde, const QString &texto, bool tomado = true,
    const QString &nombre = QStringLiteral("vecinaraImprimir"))
{
    return { Paso::Trozo, nombre, id, desde, texto, true, 0, tomado };
}

// A first piece that announces the message's length.
Paso anunciando(int previsto, Paso p)
{
    // Works on a copy, so it can wrap either trozo or ultimo without those needing one more
    // parameter.
    p.previsto = previsto;
    return p;
}

Paso suceso(Paso::Tipo tipo)
{
    Paso p;
    p.tipo = tipo;
    return p;
}

} // namespace

// Needed for the table to hold a list of steps in a column. It stands outside the anonymous
// namespace because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(QList<Paso>)

class TestCanalPagina : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mensajes_data()
    {
        QTest::addColumn<QList<Paso>>("pasos");
        QTest::addColumn<QStringList>("entregados");

        const QString a = QStringLiteral("a");
        const QString b = QStringLiteral("b");
        // Starts at 0, 3 and 5 and announces 7: the emoji is two QString characters, so 5 + 2 = 7.
        // In UTF-8 the message is 3 + 3 + 4 = 10 bytes, still under the limit of 16.
        QTest::newRow("pieces in order")
            << QList<Paso> { anunciando(7, trozo(a, 0, QStringLiteral("abc"))),
                   trozo(a, 3, QStringLiteral("dé")), ultimo(a, 5, QStringLiteral("\U0001F600")) }
            << QStringList { QStringLiteral("abcdé\U0001F600") };
        QTest::newRow("a length not known beforehand") << QList<Paso> {
            trozo(a, 0, QStringLiteral("abc")), ultimo(a, 3, QStringLiteral("de"))
        } << QStringList { QStringLiteral("abcde") };
        // Announces 2 and sends 5. Within the limit, a wrong length neither cuts the message nor
        // gets it refused.
        QTest::newRow("an announced length is only a hint") << QList<Paso> {
            anunciando(2, trozo(a, 0, QStringLiteral("abc"))), ultimo(a, 3, QStringLiteral("de"))
        } << QStringList { QStringLiteral("abcde") };
        QTest::newRow("a message in one last piece")
            << QList<Paso> { ultimo(a, 0, QStringLiteral("abc")) }
            << QStringList { QStringLiteral("abc") };
        // The empty whole message is delivered as an empty one, unlike an empty piece, which is
        // refused further down.
        QTest::newRow("whole messages between long ones, in order")
            << QList<Paso> { entero(QStringLiteral("uno")), trozo(a, 0, QStringLiteral("do")),
                   ultimo(a, 2, QStringLiteral("s!")), entero(QString()),
                   ultimo(b, 0, QStringLiteral("tres")), entero(QStringLiteral("cuatro")) }
            << QStringList { QStringLiteral("uno"), QStringLiteral("dos!"), QString(),
                   QStringLiteral("tres"), QStringLiteral("cuatro") };
        // 2 is expected and 4 arrives. The refusal also drops what had been gathered, so the right
        // piece at 2 comes too late and is refused as well.
        QTest::newRow("a piece skipped") << QList<Paso> { trozo(a, 0, QStringLiteral("ab")),
            ultimo(a, 4, QStringLiteral("ef"), false), ultimo(a, 2, QStringLiteral("cd"), false) }
                                         << QStringList {};
        // After "ab" and "cd" the next start is 4. A second piece at 2 is refused and the message
        // is lost, rather than the repeat being skipped.
        QTest::newRow("a piece sent twice") << QList<Paso> { trozo(a, 0, QStringLiteral("ab")),
            trozo(a, 2, QStringLiteral("cd")), ultimo(a, 2, QStringLiteral("cd"), false) }
                                            << QStringList {};
        // The message was delivered with its last piece, and its id is forgotten then: a piece at
        // 4 has nothing to follow.
        QTest::newRow("a piece after the last") << QList<Paso> { trozo(a, 0, QStringLiteral("ab")),
            ultimo(a, 2, QStringLiteral("cd")), ultimo(a, 4, QStringLiteral("ef"), false) }
                                                << QStringList { QStringLiteral("abcd") };
        // The start, 2, would fit, but the id is another one. The stray piece also ends message a,
        // whose own next piece is then refused.
        QTest::newRow("a piece of another message in the middle") << QList<Paso> {
            trozo(a, 0, QStringLiteral("ab")), ultimo(b, 2, QStringLiteral("cd"), false),
            ultimo(a, 2, QStringLiteral("cd"), false)
        } << QStringList {};
        QTest::newRow("a piece of another name in the middle")
            << QList<Paso> { trozo(a, 0, QStringLiteral("ab")),
                   ultimo(a, 2, QStringLiteral("cd"), false, QStringLiteral("vecinaraVentana")) }
            << QStringList {};
        QTest::newRow("an empty piece")
            << QList<Paso> { trozo(a, 0, QStringLiteral("ab")), ultimo(a, 2, QString(), false) }
            << QStringList {};
        // Unlike the stray piece above, this one starts at 0 and so opens a message of its own.
        // There is room for one unfinished message, and the newer wins.
        QTest::newRow("a new long message drops the unfinished one")
            << QList<Paso> { trozo(a, 0, QStringLiteral("ab")), ultimo(b, 0, QStringLiteral("xy")),
                   ultimo(a, 2, QStringLiteral("cd"), false) }
            << QStringList { QStringLiteral("xy") };
        QTest::newRow("a whole message drops the unfinished one")
            << QList<Paso> { trozo(a, 0, QStringLiteral("ab")), entero(QStringLiteral("corto")),
                   ultimo(a, 2, QStringLiteral("cd"), false) }
            << QStringList { QStringLiteral("corto") };
        QTest::newRow("a navigation drops the unfinished one")
            << QList<Paso> { trozo(a, 0, QStringLiteral("ab")), suceso(Paso::Navegacion),
                   ultimo(a, 2, QStringLiteral("cd"), false) }
            << QStringList {};
        // Taking the names away must also drop the text gathered under them. The last piece is
        // then refused, and pendiente has to be 0 at the end.
        QTest::newRow("the channels gone in the middle")
            << QList<Paso> { trozo(a, 0, QStringLiteral("ab")), suceso(Paso::SinNombres),
                   ultimo(a, 2, QStringLiteral("cd"), false) }
            << QStringList {};
        QTest::newRow("an unregistered name")
            << QList<Paso> { trozo(a, 0, QStringLiteral("ab"), false, QStringLiteral("otro")),
                   ultimo(a, 2, QStringLiteral("cd"), false, QStringLiteral("otro")),
                   entero(QStringLiteral("x"), QStringLiteral("otro")) }
            << QStringList {};
        QTest::newRow("a first piece that does not start at 0")
            << QList<Paso> { ultimo(a, 2, QStringLiteral("cd"), false) } << QStringList {};
        QTest::newRow("no id") << QList<Paso> { ultimo(QString(), 0, QStringLiteral("ab"), false) }
                               << QStringList {};
        // The limit is 16 bytes here.
        QTest::newRow("announced over the limit")
            << QList<Paso> { anunciando(17, trozo(a, 0, QStringLiteral("abcdefgh"), false)) }
            << QStringList {};
        QTest::newRow("announced as negative")
            << QList<Paso> { anunciando(-1, ultimo(a, 0, QStringLiteral("abc"), false)) }
            << QStringList {};
        // The limit is inclusive: 8 + 8 = 16 bytes are delivered.
        QTest::newRow("at the limit")
            << QList<Paso> { anunciando(16, trozo(a, 0, QStringLiteral("abcdefgh"))),
                   ultimo(a, 8, QStringLiteral("ijklmnop")) }
            << QStringList { QStringLiteral("abcdefghijklmnop") };
        // The first two pieces fill the 16 bytes exactly and are taken. One more byte is refused,
        // and the whole message goes with it.
        QTest::newRow("over the limit, not announced") << QList<Paso> {
            trozo(a, 0, QStringLiteral("abcdefgh")), trozo(a, 8, QStringLiteral("ijklmnop")),
            ultimo(a, 16, QStringLiteral("q"), false)
        } << QStringList {};
        // Each ñ is one character and two bytes. The announced 10 passes, the first five letters
        // make 10 bytes, and the next five would make 20, so the limit has to be checked again on
        // the bytes.
        QTest::newRow("over the limit once in UTF-8")
            << QList<Paso> { anunciando(10, trozo(a, 0, QStringLiteral("ñññññ"))),
                   ultimo(a, 5, QStringLiteral("ñññññ"), false) }
            << QStringList {};
        // Nine ñ are already 18 bytes. The short message after it shows that a refusal leaves the
        // channel working.
        QTest::newRow("a whole message over the limit once in UTF-8")
            << QList<Paso> { entero(QStringLiteral("ñññññññññ")), entero(QStringLiteral("ok")) }
            << QStringList { QStringLiteral("ok") };
        QTest::newRow("a whole message over the limit") << QList<Paso> {
            entero(QStringLiteral("abcdefghijklmnopq")), entero(QStringLiteral("ok"))
        } << QStringList { QStringLiteral("ok") };
    }

    void mensajes()
    {
        QFETCH(QList<Paso>, pasos);
        QFETCH(QStringList, entregados);

        CanalPagina canal;
        canal.setNombres({ QStringLiteral("vecinaraImprimir"), QStringLiteral("vecinaraVentana") });
        // Small enough for the rows to reach with a few letters. The rows named after the limit
        // depend on this value.
        canal.setLimite(16);
        QList<QByteArray> recibidos;
        canal.setReceptor([&](const QString &nombre, QByteArray mensaje) {
            // A failed QCOMPARE returns from this lambda and not from the test, so the message is
            // not added to the list either.
            QCOMPARE(nombre, QStringLiteral("vecinaraImprimir"));
            recibidos.append(mensaje);
        });
        for (qsizetype i = 0; i < pasos.size(); ++i) {
            const Paso &p = pasos.at(i);
            switch (p.tipo) {
            case Paso::Entero:
                canal.recibir(p.nombre, p.texto);
                break;
            case Paso::Trozo:
                // recibirTrozo takes the announced length before the last-piece flag, the other
                // way round from the fields of Paso. Both convert to each other silently, so a
                // swap would still compile.
                QVERIFY2(canal.recibirTrozo(p.nombre, p.id, p.desde, p.texto, p.previsto, p.ultimo)
                        == p.tomado,
                    qPrintable(QStringLiteral("step %1").arg(i)));
                break;
            case Paso::Navegacion:
                canal.descartar();
                break;
            case Paso::SinNombres:
                canal.setNombres({});
                break;
            }
        }
        QList<QByteArray> esperados;
        for (const QString &m : entregados)
            esperados.append(m.toUtf8());
        // Comparing the whole lists checks the order too, and that nothing extra was delivered. It
        // is done in bytes because the receiver gets UTF-8.
        QCOMPARE(recibidos, esperados);
        // Nothing of a dropped message is kept.
        QCOMPARE(canal.pendiente(), 0);
    }

    // Each channel has its own limit, checked before the message is copied, and every refusal
    // for length is told by the channel's name: a protocol fault or an unknown name is not.
    void limitesPorCanal()
    {
        const QString imprimir = QStringLiteral("vecinaraImprimir");
        const QString ventana = QStringLiteral("vecinaraVentana");
        CanalPagina canal;
        canal.setNombres({ imprimir, ventana });
        canal.setLimite(16);
        // Replaces the general limit for this one name; imprimir keeps the 16 set above.
        canal.setLimite(ventana, 4);
        QStringList entregados;
        QStringList rechazados;
        canal.setReceptor([&](const QString &nombre, QByteArray mensaje) {
            entregados.append(nombre + QLatin1Char(':') + QString::fromUtf8(mensaje));
        });
        // Told the name alone. The list also keeps the order, which the comparison at the end
        // relies on.
        canal.setAlRechazar([&](const QString &nombre) { rechazados.append(nombre); });

        canal.recibir(ventana, QStringLiteral("abcde"));
        // Exactly 4 bytes, so it is delivered: a channel's own limit is inclusive as well.
        canal.recibir(ventana, QStringLiteral("abcd"));
        canal.recibir(ventana, QStringLiteral("abcñ")); // four characters, five bytes
        // Ten bytes pass here and would not on ventana, which shows that its limit of 4 has not
        // spread to the other channel.
        canal.recibir(imprimir, QStringLiteral("abcdefghij"));
        // The text has two characters, but the announced 5 is over 4. The refusal comes with the
        // first piece and is told.
        QVERIFY(
            !canal.recibirTrozo(ventana, QStringLiteral("1"), 0, QStringLiteral("ab"), 5, false));
        QVERIFY(
            canal.recibirTrozo(ventana, QStringLiteral("2"), 0, QStringLiteral("abc"), 0, false));
        // 3 bytes gathered plus 2 more make 5, over the limit of 4. With no length announced, this
        // can be found out only as the pieces arrive.
        QVERIFY(
            !canal.recibirTrozo(ventana, QStringLiteral("2"), 3, QStringLiteral("de"), 0, true));
        QVERIFY(
            !canal.recibirTrozo(imprimir, QStringLiteral("3"), 0, QStringLiteral("a"), 17, false));
        // Not a refusal for length: a piece out of order, a name nobody registered.
        QVERIFY(
            !canal.recibirTrozo(imprimir, QStringLiteral("4"), 5, QStringLiteral("a"), 0, true));
        // Far over either limit, yet not told: the name is looked at before the length.
        canal.recibir(QStringLiteral("otro"), QString(100, QLatin1Char('x')));

        QCOMPARE(entregados,
            (QStringList { QStringLiteral("vecinaraVentana:abcd"),
                QStringLiteral("vecinaraImprimir:abcdefghij") }));
        // In order of the calls: "abcde", "abcñ", the announced 5 and the 3 + 2 bytes on ventana,
        // then the announced 17 on imprimir.
        QCOMPARE(rechazados, (QStringList { ventana, ventana, ventana, ventana, imprimir }));
        QCOMPARE(canal.pendiente(), 0);
    }
};

// The receiving end is called directly, with no page or view, so the tests run without a display.
QTEST_GUILESS_MAIN(TestCanalPagina)
#include "tst_canal_pagina.moc"
