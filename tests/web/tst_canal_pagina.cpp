// SPDX-License-Identifier: MIT
// The page channel's receiving end, called as the page would call it: which messages it puts
// together and hands on, and which it drops, whatever order or size the calls come in.
#include "web/browser/browser_component.h"

#include <QTest>

namespace {

// One call the page makes, or something that happens to the browser meanwhile.
struct Paso {
    enum Tipo { Entero, Trozo, Navegacion, SinNombres };
    Tipo tipo = Trozo;
    QString nombre = QStringLiteral("vecinaraImprimir");
    QString id;
    int total = 0;
    int desde = 0;
    QString texto;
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

Paso trozo(const QString &id, int total, int desde, const QString &texto, bool tomado = true,
    const QString &nombre = QStringLiteral("vecinaraImprimir"))
{
    return { Paso::Trozo, nombre, id, total, desde, texto, tomado };
}

Paso suceso(Paso::Tipo tipo)
{
    Paso p;
    p.tipo = tipo;
    return p;
}

} // namespace

Q_DECLARE_METATYPE(QList<Paso>)

class TestCanalPagina : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mensajes_data()
    {
        QTest::addColumn<QList<Paso>>("pasos");
        QTest::addColumn<QStringList>("entregados");

        const QString a = QStringLiteral("a");
        QTest::newRow("pieces in order") << QList<Paso> { trozo(a, 7, 0, QStringLiteral("abc")),
            trozo(a, 7, 3, QStringLiteral("dé")), trozo(a, 7, 5, QStringLiteral("\U0001F600")) }
                                         << QStringList { QStringLiteral("abcdé\U0001F600") };
        QTest::newRow("whole messages between long ones, in order")
            << QList<Paso> { entero(QStringLiteral("uno")), trozo(a, 4, 0, QStringLiteral("do")),
                   trozo(a, 4, 2, QStringLiteral("s!")), entero(QString()),
                   trozo(QStringLiteral("b"), 4, 0, QStringLiteral("tres")),
                   entero(QStringLiteral("cuatro")) }
            << QStringList { QStringLiteral("uno"), QStringLiteral("dos!"), QString(),
                   QStringLiteral("tres"), QStringLiteral("cuatro") };
        QTest::newRow("a piece skipped") << QList<Paso> { trozo(a, 6, 0, QStringLiteral("ab")),
            trozo(a, 6, 4, QStringLiteral("ef"), false),
            trozo(a, 6, 2, QStringLiteral("cd"), false) }
                                         << QStringList {};
        QTest::newRow("a piece sent twice") << QList<Paso> { trozo(a, 6, 0, QStringLiteral("ab")),
            trozo(a, 6, 2, QStringLiteral("cd")), trozo(a, 6, 2, QStringLiteral("cd"), false) }
                                            << QStringList {};
        QTest::newRow("a piece of another message in the middle")
            << QList<Paso> { trozo(a, 4, 0, QStringLiteral("ab")),
                   trozo(QStringLiteral("b"), 4, 2, QStringLiteral("cd"), false),
                   trozo(a, 4, 2, QStringLiteral("cd"), false) }
            << QStringList {};
        QTest::newRow("a piece of another name in the middle")
            << QList<Paso> { trozo(a, 4, 0, QStringLiteral("ab")),
                   trozo(a, 4, 2, QStringLiteral("cd"), false, QStringLiteral("vecinaraVentana")) }
            << QStringList {};
        QTest::newRow("a piece with another total") << QList<Paso> {
            trozo(a, 4, 0, QStringLiteral("ab")), trozo(a, 5, 2, QStringLiteral("cd"), false)
        } << QStringList {};
        QTest::newRow("a piece past the total") << QList<Paso> {
            trozo(a, 4, 0, QStringLiteral("ab")), trozo(a, 4, 2, QStringLiteral("cde"), false)
        } << QStringList {};
        QTest::newRow("an empty piece") << QList<Paso> { trozo(a, 4, 0, QStringLiteral("ab")),
            trozo(a, 4, 2, QString(), false) }
                                        << QStringList {};
        QTest::newRow("a new long message drops the unfinished one")
            << QList<Paso> { trozo(a, 4, 0, QStringLiteral("ab")),
                   trozo(QStringLiteral("b"), 2, 0, QStringLiteral("xy")),
                   trozo(a, 4, 2, QStringLiteral("cd"), false) }
            << QStringList { QStringLiteral("xy") };
        QTest::newRow("a whole message drops the unfinished one")
            << QList<Paso> { trozo(a, 4, 0, QStringLiteral("ab")), entero(QStringLiteral("corto")),
                   trozo(a, 4, 2, QStringLiteral("cd"), false) }
            << QStringList { QStringLiteral("corto") };
        QTest::newRow("a navigation drops the unfinished one")
            << QList<Paso> { trozo(a, 4, 0, QStringLiteral("ab")), suceso(Paso::Navegacion),
                   trozo(a, 4, 2, QStringLiteral("cd"), false) }
            << QStringList {};
        QTest::newRow("the channels gone in the middle")
            << QList<Paso> { trozo(a, 4, 0, QStringLiteral("ab")), suceso(Paso::SinNombres),
                   trozo(a, 4, 2, QStringLiteral("cd"), false) }
            << QStringList {};
        QTest::newRow("an unregistered name")
            << QList<Paso> { trozo(a, 4, 0, QStringLiteral("ab"), false, QStringLiteral("otro")),
                   trozo(a, 4, 2, QStringLiteral("cd"), false, QStringLiteral("otro")),
                   entero(QStringLiteral("x"), QStringLiteral("otro")) }
            << QStringList {};
        QTest::newRow("a first piece that does not start at 0")
            << QList<Paso> { trozo(a, 4, 2, QStringLiteral("cd"), false) } << QStringList {};
        QTest::newRow("no id") << QList<Paso> { trozo(QString(), 2, 0, QStringLiteral("ab"),
            false) } << QStringList {};
        // The limit is 16 bytes here.
        QTest::newRow("announced over the limit")
            << QList<Paso> { trozo(a, 17, 0, QStringLiteral("abcdefgh"), false) } << QStringList {};
        QTest::newRow("at the limit") << QList<Paso> { trozo(a, 16, 0, QStringLiteral("abcdefgh")),
            trozo(a, 16, 8, QStringLiteral("ijklmnop")) }
                                      << QStringList { QStringLiteral("abcdefghijklmnop") };
        QTest::newRow("over the limit once in UTF-8")
            << QList<Paso> { trozo(a, 10, 0, QStringLiteral("ñññññ")),
                   trozo(a, 10, 5, QStringLiteral("ñññññ"), false) }
            << QStringList {};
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
        canal.setLimite(16);
        QList<QByteArray> recibidos;
        canal.setReceptor([&](const QString &nombre, QByteArray mensaje) {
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
                QVERIFY2(canal.recibirTrozo(p.nombre, p.id, p.total, p.desde, p.texto) == p.tomado,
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
        QCOMPARE(recibidos, esperados);
        // Nothing of a dropped message is kept.
        QCOMPARE(canal.pendiente(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCanalPagina)
#include "tst_canal_pagina.moc"
