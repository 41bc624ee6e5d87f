// pivra-bench-mkjpeg OUT.jpg WIDTH HEIGHT [--orientation N] [--quality Q] [--seed S] [--big-endian]
//                   [--colour]
//
// Writes a camera-like test JPEG, row by row (memory stays small at any size): a scene of
// 1/f-like multi-scale texture with organic shapes and sharp edges, a sky-like gradient, fine
// periodic detail near the sampling limit (fabric, hair), and per-pixel sensor noise, encoded
// 4:2:0 at camera quality with an EXIF block like a camera's (make, model, orientation, date,
// pixel dimensions, and a maker-note sized payload).
//
// --colour makes a scene whose detail is mostly in the colour planes, as in a photograph of
// flowers, clothes or a market stall: saturated patches with sharp edges at several sizes, hue
// texture down to a few pixels and thin stripes of opposing colours. The camera-like scene
// carries too little colour detail to show a colour plane that is shifted or softened.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

uint32_t hash(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

float lattice(int32_t x, int32_t y, uint32_t seed)
{
    return static_cast<float>(hash(x, y, seed) & 0xFFFFFF) / float(0xFFFFFF) * 2.0f - 1.0f;
}

// Smooth value noise with a lattice spacing of `cell` pixels, in [-1, 1].
float valueNoise(float x, float y, float cell, uint32_t seed)
{
    const float fx = x / cell, fy = y / cell;
    const float x0 = std::floor(fx), y0 = std::floor(fy);
    float tx = fx - x0, ty = fy - y0;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const auto ix = static_cast<int32_t>(x0), iy = static_cast<int32_t>(y0);
    const float a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const float c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

struct Rng
{
    uint64_t s;
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s >> 11);
    }
    float gaussian() // sum of uniforms: close enough for sensor noise
    {
        float t = 0;
        for (int i = 0; i < 4; ++i) {
            t += static_cast<float>(next() & 0xFFFF) / 65535.0f;
        }
        return (t - 2.0f) * 1.732f;
    }
};

void put16(std::vector<uint8_t> &v, size_t at, uint16_t x, bool big)
{
    v[at + (big ? 0 : 1)] = static_cast<uint8_t>(x >> 8);
    v[at + (big ? 1 : 0)] = static_cast<uint8_t>(x);
}
void put32(std::vector<uint8_t> &v, size_t at, uint32_t x, bool big)
{
    for (int i = 0; i < 4; ++i) {
        v[at + i] = static_cast<uint8_t>(x >> (8 * (big ? 3 - i : i)));
    }
}

// An EXIF block: IFD0 {Make, Model, Orientation, ExifIFD}, Exif IFD {DateTimeOriginal,
// PixelXDimension, PixelYDimension, MakerNote}.
std::vector<uint8_t> exifBlock(int width, int height, int orientation, bool big)
{
    const std::string make = "Bench Camera Co.";
    const std::string model = "BC-1";
    const std::string date = "2024:06:01 14:30:00";
    const size_t makerNote = 24000;
    std::vector<uint8_t> t(8 + 2 + 4 * 12 + 4 + 2 + 4 * 12 + 4 + 64 + makerNote, 0);
    t[0] = t[1] = big ? 'M' : 'I';
    put16(t, 2, 42, big);
    put32(t, 4, 8, big);
    size_t ifd0 = 8, exif = ifd0 + 2 + 4 * 12 + 4, data = exif + 2 + 4 * 12 + 4;
    auto entry = [&](size_t dir, int i, uint16_t tag, uint16_t type, uint32_t count, uint32_t value,
                     bool inlineShort = false) {
        const size_t e = dir + 2 + static_cast<size_t>(i) * 12;
        put16(t, e, tag, big);
        put16(t, e + 2, type, big);
        put32(t, e + 4, count, big);
        if (inlineShort) {
            put16(t, e + 8, static_cast<uint16_t>(value), big);
        } else {
            put32(t, e + 8, value, big);
        }
    };
    auto string = [&](const std::string &s) {
        const size_t at = data;
        std::memcpy(&t[at], s.c_str(), s.size() + 1);
        data += s.size() + 1 + (s.size() + 1) % 2;
        return static_cast<uint32_t>(at);
    };
    put16(t, ifd0, 4, big);
    entry(ifd0, 0, 0x010F, 2, make.size() + 1, string(make));
    entry(ifd0, 1, 0x0110, 2, model.size() + 1, string(model));
    entry(ifd0, 2, 0x0112, 3, 1, static_cast<uint32_t>(orientation), true);
    entry(ifd0, 3, 0x8769, 4, 1, static_cast<uint32_t>(exif));
    put16(t, exif, 4, big);
    entry(exif, 0, 0x9003, 2, date.size() + 1, string(date));
    entry(exif, 1, 0xA002, 4, 1, static_cast<uint32_t>(width));
    entry(exif, 2, 0xA003, 4, 1, static_cast<uint32_t>(height));
    const size_t note = data;
    for (size_t i = 0; i < makerNote; ++i) {
        t[note + i] = static_cast<uint8_t>(hash(static_cast<int32_t>(i), 7, 3));
    }
    entry(exif, 3, 0x927C, 7, static_cast<uint32_t>(makerNote), static_cast<uint32_t>(note));
    t.resize(note + makerNote);
    std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
    block.insert(block.end(), t.begin(), t.end());
    return block;
}

inline uint8_t toByte(float v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v + 0.5f));
}

struct Rgb
{
    float r, g, b;
};

// One pixel of the colour-detail scene; `unit` scales the feature sizes with the picture.
Rgb colourScene(float fx, float fy, float unit, uint32_t seed)
{
    static constexpr Rgb kPalette[] = {
        {215, 35, 45},  {245, 180, 20}, {40, 160, 70},  {30, 90, 210},
        {150, 40, 170}, {20, 175, 190}, {235, 95, 150}, {120, 200, 40},
    };
    constexpr int kColours = sizeof kPalette / sizeof kPalette[0];
    auto pick = [&](float v) {
        const int i = static_cast<int>(std::floor((v + 1.0f) * kColours * 0.25f));
        return kPalette[((i % kColours) + kColours) % kColours];
    };
    // Patches of saturated colour with hard edges, large ones broken up by small ones.
    const float large =
        valueNoise(fx, fy, 260 * unit, seed + 21) + 0.3f * valueNoise(fx, fy, 30 * unit, seed + 22);
    const float small = valueNoise(fx, fy, 40 * unit, seed + 23);
    Rgb c = pick(large);
    if (small > 0.55f) {
        c = pick(small * 3.0f + large);
    }
    // Thin stripes of opposing colours (fabric, flags), a few pixels wide.
    const float stripeMask = valueNoise(fx, fy, 300 * unit, seed + 24);
    if (stripeMask > 0.35f) {
        const float t =
            0.5f + 0.5f * std::sin((fx * 0.33f + fy * 0.12f) * (1.0f + 0.3f * stripeMask));
        const Rgb warm{220, 60, 40}, cool{40, 130, 220};
        const Rgb stripe{warm.r * t + cool.r * (1 - t), warm.g * t + cool.g * (1 - t),
                         warm.b * t + cool.b * (1 - t)};
        c = {0.4f * c.r + 0.6f * stripe.r, 0.4f * c.g + 0.6f * stripe.g,
             0.4f * c.b + 0.6f * stripe.b};
    }
    // Hue texture down to a few pixels, with little change in brightness.
    const float hueFine =
        16 * valueNoise(fx, fy, 7.0f, seed + 25) + 7 * valueNoise(fx, fy, 3.0f, seed + 26);
    const float shade = 1.0f + 0.18f * valueNoise(fx, fy, 90 * unit, seed + 27) +
                        0.06f * valueNoise(fx, fy, 6.0f, seed + 28);
    return {c.r * shade + hueFine, c.g * shade - 0.6f * hueFine, c.b * shade - 0.4f * hueFine};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s OUT.jpg WIDTH HEIGHT [--orientation N] [--quality Q] "
                     "[--seed S] [--big-endian] [--colour]\n",
                     argv[0]);
        return 2;
    }
    const char *outPath = argv[1];
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    int orientation = 1, quality = 93;
    uint32_t seed = 1;
    bool big = false;
    bool colour = false;
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--orientation" && i + 1 < argc) {
            orientation = std::atoi(argv[++i]);
        } else if (a == "--quality" && i + 1 < argc) {
            quality = std::atoi(argv[++i]);
        } else if (a == "--seed" && i + 1 < argc) {
            seed = static_cast<uint32_t>(std::atoi(argv[++i]));
        } else if (a == "--big-endian") {
            big = true;
        } else if (a == "--colour") {
            colour = true;
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (width < 1 || height < 1) {
        std::fprintf(stderr, "bad size\n");
        return 2;
    }
    FILE *f = std::fopen(outPath, "wb");
    if (!f) {
        std::perror(outPath);
        return 1;
    }
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    // 4:2:0 baseline, as cameras write (the library's default sampling).
    c.write_JFIF_header = FALSE;
    jpeg_start_compress(&c, TRUE);
    const std::vector<uint8_t> exif = exifBlock(width, height, orientation, big);
    jpeg_write_marker(&c, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));

    // Feature sizes follow the picture size, so both test sizes show the same scene.
    const float unit = static_cast<float>(std::max(width, height)) / 6000.0f;
    Rng rng{0x9e3779b97f4a7c15ull ^ seed};
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        const float fy = static_cast<float>(y);
        for (int x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x);
            uint8_t *p = &row[static_cast<size_t>(x) * 3];
            if (colour) {
                // 2 x 2 samples a pixel: edges come out as a lens and sensor draw them.
                Rgb c{0, 0, 0};
                for (const float dy : {-0.25f, 0.25f}) {
                    for (const float dx : {-0.25f, 0.25f}) {
                        const Rgb s = colourScene(fx + dx, fy + dy, unit, seed);
                        c = {c.r + s.r / 4, c.g + s.g / 4, c.b + s.b / 4};
                    }
                }
                const float nl = 2.0f * rng.gaussian();
                p[0] = toByte(c.r + nl);
                p[1] = toByte(c.g + nl);
                p[2] = toByte(c.b + nl);
                continue;
            }
            // Large-scale layout: a sky-like gradient at the top, ground below.
            const float horizon = 0.38f * height + 180 * unit * valueNoise(fx, 0, 900 * unit, seed);
            const float sky = fy < horizon ? 1.0f - fy / horizon : 0.0f;
            // 1/f-like texture: amplitude falls with frequency.
            float tex = 0;
            tex += 42 * valueNoise(fx, fy, 700 * unit, seed + 1);
            tex += 26 * valueNoise(fx, fy, 180 * unit, seed + 2);
            tex += 15 * valueNoise(fx, fy, 45 * unit, seed + 3);
            tex += 14 * valueNoise(fx, fy, 11 * unit, seed + 4);
            tex += 10 * valueNoise(fx, fy, 3.0f, seed + 5);
            // Organic shapes with sharp edges (leaves, objects).
            const float shape = valueNoise(fx, fy, 260 * unit, seed + 6) +
                                0.35f * valueNoise(fx, fy, 60 * unit, seed + 7);
            const float edge = shape > 0.45f ? 55.0f : (shape < -0.5f ? -45.0f : 0.0f);
            // Small sharp-edged detail (foliage, gravel).
            const float small = valueNoise(fx, fy, 24 * unit, seed + 11) +
                                0.5f * valueNoise(fx, fy, 6.0f, seed + 12);
            const float speckle = small > 0.55f ? 38.0f : (small < -0.6f ? -30.0f : 0.0f);
            // Fine periodic detail (fabric) in some regions.
            const float mask = valueNoise(fx, fy, 500 * unit, seed + 8);
            const float fabric =
                mask > 0.3f ? 22.0f * std::sin(fx * 1.3f + fy * 0.45f) * (mask - 0.3f) * 3 : 0.0f;
            const float hue = valueNoise(fx, fy, 1200 * unit, seed + 9);
            const float sat = valueNoise(fx, fy, 350 * unit, seed + 10);

            float l = 105 + (tex + edge + speckle) * (1 - sky) + fabric + sky * 120;
            float r = l + 30 * hue + 18 * sat - sky * 40;
            float g = l + 12 * sat - 10 * hue - sky * 5;
            float b = l - 25 * hue - 14 * sat + sky * 45;
            // Sensor noise: mostly luminance, a little colour.
            const float nl = 3.2f * rng.gaussian();
            r += nl + 1.2f * rng.gaussian();
            g += nl + 0.8f * rng.gaussian();
            b += nl + 1.4f * rng.gaussian();
            p[0] = toByte(r);
            p[1] = toByte(g);
            p[2] = toByte(b);
        }
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(&c, &rp, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    if (std::fclose(f) != 0) {
        std::perror(outPath);
        return 1;
    }
    return 0;
}
