#pragma once

#include <QString>

#include <exception>
#include <string>

namespace pivra {

// Base of the program's own exceptions. It records where it was thrown, so the guarded error
// scope can log a stack trace for failures that nobody caught.
class Error : public std::exception
{
public:
    explicit Error(QString message);

    const char *what() const noexcept override { return m_what.c_str(); }
    QString message() const { return m_message; }
    QString stackTrace() const { return m_stackTrace; }

private:
    QString m_message;
    std::string m_what;
    QString m_stackTrace;
};

// Describes the current stack, one frame per line (best effort, symbol names when available).
QString captureStackTrace(int skipFrames = 1);

} // namespace pivra
