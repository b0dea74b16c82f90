#pragma once

#include <QString>

#include <exception>

// The error that a control or a runtime service raises when asked for something
// it cannot do (an index past Rows, a file that cannot be read). Procedures that
// trap errors catch it; the event entry points catch whatever nothing else did,
// so it never reaches the Qt event loop.
class ProgramError : public std::exception
{
public:
    // Each error keeps one number for good: a box for an error without a text
    // shows it ("运行时错误 75"), so the same fault reads the same everywhere.
    enum Code {
        InvalidRowValue = 30009,
        InvalidColValue = 30010,
        SubscriptOutOfRange = 381,
        InvalidPropertyValue = 380,
        FileError = 75,
        General = 5,
    };

    // `detail` says more for whoever wants to know: for a file, its path and
    // the system's reason (the errno text), shown as a box's detailed text.
    explicit ProgramError(Code code, QString message = {}, QString detail = {})
        : m_code(code), m_message(std::move(message)), m_detail(std::move(detail)), m_utf8(m_message.toUtf8())
    {}

    Code code() const { return m_code; }
    QString message() const { return m_message; }
    QString detail() const { return m_detail; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    Code m_code;
    QString m_message;
    QString m_detail;
    QByteArray m_utf8;
};
