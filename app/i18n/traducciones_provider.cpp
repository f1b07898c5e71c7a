// SPDX-License-Identifier: MIT
#include "traducciones_provider.h"

#include "core/preferences_store.h"
#include "core/services.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

// The table, read once from the program's resources: language code to key-to-text map.
const QHash<QString, QVariantMap> &tabla()
{
    // Built by the first caller and shared by later ones. A language whose resource cannot be
    // opened stays out of the table, so setIdioma() refuses it; one that opens but does not parse
    // gets an empty map and is still accepted.
    static const QHash<QString, QVariantMap> table = [] {
        QHash<QString, QVariantMap> t;
        for (const QString &code : TraduccionesProvider::idiomas()) {
            QFile file(QStringLiteral(":/vecinara/translations/%1.json").arg(code));
            if (file.open(QIODevice::ReadOnly))
                t.insert(code, QJsonDocument::fromJson(file.readAll()).object().toVariantMap());
        }
        return t;
    }();
    return table;
}

} // namespace

TraduccionesProvider::TraduccionesProvider(QString idiomaInicial, QObject *parent)
    : QObject(parent)
    , m_idioma(std::move(idiomaInicial))
{
}

QStringList TraduccionesProvider::idiomas()
{
    return {QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("it")};
}

QString TraduccionesProvider::reducirIdioma(const QString &localeName)
{
    // Cuts at the first "_" or "-", then lowercases: "it_CH" gives "it", while "pt-BR" gives "pt",
    // which is not in the list and becomes "es".
    const QString language = localeName.section(QLatin1Char('_'), 0, 0)
                                 .section(QLatin1Char('-'), 0, 0)
                                 .toLower();
    return idiomas().contains(language) ? language : QStringLiteral("es");
}

QString TraduccionesProvider::idiomaDelSistema()
{
    return reducirIdioma(QLocale::system().name());
}

QString TraduccionesProvider::idiomaInicial()
{
    return idiomaInicial(Services::preferences(), QLocale::system().name());
}

QString TraduccionesProvider::idiomaInicial(const PreferencesStore *prefs, const QString &systemLocaleName)
{
    // Without a store, or with the key absent or of another type, the system language decides. A
    // stored code is not checked against the table here.
    if (prefs) {
        const PrefRead<QString> stored = prefs->text(PrefKeys::selectedLanguage);
        if (stored.present())
            return stored.value;
    }
    return reducirIdioma(systemLocaleName);
}

QVariantMap TraduccionesProvider::translations() const
{
    const auto &t = tabla();
    const auto found = t.constFind(m_idioma);
    // Covers a stored code the table lacks: "fr" stays the current language but shows Spanish
    // texts. If Spanish did not load either, the map is empty.
    return found != t.constEnd() ? *found : t.value(QStringLiteral("es"));
}

QString TraduccionesProvider::texto(const QString &clave) const
{
    return translations().value(clave).toString();
}

bool TraduccionesProvider::setIdioma(const QString &codigo)
{
    // Choosing the current language again passes this check, so it is announced and stored once
    // more.
    if (!tabla().contains(codigo))
        return false;
    m_idioma = codigo;
    // Announced before storing, so the screens switch even when the store cannot be written.
    Q_EMIT idiomaChanged();
    PreferencesStore *prefs = Services::preferences();
    // False here means only that the choice was not stored; the new language is already in force.
    return prefs && prefs->setText(PrefKeys::selectedLanguage, codigo);
}
