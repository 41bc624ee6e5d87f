// The down-scaler on any file. It answers true only with a JPEG of the size asked for that decodes
// without a warning, or with the input itself, byte for byte, when that already fits; and it
// leaves nothing behind when it answers false.

#include "FuzzTarget.h"

#include "services/imaging/JpegResizer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;

// A private folder for the input and the copy, in memory where the system offers it.
class Scratch
{
public:
    Scratch()
    {
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "pivra-fuzz-resize.XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        dir_ = pattern;
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path &dir() const { return dir_; }

private:
    fs::path dir_;
};

struct Checker
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool warningsAreErrors = true;
};

[[noreturn]] void onError(j_common_ptr c)
{
    std::longjmp(reinterpret_cast<Checker *>(c->err)->jump, 1);
}

void onMessage(j_common_ptr c, int level)
{
    if (level < 0 && reinterpret_cast<Checker *>(c->err)->warningsAreErrors) {
        onError(c);
    }
}

struct Size
{
    int width = 0;
    int height = 0;
};

// Runs one libjpeg call; false when it raised an error. The jump lands in this frame, which
// holds nothing that needs destroying.
template <class F> [[gnu::noinline]] bool guarded(Checker &err, F &&call)
{
    if (setjmp(err.jump)) {
        return false;
    }
    call();
    return true;
}

// The picture's size from its header; with `whole`, only once all of it decoded without as much
// as a warning.
bool jpegSize(const std::vector<uint8_t> &bytes, bool whole, Size &size)
{
    jpeg_decompress_struct d{};
    Checker err;
    err.warningsAreErrors = whole;
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    jpeg_create_decompress(&d);
    struct Destroy
    {
        jpeg_decompress_struct *d;
        ~Destroy() { jpeg_destroy_decompress(d); }
    } destroy{&d};
    if (!guarded(err, [&] {
            jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
            jpeg_read_header(&d, TRUE);
        })) {
        return false;
    }
    size = {static_cast<int>(d.image_width), static_cast<int>(d.image_height)};
    if (!whole) {
        return true;
    }
    if (!guarded(err, [&] { jpeg_start_decompress(&d); })) {
        return false;
    }
    std::vector<JSAMPLE> row(static_cast<size_t>(d.output_width) * d.output_components);
    JSAMPROW rows[1] = {row.data()};
    while (d.output_scanline < d.output_height) {
        if (!guarded(err, [&] { jpeg_read_scanlines(&d, rows, 1); })) {
            return false;
        }
    }
    return guarded(err, [&] { jpeg_finish_decompress(&d); });
}

std::vector<uint8_t> readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

PIVRA_FUZZ_TARGET(resize_jpeg)
{
    if (size == 0) {
        return;
    }
    static const Scratch scratch;
    // The first byte picks the limit (the seeds are about 64 pixels wide, so every decoding
    // scale and the copy of a picture that fits are reached); the rest is the file.
    const int maxResolution = 1 + data[0] % 96;
    const std::vector<uint8_t> input(data + 1, data + size);
    const fs::path in = scratch.dir() / "in.jpg";
    const fs::path out = scratch.dir() / "out.jpg";
    {
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char *>(input.data()),
                   static_cast<std::streamsize>(input.size()));
    }
    std::string error;
    const bool written = pivra::resizeJpeg(in.string(), out.string(), maxResolution, &error);

    std::vector<fs::path> left;
    for (const auto &item : fs::directory_iterator(scratch.dir())) {
        left.push_back(item.path().filename());
    }
    if (!written) {
        PIVRA_FUZZ_CHECK(!error.empty());
        PIVRA_FUZZ_CHECK(left == std::vector<fs::path>{"in.jpg"});
        return;
    }
    PIVRA_FUZZ_CHECK(left.size() == 2);
    const std::vector<uint8_t> copy = readAll(out);
    Size source, got;
    PIVRA_FUZZ_CHECK(jpegSize(input, false, source));
    if (std::max(source.width, source.height) <= maxResolution) {
        // Copied as it was, harmless oddities (stray bytes between segments) included.
        PIVRA_FUZZ_CHECK(copy == input);
    } else {
        // Written by the down-scaler's own encoder: clean.
        PIVRA_FUZZ_CHECK(jpegSize(copy, true, got));
        PIVRA_FUZZ_CHECK(std::max(got.width, got.height) == maxResolution);
    }
    fs::remove(out);
}
