// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWebEngineProfile>
#include <QString>
#include <QUrl>

// The program's language as the browser uses it: the language the pages are asked for and the
// spelling dictionary of the text fields, in the shared profile of every view. The spelling is
// switched on only once asked for (the view does when its first page shows), so that a start
// never loads a dictionary on its way to the first page.
class IdiomaVista : public QObject {
    Q_OBJECT
    /// @brief The program's language code ("es", "en", "it").
    Q_PROPERTY(QString idioma READ idioma WRITE setIdioma NOTIFY idiomaChanged)
    /// @brief The profile that takes the language; none until the component starts.
    Q_PROPERTY(QQuickWebEngineProfile *perfil READ perfil WRITE setPerfil NOTIFY perfilChanged)
    /// @brief Whether the text fields' spelling is checked; once on, it stays on.
    Q_PROPERTY(bool ortografia READ ortografia WRITE setOrtografia NOTIFY ortografiaChanged)

public:
    explicit IdiomaVista(QObject *parent = nullptr);

    [[nodiscard]] QString idioma() const { return m_idioma; }
    void setIdioma(const QString &idioma);
    [[nodiscard]] QQuickWebEngineProfile *perfil() const { return m_perfil; }
    void setPerfil(QQuickWebEngineProfile *perfil);
    [[nodiscard]] bool ortografia() const { return m_ortografia; }
    void setOrtografia(bool ortografia);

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
    void ortografiaChanged();

private:
    void aplicar();

    QString m_idioma;
    QPointer<QQuickWebEngineProfile> m_perfil;
    bool m_ortografia = false;
};
