#include "services/imaging/JpegResizer.h"

#include "services/imaging/ExifBlock.h"
#include "services/imaging/Resampler.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace pivra {

namespace {

namespace fs = std::filesystem;
using imaging::PlaneResampler;

constexpr int kQuality = 90;
constexpr int kDctScales[] = {1, 2, 4, 8}; // eighths; the last one is always accepted
constexpr double kScaleHeadroom = 1.1;
constexpr size_t kIoBufferSize = 64 * 1024;
constexpr int kMaxPlanes = 4;

// Limits against hostile files: a header of a few bytes can declare 65,535 x 65,535 pixels, a
// progressive file makes libjpeg hold a coefficient buffer of the whole picture, and a scan can
// be repeated without end, each repeat costing a pass over the picture.
constexpr uint64_t kMaxPixels = 200'000'000;            // well above any camera
constexpr long kMaxDecoderMemory = 1024L * 1024 * 1024; // a 200 MP progressive 4:2:0 needs 600 MB
constexpr int kMaxScans = 100; // encoders write about 10, tuned progressions a few dozen

// ---------------------------------------------------------------------------------------------
// Files

fs::path toPath(const std::string &utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string display(const fs::path &p)
{
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

FILE *openFile(const fs::path &p, const char *mode)
{
#ifdef _WIN32
    std::wstring wmode(mode, mode + std::strlen(mode));
    return _wfopen(p.c_str(), wmode.c_str());
#else
    return std::fopen(p.c_str(), mode);
#endif
}

struct FileCloser
{
    void operator()(FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The copy under construction: a hidden file beside the output, created exclusively, removed
// unless commit() renamed it onto the output.
class TempOutput
{
public:
    ~TempOutput()
    {
        if (file_) {
            std::fclose(file_);
        }
        if (!path_.empty() && !committed_) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
    }

    bool create(const fs::path &output, std::string &error)
    {
        const fs::path dir = output.parent_path();
        std::random_device device;
        std::mt19937_64 random((uint64_t(device()) << 32) ^ device());
        for (int attempt = 0; attempt < 16; ++attempt) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, ".%016llx.part",
                          static_cast<unsigned long long>(random()));
            fs::path candidate = dir / (u8"." + output.filename().u8string() +
                                        std::u8string(suffix, suffix + std::strlen(suffix)));
            // "x": fail rather than open a file (or a link) that already exists.
            if (FILE *f = openFile(candidate, "wbx")) {
                file_ = f;
                path_ = std::move(candidate);
                std::setvbuf(file_, nullptr, _IOFBF, kIoBufferSize);
                return true;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        error = "cannot create a temporary file beside " + display(output) + ": " +
                std::strerror(errno);
        return false;
    }

    FILE *file() const { return file_; }

    bool commit(const fs::path &output, std::string &error)
    {
        const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!written || !closed) {
            error = "cannot write " + display(output);
            return false;
        }
        std::error_code ec;
        fs::rename(path_, output, ec);
        if (ec) {
            error = "cannot rename the copy to " + display(output) + ": " + ec.message();
            return false;
        }
        committed_ = true;
        return true;
    }

private:
    FILE *file_ = nullptr;
    fs::path path_;
    bool committed_ = false;
};

// ---------------------------------------------------------------------------------------------
// libjpeg error handling: errors, and warnings that mean the data is damaged, jump back to the
// guarded call that was running. Each libjpeg call is guarded on its own, from a frame without
// objects that need destroying, so the jump never skips a destructor.

struct JpegError
{
    jpeg_error_mgr pub; // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void raiseError(j_common_ptr c)
{
    auto *e = reinterpret_cast<JpegError *>(c->err);
    if (c->err->msg_code == JERR_NO_BACKING_STORE) {
        // libjpeg asks for a temporary file once the memory limit is reached; there is none.
        std::snprintf(e->message, sizeof e->message,
                      "decoding the picture needs more than %ld MB of memory",
                      kMaxDecoderMemory / (1024 * 1024));
    } else {
        (*c->err->format_message)(c, e->message);
    }
    std::longjmp(e->jump, 1);
}

// libjpeg's progress hook, called while it reads the file: stops at the first scan past the
// limit instead of decoding thousands of them.
void limitScans(j_common_ptr c)
{
    const auto *d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->input_scan_number > kMaxScans) {
        auto *e = reinterpret_cast<JpegError *>(c->err);
        std::snprintf(e->message, sizeof e->message, "the file has more than %d scans", kMaxScans);
        std::longjmp(e->jump, 1);
    }
}

bool harmlessWarning(int code)
{
    switch (code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_EXTRANEOUS_DATA: // stray bytes between segments; the image data is intact
    case JWRN_BOGUS_ICC:
        return true;
    default:
        return false;
    }
}

void onMessage(j_common_ptr c, int level)
{
    if (level < 0) {
        if (!harmlessWarning(c->err->msg_code)) {
            raiseError(c);
        }
        ++c->err->num_warnings;
    }
}

void initError(JpegError &e)
{
    jpeg_std_error(&e.pub);
    e.pub.error_exit = raiseError;
    e.pub.emit_message = onMessage;
    e.message[0] = '\0';
}

template <class F> [[gnu::noinline]] bool guarded(JpegError &e, F &&call)
{
    if (setjmp(e.jump)) {
        return false;
    }
    call();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Orientation: D is the upright picture, U the stored one (w x h). D(x, y) = U(ux, uy) with
// ux = ax*x + ay*y + a0 and uy = bx*x + by*y + b0.

struct OrientationMap
{
    int ax, ay, a0, bx, by, b0;
};

bool swapsAxes(int orientation)
{
    return orientation >= 5;
}

OrientationMap orientationMap(int orientation, int w, int h)
{
    switch (orientation) {
    case 2:
        return {-1, 0, w - 1, 0, 1, 0};
    case 3:
        return {-1, 0, w - 1, 0, -1, h - 1};
    case 4:
        return {1, 0, 0, 0, -1, h - 1};
    case 5:
        return {0, 1, 0, 1, 0, 0};
    case 6:
        return {0, 1, 0, -1, 0, h - 1};
    case 7:
        return {0, -1, w - 1, -1, 0, h - 1};
    case 8:
        return {0, -1, w - 1, 1, 0, 0};
    default:
        return {1, 0, 0, 0, 1, 0};
    }
}

// ---------------------------------------------------------------------------------------------
// Encoder side

struct PlaneSize
{
    int width = 0;
    int height = 0;
};

// Collects the rows of each plane of the upright picture and hands them to libjpeg: as raw
// planes in strips of one iMCU row (YCbCr / grayscale), or as interleaved scanlines (RGB, CMYK),
// as soon as every plane has the rows a write needs.
class Emitter
{
public:
    Emitter(jpeg_compress_struct &c, JpegError &err, std::vector<PlaneSize> planes, bool raw)
        : c_(c)
        , err_(err)
        , raw_(raw)
        , planes_(std::move(planes))
    {
        const int n = static_cast<int>(planes_.size());
        queues_.resize(n);
        emitted_.assign(n, 0);
        for (int p = 0; p < n; ++p) {
            const int padded = raw_ ? static_cast<int>(c_.comp_info[p].width_in_blocks) * DCTSIZE
                                    : planes_[p].width;
            rowBytes_.push_back(std::max(padded, planes_[p].width));
            stripRows_.push_back(raw_ ? c_.comp_info[p].v_samp_factor * DCTSIZE : 1);
        }
        if (!raw_) {
            interleaved_.resize(static_cast<size_t>(planes_[0].width) * n);
        }
    }

    bool failed() const { return failed_; }

    void addRow(int plane, const uint8_t *data)
    {
        if (failed_) {
            return;
        }
        std::vector<uint8_t> row;
        if (!spare_.empty()) {
            row = std::move(spare_.back());
            spare_.pop_back();
        }
        row.resize(rowBytes_[plane]);
        const int w = planes_[plane].width;
        std::memcpy(row.data(), data, static_cast<size_t>(w));
        // Pad to whole blocks by repeating the last pixel, which costs the encoder nothing.
        std::fill(row.begin() + w, row.end(), data[w - 1]);
        queues_[plane].push_back(std::move(row));
        write();
    }

    bool complete() const
    {
        for (size_t p = 0; p < planes_.size(); ++p) {
            if (emitted_[p] < planes_[p].height) {
                return false;
            }
        }
        return true;
    }

private:
    void write()
    {
        while (!failed_ && ready()) {
            raw_ ? writeStrip() : writeScanline();
        }
    }

    bool ready()
    {
        bool anyLeft = false, anyDone = false;
        for (size_t p = 0; p < planes_.size(); ++p) {
            const int left = planes_[p].height - emitted_[p];
            anyLeft = anyLeft || left > 0;
            anyDone = anyDone || left == 0;
            if (static_cast<int>(queues_[p].size()) < std::min(stripRows_[p], left)) {
                return false;
            }
        }
        if (anyLeft && anyDone) {
            // The planes' strips always end together; anything else is a fault, not a file.
            failed_ = true;
            return false;
        }
        return anyLeft;
    }

    void writeStrip()
    {
        std::array<std::array<JSAMPROW, 4 * DCTSIZE>, kMaxPlanes> rows;
        std::array<JSAMPARRAY, kMaxPlanes> image;
        for (size_t p = 0; p < planes_.size(); ++p) {
            auto &q = queues_[p];
            for (int r = 0; r < stripRows_[p]; ++r) {
                // Below the picture, repeat its last row to fill the strip.
                const size_t i = std::min<size_t>(r, q.size() - 1);
                rows[p][r] = q[i].data();
            }
            image[p] = rows[p].data();
        }
        jpeg_compress_struct *c = &c_;
        JSAMPIMAGE data = image.data();
        const JDIMENSION lines = static_cast<JDIMENSION>(c_.max_v_samp_factor * DCTSIZE);
        if (!guarded(err_, [&] { jpeg_write_raw_data(c, data, lines); })) {
            failed_ = true;
            return;
        }
        for (size_t p = 0; p < planes_.size(); ++p) {
            const int take = std::min<int>(stripRows_[p], static_cast<int>(queues_[p].size()));
            release(p, take);
        }
    }

    void writeScanline()
    {
        const size_t n = planes_.size();
        const int w = planes_[0].width;
        for (size_t p = 0; p < n; ++p) {
            const uint8_t *src = queues_[p].front().data();
            uint8_t *dst = interleaved_.data() + p;
            for (int x = 0; x < w; ++x) {
                dst[static_cast<size_t>(x) * n] = src[x];
            }
        }
        jpeg_compress_struct *c = &c_;
        JSAMPROW row = interleaved_.data();
        if (!guarded(err_, [&] { jpeg_write_scanlines(c, &row, 1); })) {
            failed_ = true;
            return;
        }
        for (size_t p = 0; p < n; ++p) {
            release(p, 1);
        }
    }

    void release(size_t plane, int rows)
    {
        for (int i = 0; i < rows; ++i) {
            spare_.push_back(std::move(queues_[plane].front()));
            queues_[plane].pop_front();
        }
        emitted_[plane] += rows;
    }

    jpeg_compress_struct &c_;
    JpegError &err_;
    bool raw_;
    bool failed_ = false;
    std::vector<PlaneSize> planes_;
    std::vector<int> rowBytes_;
    std::vector<int> stripRows_;
    std::vector<int> emitted_;
    std::vector<std::deque<std::vector<uint8_t>>> queues_;
    std::vector<std::vector<uint8_t>> spare_;
    std::vector<uint8_t> interleaved_;
};

// Turns rows of the stored picture into rows of the upright one. Upright and mirrored pictures
// pass straight through; the others are kept whole (at the final size) and written at the end.
class Orienter
{
public:
    Orienter(int orientation, std::vector<PlaneSize> stored, Emitter &emitter,
             std::vector<int> stripRows)
        : orientation_(orientation)
        , stored_(std::move(stored))
        , emitter_(emitter)
        , stripRows_(std::move(stripRows))
    {
        buffered_ = orientation_ > 2;
        if (buffered_) {
            // Every sample is written before it is read: no need to clear the memory first.
            for (const PlaneSize &s : stored_) {
                planes_.emplace_back(new uint8_t[static_cast<size_t>(s.width) * s.height]);
            }
        } else {
            size_t widest = 0;
            for (const PlaneSize &s : stored_) {
                widest = std::max(widest, static_cast<size_t>(s.width));
            }
            mirrored_.resize(widest);
        }
    }

    void addRow(int plane, int y, const uint8_t *data)
    {
        const int w = stored_[plane].width;
        if (buffered_) {
            std::memcpy(planes_[plane].get() + static_cast<size_t>(y) * w, data,
                        static_cast<size_t>(w));
        } else if (orientation_ == 2) {
            std::reverse_copy(data, data + w, mirrored_.begin());
            emitter_.addRow(plane, mirrored_.data());
        } else {
            emitter_.addRow(plane, data);
        }
    }

    // Writes the held picture, a few strips at a time so the encoder's queues stay short.
    void finish()
    {
        if (!buffered_) {
            return;
        }
        const size_t n = stored_.size();
        // A turned picture is read across the stored rows: take 64 upright rows at once, so each
        // cache line of a stored row is used whole.
        const int strips = swapsAxes(orientation_) ? 4 : 1;
        std::vector<PlaneSize> upright(n);
        std::vector<int> blockRows(n);
        std::vector<std::vector<uint8_t>> block(n);
        for (size_t p = 0; p < n; ++p) {
            upright[p] = swapsAxes(orientation_) ? PlaneSize{stored_[p].height, stored_[p].width}
                                                 : stored_[p];
            blockRows[p] = stripRows_[p] * strips;
            block[p].resize(static_cast<size_t>(upright[p].width) * blockRows[p]);
        }
        for (int b = 0;; ++b) {
            bool any = false;
            for (size_t p = 0; p < n; ++p) {
                const int y0 = b * blockRows[p];
                const int rows = std::min(blockRows[p], upright[p].height - y0);
                if (rows <= 0) {
                    continue;
                }
                any = true;
                fillBlock(p, upright[p].width, y0, rows, block[p].data());
                for (int r = 0; r < rows && !emitter_.failed(); ++r) {
                    emitter_.addRow(static_cast<int>(p),
                                    block[p].data() + static_cast<size_t>(r) * upright[p].width);
                }
            }
            if (!any || emitter_.failed()) {
                break;
            }
        }
    }

private:
    // Rows y0 .. y0 + rows - 1 of the upright plane. For the turned orientations each stored row
    // gives one column of the block, read as a contiguous run.
    void fillBlock(size_t p, int width, int y0, int rows, uint8_t *out) const
    {
        const PlaneSize s = stored_[p];
        const OrientationMap m = orientationMap(orientation_, s.width, s.height);
        const uint8_t *src = planes_[p].get();
        if (swapsAxes(orientation_)) {
            // Here ux depends on y only (step m.ay) and uy on x only.
            const ptrdiff_t step = m.ay;
            const ptrdiff_t ux0 = static_cast<ptrdiff_t>(m.ay) * y0 + m.a0;
            for (int x = 0; x < width; ++x) {
                const ptrdiff_t uy = static_cast<ptrdiff_t>(m.bx) * x + m.b0;
                const uint8_t *line = src + uy * s.width + ux0;
                uint8_t *dst = out + x;
                for (int r = 0; r < rows; ++r) {
                    dst[static_cast<size_t>(r) * width] = line[r * step];
                }
            }
        } else {
            for (int r = 0; r < rows; ++r) {
                const ptrdiff_t uy = static_cast<ptrdiff_t>(m.by) * (y0 + r) + m.b0;
                const uint8_t *line = src + uy * s.width;
                uint8_t *dst = out + static_cast<size_t>(r) * width;
                if (m.ax == 1) {
                    std::memcpy(dst, line, static_cast<size_t>(width));
                } else {
                    std::reverse_copy(line, line + width, dst);
                }
            }
        }
    }

    int orientation_;
    std::vector<PlaneSize> stored_;
    Emitter &emitter_;
    std::vector<int> stripRows_;
    bool buffered_ = false;
    std::vector<std::unique_ptr<uint8_t[]>> planes_;
    std::vector<uint8_t> mirrored_;
};

// ---------------------------------------------------------------------------------------------
// Decoding

struct Decoder
{
    JpegError err;
    jpeg_decompress_struct d{};
    jpeg_progress_mgr progress{};
    FilePtr file;
    bool created = false;

    ~Decoder()
    {
        if (created) {
            jpeg_destroy_decompress(&d);
        }
    }

    bool open(const fs::path &path, std::string &error)
    {
        file.reset(openFile(path, "rb"));
        if (!file) {
            error = "cannot open " + display(path) + ": " + std::strerror(errno);
            return false;
        }
        std::setvbuf(file.get(), nullptr, _IOFBF, kIoBufferSize);
        initError(err);
        d.err = &err.pub;
        jpeg_decompress_struct *dp = &d;
        FILE *f = file.get();
        progress.progress_monitor = limitScans;
        if (!guarded(err, [&] {
                jpeg_create_decompress(dp);
                dp->mem->max_memory_to_use = kMaxDecoderMemory;
                dp->progress = &progress;
                jpeg_stdio_src(dp, f);
                jpeg_save_markers(dp, JPEG_APP0 + 1, 0xFFFF);
                jpeg_save_markers(dp, JPEG_APP0 + 2, 0xFFFF);
            })) {
            return fail(error);
        }
        created = true;
        if (!guarded(err, [&] { jpeg_read_header(dp, TRUE); })) {
            return fail(error);
        }
        // Refused before anything the size decides is allocated.
        if (uint64_t(d.image_width) * d.image_height > kMaxPixels) {
            error = "the picture is " + std::to_string(d.image_width) + " x " +
                    std::to_string(d.image_height) + " pixels, more than the limit of " +
                    std::to_string(kMaxPixels / 1'000'000) + " megapixels";
            return false;
        }
        return true;
    }

    bool fail(std::string &error) const
    {
        error = std::string("not a readable JPEG: ") + err.message;
        return false;
    }
};

// Decodes the whole file cheaply (at 1/8 scale, luminance only where possible), so that a file
// that fits is only copied when its data is complete.
bool checkDecodes(Decoder &dec, std::string &error)
{
    jpeg_decompress_struct *d = &dec.d;
    d->scale_num = 1;
    d->scale_denom = 8;
    if (d->jpeg_color_space == JCS_YCbCr || d->jpeg_color_space == JCS_GRAYSCALE) {
        d->out_color_space = JCS_GRAYSCALE;
    }
    d->dct_method = JDCT_IFAST;
    d->do_fancy_upsampling = FALSE;
    if (!guarded(dec.err, [&] { jpeg_start_decompress(d); })) {
        return dec.fail(error);
    }
    std::vector<uint8_t> line(static_cast<size_t>(d->output_width) * d->output_components);
    JSAMPROW row = line.data();
    while (d->output_scanline < d->output_height) {
        if (!guarded(dec.err, [&] { jpeg_read_scanlines(d, &row, 1); })) {
            return dec.fail(error);
        }
    }
    if (!guarded(dec.err, [&] { jpeg_finish_decompress(d); })) {
        return dec.fail(error);
    }
    return true;
}

bool copyFile(const fs::path &input, const fs::path &output, std::string &error)
{
    FilePtr in(openFile(input, "rb"));
    if (!in) {
        error = "cannot open " + display(input) + ": " + std::strerror(errno);
        return false;
    }
    TempOutput temp;
    if (!temp.create(output, error)) {
        return false;
    }
    std::vector<char> buffer(kIoBufferSize);
    for (;;) {
        const size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (n > 0 && std::fwrite(buffer.data(), 1, n, temp.file()) != n) {
            error = "cannot write " + display(output);
            return false;
        }
        if (n < buffer.size()) {
            break;
        }
    }
    if (std::ferror(in.get())) {
        error = "cannot read " + display(input);
        return false;
    }
    return temp.commit(output, error);
}

PlaneSize fitWithin(int width, int height, int maxEdge)
{
    const int64_t longer = std::max(width, height);
    auto scaled = [&](int64_t v) {
        return static_cast<int>(
            std::clamp<int64_t>((v * maxEdge + longer / 2) / longer, 1, maxEdge));
    };
    return width >= height ? PlaneSize{maxEdge, scaled(height)} : PlaneSize{scaled(width), maxEdge};
}

struct Metadata
{
    std::vector<uint8_t> exif;
    std::vector<std::vector<uint8_t>> icc;
    int orientation = 1;
};

Metadata readMetadata(const jpeg_decompress_struct &d)
{
    Metadata m;
    for (jpeg_saved_marker_ptr p = d.marker_list; p; p = p->next) {
        if (p->marker == JPEG_APP0 + 1 && m.exif.empty() &&
            imaging::isExifBlock(p->data, p->data_length)) {
            m.exif.assign(p->data, p->data + p->data_length);
            m.orientation = imaging::exifOrientation(p->data, p->data_length);
        } else if (p->marker == JPEG_APP0 + 2 && p->data_length > 14 &&
                   std::memcmp(p->data, "ICC_PROFILE\0", 12) == 0) {
            m.icc.emplace_back(p->data, p->data + p->data_length);
        }
    }
    return m;
}

bool resize(const std::string &inputPath, const std::string &outputPath, int maxResolution,
            std::string &error)
{
    if (maxResolution < 1) {
        error = "the maximum resolution must be at least 1 pixel";
        return false;
    }
    if (inputPath.empty() || outputPath.empty()) {
        error = "empty path";
        return false;
    }
    const fs::path input = toPath(inputPath);
    const fs::path output = toPath(outputPath);
    {
        std::error_code ec;
        if (fs::equivalent(input, output, ec) && !ec) {
            error = "the output path names the input file";
            return false;
        }
    }

    Decoder dec;
    if (!dec.open(input, error)) {
        return false;
    }
    jpeg_decompress_struct *d = &dec.d;
    const int width = static_cast<int>(d->image_width);
    const int height = static_cast<int>(d->image_height);

    if (std::max(width, height) <= maxResolution) {
        if (!checkDecodes(dec, error)) {
            return false;
        }
        return copyFile(input, output, error);
    }

    // How to read: raw planes for YCbCr and grayscale (no colour conversion, no chroma
    // up-sampling), interleaved scanlines for the rest.
    bool raw = false;
    J_COLOR_SPACE encodeFrom = JCS_UNKNOWN;
    switch (d->jpeg_color_space) {
    case JCS_YCbCr:
        raw = d->num_components == 3;
        encodeFrom = JCS_YCbCr;
        break;
    case JCS_GRAYSCALE:
        raw = d->num_components == 1;
        encodeFrom = JCS_GRAYSCALE;
        break;
    case JCS_RGB:
        d->out_color_space = JCS_RGB;
        encodeFrom = JCS_RGB;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        d->out_color_space = JCS_CMYK;
        encodeFrom = JCS_CMYK;
        break;
    default:
        break;
    }
    if (encodeFrom == JCS_UNKNOWN || (encodeFrom == JCS_YCbCr && !raw) ||
        (encodeFrom == JCS_GRAYSCALE && !raw)) {
        error = "unsupported JPEG colour space";
        return false;
    }

    const Metadata meta = readMetadata(*d);
    const int orientation = meta.orientation;
    const PlaneSize target = fitWithin(width, height, maxResolution); // stored orientation

    // Decode at the smallest DCT scale that still covers the target with 10% to spare. Only
    // 1/8, 1/4, 1/2 and 1/1 are considered: libjpeg-turbo has vector code for those inverse
    // DCTs, while 3/8, 5/8, 3/4 and 7/8 run in plain C; and a scale that lands right on the
    // target leaves the block-wise DCT reduction as the only filter, which is softer and
    // blockier than the Lanczos pass. On camera-like pictures this measured as fast as or faster
    // than the smallest M/8, and as close or up to 2 dB closer to a full-size Lanczos reference.
    d->scale_denom = 8;
    for (const int m : kDctScales) {
        d->scale_num = static_cast<unsigned>(m);
        if (!guarded(dec.err, [&] { jpeg_calc_output_dimensions(d); })) {
            return dec.fail(error);
        }
        if (d->output_width >= target.width * kScaleHeadroom &&
            d->output_height >= target.height * kScaleHeadroom) {
            break;
        }
    }
    d->raw_data_out = raw ? TRUE : FALSE;
    d->dct_method = JDCT_ISLOW;
    d->do_fancy_upsampling = TRUE;
    if (!guarded(dec.err, [&] { jpeg_start_decompress(d); })) {
        return dec.fail(error);
    }
    const int scaledW = static_cast<int>(d->output_width);
    const int scaledH = static_cast<int>(d->output_height);
    // The scaled picture's true extent: its last column and row may be only partly covered
    // (1001 pixels at 1/4 are 250.25), so the filters map from this, not from the pixel count.
    const double extentW = double(width) * d->scale_num / d->scale_denom;
    const double extentH = double(height) * d->scale_num / d->scale_denom;
    const int planeCount = raw ? d->num_components : d->output_components;
    if (planeCount > kMaxPlanes) {
        error = "unsupported number of colour components";
        return false;
    }

    // Planes of the down-scaled stored picture: full size for luminance, half size both ways for
    // chrominance when encoding raw YCbCr (4:2:0); all full size otherwise.
    const bool chromaHalved = raw && planeCount == 3;
    std::vector<PlaneSize> storedOut(planeCount);
    std::vector<int> outFactor(planeCount, 1);
    for (int p = 0; p < planeCount; ++p) {
        outFactor[p] = (chromaHalved && p > 0) ? 2 : 1;
        storedOut[p] = {(target.width + outFactor[p] - 1) / outFactor[p],
                        (target.height + outFactor[p] - 1) / outFactor[p]};
    }

    // A halved chrominance sample covers two luminance samples, paired from the first row and
    // column of the picture it is stored in. Turning the picture upright can reverse an axis;
    // when that axis has an odd length, the upright picture pairs its samples from the other
    // end, one luminance sample away. The chrominance of such an axis is made on the upright
    // picture's pairing instead (half a chrominance sample earlier in the stored picture), or
    // every colour edge of the copy would sit one pixel off.
    const OrientationMap turn = orientationMap(orientation, 1, 1);
    const bool reversesX = turn.ax + turn.ay < 0;
    const bool reversesY = turn.bx + turn.by < 0;

    // One resampler per plane, each with a ring that libjpeg decodes straight into.
    const int rowsPerRead =
        raw ? d->max_v_samp_factor * d->min_DCT_scaled_size : std::max(1, d->rec_outbuf_height);
    std::vector<std::unique_ptr<PlaneResampler>> resamplers;
    std::vector<int> inRowsPerRead(planeCount);
    for (int p = 0; p < planeCount; ++p) {
        int inW = scaledW, inH = scaledH, stride = scaledW;
        double fx = 1.0, fy = 1.0; // scaled-image pixels per input plane sample
        inRowsPerRead[p] = rowsPerRead;
        if (raw) {
            const jpeg_component_info &ci = d->comp_info[p];
            inW = static_cast<int>(ci.downsampled_width);
            inH = static_cast<int>(ci.downsampled_height);
            stride =
                static_cast<int>(ci.width_in_blocks + d->max_h_samp_factor) * ci.DCT_scaled_size;
            fx = double(d->max_h_samp_factor * d->min_DCT_scaled_size) /
                 (ci.h_samp_factor * ci.DCT_scaled_size);
            fy = double(d->max_v_samp_factor * d->min_DCT_scaled_size) /
                 (ci.v_samp_factor * ci.DCT_scaled_size);
            inRowsPerRead[p] = ci.v_samp_factor * ci.DCT_scaled_size;
        }
        const double sx = outFactor[p] * extentW / (double(target.width) * fx);
        const double sy = outFactor[p] * extentH / (double(target.height) * fy);
        const bool halved = outFactor[p] == 2;
        const double shiftX = halved && reversesX && target.width % 2 == 1 ? -0.5 : 0.0;
        const double shiftY = halved && reversesY && target.height % 2 == 1 ? -0.5 : 0.0;
        resamplers.push_back(std::make_unique<PlaneResampler>(inW, inH, stride, storedOut[p].width,
                                                              storedOut[p].height, sx, sy,
                                                              inRowsPerRead[p], shiftX, shiftY));
    }

    // Encoder, writing to the temporary file.
    const PlaneSize upright =
        swapsAxes(orientation) ? PlaneSize{target.height, target.width} : target;
    TempOutput temp;
    if (!temp.create(output, error)) {
        return false;
    }
    JpegError encErr;
    initError(encErr);
    jpeg_compress_struct c{};
    c.err = &encErr.pub;
    struct CompressGuard
    {
        jpeg_compress_struct *c = nullptr;
        ~CompressGuard()
        {
            if (c) {
                jpeg_destroy_compress(c);
            }
        }
    } compressGuard;
    jpeg_compress_struct *cp = &c;
    FILE *out = temp.file();
    auto encoderFailed = [&] {
        error = std::string("cannot encode the copy: ") + encErr.message;
        return false;
    };
    if (!guarded(encErr, [&] { jpeg_create_compress(cp); })) {
        return encoderFailed();
    }
    compressGuard.c = cp;
    const bool withExif = !meta.exif.empty();
    if (!guarded(encErr, [&] {
            jpeg_stdio_dest(cp, out);
            cp->image_width = static_cast<JDIMENSION>(upright.width);
            cp->image_height = static_cast<JDIMENSION>(upright.height);
            cp->input_components = planeCount;
            cp->in_color_space = encodeFrom;
            jpeg_set_defaults(cp);
            if (raw) {
                jpeg_set_colorspace(cp, encodeFrom);
                cp->raw_data_in = TRUE;
            } else if (encodeFrom == JCS_CMYK) {
                // Stored as YCCK so that only the colour-difference planes are subsampled.
                jpeg_set_colorspace(cp, JCS_YCCK);
            }
            // 4:2:0: full-size luminance (and black, for CMYK), chrominance halved both ways.
            for (int p = 0; p < cp->num_components; ++p) {
                const bool full = p == 0 || p == 3 || cp->num_components == 1;
                cp->comp_info[p].h_samp_factor = full && cp->num_components > 1 ? 2 : 1;
                cp->comp_info[p].v_samp_factor = full && cp->num_components > 1 ? 2 : 1;
            }
            jpeg_set_quality(cp, kQuality, TRUE);
            cp->dct_method = JDCT_ISLOW;
            cp->optimize_coding = FALSE;
            // An EXIF block must directly follow the start of the file.
            cp->write_JFIF_header = withExif ? FALSE : cp->write_JFIF_header;
            jpeg_start_compress(cp, TRUE);
        })) {
        return encoderFailed();
    }
    if (withExif) {
        std::vector<uint8_t> exif = meta.exif;
        imaging::patchExifBlock(exif, upright.width, upright.height);
        const uint8_t *data = exif.data();
        const auto size = static_cast<unsigned>(exif.size());
        if (!guarded(encErr, [&] { jpeg_write_marker(cp, JPEG_APP0 + 1, data, size); })) {
            return encoderFailed();
        }
    }
    for (const auto &chunk : meta.icc) {
        const uint8_t *data = chunk.data();
        const auto size = static_cast<unsigned>(chunk.size());
        if (!guarded(encErr, [&] { jpeg_write_marker(cp, JPEG_APP0 + 2, data, size); })) {
            return encoderFailed();
        }
    }

    std::vector<PlaneSize> uprightPlanes(planeCount);
    std::vector<int> stripRows(planeCount);
    for (int p = 0; p < planeCount; ++p) {
        uprightPlanes[p] = swapsAxes(orientation)
                               ? PlaneSize{storedOut[p].height, storedOut[p].width}
                               : storedOut[p];
        stripRows[p] = raw ? c.comp_info[p].v_samp_factor * DCTSIZE : 1;
    }
    Emitter emitter(c, encErr, uprightPlanes, raw);
    Orienter orienter(orientation, storedOut, emitter, stripRows);

    std::vector<PlaneResampler::RowSink> sinks;
    for (int p = 0; p < planeCount; ++p) {
        sinks.emplace_back(
            [&orienter, p](int y, const uint8_t *row) { orienter.addRow(p, y, row); });
    }

    // Stream the input through the resamplers.
    std::vector<uint8_t> interleavedRows;
    std::vector<JSAMPROW> interleavedPtrs;
    if (!raw) {
        interleavedRows.resize(static_cast<size_t>(scaledW) * planeCount * rowsPerRead);
        for (int r = 0; r < rowsPerRead; ++r) {
            interleavedPtrs.push_back(interleavedRows.data() +
                                      static_cast<size_t>(r) * scaledW * planeCount);
        }
    }
    std::array<std::vector<JSAMPROW>, kMaxPlanes> rawRows;
    std::array<JSAMPARRAY, kMaxPlanes> rawImage{};
    while (d->output_scanline < d->output_height) {
        if (raw) {
            for (int p = 0; p < planeCount; ++p) {
                rawRows[p].resize(inRowsPerRead[p]);
                const int first = resamplers[p]->inputRowsReceived();
                for (int r = 0; r < inRowsPerRead[p]; ++r) {
                    rawRows[p][r] = resamplers[p]->slot(first + r);
                }
                rawImage[p] = rawRows[p].data();
            }
            JSAMPIMAGE planes = rawImage.data();
            const auto lines = static_cast<JDIMENSION>(rowsPerRead);
            if (!guarded(dec.err, [&] { jpeg_read_raw_data(d, planes, lines); })) {
                return dec.fail(error);
            }
            for (int p = 0; p < planeCount; ++p) {
                resamplers[p]->push(inRowsPerRead[p], sinks[p]);
            }
        } else {
            JDIMENSION got = 0;
            JSAMPARRAY rows = interleavedPtrs.data();
            const auto lines = static_cast<JDIMENSION>(rowsPerRead);
            if (!guarded(dec.err, [&] { got = jpeg_read_scanlines(d, rows, lines); })) {
                return dec.fail(error);
            }
            for (int p = 0; p < planeCount; ++p) {
                const int first = resamplers[p]->inputRowsReceived();
                for (JDIMENSION r = 0; r < got; ++r) {
                    const uint8_t *src = interleavedPtrs[r] + p;
                    uint8_t *dst = resamplers[p]->slot(first + static_cast<int>(r));
                    for (int x = 0; x < scaledW; ++x) {
                        dst[x] = src[static_cast<size_t>(x) * planeCount];
                    }
                }
                resamplers[p]->push(static_cast<int>(got), sinks[p]);
            }
        }
        if (emitter.failed()) {
            return encoderFailed();
        }
    }
    // Reading to the end of the file catches data cut off after the last row.
    if (!guarded(dec.err, [&] { jpeg_finish_decompress(d); })) {
        return dec.fail(error);
    }
    for (const auto &r : resamplers) {
        if (!r->finished()) {
            error = "internal error: the picture was not completed";
            return false;
        }
    }
    orienter.finish();
    if (emitter.failed()) {
        return encoderFailed();
    }
    if (!emitter.complete()) {
        error = "internal error: the copy was not completed";
        return false;
    }
    if (!guarded(encErr, [&] { jpeg_finish_compress(cp); })) {
        return encoderFailed();
    }
    return temp.commit(output, error);
}

} // namespace

bool isWholeJpeg(const std::string &path, std::string *errorText)
{
    std::string error;
    bool ok = false;
    try {
        Decoder decoder;
        ok = decoder.open(toPath(path), error) && checkDecodes(decoder, error);
    } catch (const std::exception &e) {
        error = e.what();
        ok = false;
    }
    if (!ok && errorText) {
        *errorText = error.empty() ? "not a readable JPEG" : error;
    }
    return ok;
}

bool resizeJpeg(const std::string &inputPath, const std::string &outputPath, int maxResolution)
{
    return resizeJpeg(inputPath, outputPath, maxResolution, nullptr);
}

bool resizeJpeg(const std::string &inputPath, const std::string &outputPath, int maxResolution,
                std::string *errorText)
{
    std::string error;
    bool ok = false;
    try {
        ok = resize(inputPath, outputPath, maxResolution, error);
    } catch (const std::exception &e) {
        // Out of memory or a file-system failure outside libjpeg.
        error = e.what();
        ok = false;
    }
    if (!ok && errorText) {
        *errorText = error.empty() ? "conversion failed" : error;
    }
    return ok;
}

} // namespace pivra
