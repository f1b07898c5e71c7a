// SPDX-License-Identifier: MIT
#include "installer_digest.h"

#include "libcrypto.h"
#include "update_exception.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTimer>

#include <algorithm>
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
    QFile descarga;
    QFile copia;
    Sha256 hash;
    QByteArray bloque;
    QString esperado;
    std::optional<qint64> tamano;
    qint64 leidos = 0;
    DigestInstalador::Hecho hecho;

    // Ends the check with a failure: nothing of it stays.
    void fallar(std::exception_ptr fallo)
    {
        descarga.close();
        copia.close();
        QFile::remove(descarga.fileName());
        QFile::remove(copia.fileName());
        hecho({}, fallo);
    }
};

} // namespace

namespace DigestInstalador {

void verificar(QObject *contexto, const QString &descarga, const std::optional<QString> &esperado,
    std::optional<qint64> tamano, const QString &copia, bool nueva, Hecho hecho)
{
    auto v = std::make_shared<Verificacion>();
    v->descarga.setFileName(descarga);
    v->copia.setFileName(copia);
    v->esperado = esperado.value_or(QString()).toLower();
    v->tamano = tamano;
    v->hecho = std::move(hecho);
    if (v->esperado.isEmpty()) {
        QFile::remove(descarga);
        return v->hecho({}, std::make_exception_ptr(UpdateException(kInstaladorInvalido)));
    }
    if (!v->descarga.open(QIODevice::ReadOnly)) {
        QFile::remove(descarga);
        return v->hecho({}, otroFallo(v->descarga.errorString()));
    }
    // Only its owner may read it while it is written; nobody may write it once it is checked.
    const QIODevice::OpenMode modo
        = QIODevice::WriteOnly | (nueva ? QIODevice::NewOnly : QIODevice::Truncate);
    if (!v->copia.open(modo, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString problema = v->copia.errorString();
        v->descarga.close();
        QFile::remove(descarga);
        return v->hecho({}, otroFallo(problema));
    }
    v->bloque.resize(kBloqueVerificacion);

    auto paso = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> pasoDebil = paso;
    *paso = [contexto, v, pasoDebil] {
        // One byte past the published size is enough to know the file is another.
        qint64 pedir = v->bloque.size();
        if (v->tamano)
            pedir = std::clamp<qint64>(*v->tamano - v->leidos + 1, 1, pedir);
        const qint64 n = v->descarga.read(v->bloque.data(), pedir);
        if (n < 0)
            return v->fallar(otroFallo(v->descarga.errorString()));
        if (n > 0) {
            v->leidos += n;
            if (v->tamano && v->leidos > *v->tamano)
                return v->fallar(std::make_exception_ptr(UpdateException(kInstaladorInvalido)));
            if (!v->hash.add(v->bloque.constData(), n))
                return v->fallar(otroFallo(kSinDigest));
            if (v->copia.write(v->bloque.constData(), n) != n)
                return v->fallar(otroFallo(v->copia.errorString()));
            if (auto siguiente = pasoDebil.lock())
                QTimer::singleShot(0, contexto, [siguiente] { (*siguiente)(); });
            return;
        }
        const QString obtenido = v->hash.hex();
        if (obtenido.isEmpty())
            return v->fallar(otroFallo(kSinDigest));
        if (obtenido != v->esperado || (v->tamano && v->leidos != *v->tamano))
            return v->fallar(std::make_exception_ptr(UpdateException(kInstaladorInvalido)));
        if (!v->copia.flush())
            return v->fallar(otroFallo(v->copia.errorString()));
        v->copia.close();
        v->descarga.close();
        QFile::remove(v->descarga.fileName());
        if (!QFile::setPermissions(v->copia.fileName(), QFileDevice::ReadOwner))
            return v->fallar(otroFallo(QStringLiteral("Cannot protect the installer")));
        v->hecho(v->copia.fileName(), nullptr);
    };
    QTimer::singleShot(0, contexto, [paso] { (*paso)(); });
}

} // namespace DigestInstalador
