// SPDX-License-Identifier: MIT
// Files for a page's input (filters, the folder it starts in and remembers, what the page gets),
// what a page may use of the desktop, and the desktop notifications on a bus of the test's own.
#include "peticiones_falsas.h"
#include "servicio_grabador.h"
#include "support/bus_privado.h"
#include "support/fakes.h"
#include "web/dialogs/archivos_pagina.h"
#include "web/dialogs/permisos_pagina.h"
#include "web/dialogs/servicio_notificaciones.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kUno = 0, kVarios = 1, kCarpeta = 2, kGuardar = 255;

// The desktop's service as the permissions see it: there or not.
class ServicioFalso final : public ServicioNotificaciones {
public:
    bool hay = true;
    bool disponible() override { return hay; }
    void mostrar(
        const QString &, const QString &, quint32, std::function<void(quint32)> id) override
    {
        id(0);
    }
    void cerrar(quint32) override { }
};

} // namespace

class TestArchivosYPermisos : public QObject {
    Q_OBJECT

    MemoryPreferences *m_prefs = nullptr;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A private home: the user's own documents folder is never looked at.
        qputenv("HOME", m_dir.filePath(QStringLiteral("casa")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("casa/.config")).toUtf8());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("facturas")));
        auto prefs = std::make_unique<MemoryPreferences>();
        m_prefs = prefs.get();
        Services::Slot<PreferencesStore>::set(std::move(prefs));
        qputenv("VECINARA_PLATFORM_HOST", "https://app.example");
        qputenv("VECINARA_DOCUMENTS_HOST", "http://docs.example:8471");
    }

    void init() { m_prefs->values.clear(); }

    void theInputsAcceptListBecomesNamePatterns_data()
    {
        QTest::addColumn<QStringList>("aceptados");
        QTest::addColumn<QStringList>("incluidos");
        QTest::addColumn<QStringList>("excluidos");
        QTest::newRow("nothing: any file")
            << QStringList() << QStringList() << QStringList { QStringLiteral("*") };
        QTest::newRow("extensions, case and repeats")
            << QStringList { QStringLiteral(".PDF"), QStringLiteral(" .pdf "),
                   QStringLiteral(".xlsx") }
            << QStringList { QStringLiteral("*.pdf"), QStringLiteral("*.xlsx") } << QStringList();
        QTest::newRow("a MIME type")
            << QStringList { QStringLiteral("application/pdf") }
            << QStringList { QStringLiteral("*.pdf") } << QStringList { QStringLiteral("*.png") };
        QTest::newRow("a group of types")
            << QStringList { QStringLiteral("image/*") }
            << QStringList { QStringLiteral("*.png"), QStringLiteral("*.jpg") }
            << QStringList { QStringLiteral("*.pdf") };
        // What would be a pattern of its own, or names no file, is left out.
        QTest::newRow("odd entries")
            << QStringList { QStringLiteral(".p*"), QStringLiteral(".a b"), QStringLiteral("."),
                   QStringLiteral("no/such-type"), QStringLiteral("*/*"), QStringLiteral("pdf") }
            << QStringList() << QStringList { QStringLiteral("*"), QStringLiteral("*.p*") };
    }

    void theInputsAcceptListBecomesNamePatterns()
    {
        QFETCH(QStringList, aceptados);
        QFETCH(QStringList, incluidos);
        QFETCH(QStringList, excluidos);
        const QStringList patrones = ArchivosPagina::patronesPara(aceptados);
        for (const QString &p : incluidos)
            QVERIFY2(patrones.contains(p), qPrintable(patrones.join(QLatin1Char(' '))));
        for (const QString &p : excluidos)
            QVERIFY2(!patrones.contains(p), qPrintable(patrones.join(QLatin1Char(' '))));
        QCOMPARE(QSet<QString>(patrones.begin(), patrones.end()).size(), patrones.size());
        if (incluidos.isEmpty())
            QVERIFY(patrones.isEmpty());
    }

    // A page may hand over an accept list of any length: duplicates go first, and only the
    // first distinct entries are looked up, so a list of a hundred thousand costs no more than
    // a short one.
    void aHugeAcceptListIsCutBeforeAnyLookUp()
    {
        QStringList repetida;
        for (int i = 0; i < 100'000; ++i)
            repetida << QStringLiteral(" IMAGE/* ") << QStringLiteral("image/*");
        QElapsedTimer reloj;
        reloj.start();
        const QStringList patrones = ArchivosPagina::patronesPara(repetida);
        QCOMPARE(patrones, ArchivosPagina::patronesPara({ QStringLiteral("image/*") }));
        qInfo("200000 repeated groups: %lld ms", reloj.elapsed());

        QStringList distintas;
        for (int i = 0; i < ArchivosPagina::kAceptadosMaximo; ++i)
            distintas << QStringLiteral(".x%1").arg(i);
        distintas << QStringLiteral(".pdf") << QStringLiteral("application/pdf");
        const QStringList cortados = ArchivosPagina::patronesPara(distintas);
        QCOMPARE(cortados.size(), ArchivosPagina::kAceptadosMaximo);
        QVERIFY(!cortados.contains(QStringLiteral("*.pdf")));
        // A repeat does not use up the room of what comes after it.
        QVERIFY(ArchivosPagina::patronesPara(
            QStringList(ArchivosPagina::kAceptadosMaximo * 4, QStringLiteral(".csv"))
            << QStringLiteral(".pdf"))
                    .contains(QStringLiteral("*.pdf")));
        // No entry too long to name a type is looked at.
        QVERIFY(ArchivosPagina::patronesPara(
            { QStringLiteral(".") + QString(ArchivosPagina::kLargoAceptado, QLatin1Char('a')) })
                    .isEmpty());
    }

    void theChosenFilesReachThePageAndTheirFolderIsRemembered_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QStringList>("elegidos");
        QTest::addColumn<QStringList>("recibidos");
        QTest::addColumn<QString>("recordada");
        QTest::newRow("one file") << kUno << QStringList { QStringLiteral("facturas/a.pdf") }
                                  << QStringList { QStringLiteral("facturas/a.pdf") } << "facturas";
        QTest::newRow("one file, the first of several")
            << kUno << QStringList { QStringLiteral("facturas/a.pdf"), QStringLiteral("b.pdf") }
            << QStringList { QStringLiteral("facturas/a.pdf") } << "facturas";
        QTest::newRow("several files")
            << kVarios << QStringList { QStringLiteral("facturas/a.pdf"), QStringLiteral("b.pdf") }
            << QStringList { QStringLiteral("facturas/a.pdf"), QStringLiteral("b.pdf") }
            << "facturas";
        QTest::newRow("a folder") << kCarpeta << QStringList { QStringLiteral("facturas") }
                                  << QStringList { QStringLiteral("facturas") } << "facturas";
    }

    void theChosenFilesReachThePageAndTheirFolderIsRemembered()
    {
        QFETCH(int, modo);
        QFETCH(QStringList, elegidos);
        QFETCH(QStringList, recibidos);
        QFETCH(QString, recordada);
        ArchivosPagina archivos;
        PeticionArchivosFalsa p(modo);
        archivos.pedir(&p);
        QVERIFY(p.accepted);
        QVERIFY(archivos.abierto());
        QList<QUrl> urls;
        for (const QString &e : elegidos)
            urls << QUrl::fromLocalFile(m_dir.filePath(e));
        archivos.elegidos(urls);
        QStringList esperados;
        for (const QString &r : recibidos)
            esperados << m_dir.filePath(r);
        QCOMPARE(p.aceptadas, QList<QStringList> { esperados });
        QCOMPARE(p.rechazos, 0);
        QVERIFY(!archivos.abierto());
        QCOMPARE(m_prefs->values.value(ArchivosPagina::kClaveCarpeta).toString(),
            m_dir.filePath(recordada));

        // The next dialog starts there.
        PeticionArchivosFalsa otra(kUno);
        archivos.pedir(&otra);
        QCOMPARE(archivos.carpetaInicial(), QUrl::fromLocalFile(m_dir.filePath(recordada)));
    }

    void cancelledOrImpossibleLeavesTheInputAsItWas()
    {
        ArchivosPagina archivos;
        PeticionArchivosFalsa cancelada(kUno);
        archivos.pedir(&cancelada);
        archivos.cancelado();
        QCOMPARE(cancelada.rechazos, 1);
        QVERIFY(cancelada.aceptadas.isEmpty());

        PeticionArchivosFalsa sinDialogo(kVarios);
        archivos.pedir(&sinDialogo);
        archivos.fallido(QStringLiteral("test"));
        QCOMPARE(sinDialogo.rechazos, 1);

        // Nothing but local files: the request is refused rather than answered with nothing.
        PeticionArchivosFalsa remota(kUno);
        archivos.pedir(&remota);
        archivos.elegidos({ QUrl(QStringLiteral("https://example.com/a.pdf")) });
        QCOMPARE(remota.rechazos, 1);
        QVERIFY(!archivos.abierto());
        QVERIFY(!m_prefs->values.contains(ArchivosPagina::kClaveCarpeta));
    }

    void aSecondRequestOrASaveIsRefusedAtOnce()
    {
        ArchivosPagina archivos;
        PeticionArchivosFalsa guardar(kGuardar);
        archivos.pedir(&guardar);
        QVERIFY(guardar.accepted);
        QCOMPARE(guardar.rechazos, 1);
        QVERIFY(!archivos.abierto());

        PeticionArchivosFalsa primera(kUno);
        PeticionArchivosFalsa segunda(kUno);
        archivos.pedir(&primera);
        archivos.pedir(&segunda);
        QCOMPARE(segunda.rechazos, 1);
        QCOMPARE(primera.rechazos, 0);
        QVERIFY(archivos.abierto());
    }

    // The page's script is told of every request before it is answered, so that only the
    // cancels of the program's own dialogs put an input's files back.
    void thePageIsToldBeforeTheAnswer()
    {
        ArchivosPagina archivos;
        PeticionArchivosFalsa p(kUno);
        QStringList avisos;
        int respuestasAlAvisar = -1;
        connect(&archivos, &ArchivosPagina::avisoAPagina, this, [&](const QString &script) {
            avisos << script;
            respuestasAlAvisar = p.rechazos + int(p.aceptadas.size());
        });
        archivos.pedir(&p);
        QCOMPARE(avisos, QStringList { ArchivosPagina::scriptDialogoAbierto() });
        QCOMPARE(respuestasAlAvisar, 0);
        // A request refused at once is told of too: its cancel is the program's.
        PeticionArchivosFalsa segunda(kUno);
        archivos.pedir(&segunda);
        QCOMPARE(avisos.size(), 2);
        QCOMPARE(segunda.rechazos, 1);
        QVERIFY(
            ArchivosPagina::scriptDePagina().contains(QStringLiteral("__vecinaraDialogoArchivos")));
    }

    // The page went while its file dialog was up: the dialog goes, the request is refused.
    void aPageThatGoesTakesItsFileDialogAlong()
    {
        ArchivosPagina archivos;
        QSignalSpy cambios(&archivos, &ArchivosPagina::cambiado);
        PeticionArchivosFalsa p(kVarios);
        archivos.pedir(&p);
        QVERIFY(archivos.abierto());
        archivos.paginaIda();
        QVERIFY(!archivos.abierto());
        QCOMPARE(p.rechazos, 1);
        QCOMPARE(cambios.count(), 2);
        // An answer the dialog gives late reaches nobody.
        archivos.elegidos({ QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("facturas"))) });
        QVERIFY(p.aceptadas.isEmpty());
    }

    // The view hands its request over owned by the QML engine; the dialog holds it until the
    // user answers, however many collections come meanwhile.
    void aRequestOutlivesTheScriptEnginesCollection()
    {
        QJSEngine motor;
        QPointer<PeticionArchivosFalsa> peticion = new PeticionArchivosFalsa(kUno);
        motor.newQObject(peticion);
        ArchivosPagina archivos;
        archivos.pedir(peticion);
        motor.collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(peticion);
        archivos.elegidos({ QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("a.pdf"))) });
        QCOMPARE(peticion->aceptadas,
            QList<QStringList> { { m_dir.filePath(QStringLiteral("a.pdf")) } });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!peticion);
    }

    void theDialogStartsInTheRememberedFolderWhileItExists()
    {
        const QString documentos
            = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(documentos.startsWith(m_dir.path()));
        QVERIFY(QDir().mkpath(documentos));
        QCOMPARE(ArchivosPagina::carpetaParaEmpezar(), documentos);
        m_prefs->setText(ArchivosPagina::kClaveCarpeta, m_dir.filePath(QStringLiteral("facturas")));
        QCOMPARE(ArchivosPagina::carpetaParaEmpezar(), m_dir.filePath(QStringLiteral("facturas")));
        m_prefs->setText(ArchivosPagina::kClaveCarpeta, m_dir.filePath(QStringLiteral("borrada")));
        QCOMPARE(ArchivosPagina::carpetaParaEmpezar(), documentos);
    }

    // Texts of Qt's own file dialog that Qt's catalogues lack, in the program's language; the
    // rest of Qt's texts are left to its catalogues.
    void qtsOwnDialogSpeaksTheProgramsLanguage()
    {
        ArchivosPagina archivos;
        const auto filtro = [] { return QCoreApplication::translate("FileDialog", "Filter"); };
        archivos.traducirDialogoPropio({ { QStringLiteral("Filter"), QStringLiteral("Filtro") },
            { QStringLiteral("File name"), QString() } });
        QCOMPARE(filtro(), QStringLiteral("Filtro"));
        QCOMPARE(
            QCoreApplication::translate("FileDialog", "File name"), QStringLiteral("File name"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Filter"), QStringLiteral("Filter"));
        archivos.traducirDialogoPropio({ { QStringLiteral("Filter"), QStringLiteral("Filter") } });
        QCOMPARE(filtro(), QStringLiteral("Filter"));
        archivos.traducirDialogoPropio({ { QStringLiteral("Filter"), QStringLiteral("Filtro") } });
        QCOMPARE(filtro(), QStringLiteral("Filtro"));
    }

    void onlyThePlatformsNotificationsAreGranted_data()
    {
        QTest::addColumn<QUrl>("origen");
        QTest::addColumn<bool>("notificaciones");
        QTest::addColumn<bool>("hayServicio");
        QTest::addColumn<bool>("concedido");
        const QUrl plataforma(QStringLiteral("https://app.example"));
        QTest::newRow("platform") << plataforma << true << true << true;
        QTest::newRow("platform, port written")
            << QUrl(QStringLiteral("https://APP.example:443")) << true << true << true;
        QTest::newRow("documents host")
            << QUrl(QStringLiteral("http://docs.example:8471")) << true << true << true;
        QTest::newRow("no notification service") << plataforma << true << false << false;
        QTest::newRow("camera, location... on the platform")
            << plataforma << false << true << false;
        QTest::newRow("foreign site")
            << QUrl(QStringLiteral("https://evil.example")) << true << true << false;
        QTest::newRow("other port")
            << QUrl(QStringLiteral("https://app.example:8443")) << true << true << false;
        QTest::newRow("other scheme")
            << QUrl(QStringLiteral("http://app.example")) << true << true << false;
        QTest::newRow("lookalike host")
            << QUrl(QStringLiteral("https://app.example.evil.example")) << true << true << false;
        QTest::newRow("no origin") << QUrl() << true << true << false;
    }

    void onlyThePlatformsNotificationsAreGranted()
    {
        QFETCH(QUrl, origen);
        QFETCH(bool, notificaciones);
        QFETCH(bool, hayServicio);
        QFETCH(bool, concedido);
        auto servicio = std::make_unique<ServicioFalso>();
        servicio->hay = hayServicio;
        Services::Slot<ServicioNotificaciones>::set(std::move(servicio));
        {
            PermisosPagina permisos;
            QCOMPARE(permisos.conceder(origen, notificaciones), concedido);
        }
        Services::Slot<ServicioNotificaciones>::reset();
    }

    // A page's title and body reach the desktop as its words alone: never markup, nothing that
    // reorders or hides text, and no longer than the desktop can show.
    void thePagesWordsAreSentAsPlainCappedText_data()
    {
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<bool>("leeMarcas");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("cuerpo");
        const QString marcas = QStringLiteral("Cuota <b>pagada</b> & cerrada");
        QTest::newRow("desktop reads markup")
            << marcas << true << "Cuota &lt;b&gt;pagada&lt;/b&gt; &amp; cerrada"
            << "Cuota &lt;b&gt;pagada&lt;/b&gt; &amp; cerrada";
        QTest::newRow("desktop reads plain text") << marcas << false << marcas << marcas;
        // A right-to-left override would show "exe.txt" for "txt.exe"; zero-width and soft
        // characters hide words; controls are no text at all.
        QTest::newRow("format and control characters")
            << QStringLiteral("Recibo\u202Eexe.txt\u200B\u00AD\u0007\u0000 listo") << false
            << "Reciboexe.txt listo"
            << "Reciboexe.txt listo";
        QTest::newRow("line breaks stay in the body only")
            << QStringLiteral("Incidencia\n42\tabierta\r") << false << "Incidencia 42 abierta "
            << "Incidencia\n42 abierta ";
        QTest::newRow("text outside the basic plane")
            << QStringLiteral("Obra terminada \U0001F3D7") << true
            << QStringLiteral("Obra terminada \U0001F3D7")
            << QStringLiteral("Obra terminada \U0001F3D7");
    }

    void thePagesWordsAreSentAsPlainCappedText()
    {
        QFETCH(QString, pagina);
        QFETCH(bool, leeMarcas);
        QFETCH(QString, titulo);
        QFETCH(QString, cuerpo);
        QCOMPARE(NotificacionesDBus::tituloPara(pagina, leeMarcas), titulo);
        QCOMPARE(NotificacionesDBus::cuerpoPara(pagina, leeMarcas), cuerpo);
    }

    void longWordsAreCut_data()
    {
        QTest::addColumn<bool>("leeMarcas");
        QTest::newRow("markup") << true;
        QTest::newRow("plain text") << false;
    }

    // Cut with an ellipsis at the limit, before any escaping (an entity is never cut in two),
    // and never between the halves of a character outside the basic plane.
    void longWordsAreCut()
    {
        QFETCH(bool, leeMarcas);
        const qsizetype limite = NotificacionesDBus::kLimiteTitulo;
        const QString largo = QString(NotificacionesDBus::kLimiteCuerpo * 2, QLatin1Char('&'));
        const QString titulo = NotificacionesDBus::tituloPara(largo, leeMarcas);
        const QString amp = leeMarcas ? QStringLiteral("&amp;") : QStringLiteral("&");
        QCOMPARE(titulo, amp.repeated(limite - 1) + QChar(0x2026));
        QCOMPARE(NotificacionesDBus::cuerpoPara(largo, leeMarcas).size(),
            amp.size() * (NotificacionesDBus::kLimiteCuerpo - 1) + 1);
        QCOMPARE(NotificacionesDBus::cuerpoPara(QStringLiteral("corto"), leeMarcas),
            QStringLiteral("corto"));

        // A character of two halves just at the cut goes whole.
        const QString emoji = QStringLiteral("\U0001F3E0");
        const QString conEmoji = QString(limite - 2, QLatin1Char('a')) + emoji + emoji;
        const QString cortado = NotificacionesDBus::tituloPara(conEmoji, leeMarcas);
        QCOMPARE(cortado, QString(limite - 2, QLatin1Char('a')) + QChar(0x2026));
    }

    // The real service client against a recording service, both on a private bus.
    void theDesktopServiceIsToldAndHeard()
    {
        BusPrivado bus;
        QVERIFY(bus.iniciar());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.direccion.toUtf8());
        NotificacionesDBus cliente;
        QVERIFY(!cliente.disponible()); // nobody on the bus yet

        QDBusConnection lado
            = QDBusConnection::connectToBus(bus.direccion, QStringLiteral("servicio"));
        QVERIFY(lado.isConnected());
        ServicioGrabador servicio(lado);
        QVERIFY(servicio.registrar());
        QTRY_VERIFY(cliente.disponible());

        quint32 id = 0;
        cliente.mostrar(QStringLiteral("Recibo <emitido>"), QStringLiteral("Cuota <b>pagada</b>"),
            0, [&id](quint32 recibido) { id = recibido; });
        QTRY_COMPARE(servicio.avisos.size(), 1);
        const ServicioGrabador::Aviso aviso = servicio.avisos.constFirst();
        QCOMPARE(aviso.programa, QStringLiteral("Vecinara"));
        QCOMPARE(aviso.icono, QStringLiteral("com.vecinara.Desktop"));
        QCOMPARE(aviso.titulo, QStringLiteral("Recibo &lt;emitido&gt;"));
        QCOMPARE(aviso.reemplaza, quint32(0));
        QCOMPARE(aviso.cuerpo, QStringLiteral("Cuota &lt;b&gt;pagada&lt;/b&gt;"));
        QVERIFY(aviso.acciones.contains(QStringLiteral("default")));
        QCOMPARE(aviso.pistas.value(QStringLiteral("desktop-entry")).toString(),
            QStringLiteral("com.vecinara.Desktop"));
        QTRY_COMPARE(id, quint32(41));

        // One in place of another: the desktop is told which.
        cliente.mostrar(QStringLiteral("Recibo"), QString(), 41, [](quint32) {});
        QTRY_COMPARE(servicio.avisos.size(), 2);
        QCOMPARE(servicio.avisos.constLast().reemplaza, quint32(41));

        // A click comes with the activation token the desktop sent just before it, if any.
        QList<quint32> pulsadas, cerradas;
        QStringList testigos;
        cliente.alPulsar = [&](quint32 n, const QString &testigo) {
            pulsadas << n;
            testigos << testigo;
        };
        cliente.alCerrar = [&](quint32 n) { cerradas << n; };
        servicio.pulsar(41, QStringLiteral("testigo-1"));
        QTRY_COMPARE(pulsadas, QList<quint32> { 41 });
        servicio.pulsar(41);
        QTRY_COMPARE(pulsadas.size(), 2);
        QCOMPARE(testigos, QStringList({ QStringLiteral("testigo-1"), QString() }));
        servicio.cerrar(41);
        QTRY_COMPARE(cerradas, QList<quint32> { 41 });
        cliente.cerrar(41);
        QTRY_COMPARE(servicio.cerrados, QList<quint32> { 41 });
        QDBusConnection::disconnectFromBus(QStringLiteral("servicio"));
    }
};

QTEST_GUILESS_MAIN(TestArchivosYPermisos)
#include "tst_archivos_y_permisos.moc"
