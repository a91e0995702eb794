#pragma once

#include <QString>

#include <exception>

// An error that no command handles itself: it travels up to the
// application-wide error display, which shows its German text.
class KvError : public std::exception
{
public:
    explicit KvError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
