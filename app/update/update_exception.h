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
