// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

// What the about dialog shows, and the same as text for the support team: the program's version
// and build, its licence, and where the user's preferences and browser profile live.
class AcercaDe : public QObject {
    Q_OBJECT
    /// @brief The version label ("1.0.2").
    Q_PROPERTY(QString version READ version CONSTANT)
    /// @brief The build number ("13").
    Q_PROPERTY(QString compilacion READ compilacion CONSTANT)
    /// @brief The program's licence.
    Q_PROPERTY(QString licencia READ licencia CONSTANT)
    /// @brief The folder of the preferences file.
    Q_PROPERTY(QString carpetaPreferencias READ carpetaPreferencias CONSTANT)
    /// @brief The folder of the browser profile (cookies, cache, local storage).
    Q_PROPERTY(QString carpetaPerfil READ carpetaPerfil CONSTANT)

public:
    explicit AcercaDe(QObject *parent = nullptr);

    [[nodiscard]] QString version() const { return m_version; }
    [[nodiscard]] QString compilacion() const { return m_compilacion; }
    [[nodiscard]] static QString licencia() { return QStringLiteral("MIT"); }
    [[nodiscard]] QString carpetaPreferencias() const { return m_preferencias; }
    [[nodiscard]] QString carpetaPerfil() const { return m_perfil; }

    // The details as lines of text, with fixed English labels the support team reads whatever
    // the user's language.
    [[nodiscard]] Q_INVOKABLE QString detalles() const;
    Q_INVOKABLE void copiarDetalles() const;

private:
    QString m_version;
    QString m_compilacion;
    QString m_preferencias;
    QString m_perfil;
};
