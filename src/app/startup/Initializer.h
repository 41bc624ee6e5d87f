#pragma once

#include <functional>

namespace pivra {

// The start-up sequence: the guarded error scope, the stores, the cache service, the framework
// error handler, then the root object.
class Initializer
{
public:
    // Runs the steps and finally `runApp`; returns what `runApp` returns (the exit code).
    static int init(const std::function<int()> &runApp);

private:
    static void installErrorScope();
    static void initStorage();
    static void initCacheService();
    static void installFrameworkErrorHandler();
};

} // namespace pivra
