/*
 * Builds exceptions that carry their message together with the call stack of the place that
 * constructed them.
 */
#include "core/Error.h"

#include <QStringList>

#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>

namespace pivra {

// m_what is made from m_message, so it must stay declared after it. Skipping 2 frames leaves out
// captureStackTrace and this constructor.
Error::Error(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toStdString())
    , m_stackTrace(captureStackTrace(2))
{
}

QString captureStackTrace(int skipFrames)
{
    void *frames[48];
    const int count = backtrace(frames, 48);
    char **symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return QStringLiteral("(no stack trace)");

    QStringList lines;
    for (int i = skipFrames; i < count; ++i) {
        // "binary(mangled+0x12) [0x...]": demangle the part between '(' and '+'.
        QString line = QString::fromLocal8Bit(symbols[i]);
        const qsizetype open = line.indexOf(u'(');
        const qsizetype plus = line.indexOf(u'+', open);
        // A frame without a symbol name, such as "app(+0x12)", has plus equal to open + 1 and
        // keeps its text.
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLocal8Bit();
            int status = 0;
            char *demangled = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
            if (status == 0 && demangled)
                line.replace(open + 1, plus - open - 1, QString::fromLocal8Bit(demangled));
            std::free(demangled);
        }
        lines << QStringLiteral("#%1 %2").arg(i - skipFrames).arg(line);
    }
    // backtrace_symbols returns one allocated block that includes the strings, so they must not be
    // freed one by one.
    std::free(symbols);
    return lines.join(u'\n');
}

} // namespace pivra
