// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

// One release as the update manifest describes it, for the platform this program runs on.
class UpdateInfo {
public:
    // A longer version label makes the manifest malformed: no real release is named like that.
    static constexpr qsizetype kVersionMaxima = 64;
    // Notes are shown up to this many characters, then an ellipsis.
    static constexpr qsizetype kNotasMaximas = 10000;

    // The manifest's entry under "platforms" that describes this program's installer.
    [[nodiscard]] static QString platformKey();

    // Reads the manifest as the server sent it: the body decoded by its Content-Type (JSON
    // without a charset as UTF-8, a named charset as such, anything else as Latin-1), then
    // parsed as a JSON object. Nothing when it does not decode, parse or read.
    [[nodiscard]] static std::optional<UpdateInfo> fromManifest(const QByteArray &body,
                                                                const QByteArray &contentType);
    // Reads a manifest object. Nothing when a required field is missing, any field has the
    // wrong type or the version is longer than kVersionMaxima characters.
    [[nodiscard]] static std::optional<UpdateInfo> fromJson(const QVariantMap &map);
    [[nodiscard]] static std::optional<UpdateInfo> fromJson(const QVariantMap &map, const QString &platform);

    [[nodiscard]] QString version() const { return m_version; }
    [[nodiscard]] qint64 build() const { return m_build; }
    [[nodiscard]] QString url() const { return m_url; }
    [[nodiscard]] std::optional<QString> sha256() const { return m_sha256; }
    [[nodiscard]] std::optional<qint64> size() const { return m_size; }
    // The publisher's Ed25519 signature over the installer's bytes, in Base64, if given.
    [[nodiscard]] std::optional<QString> signature() const { return m_signature; }
    [[nodiscard]] bool mandatory() const { return m_mandatory; }
    [[nodiscard]] QMap<QString, QString> notes() const { return m_notes; }

    // The notes for a language, else the Spanish ones, else the English ones; nothing when the
    // chosen entry is blank. Longer notes are cut at kNotasMaximas characters with an ellipsis.
    [[nodiscard]] std::optional<QString> notasPara(const QString &idioma) const;

    // File name of the downloaded installer: the last path segment of the address reduced to a
    // bare name, so it can never leave the folder it is stored in.
    [[nodiscard]] QString nombreFichero() const;
    // Whether the download is a Debian package (its name ends in ".deb", in that case), which the
    // system's package installer installs, rather than a program to start.
    [[nodiscard]] bool esPaqueteDebian() const { return esNombreDePaquete(nombreFichero()); }
    [[nodiscard]] static bool esNombreDePaquete(const QString &fichero);

private:
    QString m_version;
    qint64 m_build = 0;
    QString m_url;
    std::optional<QString> m_sha256;
    std::optional<qint64> m_size;
    std::optional<QString> m_signature;
    bool m_mandatory = false;
    QMap<QString, QString> m_notes;
};
