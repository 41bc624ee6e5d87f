#pragma once

// Records every request the API client logs, so that a test can say which calls a screen or
// controller made: its first line ("Url:user/login/") and the whole entry, with the method, the
// masked headers and the body. One log records at a time, from start()
// until stop() or its end. Start it from initTestCase: QTest installs its own message handler
// when it begins running a test object, which would replace one installed earlier.

#include <QStringList>

namespace pivra::test {

class ApiRequestLog
{
public:
    ApiRequestLog() = default;
    ~ApiRequestLog() { stop(); }
    ApiRequestLog(const ApiRequestLog &) = delete;
    ApiRequestLog &operator=(const ApiRequestLog &) = delete;

    // Also turns on the API client's debug output, which carries the request lines.
    void start();
    void stop();

    const QStringList &lines() const { return m_lines; }
    const QStringList &entries() const { return m_entries; }
    // How many requests began with this first line.
    int count(const QString &firstLine) const { return m_lines.count(firstLine); }
    // The first lines that start with this text ("Url:events/"), in order, and how many.
    QStringList linesStartingWith(const QString &prefix) const;
    int countStartingWith(const QString &prefix) const
    {
        return int(linesStartingWith(prefix).size());
    }
    void clear()
    {
        m_lines.clear();
        m_entries.clear();
    }

private:
    friend void recordRequest(const QString &entry);
    QStringList m_lines;
    QStringList m_entries;
};

} // namespace pivra::test
