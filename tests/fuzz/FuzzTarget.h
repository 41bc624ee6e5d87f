#pragma once

// Fuzz targets: functions that take one input and must neither crash, nor trip a sanitizer, nor
// break a stated expectation, whatever the bytes.
//
// Every target is built into the replay test of the normal build (its corpus plus a fixed number
// of mutations of each file) and, in a build with PIVRA_FUZZ=ON, into a libFuzzer program of its
// own. tests/fuzz/CMakeLists.txt declares the targets and their corpus folders.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pivra::fuzz {

using TargetFunction = void (*)(const uint8_t *data, size_t size);

struct Target
{
    const char *name;
    TargetFunction run;
};

bool registerTarget(const char *name, TargetFunction run);
const std::vector<Target> &targets();
const Target *findTarget(std::string_view name);

// Reports a broken expectation and aborts: both libFuzzer and the replay test report an abort
// as a failure, with the input that caused it.
[[noreturn]] void fail(const char *expectation, const char *file, int line);

// Drops Qt's log output: the decoders log every failure they catch, which would flood a run.
void quietLogging();

} // namespace pivra::fuzz

#define PIVRA_FUZZ_CHECK(condition)                                                                \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            ::pivra::fuzz::fail(#condition, __FILE__, __LINE__);                                   \
        }                                                                                          \
    } while (false)

// Defines and registers a target: PIVRA_FUZZ_TARGET(name) { ... uses data and size ... }
#define PIVRA_FUZZ_TARGET(name)                                                                    \
    static void pivraFuzzRun_##name(const uint8_t *data, size_t size);                             \
    [[maybe_unused]] static const bool pivraFuzzRegistered_##name =                                \
        ::pivra::fuzz::registerTarget(#name, &pivraFuzzRun_##name);                                \
    static void pivraFuzzRun_##name(const uint8_t *data, size_t size)
