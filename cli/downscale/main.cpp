// pivra-downscale IN OUT [MAX]
//
// Writes a copy of the JPEG file IN to OUT whose edges are at most MAX pixels (default 2600):
// down-scaled and turned upright when larger, copied unchanged when it already fits. Exit status
// 0 only when OUT was written; 1 when the conversion failed (the reason goes to standard error);
// 2 for wrong arguments.

#include "services/imaging/JpegResizer.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kDefaultMax = 2600;

int usage()
{
    std::fprintf(stderr,
                 "usage: pivra-downscale IN OUT [MAX]\n"
                 "  MAX: the longest edge allowed, in pixels (default %d)\n",
                 kDefaultMax);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        usage();
        return 0;
    }
    if (argc < 3 || argc > 4) {
        return usage();
    }
    int maxResolution = kDefaultMax;
    if (argc == 4) {
        const char *text = argv[3];
        const char *end = text + std::strlen(text);
        const auto [ptr, ec] = std::from_chars(text, end, maxResolution);
        if (ec != std::errc() || ptr != end || maxResolution < 1) {
            std::fprintf(stderr,
                         "pivra-downscale: MAX must be a whole number of pixels, at least 1\n");
            return 2;
        }
    }
    std::string error;
    if (!pivra::resizeJpeg(argv[1], argv[2], maxResolution, &error)) {
        std::fprintf(stderr, "pivra-downscale: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
