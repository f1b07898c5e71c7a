// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// A failure of the update that the user is shown word for word (bad status, bad installer).
class UpdateException : public std::exception {
public:
    explicit UpdateException(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Any other failure of the update (network, files): the dialog shows its own general message.
inline std::exception_ptr otroFallo(const QString &message)
{
    return std::make_exception_ptr(std::runtime_error(message.toStdString()));
}

// The system's package installer ended without installing: the user cancelled the privilege
// prompt (126), was refused (127), or the installer itself failed (any other status).
class InstalacionFallida : public std::exception {
public:
    // What pkexec answers when the user dismissed its prompt.
    static constexpr int kCancelada = 126;

    explicit InstalacionFallida(int status)
        : m_status(status)
    {
    }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] bool cancelada() const { return m_status == kCancelada; }
    [[nodiscard]] const char *what() const noexcept override
    {
        return "The package installer did not install the update";
    }

private:
    int m_status;
};
