// SPDX-License-Identifier: MIT
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "vecinara.host")

// What a later start asks for: the first program's window, shown and in front, and what it was
// started with (each argument as Base64 of its UTF-8 after a space).
const QByteArray kShow = QByteArrayLiteral("mostrar");
// A request is one line; anything longer is no request of ours.
constexpr qint64 kLongestRequest = 64 * 1024;

QByteArray requestFor(const QStringList &arguments)
{
    QByteArray line = kShow;
    for (const QString &argument : arguments) {
        const QByteArray coded = ' ' + argument.toUtf8().toBase64();
        // The window is asked for in any case; what does not fit is left out.
        if (line.size() + coded.size() + 1 > kLongestRequest) {
            qCWarning(lcInstance) << "an argument too long to hand to the running program was"
                                  << "left out";
            continue;
        }
        line += coded;
    }
    return line + '\n';
}

// The arguments of a request line, or nothing when it is no request of ours.
std::optional<QStringList> argumentsOf(const QByteArray &line)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.constFirst() != kShow)
        return std::nullopt;
    QStringList arguments;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const auto decoded
            = QByteArray::fromBase64Encoding(parts.at(i), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        arguments.append(QString::fromUtf8(*decoded));
    }
    return arguments;
}

} // namespace

LocalSingleInstance::Places LocalSingleInstance::placesFor(
    const QString &profileFolder, const QString &runtimeFolder)
{
    const QString profile = QDir::cleanPath(QFileInfo(profileFolder).absoluteFilePath());
    if (runtimeFolder.isEmpty()) {
        const QDir dir(profile);
        return { dir.filePath(QStringLiteral("vecinara.lock")),
            dir.filePath(QStringLiteral("vecinara.sock")) };
    }
    // One pair per profile: programs of other profiles (tests, demos) never meet this one.
    const QString id = QString::fromLatin1(
        QCryptographicHash::hash(profile.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const QString base = QDir(runtimeFolder).filePath(QStringLiteral("vecinara-") + id);
    return { base + QStringLiteral(".lock"), base + QStringLiteral(".sock") };
}

LocalSingleInstance::Places LocalSingleInstance::userPlaces()
{
    // The browser component's own rule for the profile's folder, which this start must not
    // reach into before it knows that it owns it.
    QString profile = qEnvironmentVariable("VECINARA_DATA_DIR");
    if (profile.isEmpty()) {
        profile = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Vecinara");
    }
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!isPrivateFolder(runtime))
        runtime.clear();
    return placesFor(profile, runtime);
}

bool LocalSingleInstance::isPrivateFolder(const QString &folder)
{
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return false;
    // A folder that others can write to, or that another user owns (some containers and `su`
    // sessions point the runtime folder at /tmp), would let someone else take the lock first.
    struct stat info { };
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

LocalSingleInstance::LocalSingleInstance(Places places)
    : m_places(std::move(places))
    , m_lock(m_places.lockFile)
{
    // A lock is stale only when its program has gone, however old it is.
    m_lock.setStaleLockTime(0);
}

LocalSingleInstance::~LocalSingleInstance()
{
    m_server.reset();
    // The lock file goes with the lock; the socket's file with the server.
    m_lock.unlock();
}

SingleInstance::Role LocalSingleInstance::claim(std::chrono::milliseconds patience)
{
    QDir().mkpath(QFileInfo(m_places.lockFile).absolutePath());
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // A program that dies leaves its lock file behind; one that ends well removes it.
        const bool leftBehind = QFileInfo::exists(m_places.lockFile);
        if (m_lock.tryLock(0)) {
            m_tookOver = leftBehind;
            listen();
            return Role::First;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            // No lock can be had here at all (a folder that cannot be written): the program
            // runs rather than not at all.
            qCWarning(lcInstance) << "no lock for the profile could be made at" << m_places.lockFile
                                  << "- running without one";
            return Role::First;
        }
        if (askFirst())
            return Role::Later;
        if (waited.elapsed() >= patience.count())
            return Role::Failed;
        // The owner is between taking its lock and listening, or has just ended.
        QThread::msleep(20);
    }
}

void LocalSingleInstance::setShowRequested(std::function<void(const QStringList &)> show)
{
    m_show = std::move(show);
}

void LocalSingleInstance::stopListening()
{
    m_server.reset();
}

bool LocalSingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    // Only this user may ask.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket's file left by a program that died; the lock says that none listens there.
    QLocalServer::removeServer(m_places.serverName);
    if (!m_server->listen(m_places.serverName)) {
        qCWarning(lcInstance) << "later starts cannot reach this program:"
                              << m_server->errorString();
        m_server.reset();
        return false;
    }
    QObject::connect(
        m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { accept(); });
    return true;
}

bool LocalSingleInstance::askFirst()
{
    QLocalSocket socket;
    socket.connectToServer(m_places.serverName);
    if (!socket.waitForConnected(250))
        return false;
    // The request waits in the socket until the first program reads it, however busy it is.
    socket.write(requestFor(m_arguments));
    if (!socket.waitForBytesWritten(1000))
        return false;
    socket.disconnectFromServer();
    return true;
}

void LocalSingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        const auto read = [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kLongestRequest)
                    socket->abort();
                return;
            }
            const QByteArray request = socket->readLine(kLongestRequest + 1).trimmed();
            socket->abort();
            const std::optional<QStringList> arguments = argumentsOf(request);
            if (arguments && m_show)
                m_show(*arguments);
        };
        QObject::connect(socket, &QLocalSocket::readyRead, socket, read);
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // One that never says anything is not kept.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
        read();
    }
}
