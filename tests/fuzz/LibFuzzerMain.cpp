// The entry points of a libFuzzer program: it is linked with exactly one target.

#include "FuzzTarget.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (pivra::fuzz::targets().size() != 1) {
        std::fprintf(stderr, "a fuzzing program needs exactly one target, it has %zu\n",
                     pivra::fuzz::targets().size());
        std::abort();
    }
    pivra::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    pivra::fuzz::targets().front().run(data, size);
    return 0;
}
