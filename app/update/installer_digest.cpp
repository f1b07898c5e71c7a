// SPDX-License-Identifier: MIT
#include "installer_digest.h"

#include "libcrypto.h"
#include "update_exception.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTimer>

#include <memory>

namespace {

const QString kInstaladorInvalido = QStringLiteral("El instalador descargado no es válido");
const QString kSinDigest = QStringLiteral("Cannot compute the installer's digest");
// The read-back block.
constexpr qint64 kBloqueVerificacion = 4 * 1024 * 1024;

// The system's libcrypto, loaded the first time an installer is verified: it uses the
// processor's SHA instructions and is several times faster than Qt's portable SHA-256, which
// would otherwise take longer over a large installer than its whole download. Resolved at run
// time so that no start of the program pays for loading it.
struct LibCrypto {
    using Ctx = void;
    Ctx *(*ctxNew)() = nullptr;
    void (*ctxFree)(Ctx *) = nullptr;
    const void *(*sha256)() = nullptr;
    int (*init)(Ctx *, const void *, void *) = nullptr;
    int (*update)(Ctx *, const void *, size_t) = nullptr;
    int (*final)(Ctx *, unsigned char *, unsigned int *) = nullptr;

    [[nodiscard]] bool complete() const
    {
        return ctxNew && ctxFree && sha256 && init && update && final;
    }

    // Null where the system has no usable libcrypto.
    static const LibCrypto *get()
    {
        static const std::optional<LibCrypto> loaded = []() -> std::optional<LibCrypto> {
            LibCrypto c;
            Cripto::resolver(c.ctxNew, "EVP_MD_CTX_new");
            Cripto::resolver(c.ctxFree, "EVP_MD_CTX_free");
            Cripto::resolver(c.sha256, "EVP_sha256");
            Cripto::resolver(c.init, "EVP_DigestInit_ex");
            Cripto::resolver(c.update, "EVP_DigestUpdate");
            Cripto::resolver(c.final, "EVP_DigestFinal_ex");
            if (!c.complete())
                return std::nullopt;
            return c;
        }();
        return loaded ? &*loaded : nullptr;
    }
};

// SHA-256 of the read-back: libcrypto where there is one, Qt's own otherwise.
class Sha256 {
public:
    Sha256()
        : m_crypto(LibCrypto::get())
    {
        if (!m_crypto)
            return;
        m_ctx = m_crypto->ctxNew();
        if (m_ctx && m_crypto->init(m_ctx, m_crypto->sha256(), nullptr) != 1) {
            m_crypto->ctxFree(m_ctx);
            m_ctx = nullptr;
        }
        if (!m_ctx)
            m_crypto = nullptr;
    }
    ~Sha256()
    {
        if (m_ctx)
            m_crypto->ctxFree(m_ctx);
    }
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    // False when the digest cannot be computed (the library failed).
    [[nodiscard]] bool add(const char *data, qint64 size)
    {
        if (m_ctx)
            return m_crypto->update(m_ctx, data, size_t(size)) == 1;
        m_qt.addData(QByteArrayView(data, size));
        return true;
    }

    // Lower-case hexadecimal, 64 characters; empty when the library failed.
    [[nodiscard]] QString hex()
    {
        if (m_ctx) {
            unsigned char md[64]; // EVP_MAX_MD_SIZE
            unsigned int length = 0;
            if (m_crypto->final(m_ctx, md, &length) != 1 || length > sizeof md)
                return {};
            const QByteArray digest(reinterpret_cast<const char *>(md), int(length));
            return QString::fromLatin1(digest.toHex());
        }
        return QString::fromLatin1(m_qt.result().toHex());
    }

private:
    const LibCrypto *m_crypto = nullptr;
    LibCrypto::Ctx *m_ctx = nullptr;
    QCryptographicHash m_qt { QCryptographicHash::Sha256 };
};

struct Verificacion {
    QFile file;
    Sha256 hash;
    QByteArray bloque;
    QString esperado;
    DigestInstalador::Hecho hecho;
};

} // namespace

namespace DigestInstalador {

void verificar(
    QObject *contexto, const QString &fichero, const std::optional<QString> &esperado, Hecho hecho)
{
    const QString digest = esperado.value_or(QString()).toLower();
    if (digest.isEmpty()) {
        QFile::remove(fichero);
        return hecho(std::make_exception_ptr(UpdateException(kInstaladorInvalido)));
    }
    auto v = std::make_shared<Verificacion>();
    v->file.setFileName(fichero);
    v->esperado = digest;
    v->hecho = std::move(hecho);
    if (!v->file.open(QIODevice::ReadOnly))
        return v->hecho(otroFallo(v->file.errorString()));
    v->bloque.resize(kBloqueVerificacion);

    auto paso = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> pasoDebil = paso;
    *paso = [contexto, v, fichero, pasoDebil] {
        const qint64 n = v->file.read(v->bloque.data(), v->bloque.size());
        if (n < 0) {
            const QString problema = v->file.errorString();
            v->file.close();
            return v->hecho(otroFallo(problema));
        }
        if (n > 0) {
            if (!v->hash.add(v->bloque.constData(), n)) {
                v->file.close();
                return v->hecho(otroFallo(kSinDigest));
            }
            if (auto siguiente = pasoDebil.lock())
                QTimer::singleShot(0, contexto, [siguiente] { (*siguiente)(); });
            return;
        }
        v->file.close();
        const QString obtenido = v->hash.hex();
        if (obtenido.isEmpty())
            return v->hecho(otroFallo(kSinDigest));
        if (obtenido != v->esperado) {
            QFile::remove(fichero);
            return v->hecho(std::make_exception_ptr(UpdateException(kInstaladorInvalido)));
        }
        v->hecho(nullptr);
    };
    QTimer::singleShot(0, contexto, [paso] { (*paso)(); });
}

} // namespace DigestInstalador
