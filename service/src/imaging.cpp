/*
 * Measures and converts pictures with libvips, and draws demo pictures, brand marks and QR codes.
 * Call init before the rest. For display sizes there are two paths: makeSizes writes all three
 * files at once, while planSizes only computes their dimensions and makeSize writes a single one
 * when asked. Both start from describe, or from the same size table, so names and boxes agree.
 * Failures come back as false or nullopt, with a message where the caller passes an error pointer.
 */
#include "imaging.h"

#include <qrencode.h>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

namespace pivra::imaging {

namespace {

// Owns one VipsImage reference.
struct Img
{
    VipsImage *p = nullptr;
    Img() = default;
    Img(const Img &) = delete;
    Img &operator=(const Img &) = delete;
    ~Img()
    {
        if (p)
            g_object_unref(p);
    }
    // For libvips calls that store a new reference. Use it once per Img, because a second store
    // would overwrite the first reference without releasing it.
    VipsImage **out() { return &p; }
};

// Gives 0 instead of throwing when the file cannot be examined.
int64_t fileSize(const std::string &path)
{
    std::error_code ec;
    auto n = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<int64_t>(n);
}

// libvips appends to one error buffer, so it is emptied after copying; otherwise the next message
// would carry this one along.
std::string vipsError()
{
    std::string e = vips_error_buffer();
    vips_error_clear();
    return e;
}

bool thumbnail(const std::string &src, const std::string &dst, int box, ImageFile &info,
               std::string *error)
{
    Img t;
    if (vips_thumbnail(src.c_str(), t.out(), box, "height", box, "size", VIPS_SIZE_DOWN, nullptr)) {
        if (error)
            *error = vipsError();
        return false;
    }
    // The thumbnail call has already turned the pixels upright, so stripping the metadata,
    // orientation tag included, does not leave the JPEG sideways.
    if (vips_jpegsave(t.p, dst.c_str(), "Q", 82, "strip", TRUE, nullptr)) {
        if (error)
            *error = vipsError();
        return false;
    }
    // Filled in only after the save has succeeded, so info is untouched on failure and the size is
    // that of the finished file.
    info.fileName = std::filesystem::path(dst).filename().string();
    info.width = vips_image_get_width(t.p);
    info.height = vips_image_get_height(t.p);
    info.size = fileSize(dst);
    info.mimeType = "image/jpeg";
    return true;
}

// The bounding box of each display size.
struct DisplaySize
{
    const char *fileName;
    int box;
};
// The order must match the small, medium, large arrays in makeSizes and planSizes, which are
// paired with this table by position.
constexpr DisplaySize kDisplaySizes[] = {
    {"small.jpg", 400}, {"medium.jpg", 1024}, {"large.jpg", 2048}};

std::optional<int> boxOf(const std::string &fileName)
{
    for (const DisplaySize &s : kDisplaySizes)
        if (fileName == s.fileName)
            return s.box;
    return std::nullopt;
}

// What a thumbnail of an upright width x height picture measures: fitted into box x box, never
// enlarged, the longer edge exactly box.
std::pair<int, int> fitted(int width, int height, int box)
{
    if (width <= box && height <= box)
        return {width, height};
    // For 3000 x 2000 in a box of 1024 the scale is about 0.3413 and the result 1024 x 683. The
    // clamp matters for extreme shapes: 5000 x 2 in a box of 400 would round to a height of 0, and
    // becomes 400 x 1.
    const double scale = double(box) / std::max(width, height);
    auto edge = [&](int v) {
        return std::clamp(static_cast<int>(std::lround(v * scale)), 1, box);
    };
    return width >= height ? std::pair{box, edge(height)} : std::pair{edge(width), box};
}

} // namespace

bool init(const char *argv0)
{
    if (VIPS_INIT(argv0))
        return false;
    // Files come and go under random names; the operation cache would only hold them open.
    vips_cache_set_max(0);
    return true;
}

std::optional<ImageFile> describe(const std::string &path)
{
    Img img;
    // libvips loads pixels lazily, so a file with damaged pixel data may still be described here
    // and fail only when a thumbnail is made.
    img.p = vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!img.p) {
        vips_error_clear();
        return std::nullopt;
    }
    ImageFile f;
    f.fileName = std::filesystem::path(path).filename().string();
    f.width = vips_image_get_width(img.p);
    f.height = vips_image_get_height(img.p);
    // Orientation tags that mean a quarter turn exchange the edges: a picture stored as 4000 x
    // 3000 is then reported as 3000 x 4000, matching its thumbnails.
    if (vips_image_get_orientation_swap(img.p))
        std::swap(f.width, f.height);
    f.size = fileSize(path);
    const char *loader = nullptr;
    if (vips_image_get_typeof(img.p, VIPS_META_LOADER) &&
        !vips_image_get_string(img.p, VIPS_META_LOADER, &loader) && loader) {
        std::string l = loader;
        // Loader names begin with the format, as in "pngload", so a prefix is enough. Other
        // formats keep the type that ImageFile starts with.
        if (l.rfind("png", 0) == 0)
            f.mimeType = "image/png";
        else if (l.rfind("webp", 0) == 0)
            f.mimeType = "image/webp";
    }
    return f;
}

std::optional<ImageSizes> makeSizes(const std::string &rawPath, const std::string &dir,
                                    std::string *error)
{
    auto raw = describe(rawPath);
    if (!raw) {
        if (error)
            *error = "not a readable image";
        return std::nullopt;
    }
    ImageSizes s;
    s.raw = *raw;
    const std::filesystem::path d(dir);
    ImageFile *files[] = {&s.small, &s.medium, &s.large};
    // Stops at the first size that fails; files already written for smaller sizes stay in the
    // directory.
    for (size_t i = 0; i < std::size(kDisplaySizes); ++i)
        if (!thumbnail(rawPath, (d / kDisplaySizes[i].fileName).string(), kDisplaySizes[i].box,
                       *files[i], error))
            return std::nullopt;
    return s;
}

std::optional<ImageSizes> planSizes(const std::string &rawPath, std::string *error)
{
    auto raw = describe(rawPath); // its width and height are upright already
    if (!raw) {
        if (error)
            *error = "not a readable image";
        return std::nullopt;
    }
    ImageSizes s;
    s.raw = *raw;
    ImageFile *files[] = {&s.small, &s.medium, &s.large};
    for (size_t i = 0; i < std::size(kDisplaySizes); ++i) {
        files[i]->fileName = kDisplaySizes[i].fileName;
        std::tie(files[i]->width, files[i]->height) =
            fitted(raw->width, raw->height, kDisplaySizes[i].box);
        // Nothing has been written yet, so there is no byte count; makeSize returns the real one.
        files[i]->size = 0;
    }
    return s;
}

std::optional<ImageFile> makeSize(const std::string &rawPath, const std::string &dir,
                                  const std::string &fileName, std::string *error)
{
    // Only names in the table pass, so the name joined to the directory below is one of three
    // known ones.
    const std::optional<int> box = boxOf(fileName);
    if (!box) {
        if (error)
            *error = "not a display size: " + fileName;
        return std::nullopt;
    }
    // Written beside the final name and renamed over it, so a reader never sees half a file and
    // two requests that make the same size at once both end with a whole one.
    const std::filesystem::path final = std::filesystem::path(dir) / fileName;
    // The temporary shares the target's directory because a rename cannot cross file systems, and
    // the random part separates simultaneous writers.
    const std::filesystem::path temp =
        std::filesystem::path(dir) /
        ("." + fileName + "." + std::to_string(g_random_int()) + ".tmp.jpg");
    ImageFile info;
    std::error_code ec;
    if (!thumbnail(rawPath, temp.string(), *box, info, error)) {
        // A failed save may have left part of a file. With the error code passed, removing one
        // that does not exist does not throw.
        std::filesystem::remove(temp, ec);
        return std::nullopt;
    }
    std::filesystem::rename(temp, final, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        if (error)
            *error = "cannot store " + fileName;
        return std::nullopt;
    }
    // thumbnail recorded the temporary's name, so the final one replaces it.
    info.fileName = fileName;
    return info;
}

bool writeDemoJpeg(const std::string &path, int index, int width, int height,
                   const std::string &smallPath)
{
    // Colours walk around the hue circle; the gradient direction and the disc move with the index.
    const double hue = std::fmod(index * 47.0, 360.0) * M_PI / 180.0;
    // 2.094 is a third of a turn in radians, which spaces the channels evenly around the circle.
    // Each base value lies between 28 and 228.
    const double base[3] = {128 + 100 * std::cos(hue), 128 + 100 * std::cos(hue - 2.094),
                            128 + 100 * std::cos(hue + 2.094)};
    const double angle = (index % 8) * M_PI / 4.0;
    const double gx = std::cos(angle) * 90.0 / width, gy = std::sin(angle) * 90.0 / height;

    Img xyz, x, y;
    if (vips_xyz(xyz.out(), width, height, nullptr) ||
        vips_extract_band(xyz.p, x.out(), 0, nullptr) ||
        vips_extract_band(xyz.p, y.out(), 1, nullptr))
        return false;
    Img channels[3];
    for (int c = 0; c < 3; ++c) {
        Img a, b;
        // Green runs against red and blue, so the gradient shifts the hue and not just the
        // brightness. With index 0, red goes from 183 to about 273 across the width; the cast to 8
        // bits below clips what exceeds 255.
        const double sign = c == 1 ? -1.0 : 1.0;
        if (vips_linear1(x.p, a.out(), gx * sign, base[c] - 45.0, nullptr) ||
            vips_linear1(y.p, b.out(), gy * sign, 0.0, nullptr) ||
            vips_add(a.p, b.p, channels[c].out(), nullptr))
            return false;
    }
    VipsImage *bands[3] = {channels[0].p, channels[1].p, channels[2].p};
    Img rgb, noise, noisy, u8;
    // The division rounds up so that the enlarged grain covers the picture: a width of 1001 gives
    // 251, enlarged to 1004 and then cut back to 1001.
    if (vips_bandjoin(bands, rgb.out(), 3, nullptr) ||
        vips_gaussnoise(noise.out(), (width + 3) / 4, (height + 3) / 4, "sigma",
                        10.0 + index % 5 * 4.0, "mean", 0.0, nullptr))
        return false;
    // Grain at a quarter of the size, enlarged: cheap, and still different in every picture.
    Img grain, grainCut;
    if (vips_zoom(noise.p, grain.out(), 4, 4, nullptr) ||
        vips_extract_area(grain.p, grainCut.out(), 0, 0, width, height, nullptr) ||
        vips_add(rgb.p, grainCut.p, noisy.out(), nullptr) ||
        vips_cast(noisy.p, u8.out(), VIPS_FORMAT_UCHAR, nullptr))
        return false;
    Img mem;
    // Drawing changes pixels in place, so the lazy pipeline is first evaluated into a private
    // memory image.
    mem.p = vips_image_copy_memory(u8.p);
    if (!mem.p)
        return false;
    double ink[3] = {255 - base[0], 255 - base[1], 255 - base[2]};
    // The height must be at least 5, since height / 5 is a divisor. At a height of 600 the radius
    // ranges from 100 to 219.
    const int r = height / 6 + (index * 13) % (height / 5);
    const int cx = (index * 97) % width, cy = (index * 53) % height;
    if (vips_draw_circle(mem.p, ink, 3, cx, cy, r, "fill", TRUE, nullptr))
        return false;
    double ink2[3] = {base[1], base[2], base[0]};
    if (vips_draw_rect(mem.p, ink2, 3, (index * 31) % width, (index * 71) % height, width / 5,
                       height / 7, "fill", TRUE, nullptr))
        return false;
    Img srgb;
    if (vips_copy(mem.p, srgb.out(), "interpretation", VIPS_INTERPRETATION_sRGB, nullptr))
        return false;
    if (vips_jpegsave(srgb.p, path.c_str(), "Q", 80, "strip", TRUE, nullptr))
        return false;
    if (smallPath.empty())
        return true;
    Img small;
    // Brings the longer edge to 400, so 1600 x 1200 becomes 400 x 300. Unlike thumbnail, this also
    // enlarges smaller pictures.
    const double scale = 400.0 / std::max(width, height);
    return vips_resize(srgb.p, small.out(), scale, nullptr) == 0 &&
           vips_jpegsave(small.p, smallPath.c_str(), "Q", 82, "strip", TRUE, nullptr) == 0;
}

bool writeBrandPng(const std::string &path, int variant)
{
    const int size = 256;
    // Four zero bands make a fully transparent canvas, which shows wherever nothing is drawn.
    Img black;
    if (vips_black(black.out(), size, size, "bands", 4, nullptr))
        return false;
    Img u8;
    if (vips_cast(black.p, u8.out(), VIPS_FORMAT_UCHAR, nullptr))
        return false;
    Img mem;
    mem.p = vips_image_copy_memory(u8.p);
    if (!mem.p)
        return false;
    if (variant == 0) {
        double bg[4] = {24, 96, 72, 255};
        double fg[4] = {240, 200, 80, 255};
        double inner[4] = {24, 96, 72, 255};
        vips_draw_rect(mem.p, bg, 4, 0, 0, size, size, "fill", TRUE, nullptr);
        vips_draw_circle(mem.p, fg, 4, size / 2, size / 2, 90, "fill", TRUE, nullptr);
        // Painting the background colour over the middle leaves a ring 35 pixels thick. The bar
        // comes last so that it crosses the middle.
        vips_draw_circle(mem.p, inner, 4, size / 2, size / 2, 55, "fill", TRUE, nullptr);
        vips_draw_rect(mem.p, fg, 4, size / 2 - 12, 40, 24, 176, "fill", TRUE, nullptr);
    } else {
        double ring[4] = {255, 255, 255, 150};
        vips_draw_circle(mem.p, ring, 4, size / 2, size / 2, 110, "fill", TRUE, nullptr);
        // Drawing replaces pixels, alpha included, and does not blend, so this clears the disc's
        // centre to transparent. The bar must follow it or it would be erased.
        double hole[4] = {0, 0, 0, 0};
        vips_draw_circle(mem.p, hole, 4, size / 2, size / 2, 80, "fill", TRUE, nullptr);
        vips_draw_rect(mem.p, ring, 4, 60, size / 2 - 10, size - 120, 20, "fill", TRUE, nullptr);
    }
    Img srgb;
    if (vips_copy(mem.p, srgb.out(), "interpretation", VIPS_INTERPRETATION_sRGB, nullptr))
        return false;
    return vips_pngsave(srgb.p, path.c_str(), nullptr) == 0;
}

bool writeQrPng(const std::string &path, const std::string &text, int moduleSize)
{
    // Version 0 lets the library pick the smallest symbol that fits the text; text that cannot be
    // encoded gives null.
    QRcode *qr = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!qr)
        return false;
    // A light margin of 4 modules surrounds the symbol. With 21 modules and a moduleSize of 8, the
    // side is (21 + 8) * 8 = 232 pixels.
    const int quiet = 4;
    const int modules = qr->width + 2 * quiet;
    const int side = modules * moduleSize;
    std::vector<unsigned char> px(static_cast<size_t>(side) * side, 255);
    for (int my = 0; my < qr->width; ++my)
        for (int mx = 0; mx < qr->width; ++mx) {
            // The lowest bit of each byte tells whether the module is dark; the other bits are the
            // library's own bookkeeping. Light modules and the margin keep the initial 255.
            if (!(qr->data[my * qr->width + mx] & 1))
                continue;
            for (int dy = 0; dy < moduleSize; ++dy)
                for (int dx = 0; dx < moduleSize; ++dx)
                    px[static_cast<size_t>((my + quiet) * moduleSize + dy) * side +
                       (mx + quiet) * moduleSize + dx] = 0;
        }
    QRcode_free(qr);
    Img img;
    img.p = vips_image_new_from_memory_copy(px.data(), px.size(), side, side, 1, VIPS_FORMAT_UCHAR);
    if (!img.p)
        return false;
    return vips_pngsave(img.p, path.c_str(), nullptr) == 0;
}

std::optional<ImageFile> storeNormalised(const std::string &bytes, const std::string &path,
                                         int maxSize, bool png)
{
    Img t;
    // Shrinks to fit maxSize in both directions but never enlarges. The pixels may be read from
    // bytes as late as the save, so bytes has to outlive t. The cast only satisfies the C
    // signature.
    if (vips_thumbnail_buffer(const_cast<char *>(bytes.data()), bytes.size(), t.out(), maxSize,
                              "height", maxSize, "size", VIPS_SIZE_DOWN, nullptr)) {
        vips_error_clear();
        return std::nullopt;
    }
    int rc = png ? vips_pngsave(t.p, path.c_str(), nullptr)
                 : vips_jpegsave(t.p, path.c_str(), "Q", 85, "strip", TRUE, nullptr);
    if (rc) {
        vips_error_clear();
        return std::nullopt;
    }
    ImageFile f;
    f.fileName = std::filesystem::path(path).filename().string();
    f.width = vips_image_get_width(t.p);
    f.height = vips_image_get_height(t.p);
    f.size = fileSize(path);
    f.mimeType = png ? "image/png" : "image/jpeg";
    return f;
}

} // namespace pivra::imaging
