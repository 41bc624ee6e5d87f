#include "support/ApiRequestLog.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace pivra::test {

namespace {

// The lines of the log that is recording, if any.
QStringList *activeLines = nullptr;
QtMessageHandler previousHandler = nullptr;

void captureRequests(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (activeLines && context.category && std::strcmp(context.category, "pivra.api") == 0
        && message.startsWith(QStringLiteral("Url:")))
        *activeLines << message.section(u'\n', 0, 0);
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void ApiRequestLog::start()
{
    Q_ASSERT(!activeLines);
    QLoggingCategory::setFilterRules(QStringLiteral("pivra.api.debug=true"));
    activeLines = &m_lines;
    previousHandler = qInstallMessageHandler(captureRequests);
}

void ApiRequestLog::stop()
{
    if (activeLines != &m_lines)
        return;
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    activeLines = nullptr;
}

int ApiRequestLog::countStartingWith(const QString &prefix) const
{
    return int(std::count_if(m_lines.cbegin(), m_lines.cend(),
                             [&prefix](const QString &line) { return line.startsWith(prefix); }));
}

} // namespace pivra::test
