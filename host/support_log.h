// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <mutex>

// A short record of what went wrong in the program's runs, for support: the warnings and critical
// messages of the program's own logging categories (those named "vecinara" and "vecinara.*"),
// one line each, in a file kept under a size limit by moving it aside once (one older file).
// Addresses lose their query strings, fragments and user parts, and the values of cookies,
// tokens and passwords are left out, so the file can be sent as it is.
class SupportLog {
public:
    static constexpr qint64 kDefaultLimit = 1024 * 1024;

    // The file is created on the first line written to it, with its folder.
    explicit SupportLog(QString path, qint64 limit = kDefaultLimit);
    // Hands the process's messages back to the handler before, when this log is installed.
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

    // Writes one message when wanted; safe from any thread. Answers whether it was written.
    bool write(QtMsgType type, const char *category, const QString &message);
    [[nodiscard]] QString path() const { return m_path; }

    // Makes `log` the process's message handler in front of the one installed before, which
    // still sees every message. The log must outlive the handler's use (the whole run).
    static void install(SupportLog &log);

private:
    bool open();
    void rotate();

    std::mutex m_mutex;
    QString m_path;
    qint64 m_limit;
    QFile m_file;
    qint64 m_size = 0;
    bool m_failed = false;
};
