// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <mutex>

// A short record of what went wrong in the program's runs, for support: the warnings and critical
// messages of the program's own logging categories (those named "vecinara" and "vecinara.*"),
// one line each, in a file kept under a size limit by moving it aside once (one older file).
// Addresses lose their query strings, fragments and user parts, and the values of cookies,
// tokens and passwords are left out, so the file can be sent as it is. A line that repeats the
// one before is counted, not written: a page that fails in a loop takes one line and a count,
// written when another line comes (and at least once a minute while it goes on), not the log.
class SupportLog {
public:
    static constexpr qint64 kDefaultLimit = 1024 * 1024;
    // How often the count of a run of repeated lines is written while the run goes on.
    static constexpr qint64 kRepeatSummaryMs = 60'000;
    // The clock the lines are stamped and repeats are timed with.
    using Clock = std::function<QDateTime()>;

    // The file is created on the first line written to it, with its folder, both readable by
    // their owner alone from the start. No clock: the system's.
    explicit SupportLog(QString path, qint64 limit = kDefaultLimit, Clock clock = {});
    // Writes the count of a run of repeated lines still open; hands the process's messages
    // back to the handler before, when this log is installed.
    ~SupportLog();
    SupportLog(const SupportLog &) = delete;
    SupportLog &operator=(const SupportLog &) = delete;

    // Where the user's log lives: $XDG_STATE_HOME/Vecinara/vecinara.log, else
    // ~/.local/state/Vecinara/vecinara.log.
    [[nodiscard]] static QString defaultPath();
    // Whether a message of this kind and category belongs in the log.
    [[nodiscard]] static bool wanted(QtMsgType type, const char *category);
    // The message without anything that may identify a session or carry the user's data.
    [[nodiscard]] static QString sanitized(const QString &message);

    // Writes one message when wanted; safe from any thread. Answers whether it was kept:
    // written, or counted as a repeat of the line before.
    bool write(QtMsgType type, const char *category, const QString &message);
    [[nodiscard]] QString path() const { return m_path; }

    // Makes `log` the process's message handler in front of the one installed before, which
    // still sees every message. The log must outlive the handler's use (the whole run).
    static void install(SupportLog &log);

private:
    bool open();
    void rotate();
    // Appends one line, moving the file aside first when it would pass the limit.
    bool append(const QDateTime &at, const QString &text);
    // Writes how many times the last line repeated since it was last written, if it did.
    bool writeRepeats(const QDateTime &at);

    std::mutex m_mutex;
    QString m_path;
    qint64 m_limit;
    Clock m_clock;
    QFile m_file;
    qint64 m_size = 0;
    bool m_failed = false;
    // The last line's text (after the time stamp and process id), its repeats not yet written,
    // and when the last line about it was written.
    QString m_last;
    qint64 m_repeats = 0;
    QDateTime m_lastWritten;
};
