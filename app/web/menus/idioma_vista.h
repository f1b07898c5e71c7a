// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWebEngineProfile>
#include <QString>
#include <QUrl>

// The program's language as the browser uses it: the language the pages are asked for and the
// spelling dictionary of the text fields, in the shared profile of every view.
class IdiomaVista : public QObject {
    Q_OBJECT
    /// @brief The program's language code ("es", "en", "it").
    Q_PROPERTY(QString idioma READ idioma WRITE setIdioma NOTIFY idiomaChanged)
    /// @brief The profile that takes the language; none until the component starts.
    Q_PROPERTY(QQuickWebEngineProfile *perfil READ perfil WRITE setPerfil NOTIFY perfilChanged)

public:
    explicit IdiomaVista(QObject *parent = nullptr);

    [[nodiscard]] QString idioma() const { return m_idioma; }
    void setIdioma(const QString &idioma);
    [[nodiscard]] QQuickWebEngineProfile *perfil() const { return m_perfil; }
    void setPerfil(QQuickWebEngineProfile *perfil);

    // The dictionary of a language, by the name of its file ("es" gives "es_ES"); a code
    // outside the program's languages gives the Spanish one, as the program's texts do.
    [[nodiscard]] static QString diccionario(const QString &idioma);
    // The Accept-Language header of a language.
    [[nodiscard]] static QString cabeceraIdioma(const QString &idioma);
    // Where the main view goes after a change of language: the platform's home in the new
    // language when it shows the login page of the platform, else nowhere (an empty address).
    [[nodiscard]] Q_INVOKABLE static QUrl direccionTrasCambio(
        const QUrl &actual, const QString &idioma);

Q_SIGNALS:
    void idiomaChanged();
    void perfilChanged();

private:
    void aplicar();

    QString m_idioma;
    QPointer<QQuickWebEngineProfile> m_perfil;
};
