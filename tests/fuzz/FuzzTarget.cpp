/*
 * Keeps the list of fuzz targets that static initialisers fill, looks them up by name, and ends
 * the process when an expectation is broken.
 */
#include "FuzzTarget.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace pivra::fuzz {

namespace {

std::vector<Target> &registry()
{
    // A function-local static is built on first use, so registrations from other files' static
    // initialisers find it ready in whatever order they run.
    static std::vector<Target> all;
    return all;
}

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{}

} // namespace

bool registerTarget(const char *name, TargetFunction run)
{
    registry().push_back({name, run});
    return true;
}

const std::vector<Target> &targets()
{
    return registry();
}

const Target *findTarget(std::string_view name)
{
    for (const Target &t : registry()) {
        if (name == t.name) {
            return &t;
        }
    }
    return nullptr;
}

void fail(const char *expectation, const char *file, int line)
{
    std::fprintf(stderr, "fuzz expectation broken: %s (%s:%d)\n", expectation, file, line);
    std::fflush(stderr);
    std::abort();
}

void quietLogging()
{
    qInstallMessageHandler(dropMessage);
}

} // namespace pivra::fuzz
