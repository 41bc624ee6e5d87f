// fuzz_replay_test: runs the fuzz targets without libFuzzer, so that every build can run them.
//
//   fuzz_replay_test [--manifest FILE] [--mutations N] [--only TARGET]
//       Runs each target of the manifest (lines "name<TAB>corpus folder") over every file of
//       its corpus, then over N mutations of each file (bit flips, interesting values, cut,
//       repeated and inserted bytes), the same mutations on every run. The manifest and N
//       default to $PIVRA_FUZZ_MANIFEST and $PIVRA_FUZZ_MUTATIONS (100).
//   fuzz_replay_test --run TARGET FILE...
//       Runs one target once over each file (to reproduce what libFuzzer found).
//
// Fails (exit status 1, or the abort of a broken expectation) when a target fails, when a target
// is registered but missing from the manifest or the other way round, or when a corpus is empty.

#include "FuzzTarget.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pivra::fuzz::Target;

// What is running, for the crash handler: it names the input and saves its bytes.
char g_running[1024] = "";
// Borrowed, not owned: the caller of setRunning keeps the vector alive while the target runs. Null
// until the first input is set.
const std::vector<uint8_t> *g_input = nullptr;
constexpr char kFailureFile[] = "fuzz-replay-failure.bin";

// A fatal signal can arrive in the middle of an allocation or a printf, with their locks held, so
// the handler keeps to plain system calls on text that setRunning formatted beforehand.
void onFatalSignal(int signal)
{
    auto say = [](const char *text) {
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, std::strlen(text));
    };
    say("\nfuzz replay: failed while running ");
    say(g_running);
    if (g_input) {
        const int fd = open(kFailureFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // When the file cannot be created, the input is still named and just the sentence about
        // the saved copy is left out.
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n = write(fd, g_input->data(), g_input->size());
            close(fd);
            say("; the input is saved as ");
            say(kFailureFile);
            say(" in the working folder");
        }
    }
    say("\n");
    // With the default action back, the raised signal ends the process and the parent sees which
    // signal it was. With this handler still installed the signal would come back here.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Has to be called before each run, or a crash is blamed on the previous input. Mutation 0 stands
// for the unchanged file. The input is kept by address, so it must not be a temporary.
void setRunning(const std::string &target, const fs::path &file, int mutation,
                const std::vector<uint8_t> &input)
{
    std::snprintf(g_running, sizeof g_running, "target %s, input %s, mutation %d", target.c_str(),
                  file.c_str(), mutation);
    g_input = &input;
}

std::vector<uint8_t> readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The generator's state runs on from one mutate call to the next, while each call starts from the
// data it is given. Mutation 3 of a file therefore needs mutations 1 and 2 to be made first.
class Mutator
{
public:
    // A state of 0 would stay 0 for ever in next(), so the lowest bit is forced on: seed 0 becomes
    // 1, and seeds 6 and 7 give the same sequence.
    explicit Mutator(uint64_t seed)
        : state_(seed | 1)
    {}

    std::vector<uint8_t> mutate(std::vector<uint8_t> data)
    {
        // below(4) gives 0 to 3, so 1 to 4 steps pile up on the same copy.
        const int steps = 1 + static_cast<int>(below(4));
        for (int i = 0; i < steps; ++i) {
            step(data);
        }
        return data;
    }

private:
    // A xorshift generator: state 1 becomes 0x2001, then 0x2041, then 0x40822041, which is
    // returned. A state other than 0 never turns into 0.
    uint64_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }

    void step(std::vector<uint8_t> &d)
    {
        static constexpr uint8_t kInteresting[] = {0,   1,   0x7F, 0x80, 0xFF, '"', '{', '}', '[',
                                                   ']', ',', ':',  '0',  '9',  '-', 'e', '.', 'n'};
        static constexpr uint16_t kInteresting16[] = {0,      1,      0x7FFF, 0x8000, 0xFFFF,
                                                      0xFFD8, 0xFFDA, 0xFFD9, 0xFFC2, 65500};
        // The edits below need a valid index, and an empty buffer has none. One arrives here from
        // an empty corpus file or after an earlier step cut everything off.
        if (d.empty()) {
            d.push_back(static_cast<uint8_t>(next()));
            return;
        }
        const size_t at = below(d.size());
        switch (below(8)) {
        case 0: // flip one bit
            d[at] ^= static_cast<uint8_t>(1u << below(8));
            break;
        case 1: // an interesting byte
            d[at] = kInteresting[below(sizeof kInteresting)];
            break;
        case 2: { // an interesting 16-bit value, big-endian as in JPEG and "MM" TIFF
            const uint16_t v = kInteresting16[below(std::size(kInteresting16))];
            d[at] = static_cast<uint8_t>(v >> 8);
            // At the last byte only the high half is written, so the length stays as it was.
            // Elsewhere 0xFFD8 is stored as 0xFF followed by 0xD8.
            if (at + 1 < d.size()) {
                d[at + 1] = static_cast<uint8_t>(v);
            }
            break;
        }
        case 3: // cut the end off
            d.resize(at);
            break;
        case 4: { // remove a run
            // A run of 1 to 64 bytes, clipped at the end: with 10 bytes and position 7 it is at
            // most 3 long.
            const size_t n = std::min(d.size() - at, 1 + below(64));
            d.erase(d.begin() + static_cast<ptrdiff_t>(at),
                    d.begin() + static_cast<ptrdiff_t>(at + n));
            break;
        }
        case 5: { // repeat a run somewhere else
            const size_t n = std::min(d.size() - at, 1 + below(64));
            // The run is copied out first, because insert may move the buffer and must not be
            // given iterators into the vector it is changing.
            const std::vector<uint8_t> run(d.begin() + static_cast<ptrdiff_t>(at),
                                           d.begin() + static_cast<ptrdiff_t>(at + n));
            d.insert(d.begin() + static_cast<ptrdiff_t>(below(d.size() + 1)), run.begin(),
                     run.end());
            break;
        }
        case 6: { // insert random bytes
            const size_t n = 1 + below(8);
            for (size_t i = 0; i < n; ++i) {
                // The iterator is made anew each time, since an insertion may invalidate it. The
                // bytes go in at the same index, so the last one drawn stands first.
                d.insert(d.begin() + static_cast<ptrdiff_t>(at), static_cast<uint8_t>(next()));
            }
            break;
        }
        default: // a random byte
            d[at] = static_cast<uint8_t>(next());
            break;
        }
    }

    uint64_t state_;
};

// Xor and multiply, wrapping at 64 bits. std::hash may differ between standard libraries, whereas
// this gives the same seeds, and so the same mutations, with each of them.
uint64_t hashOf(const std::string &text)
{
    uint64_t h = 1469598103934665603ull;
    for (const unsigned char c : text) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

struct Entry
{
    std::string name;
    fs::path corpus;
};

// Appends to entries and fails only when the file cannot be opened. The first tab splits a line,
// so the folder may itself contain tabs; lines without a tab are skipped.
bool readManifest(const fs::path &path, std::vector<Entry> &entries)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read the manifest %s\n", path.c_str());
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (line.empty() || tab == std::string::npos) {
            continue;
        }
        entries.push_back({line.substr(0, tab), fs::path(line.substr(tab + 1))});
    }
    return true;
}

// A failing target ends the process, so a file whose "passed" line is printed was run to its end.
// Status 1 is for an unknown name alone.
int runFiles(const char *targetName, int count, char **files)
{
    const Target *target = pivra::fuzz::findTarget(targetName);
    if (!target) {
        std::fprintf(stderr, "no target named %s\n", targetName);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const std::vector<uint8_t> data = readFile(files[i]);
        setRunning(targetName, files[i], 0, data);
        target->run(data.data(), data.size());
        std::printf("%s: %s passed\n", targetName, files[i]);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // SIGABRT belongs here because a broken expectation ends in an abort, and its input has to be
    // saved like that of a crash.
    for (const int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        std::signal(s, onFatalSignal);
    }
    pivra::fuzz::quietLogging();

    if (argc >= 3 && std::strcmp(argv[1], "--run") == 0) {
        return runFiles(argv[2], argc - 3, argv + 3);
    }
    const char *manifestEnv = std::getenv("PIVRA_FUZZ_MANIFEST");
    const char *mutationsEnv = std::getenv("PIVRA_FUZZ_MUTATIONS");
    // The environment is read first so that the options parsed below override it.
    fs::path manifest = manifestEnv ? manifestEnv : "";
    int mutations = mutationsEnv ? std::atoi(mutationsEnv) : 100;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--manifest" && i + 1 < argc) {
            manifest = argv[++i];
        } else if (a == "--mutations" && i + 1 < argc) {
            mutations = std::atoi(argv[++i]);
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--manifest FILE] [--mutations N] [--only TARGET]\n"
                         "       %s --run TARGET FILE...\n",
                         argv[0], argv[0]);
            return 2;
        }
    }
    std::vector<Entry> entries;
    if (manifest.empty() || !readManifest(manifest, entries)) {
        std::fprintf(stderr, "no manifest: pass --manifest or set PIVRA_FUZZ_MANIFEST\n");
        return 1;
    }

    // Mismatches and empty corpora are collected here instead of ending the run, so that one run
    // reports them together.
    bool ok = true;
    std::set<std::string> listed;
    for (const Entry &e : entries) {
        listed.insert(e.name);
    }
    // This looks at the whole list of targets, even when --only narrows what is run.
    for (const Target &t : pivra::fuzz::targets()) {
        if (!listed.count(t.name)) {
            std::fprintf(stderr, "target %s is built but not in the manifest\n", t.name);
            ok = false;
        }
    }

    for (const Entry &e : entries) {
        if (!only.empty() && e.name != only) {
            continue;
        }
        const Target *target = pivra::fuzz::findTarget(e.name);
        if (!target) {
            std::fprintf(stderr, "target %s is in the manifest but not built\n", e.name.c_str());
            ok = false;
            continue;
        }
        std::vector<fs::path> files;
        std::error_code ec;
        // With the error code, a folder that cannot be opened gives an empty range instead of an
        // exception and is reported below as having no corpus.
        for (const auto &item : fs::directory_iterator(e.corpus, ec)) {
            if (item.is_regular_file()) {
                files.push_back(item.path());
            }
        }
        // Directory order is unspecified; sorting makes the files run in the same order each time.
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            std::fprintf(stderr, "target %s has no corpus in %s\n", e.name.c_str(),
                         e.corpus.c_str());
            ok = false;
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        long runs = 0;
        for (const fs::path &file : files) {
            const std::vector<uint8_t> seed = readFile(file);
            setRunning(e.name, file, 0, seed);
            target->run(seed.data(), seed.size());
            ++runs;
            // Seeded per target and file name, so adding or removing other files leaves this
            // file's mutations alone, and so does moving the corpus to another folder.
            Mutator mutator(hashOf(e.name + '/' + file.filename().string()));
            // Counted from 1, as 0 is the unchanged file: 3 files with 100 mutations make 303
            // runs.
            for (int m = 1; m <= mutations; ++m) {
                const std::vector<uint8_t> input = mutator.mutate(seed);
                setRunning(e.name, file, m, input);
                target->run(input.data(), input.size());
                ++runs;
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-30s %3zu files, %6ld runs, %.2f s\n", e.name.c_str(), files.size(), runs,
                    seconds);
    }
    return ok ? 0 : 1;
}
