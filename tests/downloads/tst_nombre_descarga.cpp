// SPDX-License-Identifier: MIT
// Names of downloaded files: what a server or page proposes made safe, the free name beside the
// files there, and which files are programs that opening would run.
#include "web/downloads/nombre_descarga.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using NombreDescarga::Reglas;

// Runs the naming rules for downloads against tables of cases and two longer scenarios. Qt Test
// calls the slot ending in _data first, then runs its partner once per row, and the partner
// fetches the values by column name. Both rule sets are passed in as an argument, so the Windows
// rows run on any platform. The checks on text work in memory, the ones on reserving names replace
// the folder with a lambda, and the program check writes a real file because it needs contents and
// permissions. The class has no fields, so no slot depends on another having run.
class TestNombreDescarga : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void seguro_data()
    {
        // The values of every row below follow this column order, and the names must match those
        // fetched in seguro(). The limit counts UTF-8 bytes, not characters.
        QTest::addColumn<QString>("propuesto");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("limite");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("esperado");

        // Longer than the 255 bytes allowed, so the rows using it force a cut.
        const QString x300 = QString(300, QLatin1Char('x'));
        QTest::newRow("plain") << "cuotas.csv"
                               << "" << 255 << false << "cuotas.csv";
        QTest::newRow("up folders") << "../../x/evil.sh"
                                    << "" << 255 << false << "evil.sh";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "" << 255 << false << "passwd";
        QTest::newRow("backslashes") << "..\\..\\Windows\\cmd.exe"
                                     << "" << 255 << false << "cmd.exe";
        // Nothing follows the last separator, so no name is left and the fallback "descarga" is
        // used, with its extension taken from the type.
        QTest::newRow("folder only") << "informes/"
                                     << "text/csv" << 255 << false << "descarga.csv";
        QTest::newRow("dot dot") << ".."
                                 << "application/pdf" << 255 << false << "descarga.pdf";
        QTest::newRow("empty, unknown type") << ""
                                             << "" << 255 << false << "descarga";
        // The parameter after the semicolon must not stop the type from being recognised.
        QTest::newRow("empty, type with charset")
            << ""
            << "text/csv; charset=utf-8" << 255 << false << "descarga.csv";
        QTest::newRow("hidden") << ".bashrc"
                                << "" << 255 << false << "bashrc";
        QTest::newRow("option") << "-rf"
                                << "" << 255 << false << "rf";
        // Spaces, dots and hyphens come interleaved, so the lead has to be stripped as one set;
        // removing each kind once in turn would leave some behind.
        QTest::newRow("mixed lead") << "  .-.x.txt"
                                    << "" << 255 << false << "x.txt";
        QTest::newRow("trailing space") << "acta.pdf  "
                                        << "" << 255 << false << "acta.pdf";
        // Control characters are dropped rather than replaced, so the letters around them close
        // up.
        QTest::newRow("controls") << QStringLiteral("a\nb\tc\x01\x7f\u0085.txt") << "" << 255
                                  << false << "abc.txt";
        // A right-to-left override would show "factexe.txt" for a program.
        QTest::newRow("bidi override")
            << QStringLiteral("fac\u202Etxt.exe") << "" << 255 << false << "factxt.exe";
        QTest::newRow("zero width")
            << QStringLiteral("informe\u200B.pdf") << "" << 255 << false << "informe.pdf";
        // Half of a surrogate pair stands for no character and has no valid UTF-8 form, so it is
        // removed and its neighbours are kept.
        QTest::newRow("lone surrogate")
            << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b.txt") << "" << 255 << false
            << "ab.txt";
        QTest::newRow("accents and emoji kept") << QStringLiteral("Peña 1ºA 😀.csv") << "" << 255
                                                << false << QStringLiteral("Peña 1ºA 😀.csv");
        QTest::newRow("reserved is fine on unix") << "CON.txt"
                                                  << "" << 255 << false << "CON.txt";
        QTest::newRow("colon is fine on unix") << "a:b.txt"
                                               << "" << 255 << false << "a:b.txt";
        QTest::newRow("reserved") << "CON"
                                  << "" << 255 << true << "_CON";
        QTest::newRow("reserved, any case and extension") << "con.txt"
                                                          << "" << 255 << true << "_con.txt";
        QTest::newRow("reserved port") << "COM1.log"
                                       << "" << 255 << true << "_COM1.log";
        // The space before the extension does not hide the reserved name. It also stays in the
        // result: only the underscore is added.
        QTest::newRow("reserved with space") << "nul .txt"
                                             << "" << 255 << true << "_nul .txt";
        // Only the whole stem counts as reserved; starting with "CON" is not enough.
        QTest::newRow("not reserved") << "CONSOLE.txt"
                                      << "" << 255 << true << "CONSOLE.txt";
        // Each forbidden character becomes one underscore, with no merging: the ">:" after "b"
        // gives two.
        QTest::newRow("windows characters") << "a<b>:c\"d|e?f*.txt"
                                            << "" << 255 << true << "a_b__c_d_e_f_.txt";
        // Dots and spaces alternate at the end, so stripping must go on until neither is left.
        QTest::newRow("trailing dots and spaces") << "nombre. . "
                                                  << "" << 255 << true << "nombre";
        QTest::newRow("only dots") << "..."
                                   << "text/plain" << 255 << true << "descarga.txt";
        // The cut falls on the stem: 255 bytes less 4 for ".pdf" leave 251.
        QTest::newRow("long keeps extension")
            << x300 + QStringLiteral(".pdf") << "" << 255 << false
            << QString(251, QLatin1Char('x')) + QStringLiteral(".pdf");
        // Both parts of ".tar.gz" are kept, 7 bytes, which leaves 248 for the stem.
        QTest::newRow("long compound extension")
            << x300 + QStringLiteral(".tar.gz") << "" << 255 << false
            << QString(248, QLatin1Char('x')) + QStringLiteral(".tar.gz");
        // Two bytes a character: 125 of them and the extension fit in 255 bytes, 126 do not.
        QTest::newRow("long multibyte")
            << QString(200, QChar(0xF1)) + QStringLiteral(".csv") << "" << 255 << false
            << QString(125, QChar(0xF1)) + QStringLiteral(".csv");
        // Each emoji takes two UTF-16 units and four UTF-8 bytes. Two make 8 bytes and a third
        // would make 12, over the limit of 10, so the result stops at 8 instead of filling the
        // last 2 bytes with part of a character.
        QTest::newRow("never half a pair")
            << QStringLiteral("😀😀😀😀😀") << "" << 10 << false << QStringLiteral("😀😀");
        // 20 bytes less 4 for the extension leave 16, the length of "informe-trimestr".
        QTest::newRow("small file system") << "informe-trimestral-completo.pdf"
                                           << "" << 20 << false << "informe-trimestr.pdf";
        QTest::newRow("long, no extension")
            << x300 << "" << 255 << false << QString(255, QLatin1Char('x'));
    }

    void seguro()
    {
        QFETCH(QString, propuesto);
        QFETCH(QString, tipo);
        QFETCH(int, limite);
        QFETCH(bool, windows);
        QFETCH(QString, esperado);
        const QString nombre = NombreDescarga::seguro(
            propuesto, tipo, limite, windows ? Reglas::Windows : Reglas::Unix);
        QCOMPARE(nombre, esperado);
        // Measured in UTF-8, since a count of QString units would let the accented and emoji rows
        // pass while too long.
        QVERIFY(nombre.toUtf8().size() <= limite);
    }

    void numerado_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("esperado");
        // Zero means the name as it stands, without a suffix.
        QTest::newRow("itself") << "cuotas.csv" << 0 << "cuotas.csv";
        QTest::newRow("before extension") << "cuotas.csv" << 1 << "cuotas (1).csv";
        QTest::newRow("no extension") << "LEEME" << 2 << "LEEME (2)";
        QTest::newRow("compound extension") << "copia.tar.gz" << 1 << "copia (1).tar.gz";
        // Just the final ".pdf" is the extension here; the dot in "3.2" belongs to the stem, so
        // the number goes after it.
        QTest::newRow("dots inside") << "acta 3.2.pdf" << 12 << "acta 3.2 (12).pdf";
        // The name already fills the limit, 251 + 4 = 255. The suffix " (1)" needs 4 bytes, so the
        // stem gives up 4: 247 + 4 + 4 = 255.
        QTest::newRow("at the limit")
            << QString(251, QLatin1Char('x')) + QStringLiteral(".pdf") << 1
            << QString(247, QLatin1Char('x')) + QStringLiteral(" (1).pdf");
    }

    void numerado()
    {
        QFETCH(QString, nombre);
        QFETCH(int, n);
        QFETCH(QString, esperado);
        QCOMPARE(NombreDescarga::numerado(nombre, n, 255), esperado);
    }

    // The free name beside the files there and the names other downloads hold, in any case.
    void nombresLibresSkipTakenAndHeldNames()
    {
        // The gap at number 2 shows that the first free number is taken, not the one after the
        // highest.
        const QSet<QString> hay { QStringLiteral("a.csv"), QStringLiteral("a (1).csv"),
            QStringLiteral("a (3).csv") };
        // This lookup is case-sensitive, so the match between "b.csv" and "B.CSV" below has to
        // come from the held names.
        const auto existe = [&hay](const QString &n) { return hay.contains(n); };
        NombreDescarga::NombresLibres nombres;
        QCOMPARE(nombres.reservar(QStringLiteral("a.csv"), existe), QStringLiteral("a (2).csv"));
        // Number 2 is now held although no such file exists, and 3 is in the folder, so the next
        // free one is 4.
        QCOMPARE(nombres.reservar(QStringLiteral("a.csv"), existe), QStringLiteral("a (4).csv"));
        QCOMPARE(nombres.reservar(QStringLiteral("b.csv"), existe), QStringLiteral("b.csv"));
        // Held by another download, whatever the case: on some file systems they are one file.
        QCOMPARE(nombres.reservar(QStringLiteral("B.CSV"), existe), QStringLiteral("B (1).CSV"));
        // Letting go makes the plain name available again, because the folder never had it.
        nombres.soltar(QStringLiteral("b.csv"));
        QCOMPARE(nombres.reservar(QStringLiteral("b.csv"), existe), QStringLiteral("b.csv"));
        // With every candidate taken the search must end and return an empty string; callers have
        // to check for it.
        QCOMPARE(nombres.reservar(QStringLiteral("c.csv"), [](const QString &) { return true; }),
            QString());
    }

    // The thousandth download of one name looks at as many names as the second did: the work
    // for n downloads grows as n, not as n squared.
    void nombresLibresCostTheSameEachTime()
    {
        QSet<QString> enCarpeta;
        int miradas = 0;
        // Captures by reference, so files added during the loop are seen and each look is counted.
        const auto existe = [&](const QString &n) {
            ++miradas;
            return enCarpeta.contains(n);
        };
        NombreDescarga::NombresLibres nombres;
        // A set, so its final size of 2000 proves that no name was handed out twice.
        QSet<QString> dados;
        for (int i = 0; i < 2000; ++i) {
            const QString nombre = nombres.reservar(QStringLiteral("informe.csv"), existe);
            QVERIFY(!nombre.isEmpty());
            dados.insert(nombre);
            // Half of them saved and let go, as downloads end while others start.
            if (i % 2 == 0) {
                // The file enters the folder before its name is let go, so at no point do both the
                // folder and the held names report it as free.
                enCarpeta.insert(nombre);
                nombres.soltar(nombre);
            }
        }
        QCOMPARE(dados.size(), 2000);
        // Allows two looks per download plus one, 4001 in all. Starting from the plain name each
        // time would try 1 + 2 + ... + 2000 names, about two million.
        QVERIFY2(miradas <= 2 * 2000 + 1, qPrintable(QString::number(miradas)));
    }

    void esPrograma_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<bool>("ejecutable");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<bool>("esperado");
        // An ELF program's header: class, byte order, version, then the type "executable".
        QByteArray elf("\x7f"
                       "ELF\x02\x01\x01",
            7);
        elf.append(9, '\0');
        // The length is given because the bytes include zeros; without it, append would stop at
        // the first one.
        elf.append("\x02\x00\x3e\x00", 4);
        // Brings the total to 7 + 9 + 4 + 48 = 68 bytes, enough for a complete 64-byte header.
        elf.append(48, '\0');
        // Contents that identify nothing, so in the rows using it the extension decides.
        const QByteArray x("x");
        QTest::newRow("csv") << "datos.csv" << QByteArray("a;b\n") << false << false << false;
        QTest::newRow("pdf") << "recibo.pdf" << QByteArray("%PDF-1.4\n") << false << false << false;
        QTest::newRow("shell script")
            << "instalar.sh" << QByteArray("echo\n") << false << false << true;
        QTest::newRow("script by contents")
            << "notas" << QByteArray("#!/bin/sh\necho\n") << false << false << true;
        QTest::newRow("windows program")
            << "Setup.EXE" << QByteArray("MZ") << false << false << true;
        QTest::newRow("installer") << "paquete.msi" << x << false << false << true;
        QTest::newRow("package") << "vecinara.deb" << x << false << false << true;
        QTest::newRow("appimage") << "App.AppImage" << x << false << false << true;
        QTest::newRow("launcher") << "abrir.desktop" << QByteArray("[Desktop Entry]\n") << false
                                  << false << true;
        QTest::newRow("java web start") << "acceso.jnlp" << x << false << false << true;
        QTest::newRow("java web start on windows") << "acceso.JNLP" << x << false << true << true;
        // Name and contents are both those of a plain text, so the permission alone makes it a
        // program.
        QTest::newRow("executable bit")
            << "documento.txt" << QByteArray("hola\n") << true << false << true;
        // The reverse case: a harmless extension and no executable bit, but the contents give it
        // away.
        QTest::newRow("program named as a document")
            << "factura.pdf" << elf << false << false << true;
        QTest::newRow("document on windows")
            << "acta.pdf" << QByteArray("%PDF-1.4\n") << false << true << false;
        // What Windows runs, mounts or follows by its file associations.
        for (const char *extension : { ".hta", ".js", ".jse", ".vbe", ".url", ".scf", ".pif",
                 ".cpl", ".msc", ".chm", ".iso", ".img", ".vhd", ".vhdx", ".appinstaller" }) {
            // The extension is put in capitals, so these rows also require matching in any case.
            QTest::addRow("windows %s", extension)
                << QStringLiteral("archivo") + QString::fromLatin1(extension).toUpper() << x
                << false << true << true;
        }
        // Documents on Linux, opened in the desktop's viewer (its MIME types count a script
        // such as ".js" as a program there too).
        for (const char *extension : { ".url", ".chm", ".iso" }) {
            // The same extensions count as programs in the Windows rows above; here the rule set
            // changes the answer.
            QTest::addRow("linux %s", extension)
                << QStringLiteral("archivo") + QString::fromLatin1(extension) << x << false << false
                << false;
        }
    }

    void esPrograma()
    {
        QFETCH(QString, nombre);
        QFETCH(QByteArray, contenido);
        QFETCH(bool, ejecutable);
        QFETCH(bool, windows);
        QFETCH(bool, esperado);
        // A fresh folder for each row, deleted with its file when the slot returns.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile f(dir.filePath(nombre));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        // Closing flushes the buffered bytes, so the check below reads the full contents from
        // disk.
        f.close();
        // setPermissions replaces the whole set, so read and write must be listed along with any
        // executable bit.
        QFile::Permissions permisos
            = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        if (ejecutable)
            permisos |= QFile::ExeOwner | QFile::ExeUser;
        QVERIFY(f.setPermissions(permisos));
        QCOMPARE(NombreDescarga::esPrograma(f.fileName(), windows ? Reglas::Windows : Reglas::Unix),
            esperado);
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestNombreDescarga)

#include "tst_nombre_descarga.moc"
