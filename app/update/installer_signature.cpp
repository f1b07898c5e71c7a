// SPDX-License-Identifier: MIT
#include "installer_signature.h"

#include "libcrypto.h"
#include "update_info.h"

namespace {

// libcrypto's identifier of Ed25519 keys (NID_ED25519, part of its stable interface).
constexpr int kEd25519 = 1087;

// The system's libcrypto, as for the digest: loaded the first time a release is checked, so no
// start of the program pays for it.
struct LibCrypto {
    using Ptr = void *;
    Ptr (*pkeyNuevaPublica)(int, Ptr, const unsigned char *, size_t) = nullptr;
    void (*pkeyLiberar)(Ptr) = nullptr;
    Ptr (*ctxNuevo)() = nullptr;
    void (*ctxLiberar)(Ptr) = nullptr;
    int (*iniciar)(Ptr ctx, Ptr *pctx, const void *md, Ptr engine, Ptr pkey) = nullptr;
    int (*verificar)(Ptr ctx, const unsigned char *, size_t, const unsigned char *, size_t)
        = nullptr;
    void (*limpiarErrores)() = nullptr;

    [[nodiscard]] bool completa() const
    {
        return pkeyNuevaPublica && pkeyLiberar && ctxNuevo && ctxLiberar && iniciar && verificar
            && limpiarErrores;
    }

    // Null where the system has no usable libcrypto.
    static const LibCrypto *get()
    {
        static const std::optional<LibCrypto> cargada = []() -> std::optional<LibCrypto> {
            LibCrypto c;
            Cripto::resolver(c.pkeyNuevaPublica, "EVP_PKEY_new_raw_public_key");
            Cripto::resolver(c.pkeyLiberar, "EVP_PKEY_free");
            Cripto::resolver(c.ctxNuevo, "EVP_MD_CTX_new");
            Cripto::resolver(c.ctxLiberar, "EVP_MD_CTX_free");
            Cripto::resolver(c.iniciar, "EVP_DigestVerifyInit");
            Cripto::resolver(c.verificar, "EVP_DigestVerify");
            Cripto::resolver(c.limpiarErrores, "ERR_clear_error");
            if (!c.completa())
                return std::nullopt;
            return c;
        }();
        return cargada ? &*cargada : nullptr;
    }
};

// The exact bytes of a canonical Base64 text of `tamano` bytes; nothing for any other text
// (other alphabets, missing padding, blanks, stray bits), so one signature has one spelling.
std::optional<QByteArray> decodificar(const QString &texto, qsizetype tamano)
{
    const QByteArray latin1 = texto.toLatin1();
    if (QString::fromLatin1(latin1) != texto)
        return std::nullopt;
    const auto resultado = QByteArray::fromBase64Encoding(
        latin1, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!resultado || resultado.decoded.size() != tamano
        || resultado.decoded.toBase64(QByteArray::Base64Encoding) != latin1)
        return std::nullopt;
    return resultado.decoded;
}

} // namespace

namespace FirmaInstalador {

std::optional<QByteArray> claveDeBase64(const QString &base64)
{
    return decodificar(base64, kTamanoClave);
}

Veredicto comprobar(
    QByteArrayView datos, const std::optional<QString> &firma, const QByteArray &clave)
{
    if (clave.size() != kTamanoClave || !firma)
        return Veredicto::Invalida;
    const std::optional<QByteArray> bytes = decodificar(*firma, kTamanoFirma);
    if (!bytes)
        return Veredicto::Invalida;
    const LibCrypto *crypto = LibCrypto::get();
    if (!crypto)
        return Veredicto::SinComprobar;

    static const unsigned char kNada = 0;
    const auto *mensaje
        = datos.isEmpty() ? &kNada : reinterpret_cast<const unsigned char *>(datos.data());
    Veredicto veredicto = Veredicto::SinComprobar;
    void *pkey = crypto->pkeyNuevaPublica(kEd25519, nullptr,
        reinterpret_cast<const unsigned char *>(clave.constData()), size_t(clave.size()));
    void *ctx = crypto->ctxNuevo();
    if (pkey && ctx && crypto->iniciar(ctx, nullptr, nullptr, nullptr, pkey) == 1) {
        const int r
            = crypto->verificar(ctx, reinterpret_cast<const unsigned char *>(bytes->constData()),
                size_t(bytes->size()), mensaje, size_t(datos.size()));
        // 0 is a signature that does not hold; below 0 the library could not tell.
        if (r == 1)
            veredicto = Veredicto::Valida;
        else if (r == 0)
            veredicto = Veredicto::Invalida;
    }
    if (ctx)
        crypto->ctxLiberar(ctx);
    if (pkey)
        crypto->pkeyLiberar(pkey);
    // A refused signature leaves its reason in this thread's queue; nothing else reads it.
    crypto->limpiarErrores();
    return veredicto;
}

Veredicto comprobarPublicacion(const UpdateInfo &info, const QByteArray &clave)
{
    const std::optional<QByteArray> declaracion = info.declaracion();
    if (!declaracion)
        return Veredicto::Invalida;
    return comprobar(*declaracion, info.releaseSignature(), clave);
}

} // namespace FirmaInstalador
