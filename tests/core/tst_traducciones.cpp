// SPDX-License-Identifier: MIT
#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "support/fakes.h"

#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace {

// Every text the program shows, in the three languages ("…" is U+2026).
struct Fila {
    // Plain ASCII, decoded as Latin-1 below. No key may appear twice: the list of keys is compared
    // with those of a map, so a repeated row would make it one entry too long.
    const char *clave;
    // The three texts are UTF-8 and stand in the order Spanish, English, Italian. Rows are filled
    // by position, so moving a field here would swap languages without any compiler error.
    const char *es;
    const char *en;
    const char *it;
};

// Built on the first call and then shared by reference between the test that checks the texts and
// the one that checks the keys. Placeholders such as {version} are compared as they stand, since
// the provider is expected to hand them out unfilled.
const std::vector<Fila> &tabla()
{
    // A text added to the program needs a row here as well, or theTableHoldsNoTextBeyondThese
    // fails. Neighbouring literals are joined into one text, so the space at the end of a piece
    // counts: "sin la " and "clave" make "sin la clave". A comma lost between two languages would
    // join them in the same way and leave the last field null.
    static const std::vector<Fila> t {
        { "bienvenida_titulo", "Te damos la bienvenida a Vecinara", "Welcome to Vecinara",
            "Ti diamo il benvenuto in Vecinara" },
        { "bienvenida_subtitulo", "Tu gestión de comunidades, ahora también en el escritorio.",
            "Your community management, now on the desktop too.",
            "La gestione dei tuoi condomini, ora anche sul desktop." },
        { "bienvenida_punto_1", "Todas tus comunidades y propietarios a mano",
            "All your communities and owners at hand",
            "Tutti i tuoi condomini e proprietari a portata di mano" },
        { "bienvenida_punto_2", "Cuotas, gastos y documentos en un solo sitio",
            "Fees, expenses and documents in one place",
            "Quote, spese e documenti in un unico posto" },
        { "bienvenida_punto_3", "Siempre al día: la app se actualiza sola",
            "Always current: the app updates itself",
            "Sempre aggiornato: l'app si aggiorna da sola" },
        { "bienvenida_empezar", "Empezar", "Get started", "Iniziamo" },
        { "idioma", "Idioma", "Language", "Lingua" },
        { "actualizacion_disponible", "Actualización disponible", "Update available",
            "Aggiornamento disponibile" },
        { "actualizacion_nueva_version", "Ya está disponible la versión {version} de Vecinara.",
            "Vecinara version {version} is now available.",
            "È disponibile la versione {version} di Vecinara." },
        { "actualizacion_novedades", "Novedades", "What's new", "Novità" },
        { "actualizacion_obligatoria",
            "Esta actualización es necesaria para seguir usando la aplicación.",
            "This update is required to keep using the app.",
            "Questo aggiornamento è necessario per continuare a usare l'app." },
        { "actualizacion_descargando", "Descargando\u2026", "Downloading\u2026",
            "Download in corso\u2026" },
        { "actualizacion_omitir", "Omitir esta versión", "Skip this version",
            "Salta questa versione" },
        { "actualizacion_ahora_no", "Ahora no", "Not now", "Non ora" },
        { "actualizacion_instalar", "Descargar e instalar", "Download and install",
            "Scarica e installa" },
        { "actualizacion_reintentar", "Reintentar", "Retry", "Riprova" },
        { "actualizacion_error", "No se ha podido descargar la actualización",
            "The update could not be downloaded",
            "Non è stato possibile scaricare l'aggiornamento" },
        { "actualizacion_instalando", "Instalando\u2026", "Installing\u2026",
            "Installazione in corso\u2026" },
        { "actualizacion_cancelar", "Cancelar", "Cancel", "Annulla" },
        { "actualizacion_instalacion_cancelada", "Se ha cancelado la instalación",
            "The installation was cancelled", "L'installazione è stata annullata" },
        { "actualizacion_instalacion_fallida", "No se ha podido instalar la actualización",
            "The update could not be installed", "Impossibile installare l'aggiornamento" },
        { "actualizacion_sin_clave",
            "Esta copia de Vecinara no instala actualizaciones por sí misma: se compiló sin la "
            "clave que las verifica. Descarga la nueva versión desde su página.",
            "This copy of Vecinara does not install updates itself: it was built without the key "
            "that verifies them. Download the new version from its page.",
            "Questa copia di Vecinara non installa gli aggiornamenti da sola: è stata compilata "
            "senza la chiave che li verifica. Scarica la nuova versione dalla sua pagina." },
        { "actualizacion_abrir_pagina", "Abrir la página de descarga", "Open the download page",
            "Apri la pagina di download" },
        { "actualizacion_pagina_no_abierta", "No se ha podido abrir la página en el navegador",
            "The page could not be opened in the browser",
            "Impossibile aprire la pagina nel browser" },
        { "imprimir_navegador", "Abriendo la página en el navegador para imprimirla\u2026",
            "Opening the page in your browser to print it\u2026",
            "Apertura della pagina nel browser per stamparla\u2026" },
        { "imprimir_error", "No se ha podido imprimir", "Could not print", "Impossibile stampare" },
        { "actualizacion_al_dia", "Ya tienes la última versión", "You're on the latest version",
            "Hai già l'ultima versione" },
        { "buscar_actualizaciones", "Buscar actualizaciones", "Check for updates",
            "Cerca aggiornamenti" },
        { "sin_conexion_titulo", "Sin conexión", "No connection", "Nessuna connessione" },
        { "sin_conexion_texto",
            "No se ha podido conectar con {host}. Comprueba tu conexión a internet; lo volveremos "
            "a intentar automáticamente.",
            "Couldn't reach {host}. Check your internet connection; we'll keep trying "
            "automatically.",
            "Impossibile raggiungere {host}. Controlla la connessione a internet; riproveremo "
            "automaticamente." },
        { "conexion_insegura_titulo", "Conexión no segura", "Connection not secure",
            "Connessione non sicura" },
        { "conexion_insegura_texto",
            "La conexión con {host} no es segura, así que la página no se ha abierto. Comprueba "
            "la fecha del equipo y la red, o avisa a tu administrador.",
            "The connection to {host} isn't secure, so the page wasn't opened. Check your "
            "computer's date and network, or contact your administrator.",
            "La connessione con {host} non è sicura, quindi la pagina non è stata aperta. "
            "Controlla la data del computer e la rete, oppure contatta il tuo amministratore." },
        { "dialogo_titulo", "{sitio} dice", "{sitio} says", "{sitio} dice" },
        { "dialogo_titulo_sin_sitio", "Esta página dice", "This page says", "Questa pagina dice" },
        { "dialogo_aceptar", "Aceptar", "OK", "OK" },
        { "dialogo_cancelar", "Cancelar", "Cancel", "Annulla" },
        { "dialogo_bloquear", "No permitir más diálogos de este sitio",
            "Don't allow more dialogs from this site",
            "Non consentire altre finestre di dialogo da questo sito" },
        { "dialogo_salir_titulo", "¿Salir de {sitio}?", "Leave {sitio}?", "Uscire da {sitio}?" },
        { "dialogo_salir_mensaje", "Es posible que no se guarden los cambios que has hecho.",
            "Changes you made may not be saved.",
            "Le modifiche apportate potrebbero non essere salvate." },
        { "dialogo_salir", "Salir", "Leave", "Esci" },
        { "archivos_elegir", "Elegir un archivo", "Choose a file", "Scegli un file" },
        { "archivos_elegir_varios", "Elegir archivos", "Choose files", "Scegli i file" },
        { "archivos_elegir_carpeta", "Elegir una carpeta", "Choose a folder",
            "Scegli una cartella" },
        { "archivos_admitidos", "Archivos admitidos", "Accepted files", "File accettati" },
        { "archivos_todos", "Todos los archivos", "All files", "Tutti i file" },
        { "archivos_filtro", "Filtro", "Filter", "Filtro" },
        { "archivos_nombre", "Nombre del archivo", "File name", "Nome del file" },
        { "reintentar", "Reintentar", "Retry", "Riprova" },
        { "descargas_titulo", "Descargas", "Downloads", "Download" },
        { "descargas_abrir", "Abrir", "Open", "Apri" },
        { "descargas_mostrar", "Mostrar en la carpeta", "Show in folder", "Mostra nella cartella" },
        { "descargas_cancelar", "Cancelar", "Cancel", "Annulla" },
        { "descargas_cerrar", "Cerrar las descargas", "Close downloads", "Chiudi i download" },
        { "descargas_de", "{recibidos} de {total}", "{recibidos} of {total}",
            "{recibidos} di {total}" },
        { "descargas_porcentaje", "{n} %", "{n}%", "{n}%" },
        { "descargas_cancelada", "Cancelada", "Cancelled", "Annullato" },
        { "descargas_error_red", "Se cortó la conexión con el servidor",
            "The connection to the server was lost", "La connessione al server si è interrotta" },
        { "descargas_error_servidor", "El servidor no entregó el archivo",
            "The server did not deliver the file", "Il server non ha consegnato il file" },
        { "descargas_error_espacio", "No queda espacio en el disco", "The disk is full",
            "Il disco è pieno" },
        { "descargas_error_archivo", "No se pudo guardar en la carpeta de descargas",
            "Could not save to the downloads folder",
            "Impossibile salvare nella cartella dei download" },
        { "descargas_error_bloqueada", "El sistema bloqueó el archivo",
            "The system blocked the file", "Il sistema ha bloccato il file" },
        { "descargas_varias_pregunta", "Este sitio quiere descargar varios archivos",
            "This site wants to download several files", "Questo sito vuole scaricare più file" },
        { "descargas_permitir", "Permitir", "Allow", "Consenti" },
        { "descargas_bloquear", "Bloquear", "Block", "Blocca" },
        { "descargas_error_demasiadas", "Demasiadas descargas a la vez",
            "Too many downloads at once", "Troppi download contemporaneamente" },
        { "pagina_detenida_titulo", "La página se ha detenido", "The page stopped",
            "La pagina si è interrotta" },
        { "pagina_detenida_texto",
            "La página ha dejado de funcionar de forma inesperada. Vuelve a cargarla para "
            "continuar.",
            "The page stopped working unexpectedly. Reload it to carry on.",
            "La pagina ha smesso di funzionare in modo imprevisto. Ricaricala per continuare." },
        { "recargar", "Recargar", "Reload", "Ricarica" },
        { "sin_respuesta_titulo", "La página no responde", "The page is not responding",
            "La pagina non risponde" },
        { "sin_respuesta_texto",
            "La página lleva un rato sin responder. Puedes esperar a que se recupere o volver a "
            "cargarla; lo que no hayas guardado en ella se perderá.",
            "The page has not responded for a while. You can wait for it to recover, or reload "
            "it; anything you have not saved in it will be lost.",
            "La pagina non risponde da un po'. Puoi attendere che si riprenda o ricaricarla; ciò "
            "che non hai salvato andrà perso." },
        { "sitio_ajeno_barra", "Página de {host}, fuera de Vecinara",
            "Page of {host}, outside Vecinara", "Pagina di {host}, fuori da Vecinara" },
        { "sitio_ajeno_no_segura", "No seguro", "Not secure", "Non sicuro" },
        { "sitio_ajeno_volver", "Volver a Vecinara", "Back to Vecinara", "Torna a Vecinara" },
        { "pantalla_completa_sitio", "{host} está en pantalla completa",
            "{host} is now full screen", "{host} è a schermo intero" },
        { "pantalla_completa_salir", "Esc para salir", "Press Esc to exit",
            "Premi Esc per uscire" },
        { "menu_atras", "Atrás", "Back", "Indietro" },
        { "menu_adelante", "Adelante", "Forward", "Avanti" },
        { "menu_recargar", "Volver a cargar", "Reload", "Ricarica" },
        { "menu_cortar", "Cortar", "Cut", "Taglia" },
        { "menu_copiar", "Copiar", "Copy", "Copia" },
        { "menu_pegar", "Pegar", "Paste", "Incolla" },
        { "menu_seleccionar_todo", "Seleccionar todo", "Select all", "Seleziona tutto" },
        { "menu_abrir_enlace", "Abrir el enlace", "Open link", "Apri il link" },
        { "menu_copiar_enlace", "Copiar la dirección del enlace", "Copy link address",
            "Copia l'indirizzo del link" },
        { "menu_sin_sugerencias", "Sin sugerencias", "No suggestions", "Nessun suggerimento" },
        { "menu_anadir_diccionario", "Añadir al diccionario", "Add to dictionary",
            "Aggiungi al dizionario" },
        { "actualizacion_buscar_error", "No se ha podido comprobar si hay actualizaciones",
            "Could not check for updates", "Impossibile verificare la presenza di aggiornamenti" },
        { "acerca_de_vecinara", "Acerca de Vecinara", "About Vecinara",
            "Informazioni su Vecinara" },
        { "acerca_version", "Versión {version} (compilación {build})",
            "Version {version} (build {build})", "Versione {version} (build {build})" },
        { "acerca_licencia", "Licencia", "Licence", "Licenza" },
        { "acerca_preferencias", "Carpeta de preferencias", "Preferences folder",
            "Cartella delle preferenze" },
        { "acerca_perfil", "Carpeta del perfil del navegador", "Browser profile folder",
            "Cartella del profilo del browser" },
        { "acerca_copiar", "Copiar detalles", "Copy details", "Copia i dettagli" },
        { "acerca_copiado", "Detalles copiados al portapapeles", "Details copied to the clipboard",
            "Dettagli copiati negli appunti" },
        { "cerrar", "Cerrar", "Close", "Chiudi" },
        { "buscar_en_pagina", "Buscar en la página", "Find in page", "Trova nella pagina" },
        { "buscar_resultado", "{n} de {m}", "{n} of {m}", "{n} di {m}" },
        { "buscar_sin_resultados", "Sin resultados", "No matches", "Nessun risultato" },
        { "buscar_anterior", "Anterior", "Previous", "Precedente" },
        { "buscar_siguiente", "Siguiente", "Next", "Successivo" },
        { "buscar_cerrar", "Cerrar la búsqueda", "Close find bar", "Chiudi la ricerca" },
    };
    return t;
}

} // namespace

// Covers TraduccionesProvider from three sides: how the first language is chosen, whether its
// texts match tabla() exactly, and what setIdioma changes, announces and stores, in that order.
// The provider is not handed a store for writing; it finds the one registered in Services, which
// is why init has to register one before a provider is used. The tests look into that same object
// through m_prefs to see what was written.
class TestTraducciones : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test and also before each row of a data-driven one, so the
    // stored values and the write counter start from nothing each time.
    void init()
    {
        auto prefs = std::make_unique<MemoryPreferences>();
        // The pointer has to be taken before the move below, after which prefs is null. It is good
        // until the next init registers another store.
        m_prefs = prefs.get();
        Services::Slot<PreferencesStore>::set(std::move(prefs));
    }

    void initialLanguage_data()
    {
        // A QVariant rather than a string, so that a row can state "nothing stored" with an
        // invalid one, and can store a value of the wrong type, as the last row does.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("systemLocale");
        QTest::addColumn<QString>("expected");
        // The stored choice and the system disagree here on purpose; with both Italian the row
        // would prove nothing.
        QTest::newRow("stored it wins") << QVariant(QStringLiteral("it")) << "en_US"
                                        << "it";
        QTest::newRow("absent, English system") << QVariant() << "en_GB"
                                                << "en";
        // A stored code is taken as it is, even one that has no texts. What such a provider then
        // shows is checked in aCodeOutsideTheTableYieldsTheSpanishMap.
        QTest::newRow("stored fr kept unchanged") << QVariant(QStringLiteral("fr")) << "es_ES"
                                                  << "fr";
        // Only the language part of the locale counts, so Swiss Italian gives the same result as
        // it_IT.
        QTest::newRow("absent, it_CH") << QVariant() << "it_CH"
                                       << "it";
        // A system language outside the three falls back to Spanish. A stored one does not, as the
        // fr row shows.
        QTest::newRow("absent, pt_BR") << QVariant() << "pt_BR"
                                       << "es";
        // Neither a region nor small letters can be relied on: EN alone has to give en.
        QTest::newRow("absent, capitals") << QVariant() << "EN"
                                          << "en";
        // The language may be cut off by a hyphen as well as by an underscore. Splitting at the
        // underscore only would leave it-IT whole, and the result would be es.
        QTest::newRow("absent, BCP 47 form") << QVariant() << "it-IT"
                                             << "it";
        // The C locale names no language, so it ends at the Spanish fallback like an unsupported
        // one.
        QTest::newRow("absent, C locale") << QVariant() << "C"
                                          << "es";
        // A wrongly typed stored value is no stored choice.
        QTest::newRow("stored as a flag") << QVariant(true) << "it_IT"
                                          << "it";
    }

    void initialLanguage()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, systemLocale);
        QFETCH(QString, expected);
        // With an invalid variant nothing is inserted, so the key is truly missing instead of
        // present with an empty value.
        if (stored.isValid())
            m_prefs->values.insert(PrefKeys::selectedLanguage, stored);
        // Store and locale are both passed in, so neither the registered services nor the
        // machine's own settings affect these rows.
        QCOMPARE(TraduccionesProvider::idiomaInicial(m_prefs, systemLocale), expected);
        // Deciding writes nothing.
        QCOMPARE(m_prefs->writes, 0);
    }

    void systemLanguageFollowsTheProcessLocale()
    {
        // ctest starts this test with LANG=en_GB.UTF-8.
        QCOMPARE(TraduccionesProvider::idiomaDelSistema(), QStringLiteral("en"));
        // Without arguments the store comes from Services and the locale from the process. The
        // store is empty here, so the system decides.
        QCOMPARE(TraduccionesProvider::idiomaInicial(), QStringLiteral("en"));
        QVERIFY(!m_prefs->values.contains(PrefKeys::selectedLanguage));
    }

    void theShownKeysHaveTheirExactTexts_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("texto");
        // Makes three rows of each table entry, one per language, so a wrong text is reported by
        // itself and does not hide the others.
        for (const Fila &f : tabla()) {
            for (const auto &[idioma, texto] :
                { std::pair { "es", f.es }, std::pair { "en", f.en }, std::pair { "it", f.it } }) {
                // The row name joins language and key, as in "en cerrar", which keeps it unique
                // and lets a single text be run by name. The texts go through fromUtf8 because
                // they hold accents; reading them as Latin-1 would turn "ó" into two characters.
                QTest::addRow("%s %s", idioma, f.clave)
                    << QString::fromLatin1(idioma) << QString::fromLatin1(f.clave)
                    << QString::fromUtf8(texto);
            }
        }
        // An unknown key gives an empty text, not the key itself and not an error.
        QTest::newRow("missing key is empty") << "es"
                                              << "no_such_key" << QString();
    }

    void theShownKeysHaveTheirExactTexts()
    {
        QFETCH(QString, idioma);
        QFETCH(QString, clave);
        QFETCH(QString, texto);
        // The language is given directly, so the choice tested above plays no part here.
        TraduccionesProvider t(idioma);
        QCOMPARE(t.texto(clave), texto);
        // The single lookup and the whole map have to agree. For the missing key the map gives an
        // invalid variant, whose string is empty too, so the same line serves that row.
        QCOMPARE(t.translations().value(clave).toString(), texto);
    }

    // The reverse of the test above: that one finds a row whose text is missing or different in
    // the program, this one finds a text in the program that has no row here.
    void theTableHoldsNoTextBeyondThese()
    {
        QStringList claves;
        for (const Fila &f : tabla())
            claves << QString::fromLatin1(f.clave);
        // The table is written in an order of its own, while the map lists its keys in ascending
        // order, so the list is sorted before the two are compared.
        claves.sort();
        // Looking at Spanish alone is enough, because everyLanguageHasTheSameKeys ties the other
        // two to it.
        QCOMPARE(TraduccionesProvider(QStringLiteral("es")).translations().keys(), claves);
    }

    void everyLanguageHasTheSameKeys()
    {
        const QStringList es = TraduccionesProvider(QStringLiteral("es")).translations().keys();
        // Three empty maps would be equal as well. One key known to exist rules that out.
        QVERIFY(es.contains(QStringLiteral("imprimir_error")));
        QCOMPARE(TraduccionesProvider(QStringLiteral("en")).translations().keys(), es);
        QCOMPARE(TraduccionesProvider(QStringLiteral("it")).translations().keys(), es);
    }

    void aCodeOutsideTheTableYieldsTheSpanishMap()
    {
        TraduccionesProvider t(QStringLiteral("fr"));
        // The provider keeps reporting the code it was given; only its texts come from the Spanish
        // map. The web address can therefore still carry fr.
        QCOMPARE(t.idioma(), QStringLiteral("fr"));
        QCOMPARE(t.translations(), TraduccionesProvider(QStringLiteral("es")).translations());
    }

    void setIdiomaAnnouncesBeforeStoring()
    {
        TraduccionesProvider t(QStringLiteral("es"));
        // A valid value that stands for "the signal has not come". The slot below overwrites it
        // with whatever the store holds at that moment.
        QVariant storedWhenAnnounced = QStringLiteral("not announced");
        // Sender and receiver live in the same thread, so the slot runs inside setIdioma, at the
        // very point where the signal is sent, and sees the store as it is then.
        connect(&t, &TraduccionesProvider::idiomaChanged, this,
            [&] { storedWhenAnnounced = m_prefs->values.value(PrefKeys::selectedLanguage); });
        QVERIFY(t.setIdioma(QStringLiteral("it")));
        // Fails in both wrong cases: without a signal the marker is still there, and with the
        // write done first the value would be "it". Only a signal sent before the write leaves an
        // invalid variant.
        QVERIFY(!storedWhenAnnounced.isValid());
        QCOMPARE(t.idioma(), QStringLiteral("it"));
        // Once the call has returned the choice has to be stored, so the write is only later than
        // the signal, not put off to the event loop.
        QCOMPARE(
            m_prefs->values.value(PrefKeys::selectedLanguage).toString(), QStringLiteral("it"));
    }

    void setIdiomaWithTheCurrentCodeAnnouncesAndStoresAgain()
    {
        TraduccionesProvider t(QStringLiteral("en"));
        QSignalSpy spy(&t, &TraduccionesProvider::idiomaChanged);
        // Choosing the language already in use is not skipped. This matters when the language came
        // from the system: picking it by hand is what turns it into a stored choice.
        QVERIFY(t.setIdioma(QStringLiteral("en")));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(m_prefs->writes, 1);
    }

    void setIdiomaRefusesACodeOutsideTheTable()
    {
        TraduccionesProvider t(QStringLiteral("es"));
        QSignalSpy spy(&t, &TraduccionesProvider::idiomaChanged);
        // The constructor accepts fr but setIdioma does not. The refusal has to come before
        // anything is touched, hence the checks on the language, the signal and the write counter.
        QVERIFY(!t.setIdioma(QStringLiteral("fr")));
        QCOMPARE(t.idioma(), QStringLiteral("es"));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(m_prefs->writes, 0);
    }

    void anUnwritableStoreKeepsTheNewLanguage()
    {
        // Makes the store reject writes from here on.
        m_prefs->failWrites = true;
        TraduccionesProvider t(QStringLiteral("es"));
        QSignalSpy spy(&t, &TraduccionesProvider::idiomaChanged);
        // False does not always mean that nothing happened. Here the language did change and only
        // the store failed, whereas a refused code changes nothing; a caller who needs to know has
        // to ask idioma().
        QVERIFY(!t.setIdioma(QStringLiteral("en")));
        QCOMPARE(t.idioma(), QStringLiteral("en"));
        // The texts have to follow as well, so that the user sees the chosen language at least
        // until the program ends.
        QCOMPARE(t.texto(QStringLiteral("bienvenida_empezar")), QStringLiteral("Get started"));
        QCOMPARE(spy.count(), 1);
    }

    void twoQuickCallsEndOnTheLaterOne()
    {
        TraduccionesProvider t(QStringLiteral("es"));
        QStringList announced;
        // Asks the provider from within the slot, which shows that the new language is already in
        // place when the signal goes out. Listeners can read it there and then.
        connect(&t, &TraduccionesProvider::idiomaChanged, this, [&] { announced << t.idioma(); });
        t.setIdioma(QStringLiteral("en"));
        t.setIdioma(QStringLiteral("it"));
        // Each call is announced by itself and in order; the two are not merged into one signal.
        QCOMPARE(announced, (QStringList { QStringLiteral("en"), QStringLiteral("it") }));
        // The store has to end on the same language as the provider, or the next start would bring
        // back the earlier one.
        QCOMPARE(
            m_prefs->values.value(PrefKeys::selectedLanguage).toString(), QStringLiteral("it"));
    }

private:
    // Owned by the service slot, not by this class, and never deleted here.
    MemoryPreferences *m_prefs = nullptr;
};

// Texts and signals need only a core application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestTraducciones)
#include "tst_traducciones.moc"
