// pivra-service --port N --data DIR [--seed demo] [--dev] [--access-ttl D] [--refresh-ttl D]
//               [--upload-url-ttl D] [--max-upload-mb N] [--demo-password TEXT] [--upload-kbps N]
//               [--thumbnails eager|lazy] [--password-iterations N] [--latency-ms N]
#include "imaging.h"
#include "service.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <thread>

namespace {

// "2s", "15m", "1h", "500ms" or plain seconds.
std::optional<int64_t> parseDuration(const std::string &text)
{
    // std::stoll stores in pos the index of the first character it did not use, and the rest is
    // the unit: "15m" gives n = 15, pos = 2 and unit "m", so the result is 900000 ms.
    size_t pos = 0;
    long long n = 0;
    try {
        n = std::stoll(text, &pos);
    } catch (...) {
        // stoll throws both for text that does not begin with a number and for a number too large
        // for long long; both end as "no duration".
        return std::nullopt;
    }
    if (n < 0)
        return std::nullopt;
    const std::string unit = text.substr(pos);
    // Each unit must match exactly, so "2S" or "2 s" falls through to the last return and is
    // refused.
    if (unit == "ms")
        return n;
    if (unit.empty() || unit == "s")
        return n * 1000;
    if (unit == "m")
        return n * 60000;
    if (unit == "h")
        return n * 3600000;
    if (unit == "d")
        return n * 86400000;
    return std::nullopt;
}

// The whole of `text` as a number; nothing when any of it is not one.
std::optional<long long> wholeNumber(const std::string &text)
{
    size_t used = 0;
    long long number = 0;
    try {
        number = std::stoll(text, &used);
    } catch (...) {
        return std::nullopt;
    }
    // stoll stops quietly at the first character that is not a digit: "12abc" gives 12 with used =
    // 2, and only the comparison with the length 5 rejects it.
    return used == text.size() ? std::optional(number) : std::nullopt;
}

int usage(const std::string &why)
{
    std::cerr << "pivra-service: " << why << "\n"
              << "usage: pivra-service --port N --data DIR [--seed demo] [--dev] [--access-ttl "
                 "DURATION] [--refresh-ttl DURATION]\n"
              << "                     [--upload-url-ttl DURATION] [--max-upload-mb N] "
                 "[--demo-password TEXT]\n"
              << "                     [--upload-kbps N] [--thumbnails eager|lazy] "
                 "[--password-iterations N]\n"
              << "                     [--latency-ms N]\n";
    // A command line mistake exits with 2 and a failed start with 1, so a calling script can tell
    // them apart.
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    pivra::Options opt;
    bool havePort = false, haveData = false;
    // Read before the options, so that --demo-password overrides the environment. A variable that
    // is set but empty counts as not set.
    if (const char *pw = std::getenv("PIVRA_SERVICE_DEMO_PASSWORD"); pw && *pw)
        opt.demoPassword = pw;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i on to the argument it returns, so the loop's own ++i then lands on the next
        // option: for "--port 80" at i = 1, value() leaves i at 2 and the loop goes on at 3.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        // The one option without a value has to be handled before value() is called, which would
        // swallow the argument after it.
        if (a == "--dev") {
            opt.dev = true;
            continue;
        }
        auto v = value();
        if (!v)
            return usage(a + " needs a value");
        if (a == "--port") {
            try {
                opt.port = std::stoi(*v);
            } catch (...) {
                return usage("--port needs a number");
            }
            if (opt.port < 0 || opt.port > 65535)
                return usage("--port is out of range");
            havePort = true;
        } else if (a == "--data") {
            opt.dataDir = *v;
            // An empty directory name counts as missing and ends in the "required" message after
            // the loop.
            haveData = !v->empty();
        } else if (a == "--seed") {
            if (*v != "demo")
                return usage("the only seed is \"demo\"");
            opt.seedDemo = true;
        } else if (a == "--access-ttl" || a == "--refresh-ttl" || a == "--upload-url-ttl") {
            auto d = parseDuration(*v);
            // parseDuration accepts 0, but a lifetime of zero makes no sense for a token or an
            // upload URL, so it is refused here.
            if (!d || *d <= 0)
                return usage(a + " needs a duration such as 2s, 15m or 1h");
            (a == "--access-ttl"    ? opt.accessTtlMs
             : a == "--refresh-ttl" ? opt.refreshTtlMs
                                    : opt.uploadUrlTtlMs) = *d;
        } else if (a == "--max-upload-mb") {
            try {
                opt.maxUploadBytes = std::stoll(*v) * 1024 * 1024;
            } catch (...) {
                return usage("--max-upload-mb needs a number");
            }
            if (opt.maxUploadBytes <= 0)
                return usage("--max-upload-mb needs a positive number");
        } else if (a == "--upload-kbps") {
            // Kilobits (1000 bits) a second, as links are quoted.
            const auto kbps = wholeNumber(*v);
            // With this upper bound the product below is at most 100,000,000,000, which fits
            // easily into 64 bits.
            if (!kbps || *kbps < 1 || *kbps > 100'000'000)
                return usage("--upload-kbps needs a whole number of kilobits a second (1 or more)");
            // Kilobits become bytes: 8000 gives 1,000,000 bytes a second. The smallest value, 1,
            // gives 125, so the result is never 0.
            opt.uploadBytesPerSecond = *kbps * 1000 / 8;
        } else if (a == "--latency-ms") {
            const auto ms = wholeNumber(*v);
            if (!ms || *ms < 0 || *ms > 10'000)
                return usage("--latency-ms needs a whole number of milliseconds (0 to 10000)");
            opt.latencyMs = *ms;
        } else if (a == "--thumbnails") {
            if (*v != "eager" && *v != "lazy")
                return usage("--thumbnails is \"eager\" or \"lazy\"");
            opt.lazyThumbnails = *v == "lazy";
        } else if (a == "--password-iterations") {
            const auto rounds = wholeNumber(*v);
            // The upper bound also guarantees that the cast to int below loses nothing.
            if (!rounds || *rounds < 1000 || *rounds > 10'000'000)
                return usage("--password-iterations needs a whole number from 1000 to 10000000");
            opt.passwordIterations = static_cast<int>(*rounds);
        } else if (a == "--demo-password") {
            if (v->size() < 8)
                return usage("--demo-password needs at least 8 characters");
            opt.demoPassword = *v;
        } else {
            return usage("unknown option " + a);
        }
    }
    // Checked after the loop, so the options may come in any order.
    if (!havePort || !haveData)
        return usage("--port and --data are required");

    // libvips has to be initialised before any other use of it, so this comes before the service
    // exists.
    if (!pivra::imaging::init(argv[0])) {
        std::cerr << "pivra-service: libvips did not start\n";
        return 1;
    }
    // Writing to a socket that the client has closed raises SIGPIPE, which ends the process by
    // default. When ignored, the write merely returns an error.
    std::signal(SIGPIPE, SIG_IGN);
    // Every thread inherits a mask without SIGINT and SIGTERM; the main thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This must run before any thread is started: a thread with the old mask could receive SIGTERM
    // and the default action would end the process without shutdown(). sigwait also requires the
    // signals to be blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    pivra::Service service(opt);
    if (!service.start())
        return 1;

    // The server accepts connections from the moment it is bound; the listening loop starts
    // before "ready" is printed.
    std::thread loop([&] { service.run(); });
    while (!service.isListening())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));

    const std::string origin = service.origin();
    std::cout << "base_url: " << origin << "/api/v5/\n"
              << "probe_url: " << origin << "/probe\n"
              << "gallery_site_url: " << origin << "/site/gallery/\n"
              << "ai_registration_url: " << origin << "/site/ai/\n";
    if (opt.dev)
        std::cout << "dev_token: " << service.devToken() << "\n";
    if (opt.seedDemo)
        std::cout << "demo_email: " << service.demoEmail() << "\n"
                  << "demo_password: " << opt.demoPassword << "\n";
    // std::endl flushes. Output to a pipe is buffered, so a parent process waiting for this line
    // might otherwise not see it.
    std::cout << "ready" << std::endl;
    int signal = 0;
    // A signal that arrived during start-up has stayed pending and is taken here at once. No
    // signal handler is involved, so the code after this may take locks like any other.
    sigwait(&stopSignals, &signal);
    // Idle keep-alive connections would hold the exit for their whole time-out; every write is
    // committed in its own transaction, so once none is running the process may end at once.
    service.shutdown();
    loop.detach();
    // _Exit runs no destructors, so the service is not destroyed under the detached loop thread,
    // which may still be using it.
    std::_Exit(0);
}
