// SPDX-License-Identifier: MIT
// A download's file in the download folder, on real files: a link counts as a taken name, the
// finished file never replaces nor writes through what has its name (by each way the file system
// may offer), and the sweep of partial files takes only this profile's stale ones.
#include "web/downloads/archivo_descarga.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using ArchivoDescarga::Metodo;
using ArchivoDescarga::Publicado;

Q_DECLARE_METATYPE(ArchivoDescarga::Metodo)
Q_DECLARE_METATYPE(ArchivoDescarga::Publicado)

namespace {

bool escribir(const QString &ruta, const QByteArray &datos)
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size();
}

QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// What may have the name before the download does.
enum class Obstaculo { Nada, Archivo, EnlaceColgante, EnlaceAArchivo, Carpeta };

} // namespace

Q_DECLARE_METATYPE(Obstaculo)

class TestArchivoDescarga : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_carpeta; // the download folder
    QString m_fuera; // outside it, where links point

    // Puts the obstacle at `ruta`; a link points to `m_fuera/objetivo`.
    void poner(Obstaculo obstaculo, const QString &ruta)
    {
        const QString objetivo = QDir(m_fuera).filePath(QStringLiteral("objetivo"));
        switch (obstaculo) {
        case Obstaculo::Nada:
            break;
        case Obstaculo::Archivo:
            QVERIFY(escribir(ruta, "del usuario"));
            break;
        case Obstaculo::EnlaceColgante:
            QVERIFY(QFile::link(objetivo, ruta));
            break;
        case Obstaculo::EnlaceAArchivo:
            QVERIFY(escribir(objetivo, "del usuario"));
            QVERIFY(QFile::link(objetivo, ruta));
            break;
        case Obstaculo::Carpeta:
            QVERIFY(QDir().mkdir(ruta));
            break;
        }
    }

    static void obstaculos()
    {
        QTest::addColumn<Obstaculo>("obstaculo");
        QTest::addColumn<bool>("ocupado");
        QTest::newRow("free") << Obstaculo::Nada << false;
        QTest::newRow("file") << Obstaculo::Archivo << true;
        QTest::newRow("dangling link") << Obstaculo::EnlaceColgante << true;
        QTest::newRow("link to a file") << Obstaculo::EnlaceAArchivo << true;
        QTest::newRow("folder") << Obstaculo::Carpeta << true;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_carpeta = m_dir.filePath(QStringLiteral("descargas"));
        m_fuera = m_dir.filePath(QStringLiteral("fuera"));
        QDir(m_carpeta).removeRecursively();
        QDir(m_fuera).removeRecursively();
        QVERIFY(QDir().mkpath(m_carpeta));
        QVERIFY(QDir().mkpath(m_fuera));
    }

    void existe_data() { obstaculos(); }

    void existe()
    {
        QFETCH(Obstaculo, obstaculo);
        QFETCH(bool, ocupado);
        const QString ruta = QDir(m_carpeta).filePath(QStringLiteral("cuotas.csv"));
        poner(obstaculo, ruta);
        QCOMPARE(ArchivoDescarga::existe(ruta), ocupado);
    }

    void publicar_data()
    {
        QTest::addColumn<Metodo>("metodo");
        QTest::addColumn<Obstaculo>("obstaculo");
        QTest::addColumn<Publicado>("esperado");
        const std::pair<const char *, Metodo> metodos[] = {
            { "automatic", Metodo::Automatico },
            { "renameat2", Metodo::RenombrarSinReemplazar },
            { "link", Metodo::Enlazar },
            { "reserve", Metodo::Reservar },
        };
        const std::pair<const char *, Obstaculo> obstaculos[] = {
            { "free", Obstaculo::Nada },
            { "file", Obstaculo::Archivo },
            { "dangling link", Obstaculo::EnlaceColgante },
            { "link to a file", Obstaculo::EnlaceAArchivo },
            { "folder", Obstaculo::Carpeta },
        };
        for (const auto &[nombreMetodo, metodo] : metodos) {
            for (const auto &[nombreObstaculo, obstaculo] : obstaculos) {
                QTest::addRow("%s, %s", nombreMetodo, nombreObstaculo)
                    << metodo << obstaculo
                    << (obstaculo == Obstaculo::Nada ? Publicado::Hecho : Publicado::Ocupado);
            }
        }
    }

    // The file takes the name only when nothing has it; otherwise nothing changes anywhere:
    // what had the name keeps it, a link's target is neither made nor written, and the file
    // stays under its temporary name for the next try.
    void publicar()
    {
        QFETCH(Metodo, metodo);
        QFETCH(Obstaculo, obstaculo);
        QFETCH(Publicado, esperado);
        const QString temporal = QDir(m_carpeta).filePath(QStringLiteral(".parcial"));
        const QString destino = QDir(m_carpeta).filePath(QStringLiteral("cuotas.csv"));
        const QString objetivo = QDir(m_fuera).filePath(QStringLiteral("objetivo"));
        QVERIFY(escribir(temporal, "descargado"));
        poner(obstaculo, destino);
        const bool habiaObjetivo = QFileInfo::exists(objetivo);

        QCOMPARE(ArchivoDescarga::publicar(temporal, destino, metodo), esperado);

        QCOMPARE(QFileInfo::exists(objetivo), habiaObjetivo);
        if (habiaObjetivo)
            QCOMPARE(leer(objetivo), QByteArray("del usuario"));
        if (esperado == Publicado::Hecho) {
            QCOMPARE(leer(destino), QByteArray("descargado"));
            QVERIFY(!QFileInfo::exists(temporal));
            return;
        }
        QCOMPARE(leer(temporal), QByteArray("descargado"));
        const QFileInfo info(destino);
        switch (obstaculo) {
        case Obstaculo::Archivo:
            QVERIFY(!info.isSymLink());
            QCOMPARE(leer(destino), QByteArray("del usuario"));
            break;
        case Obstaculo::EnlaceColgante:
        case Obstaculo::EnlaceAArchivo:
            QVERIFY(info.isSymLink());
            QCOMPARE(info.symLinkTarget(), objetivo);
            break;
        case Obstaculo::Carpeta:
            QVERIFY(info.isDir());
            QVERIFY(QDir(destino).isEmpty());
            break;
        case Obstaculo::Nada:
            break;
        }
    }

    // A temporary file that has gone is a failure, not a taken name: no other name is tried.
    void publicarWithoutTheFileFails()
    {
        const QString destino = QDir(m_carpeta).filePath(QStringLiteral("cuotas.csv"));
        QCOMPARE(
            ArchivoDescarga::publicar(QDir(m_carpeta).filePath(QStringLiteral(".no-hay")), destino),
            Publicado::Fallo);
        QVERIFY(!ArchivoDescarga::existe(destino));
    }

    void marcaPerfil()
    {
        const QString a = ArchivoDescarga::marcaPerfil(QStringLiteral("/home/ana/.local/Vecinara"));
        QCOMPARE(ArchivoDescarga::marcaPerfil(QStringLiteral("/home/ana/.local//Vecinara/")), a);
        QVERIFY(ArchivoDescarga::marcaPerfil(QStringLiteral("/home/ana/pruebas/Vecinara")) != a);
        QVERIFY(!a.isEmpty());
        QVERIFY(!a.contains(QLatin1Char('-')) && !a.contains(QLatin1Char('/')));
    }

    // Only this profile's partial files of other runs go; its running ones, other profiles'
    // (another program's, maybe writing now), the user's files, folders and links stay, and a
    // link's target is never touched.
    void barrerTakesOnlyThisProfilesStaleFiles()
    {
        const QString perfil = ArchivoDescarga::marcaPerfil(m_dir.filePath(QStringLiteral("p")));
        const QString otro = ArchivoDescarga::marcaPerfil(m_dir.filePath(QStringLiteral("q")));
        const QDir carpeta(m_carpeta);
        const auto parcial = [](const QString &p, const QString &e, const QString &d) {
            return ArchivoDescarga::nombreParcial(p, e, d);
        };
        const QString objetivo = QDir(m_fuera).filePath(QStringLiteral("objetivo"));
        QVERIFY(escribir(objetivo, "del usuario"));

        const QStringList viejos { parcial(perfil, QStringLiteral("1a"), QStringLiteral("b1")),
            parcial(perfil, QStringLiteral("2b"), QStringLiteral("c2"))
                + QStringLiteral(".crdownload") };
        for (const QString &v : viejos)
            QVERIFY(escribir(carpeta.filePath(v), "a medias"));
        const QStringList quedan {
            parcial(perfil, QStringLiteral("ee"), QStringLiteral("d3")), // this run's
            parcial(otro, QStringLiteral("1a"), QStringLiteral("e4")), // another profile's
            QStringLiteral("informe.parcial"),
            QStringLiteral(".vecinara-0123456789abcdef.parcial"),
            QStringLiteral("cuotas.csv"),
        };
        for (const QString &q : quedan)
            QVERIFY(escribir(carpeta.filePath(q), "queda"));
        const QString enlace = parcial(perfil, QStringLiteral("3c"), QStringLiteral("f5"));
        QVERIFY(QFile::link(objetivo, carpeta.filePath(enlace)));
        const QString subcarpeta = parcial(perfil, QStringLiteral("4d"), QStringLiteral("a6"));
        QVERIFY(carpeta.mkdir(subcarpeta));

        QCOMPARE(ArchivoDescarga::barrerParciales(m_carpeta, perfil, QStringLiteral("ee")), 2);

        QStringList esperado = quedan + QStringList { enlace, subcarpeta };
        esperado.sort();
        QCOMPARE(
            carpeta.entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
            esperado);
        QCOMPARE(leer(objetivo), QByteArray("del usuario"));
        QCOMPARE(ArchivoDescarga::barrerParciales(
                     m_dir.filePath(QStringLiteral("no-hay")), perfil, QStringLiteral("ee")),
            0);
    }
};

QTEST_GUILESS_MAIN(TestArchivoDescarga)

#include "tst_archivo_descarga.moc"
