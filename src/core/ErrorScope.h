#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace pivra {

// The guarded error scope: the last stop of every failure that escapes asynchronous work.
// It writes the error's text and its stack trace to the diagnostic log; the program goes on.
class ErrorScope
{
public:
    using Handler = std::function<void(const QString &text, const QString &stackTrace)>;

    static void report(std::exception_ptr error, const char *where = nullptr);

    // Replaces the default handler (which logs); returns the previous one. Used by the start-up
    // code to route errors and by tests to observe them.
    static Handler setHandler(Handler handler);

    // How many errors reached the scope since the process started.
    static int reportedCount();
};

} // namespace pivra
