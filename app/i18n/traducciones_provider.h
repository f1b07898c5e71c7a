// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The current language and the program's translation table ("es", "en", "it").
class VECINARA_CORE_EXPORT TraduccionesProvider : public QObject {
    Q_OBJECT
    /// @brief Current language code; normally "es", "en" or "it", or a stored code kept unchanged.
    Q_PROPERTY(QString idioma READ idioma NOTIFY idiomaChanged)
    /// @brief Key-to-text map of the current language (the Spanish one for a code outside the table).
    Q_PROPERTY(QVariantMap translations READ translations NOTIFY idiomaChanged)

public:
    explicit TraduccionesProvider(QString idiomaInicial, QObject *parent = nullptr);

    // The table's languages, in order.
    [[nodiscard]] static QStringList idiomas();
    // The system's language reduced to a table language ("es" when it is none of them).
    [[nodiscard]] static QString idiomaDelSistema();
    // The same rule for a reported locale name such as "it_CH", "pt-BR" or "EN".
    [[nodiscard]] static QString reducirIdioma(const QString &localeName);
    // The language to start with: the stored choice unchanged, else the system language.
    [[nodiscard]] static QString idiomaInicial();
    [[nodiscard]] static QString idiomaInicial(const class PreferencesStore *prefs, const QString &systemLocaleName);

    [[nodiscard]] QString idioma() const { return m_idioma; }
    [[nodiscard]] QVariantMap translations() const;
    // One text of the current language; empty when the key is missing.
    [[nodiscard]] Q_INVOKABLE QString texto(const QString &clave) const;

    // Changes the language, announces it, then stores the choice. A code outside the table is
    // refused silently. Answers whether the choice reached the store.
    Q_INVOKABLE bool setIdioma(const QString &codigo);

Q_SIGNALS:
    void idiomaChanged();

private:
    QString m_idioma;
};
