// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

// The user's own words for the spelling of the text fields ("add to dictionary"), kept in the
// browser profile's folder in the browser's own file, which the browser reads when it starts:
// one word a line, then a checksum line (MD5 of the words' lines), with a backup copy beside it
// that the browser falls back on when the checksum does not match.
class DiccionarioUsuario {
public:
    // The file's name in the profile's folder, as the browser looks for it.
    static constexpr const char *kNombreArchivo = "Custom Dictionary.txt";
    // The browser's limit on a word's length, in bytes of UTF-8.
    static constexpr int kMaxBytesPalabra = 99;

    explicit DiccionarioUsuario(QString archivo);

    // The list of the program's browser profile, read on first use.
    [[nodiscard]] static DiccionarioUsuario &delPerfil();

    [[nodiscard]] QString archivo() const { return m_archivo; }
    [[nodiscard]] bool contiene(const QString &palabra);
    // Adds the word and writes the list with the words already in the file. False when the word
    // is not one the browser would keep (empty, with a space, too long) or the file could not
    // be written; in that last case the word still counts for this run.
    bool anadir(const QString &palabra);
    // The words, sorted as the browser keeps them.
    [[nodiscard]] QStringList palabras();

    [[nodiscard]] static bool palabraValida(const QString &palabra);
    // The file's text for these words, as the browser writes it.
    [[nodiscard]] static QByteArray contenido(const QSet<QByteArray> &palabras);

private:
    void cargar();
    [[nodiscard]] bool escribir() const;

    QString m_archivo;
    bool m_cargado = false;
    QSet<QByteArray> m_palabras;
};
