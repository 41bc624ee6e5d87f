#pragma once

// Records the first line of every request the API client logs ("Url:user/login/"), so that a
// test can say which calls a screen or controller made. One log records at a time, from start()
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
    // How many requests began with this first line.
    int count(const QString &firstLine) const { return m_lines.count(firstLine); }
    // How many requests' first lines start with this text ("Url:events/").
    int countStartingWith(const QString &prefix) const;
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};

} // namespace pivra::test
