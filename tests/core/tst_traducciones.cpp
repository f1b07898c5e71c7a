// SPDX-License-Identifier: MIT
#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "support/fakes.h"

#include <QSignalSpy>
#include <QTest>

class TestTraducciones : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        auto prefs = std::make_unique<MemoryPreferences>();
        m_prefs = prefs.get();
        Services::Slot<PreferencesStore>::set(std::move(prefs));
    }

    void initialLanguage_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("systemLocale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored it wins") << QVariant(QStringLiteral("it")) << "en_US" << "it";
        QTest::newRow("absent, English system") << QVariant() << "en_GB" << "en";
        QTest::newRow("stored fr kept unchanged") << QVariant(QStringLiteral("fr")) << "es_ES" << "fr";
        QTest::newRow("absent, it_CH") << QVariant() << "it_CH" << "it";
        QTest::newRow("absent, pt_BR") << QVariant() << "pt_BR" << "es";
        QTest::newRow("absent, capitals") << QVariant() << "EN" << "en";
        QTest::newRow("absent, BCP 47 form") << QVariant() << "it-IT" << "it";
        QTest::newRow("absent, C locale") << QVariant() << "C" << "es";
        // A wrongly typed stored value is no stored choice.
        QTest::newRow("stored as a flag") << QVariant(true) << "it_IT" << "it";
    }

    void initialLanguage()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, systemLocale);
        QFETCH(QString, expected);
        if (stored.isValid())
            m_prefs->values.insert(PrefKeys::selectedLanguage, stored);
        QCOMPARE(TraduccionesProvider::idiomaInicial(m_prefs, systemLocale), expected);
        // Deciding writes nothing.
        QCOMPARE(m_prefs->writes, 0);
    }

    void systemLanguageFollowsTheProcessLocale()
    {
        // ctest starts this test with LANG=en_GB.UTF-8.
        QCOMPARE(TraduccionesProvider::idiomaDelSistema(), QStringLiteral("en"));
        QCOMPARE(TraduccionesProvider::idiomaInicial(), QStringLiteral("en"));
        QVERIFY(!m_prefs->values.contains(PrefKeys::selectedLanguage));
    }

    void theShownKeysHaveTheirExactTexts_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("texto");
        QTest::newRow("es title") << "es" << "bienvenida_titulo" << QStringLiteral("Te damos la bienvenida a Vecinara");
        QTest::newRow("en downloading") << "en" << "actualizacion_descargando" << QStringLiteral("Downloading\u2026");
        QTest::newRow("it print") << "it" << "imprimir_navegador"
                                  << QStringLiteral("Apertura della pagina nel browser per stamparla\u2026");
        QTest::newRow("it apostrophe") << "it" << "bienvenida_punto_3"
                                       << QStringLiteral("Sempre aggiornato: l'app si aggiorna da sola");
        QTest::newRow("es accents") << "es" << "actualizacion_error"
                                    << QStringLiteral("No se ha podido descargar la actualización");
        QTest::newRow("en unused row") << "en" << "buscar_actualizaciones" << QStringLiteral("Check for updates");
        QTest::newRow("missing key is empty") << "es" << "no_such_key" << QString();
    }

    void theShownKeysHaveTheirExactTexts()
    {
        QFETCH(QString, idioma);
        QFETCH(QString, clave);
        QFETCH(QString, texto);
        TraduccionesProvider t(idioma);
        QCOMPARE(t.texto(clave), texto);
        QCOMPARE(t.translations().value(clave).toString(), texto);
    }

    void everyLanguageHasTheSameKeys()
    {
        const QStringList es = TraduccionesProvider(QStringLiteral("es")).translations().keys();
        QVERIFY(es.contains(QStringLiteral("imprimir_error")));
        QCOMPARE(TraduccionesProvider(QStringLiteral("en")).translations().keys(), es);
        QCOMPARE(TraduccionesProvider(QStringLiteral("it")).translations().keys(), es);
    }

    void aCodeOutsideTheTableYieldsTheSpanishMap()
    {
        TraduccionesProvider t(QStringLiteral("fr"));
        QCOMPARE(t.idioma(), QStringLiteral("fr"));
        QCOMPARE(t.translations(), TraduccionesProvider(QStringLiteral("es")).translations());
    }

    void setIdiomaAnnouncesBeforeStoring()
    {
        TraduccionesProvider t(QStringLiteral("es"));
        QVariant storedWhenAnnounced = QStringLiteral("not announced");
        connect(&t, &TraduccionesProvider::idiomaChanged, this,
                [&] { storedWhenAnnounced = m_prefs->values.value(PrefKeys::selectedLanguage); });
        QVERIFY(t.setIdioma(QStringLiteral("it")));
        QVERIFY(!storedWhenAnnounced.isValid());
        QCOMPARE(t.idioma(), QStringLiteral("it"));
        QCOMPARE(m_prefs->values.value(PrefKeys::selectedLanguage).toString(), QStringLiteral("it"));
    }

    void setIdiomaWithTheCurrentCodeAnnouncesAndStoresAgain()
    {
        TraduccionesProvider t(QStringLiteral("en"));
        QSignalSpy spy(&t, &TraduccionesProvider::idiomaChanged);
        QVERIFY(t.setIdioma(QStringLiteral("en")));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(m_prefs->writes, 1);
    }

    void setIdiomaRefusesACodeOutsideTheTable()
    {
        TraduccionesProvider t(QStringLiteral("es"));
        QSignalSpy spy(&t, &TraduccionesProvider::idiomaChanged);
        QVERIFY(!t.setIdioma(QStringLiteral("fr")));
        QCOMPARE(t.idioma(), QStringLiteral("es"));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(m_prefs->writes, 0);
    }

    void anUnwritableStoreKeepsTheNewLanguage()
    {
        m_prefs->failWrites = true;
        TraduccionesProvider t(QStringLiteral("es"));
        QSignalSpy spy(&t, &TraduccionesProvider::idiomaChanged);
        QVERIFY(!t.setIdioma(QStringLiteral("en")));
        QCOMPARE(t.idioma(), QStringLiteral("en"));
        QCOMPARE(t.texto(QStringLiteral("bienvenida_empezar")), QStringLiteral("Get started"));
        QCOMPARE(spy.count(), 1);
    }

    void twoQuickCallsEndOnTheLaterOne()
    {
        TraduccionesProvider t(QStringLiteral("es"));
        QStringList announced;
        connect(&t, &TraduccionesProvider::idiomaChanged, this, [&] { announced << t.idioma(); });
        t.setIdioma(QStringLiteral("en"));
        t.setIdioma(QStringLiteral("it"));
        QCOMPARE(announced, (QStringList{QStringLiteral("en"), QStringLiteral("it")}));
        QCOMPARE(m_prefs->values.value(PrefKeys::selectedLanguage).toString(), QStringLiteral("it"));
    }

private:
    MemoryPreferences *m_prefs = nullptr;
};

QTEST_GUILESS_MAIN(TestTraducciones)
#include "tst_traducciones.moc"
