// SPDX-License-Identifier: MIT
// Releases signed as their publisher signs them, with the repository's test key: what the update
// tests publish.
#pragma once

#include "fixtures.h"
#include "release_signing.h"
#include "update/update_info.h"

#include <QVariantMap>

// The manifest's "release_signature" of `instalador` as build `build` of this platform.
inline QString firmaPublicacion(const QByteArray &instalador, qint64 build = 14)
{
    return FirmaPublicacion::firmarPublicacion(
        UpdateInfo::platformKey(), build, instalador, FirmaPublicacion::claveDePrueba());
}

// The signature of a statement made of these fields, whatever they are (a wrong digest, a size
// that is not the file's): what a publisher would have signed for them.
inline QString firmaDeCampos(qint64 build, qint64 tamano, const QString &sha256)
{
    return FirmaPublicacion::firmar(
        FirmaPublicacion::declaracion(UpdateInfo::platformKey(), build, tamano, sha256),
        FirmaPublicacion::claveDePrueba());
}

// This platform's manifest entry for `instalador` at `url`, signed as build `build`.
inline QVariantMap entradaFirmada(
    const QString &url, const QByteArray &instalador, qint64 build = 14)
{
    return { { QStringLiteral("url"), url }, { QStringLiteral("sha256"), hex(instalador) },
        { QStringLiteral("size"), instalador.size() },
        { QStringLiteral("release_signature"), firmaPublicacion(instalador, build) } };
}

// A release of build `build` whose entry is `entrada`.
inline std::optional<UpdateInfo> publicacion(const QVariantMap &entrada, qint64 build = 14)
{
    return UpdateInfo::fromJson({ { QStringLiteral("build"), build },
        { QStringLiteral("platforms"), QVariantMap { { UpdateInfo::platformKey(), entrada } } } });
}
