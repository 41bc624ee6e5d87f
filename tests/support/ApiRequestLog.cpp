/*
 * Picks the API client's requests out of Qt's logging by putting a message handler in place
 * between start() and stop(). The handler files matching messages in the active log and then
 * passes every message on to the handler that was there before, if there was one. The active log
 * and the earlier handler are shared by the whole process, which is why only one log can record at
 * a time.
 */
#include "support/ApiRequestLog.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace pivra::test {

void recordRequest(const QString &entry);

namespace {

// The log that is recording, if any.
ApiRequestLog *activeLog = nullptr;
QtMessageHandler previousHandler = nullptr;

void captureRequests(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category may be null, and strcmp must not be given a null pointer, so it is tested
    // first.
    if (activeLog && context.category && std::strcmp(context.category, "pivra.api") == 0
        && message.startsWith(QStringLiteral("Url:")))
        recordRequest(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

// Stores one logged request in the recording log (a friend of it).
void recordRequest(const QString &entry)
{
    // Both lists grow together, so the same index in each belongs to the same request.
    activeLog->m_lines << entry.section(u'\n', 0, 0);
    activeLog->m_entries << entry;
}

void ApiRequestLog::start()
{
    Q_ASSERT(!activeLog);
    QLoggingCategory::setFilterRules(QStringLiteral("pivra.api.debug=true"));
    activeLog = this;
    previousHandler = qInstallMessageHandler(captureRequests);
}

void ApiRequestLog::stop()
{
    // A log that is not recording leaves here, so the destructor can call stop() without removing
    // another log's handler.
    if (activeLog != this)
        return;
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    activeLog = nullptr;
}

QStringList ApiRequestLog::linesStartingWith(const QString &prefix) const
{
    QStringList out;
    std::copy_if(m_lines.cbegin(), m_lines.cend(), std::back_inserter(out),
                 [&prefix](const QString &line) { return line.startsWith(prefix); });
    return out;
}

} // namespace pivra::test
