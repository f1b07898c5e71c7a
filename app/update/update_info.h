// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>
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
    // The publisher's Ed25519 signature over the installer's bytes, in Base64, if given: what
    // programs up to build 13 check. This one checks the release's statement instead.
    [[nodiscard]] std::optional<QString> signature() const { return m_signature; }
    // The publisher's Ed25519 signature over the release's statement (declaracion()), in
    // Base64, if given.
    [[nodiscard]] std::optional<QString> releaseSignature() const { return m_releaseSignature; }
    // The release's page, where it can be downloaded by hand, as the manifest gives it ("page";
    // an http or https address); nothing when it gives none that is.
    [[nodiscard]] std::optional<QUrl> page() const { return m_page; }
    // The "platforms" entry this record was read from.
    [[nodiscard]] QString platform() const { return m_platform; }
    [[nodiscard]] bool mandatory() const { return m_mandatory; }
    [[nodiscard]] QMap<QString, QString> notes() const { return m_notes; }

    // The notes for a language, else the Spanish ones, else the English ones; nothing when the
    // chosen entry is blank. Longer notes are cut at kNotasMaximas characters with an ellipsis.
    [[nodiscard]] std::optional<QString> notasPara(const QString &idioma) const;

    // What the publisher signs for a release: one line each, in this order, for its installer
    // on one platform. The digest in lower case. Signed over this exact text, so a server that
    // relabels an installer (another build, size or platform) has no signature for it.
    [[nodiscard]] static QByteArray declaracion(
        const QString &platform, qint64 build, qint64 size, const QString &sha256);
    // This release's statement: nothing without a size, or without a digest of 64 hexadecimal
    // characters, as no signature can then hold.
    [[nodiscard]] std::optional<QByteArray> declaracion() const;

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
    std::optional<QString> m_releaseSignature;
    std::optional<QUrl> m_page;
    QString m_platform;
    bool m_mandatory = false;
    QMap<QString, QString> m_notes;
};
