// SPDX-License-Identifier: MIT
#include "update_service.h"

#include "core/build_settings.h"
#include "core/services.h"
#include "update_http_client.h"
#include "process_launcher.h"
#include "update_exception.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include <optional>
#include <stdexcept>


namespace {

const QString kInstaladorInvalido = QStringLiteral("El instalador descargado no es válido");
const QString kSinDigest = QStringLiteral("Cannot compute the installer's digest");
// How much of the body waits in memory before the network pauses, and the read-back block.
constexpr qint64 kBufferLectura = 2 * 1024 * 1024;
constexpr qint64 kBloqueVerificacion = 4 * 1024 * 1024;

std::exception_ptr errorDe(const QString &message)
{
    return std::make_exception_ptr(std::runtime_error(message.toStdString()));
}

// The body as text by its Content-Type: JSON without a charset is UTF-8, a named charset is
// used (Latin-1 when unknown), anything else is Latin-1. Nothing when the bytes do not decode.
std::optional<QString> decodificar(const QByteArray &body, const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mediaType = parts.value(0).trimmed().toLower();
    QByteArray charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq > 0 && param.left(eq).trimmed().toLower() == "charset") {
            charset = param.mid(eq + 1).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (charset.isEmpty())
        charset = mediaType == "application/json" ? QByteArray("utf-8") : QByteArray("latin1");
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(body);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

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
#ifdef Q_OS_WIN
            QLibrary library(QStringLiteral("libcrypto-3-x64"));
#else
            QLibrary library(QStringLiteral("crypto"), 3);
#endif
            if (!library.load())
                return std::nullopt;
            LibCrypto c;
            c.ctxNew = reinterpret_cast<decltype(c.ctxNew)>(library.resolve("EVP_MD_CTX_new"));
            c.ctxFree = reinterpret_cast<decltype(c.ctxFree)>(library.resolve("EVP_MD_CTX_free"));
            c.sha256 = reinterpret_cast<decltype(c.sha256)>(library.resolve("EVP_sha256"));
            c.init = reinterpret_cast<decltype(c.init)>(library.resolve("EVP_DigestInit_ex"));
            c.update = reinterpret_cast<decltype(c.update)>(library.resolve("EVP_DigestUpdate"));
            c.final = reinterpret_cast<decltype(c.final)>(library.resolve("EVP_DigestFinal_ex"));
            if (!c.complete())
                return std::nullopt;
            return c; // the library stays loaded for the rest of the run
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
    QCryptographicHash m_qt{QCryptographicHash::Sha256};
};

} // namespace

UpdateService::UpdateService(std::unique_ptr<UpdateHttpClient> client, QObject *parent)
    : QObject(parent)
    , m_client(std::move(client))
{
}

UpdateService::~UpdateService()
{
    // Replies are children of this object and must go before the client that made them.
    qDeleteAll(findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly));
}

bool UpdateService::snoozeActivo(const PreferencesStore &preferences)
{
    const PrefRead<qint64> until = preferences.integer(PrefKeys::updateSnoozeUntil);
    if (until.wrongType())
        throw std::runtime_error("update_snooze_until is not an integer");
    if (!until.present())
        return false;
    const Clock *clock = Services::clock();
    const qint64 now = clock ? clock->now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    return now < until.value;
}

bool UpdateService::posponer()
{
    PreferencesStore *prefs = Services::preferences();
    const Clock *clock = Services::clock();
    if (!prefs)
        return false;
    const qint64 now = clock ? clock->now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    return prefs->setInteger(PrefKeys::updateSnoozeUntil, now + kSnoozeMs);
}

bool UpdateService::omitir(const UpdateInfo &info)
{
    PreferencesStore *prefs = Services::preferences();
    return prefs && prefs->setInteger(PrefKeys::updateSkippedBuild, info.build());
}

void UpdateService::check(CheckDone done)
{
    const auto nada = [this, done] { QTimer::singleShot(0, this, [done] { done(std::nullopt); }); };
    try {
        // A snooze in force hides even a mandatory release, and costs no request.
        const PreferencesStore *prefs = Services::preferences();
        if (!prefs || snoozeActivo(*prefs))
            return nada();
    } catch (...) {
        return nada();
    }

    const Clock *clock = Services::clock();
    const qint64 now = clock ? clock->now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    QUrl url(BuildSettings::platformHost() + QStringLiteral("/downloads/latest.json"));
    // A fresh query every time so no cache between here and the server answers for it.
    url.setQuery(QStringLiteral("t=") + QString::number(now));
    QNetworkReply *reply = m_client->get(url, {{QByteArray("Cache-Control"), QByteArray("no-cache")}});
    reply->setParent(this);

    auto resuelto = std::make_shared<bool>(false);
    auto *limite = new QTimer(reply);
    limite->setSingleShot(true);
    connect(limite, &QTimer::timeout, this, [reply, resuelto, done] {
        if (*resuelto)
            return;
        *resuelto = true; // whatever arrives later is ignored
        reply->abort();
        reply->deleteLater();
        done(std::nullopt);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, limite, resuelto, done] {
        if (*resuelto)
            return;
        *resuelto = true;
        limite->stop();
        reply->deleteLater();
        std::optional<UpdateInfo> oferta;
        try {
            oferta = evaluar(reply);
        } catch (...) {
            oferta.reset();
        }
        done(oferta);
    });
    limite->start(m_manifestLimitMs);
}

std::optional<UpdateInfo> UpdateService::evaluar(QNetworkReply *reply) const
{
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return std::nullopt;
    const std::optional<QString> text = decodificar(reply->readAll(), reply->rawHeader("Content-Type"));
    if (!text)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const std::optional<UpdateInfo> info = UpdateInfo::fromJson(doc.object().toVariantMap());
    if (!info)
        return std::nullopt;

    const PackageInfo *package = Services::packageInfo();
    if (!package)
        return std::nullopt;
    bool ok = false;
    qint64 instalada = package->buildNumber().toLongLong(&ok, 10);
    if (!ok)
        instalada = 0;
    if (instalada >= info->build())
        return std::nullopt;

    if (!info->mandatory()) {
        const PreferencesStore *prefs = Services::preferences();
        if (!prefs)
            return std::nullopt;
        const PrefRead<qint64> skipped = prefs->integer(PrefKeys::updateSkippedBuild);
        if (skipped.wrongType() || (skipped.present() && skipped.value == info->build()))
            return std::nullopt;
    }
    return info;
}

namespace {

struct Descarga {
    QFile file;
    qint64 recibidos = 0;
    std::optional<qint64> total;
    bool resuelta = false;
};

struct Verificacion {
    QFile file;
    Sha256 hash;
    QByteArray bloque;
    QString esperado;
    UpdateService::DownloadDone done;
};

} // namespace

void UpdateService::descargar(const UpdateInfo &info, Progress onProgress, DownloadDone done)
{
    QNetworkReply *reply = m_client->get(QUrl(info.url()));
    reply->setParent(this);
    reply->setReadBufferSize(kBufferLectura);
    auto st = std::make_shared<Descarga>();
    auto *inactividad = new QTimer(reply);
    inactividad->setSingleShot(true);
    inactividad->setInterval(m_idleLimitMs);

    const auto fallar = [this, reply, st, done](std::exception_ptr failure) {
        if (st->resuelta)
            return;
        st->resuelta = true;
        if (st->file.isOpen())
            st->file.close(); // a partial file stays; the next attempt truncates it
        reply->disconnect(this);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
        done({}, failure);
    };

    // Opens the file once the final status is known. False while there is nothing to decide
    // yet or after a failure.
    const auto abrir = [reply, st, info, fallar]() -> bool {
        if (st->file.isOpen())
            return true;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return false;
        if (status.toInt() != 200) {
            if (status.toInt() / 100 == 3 && !reply->isFinished())
                return false; // the client follows the redirection
            fallar(std::make_exception_ptr(UpdateException(
                QStringLiteral("Descarga fallida (HTTP %1)").arg(status.toInt()))));
            return false;
        }
        StandardFolders *folders = Services::standardFolders();
        const std::optional<QString> dir = folders ? folders->temporaryDirectory() : std::nullopt;
        if (!dir) {
            fallar(errorDe(QStringLiteral("Unable to get temporary directory")));
            return false;
        }
        st->file.setFileName(*dir + QLatin1Char('/') + info.nombreFichero());
        if (!st->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fallar(errorDe(st->file.errorString()));
            return false;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        st->total = length.isValid() ? std::optional<qint64>(length.toLongLong()) : info.size();
        return true;
    };

    const auto escribir = [reply, st, onProgress, fallar]() -> bool {
        while (reply->bytesAvailable() > 0) {
            const QByteArray trozo = reply->read(kBufferLectura);
            if (trozo.isEmpty())
                break;
            if (st->file.write(trozo) != trozo.size()) {
                fallar(errorDe(st->file.errorString()));
                return false;
            }
            st->recibidos += trozo.size();
            std::optional<double> fraccion;
            if (st->total && *st->total >= 1)
                fraccion = std::clamp(double(st->recibidos) / double(*st->total), 0.0, 1.0);
            onProgress(fraccion);
            if (st->resuelta)
                return false;
        }
        return true;
    };

    connect(inactividad, &QTimer::timeout, this, [fallar] {
        fallar(errorDe(QStringLiteral("The download received no data for too long")));
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [st, abrir, inactividad] {
        if (st->resuelta)
            return;
        inactividad->start();
        abrir();
    });
    connect(reply, &QNetworkReply::readyRead, this, [st, abrir, escribir, inactividad] {
        if (st->resuelta)
            return;
        inactividad->start();
        if (abrir())
            escribir();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, st, info, abrir, escribir, fallar, done, inactividad] {
        if (st->resuelta)
            return;
        inactividad->stop();
        if (!st->file.isOpen()) {
            const bool statusKnown = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
            if (!statusKnown)
                return fallar(errorDe(reply->errorString()));
            if (!abrir())
                return;
        }
        if (!escribir())
            return;
        if (reply->error() != QNetworkReply::NoError)
            return fallar(errorDe(reply->errorString()));
        st->resuelta = true;
        reply->deleteLater();
        const bool flushed = st->file.flush();
        const QString path = st->file.fileName();
        const QString problema = st->file.errorString();
        st->file.close();
        if (!flushed)
            return done({}, errorDe(problema));
        verificar(info, path, done);
    });
    inactividad->start();
}

void UpdateService::verificar(const UpdateInfo &info, const QString &path, DownloadDone done)
{
    const QString esperado = info.sha256().value_or(QString()).toLower();
    if (esperado.isEmpty()) {
        // Nothing to check it against: an installer that cannot be verified is never kept.
        QFile::remove(path);
        return done({}, std::make_exception_ptr(UpdateException(kInstaladorInvalido)));
    }
    auto v = std::make_shared<Verificacion>();
    v->file.setFileName(path);
    v->esperado = esperado;
    v->done = std::move(done);
    if (!v->file.open(QIODevice::ReadOnly))
        return v->done({}, errorDe(v->file.errorString()));
    v->bloque.resize(kBloqueVerificacion);

    // Reads the file back block by block, letting the event loop run in between.
    auto paso = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> pasoDebil = paso;
    *paso = [this, v, path, pasoDebil] {
        const qint64 n = v->file.read(v->bloque.data(), v->bloque.size());
        if (n < 0) {
            const QString problema = v->file.errorString();
            v->file.close();
            return v->done({}, errorDe(problema));
        }
        if (n > 0) {
            if (!v->hash.add(v->bloque.constData(), n)) {
                v->file.close();
                return v->done({}, errorDe(kSinDigest));
            }
            if (auto siguiente = pasoDebil.lock())
                QTimer::singleShot(0, this, [siguiente] { (*siguiente)(); });
            return;
        }
        v->file.close();
        const QString obtenido = v->hash.hex();
        if (obtenido.isEmpty())
            return v->done({}, errorDe(kSinDigest));
        if (obtenido != v->esperado) {
            QFile::remove(path);
            return v->done({}, std::make_exception_ptr(UpdateException(kInstaladorInvalido)));
        }
        v->done(path, nullptr);
    };
    QTimer::singleShot(0, this, [paso] { (*paso)(); });
}

bool UpdateService::instalar(const QString &file)
{
#ifndef Q_OS_WIN
    // Downloads arrive without the execute bit; the owner must be able to start the installer.
    if (!QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner))
        throw std::runtime_error("Cannot make the installer executable");
#endif
    ProcessLauncher *launcher = Services::processLauncher();
    if (!launcher)
        throw std::runtime_error("No process launcher");
    QString error;
    if (!launcher->startDetached(QFileInfo(file).absoluteFilePath(), &error))
        throw std::runtime_error(error.toStdString());
    return true;
}
