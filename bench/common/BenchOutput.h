#pragma once

// How every benchmark reports: one line at a time, and the CPU time it used.

#include <QString>

#include <sys/resource.h>

#include <cstdio>

namespace pivra::bench {

// One line on standard output, flushed: a run that is stopped still shows what it measured.
inline void print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// User plus system CPU seconds of this process so far.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace pivra::bench
