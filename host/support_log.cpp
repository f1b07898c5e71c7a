// SPDX-License-Identifier: MIT
#include "support_log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>

namespace {

// Filters, cleans and appends log messages to one size-limited file. A message passes from Qt
// through handler() to write(), which drops unwanted kinds and categories, strips private values,
// and then, under the mutex, either counts the text as a repeat or passes it to append(). The file
// is opened at the first line that needs it, and append() rotates it when a line would pass the
// limit. The helpers that touch the file, its size or the repeat count take no lock themselves, so
// their callers must hold it.
const QString kRemoved = QStringLiteral("[…]");
// A message longer than this is cut: one runaway message must not fill the log.
constexpr qsizetype kLongestMessage = 4000;

// Qt takes a plain function pointer as its handler, which can carry no object, so the installed
// log is reached through this global.
SupportLog *g_log = nullptr;
QtMessageHandler g_previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_log)
        g_log->write(type, context.category, message);
    if (g_previous)
        g_previous(type, context, message);
}

// write() calls this after wanted(), so only the three named kinds get here from it.
const char *typeName(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    default:
        return "info";
    }
}

// An address with a scheme and an authority: its user part, query and fragment go.
QString bareAddress(const QString &address)
{
    const qsizetype authority = address.indexOf(QLatin1String("://")) + 3;
    qsizetype end = authority;
    // The authority ends at the first of these, so an "@" later in the path is not taken for the
    // end of a user part.
    while (end < address.size() && !QStringView(u"/?#").contains(address.at(end)))
        ++end;
    QString host = address.mid(authority, end - authority);
    if (const qsizetype at = host.lastIndexOf(QLatin1Char('@')); at >= 0)
        host = host.mid(at + 1);
    QString rest = address.mid(end);
    const qsizetype cut = rest.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        rest.truncate(cut);
    return address.left(authority) + host + rest;
}

} // namespace

SupportLog::SupportLog(QString path, qint64 limit, Clock clock)
    : m_path(std::move(path))
    , m_limit(limit)
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc))
{
}

SupportLog::~SupportLog()
{
    // Messages are turned away from this log before its last line is written and its members go.
    if (g_log == this) {
        qInstallMessageHandler(g_previous);
        g_log = nullptr;
    }
    const std::lock_guard lock(m_mutex);
    if (m_file.isOpen())
        writeRepeats(m_clock());
}

QString SupportLog::defaultPath()
{
    // A relative XDG_STATE_HOME is to be ignored, as the desktop's folder rules say.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir(state).filePath(QStringLiteral("Vecinara/vecinara.log"));
}

bool SupportLog::wanted(QtMsgType type, const char *category)
{
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return false;
    // Eight is the length of "vecinara". A match of all eight makes index 8 readable, at worst the
    // closing null: "vecinara.net" passes, "vecinaranet" does not.
    if (!category || std::strncmp(category, "vecinara", 8) != 0)
        return false;
    return category[8] == '\0' || category[8] == '.';
}

QString SupportLog::sanitized(const QString &message)
{
    // Cutting first bounds the work of the patterns below. The result can still end up longer,
    // since replacements may add characters.
    QString text = message.left(kLongestMessage);
    static const QRegularExpression address(
        QStringLiteral("\\b[A-Za-z][A-Za-z0-9+.\\-]*://[^\\s\"'<>]*"));
    static const QRegularExpression opaque(
        QStringLiteral("\\b(mailto|tel|data|javascript|blob):[^\\s\"'<>]+"),
        QRegularExpression::CaseInsensitiveOption);
    // The value runs to the end of its line, so this must be applied while line breaks are still
    // real; once they are escaped it would swallow the rest of the message.
    static const QRegularExpression header(
        QStringLiteral("\\b(set-cookie|cookie|proxy-authorization|authorization)(\\s*[:=]\\s*)"
                       "[^\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral("\\b(bearer)\\s+[A-Za-z0-9\\-._~+/]+=*"),
        QRegularExpression::CaseInsensitiveOption);
    // The name and separator stay, and the value goes: "access_token=abc&x=1" becomes
    // "access_token=[…]&x=1". The optional quote after the name lets JSON keys match too.
    static const QRegularExpression secret(
        QStringLiteral("\\b([A-Za-z0-9_.\\-]*(?:token|password|passwd|secret|api[_-]?key|session|"
                       "cookie)[A-Za-z0-9_.\\-]*)([\"']?\\s*[=:]\\s*)(\"[^\"]*\"|'[^']*'|"
                       "[^\\s&;,\"']+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jwt(
        QStringLiteral("\\beyJ[A-Za-z0-9_\\-]+\\.[A-Za-z0-9_\\-]+\\.[A-Za-z0-9_\\-]*"));

    // Addresses first, from the end so that the positions found stay valid.
    QList<QRegularExpressionMatch> found;
    for (auto it = address.globalMatch(text); it.hasNext();)
        found.prepend(it.next());
    for (const QRegularExpressionMatch &m : std::as_const(found))
        text.replace(m.capturedStart(), m.capturedLength(), bareAddress(m.captured()));
    text.replace(opaque, QStringLiteral("\\1:") + kRemoved);
    text.replace(header, QStringLiteral("\\1\\2") + kRemoved);
    text.replace(bearer, QStringLiteral("\\1 ") + kRemoved);
    text.replace(secret, QStringLiteral("\\1\\2") + kRemoved);
    text.replace(jwt, kRemoved);
    // One line per message.
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    // Tabs, lone carriage returns and other control characters left over become spaces.
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text;
}

bool SupportLog::write(QtMsgType type, const char *category, const QString &message)
{
    if (!wanted(type, category))
        return false;
    // The text holds no time stamp, so equal messages compare equal below. Messages that differ
    // only in removed parts count as repeats too.
    const QString text
        = QStringLiteral("%1 %2: %3")
              .arg(QLatin1String(typeName(type)), QLatin1String(category), sanitized(message));
    // Taken after wanted(): the mutex is not recursive, and a message of another category raised
    // by the file work below must not wait on it.
    const std::lock_guard lock(m_mutex);
    // A failed open() is remembered, and this object does not try again.
    if (m_failed || (!m_file.isOpen() && !open()))
        return false;
    const QDateTime now = m_clock();
    if (text == m_last) {
        // With a line written at 0 s and repeated at 10 s and 70 s, the first repeat is only
        // counted and the second writes "2 more times".
        ++m_repeats;
        // A run that goes on is summed up now and then, so a crash does not lose its count.
        if (m_lastWritten.msecsTo(now) < kRepeatSummaryMs)
            return true;
        return writeRepeats(now);
    }
    // Must come before m_last changes, since the summary takes its kind and category from it.
    writeRepeats(now);
    m_last = text;
    return append(now, text);
}

bool SupportLog::writeRepeats(const QDateTime &at)
{
    if (m_repeats == 0)
        return true;
    // Keeps what stands before the first ": ", such as "warning vecinara.net".
    const QString line = m_last.left(m_last.indexOf(QLatin1String(": ")))
        + (m_repeats == 1 ? QStringLiteral(": (the line before, once more)")
                          : QStringLiteral(": (the line before, %1 more times)").arg(m_repeats));
    m_repeats = 0;
    return append(at, line);
}

bool SupportLog::append(const QDateTime &at, const QString &text)
{
    const QByteArray line = (at.toUTC().toString(Qt::ISODateWithMs)
        + QStringLiteral(" [%1] ").arg(QCoreApplication::applicationPid()) + text
        + QLatin1Char('\n'))
                                .toUtf8();
    // An empty file is not rotated, so a line longer than the whole limit is still written. With a
    // limit of 100 bytes, 80 + 20 fits and 90 + 20 rotates.
    if (m_size > 0 && m_size + line.size() > m_limit)
        rotate();
    // rotate() can leave the file closed; the next write() then goes through open() again.
    if (!m_file.isOpen() || m_file.write(line) != line.size())
        return false;
    m_file.flush();
    m_size += line.size();
    m_lastWritten = at;
    return true;
}

bool SupportLog::open()
{
    // Only its user reads it: it tells what the user did and when. The folders it makes and
    // the file are so from the moment they exist, never readable by others for an instant.
    const QFileDevice::Permissions privada
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QString folder = QFileInfo(m_path).absolutePath();
    QStringList missing;
    // Walks up to the nearest existing folder; prepending puts the outermost missing one first, as
    // mkdir makes one level at a time.
    for (QString dir = folder; !QFileInfo::exists(dir); dir = QFileInfo(dir).absolutePath()) {
        if (QFileInfo(dir).isRoot())
            break;
        missing.prepend(dir);
    }
    for (const QString &dir : std::as_const(missing)) {
        // A failed mkdir is fine when the folder is there anyway, for instance made meanwhile by
        // another process.
        if (!QDir().mkdir(dir, privada) && !QFileInfo(dir).isDir()) {
            m_failed = true;
            return false;
        }
    }
    if (!QFileInfo(folder).isDir()) {
        m_failed = true;
        return false;
    }
    // The program's own folder, made by an earlier version with the default rights.
    if (missing.isEmpty())
        QFile::setPermissions(folder, privada);
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        m_failed = true;
        return false;
    }
    // One an earlier version left readable.
    m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Lines kept from earlier runs count towards the limit.
    m_size = m_file.size();
    return true;
}

void SupportLog::rotate()
{
    m_file.close();
    const QString older = m_path + QStringLiteral(".1");
    // QFile::rename does not overwrite, so the older file has to go first.
    QFile::remove(older);
    QFile::rename(m_path, older);
    // A file that would not move aside is started over instead, so the limit holds.
    m_file.setFileName(m_path);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_size = 0;
    }
}

void SupportLog::install(SupportLog &log)
{
    // Set before the handler is installed, so that its first message finds the log.
    g_log = &log;
    g_previous = qInstallMessageHandler(handler);
}
