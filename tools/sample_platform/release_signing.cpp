// SPDX-License-Identifier: MIT
#include "release_signing.h"

#include "test_update_key.h"

#include <QCryptographicHash>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace FirmaPublicacion {

QString firmar(const QByteArray &datos, const QByteArray &clavePem)
{
    // The BIO reads clavePem's bytes in place rather than copying them, so the array has to
    // outlive it.
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(clavePem.constData(), int(clavePem.size())), &BIO_free);
    if (!bio)
        return {};
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> clave(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    if (!clave || EVP_PKEY_get_base_id(clave.get()) != EVP_PKEY_ED25519)
        return {};
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(
        EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // An Ed25519 signature is 64 bytes, which Base64 turns into 88 characters. longitud goes in as
    // the buffer's capacity and comes back as the length written.
    QByteArray firma(64, Qt::Uninitialized);
    size_t longitud = size_t(firma.size());
    // An empty message is signed with length 0, so kNada only lends a valid address.
    static const unsigned char kNada = 0;
    const auto *mensaje
        = datos.isEmpty() ? &kNada : reinterpret_cast<const unsigned char *>(datos.constData());
    // Ed25519 does its own hashing, so the digest argument stays null and the message must go
    // through the one-shot EVP_DigestSign, not in pieces.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, clave.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(firma.data()), &longitud,
               mensaje, size_t(datos.size()))
            != 1)
        return {};
    firma.truncate(qsizetype(longitud));
    return QString::fromLatin1(firma.toBase64());
}

QByteArray declaracion(
    const QString &plataforma, qint64 build, qint64 tamano, const QString &sha256)
{
    // These exact bytes are what gets signed: changing a space, the order or the last newline
    // changes the signature. Lowering the digest makes either letter case give the same statement.
    return QStringLiteral("vecinara-release 1\nplatform %1\nbuild %2\nsize %3\nsha256 %4\n")
        .arg(plataforma)
        .arg(build)
        .arg(tamano)
        .arg(sha256.toLower())
        .toUtf8();
}

QString firmarPublicacion(const QString &plataforma, qint64 build, const QByteArray &instalador,
    const QByteArray &clavePem)
{
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(instalador, QCryptographicHash::Sha256).toHex());
    return firmar(declaracion(plataforma, build, instalador.size(), digest), clavePem);
}

QByteArray claveDePrueba()
{
    return QByteArray(kClavePruebaPem);
}

} // namespace FirmaPublicacion
