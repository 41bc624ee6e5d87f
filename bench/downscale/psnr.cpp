// pivra-bench-psnr SOURCE.jpg CANDIDATE.jpg [CANDIDATE.jpg ...]
//
// For each candidate (a down-scaled, upright copy of SOURCE), prints its PSNR in dB over the RGB
// samples against a reference made the slow, careful way: SOURCE decoded at full size (accurate
// integer DCT, smooth chroma up-sampling), resampled in floating point with a Lanczos-3 filter
// straight to the candidate's size, then turned upright by the EXIF orientation.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace {

// Measures how closely scaled copies match an ideal down-scale of one source. decode() loads the
// source once and then each candidate into an Image; reference() filters the source to the
// candidate's size with the weights() tables, still in the orientation the source is stored in.
// Nothing is rotated in memory: main() walks the upright candidate and asks stored() which
// reference pixel lies under each of its pixels. Only the source's orientation is used, so
// candidates must already be upright. References are cached by size, so candidates of equal size
// share one.
struct Image
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    int orientation = 1;
};

// Returns the EXIF orientation, 1 to 8, or 1 when the tag is absent or out of range. It reads the
// markers saved by decode(), so it must run while the decompressor still holds them.
int orientationOf(const jpeg_decompress_struct &d)
{
    for (jpeg_saved_marker_ptr m = d.marker_list; m; m = m->next) {
        const uint8_t *p = m->data;
        const size_t n = m->data_length;
        // 14 bytes are the 6-byte Exif signature plus the 8-byte TIFF header, so the byte-order
        // mark and the directory offset can be read.
        if (m->marker != JPEG_APP0 + 1 || n < 14 || std::memcmp(p, "Exif\0\0", 6) != 0) {
            continue;
        }
        // TIFF offsets count from here, after the signature.
        const uint8_t *t = p + 6;
        const size_t tn = n - 6;
        const bool big = t[0] == 'M';
        auto u16 = [&](size_t a) {
            return big ? (t[a] << 8 | t[a + 1]) : (t[a + 1] << 8 | t[a]);
        };
        auto u32 = [&](size_t a) {
            return big ? (uint32_t(t[a]) << 24 | t[a + 1] << 16 | t[a + 2] << 8 | t[a + 3])
                       : (uint32_t(t[a + 3]) << 24 | t[a + 2] << 16 | t[a + 1] << 8 | t[a]);
        };
        const size_t dir = u32(4);
        if (dir + 2 > tn) {
            return 1;
        }
        const int count = u16(dir);
        // Each directory entry takes 12 bytes; the second condition stops at the last entry that
        // fits whole, whatever count claims.
        for (int i = 0; i < count && dir + 2 + (i + 1) * 12 <= tn; ++i) {
            const size_t e = dir + 2 + i * 12;
            if (u16(e) == 0x0112) {
                // A 16-bit value sits in the first two bytes of the entry's value field in either
                // byte order.
                const int v = u16(e + 8);
                return v >= 1 && v <= 8 ? v : 1;
            }
        }
        return 1;
    }
    return 1;
}

bool decode(const char *path, Image &img)
{
    FILE *f = std::fopen(path, "rb");
    if (!f) {
        std::perror(path);
        return false;
    }
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    // Must precede jpeg_read_header, or the APP1 marker is skipped and the orientation falls back
    // to 1.
    jpeg_save_markers(&d, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&d, TRUE);
    // jpeg_read_header fills in default settings, so these overrides come after it and before
    // decompression starts.
    d.out_color_space = JCS_RGB;
    d.dct_method = JDCT_ISLOW;
    d.do_fancy_upsampling = TRUE;
    jpeg_start_decompress(&d);
    img.width = static_cast<int>(d.output_width);
    img.height = static_cast<int>(d.output_height);
    img.orientation = orientationOf(d);
    img.rgb.resize(static_cast<size_t>(img.width) * img.height * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = img.rgb.data() + static_cast<size_t>(d.output_scanline) * img.width * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    return true;
}

// The Lanczos-3 kernel: 1 at the centre, 0 from distance 3 outwards, negative in places between.
// The centre is answered separately because the formula would divide 0 by 0.
double lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-9) {
        return 1;
    }
    if (x >= 3) {
        return 0;
    }
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// For each output sample: (input index, weight) pairs, edges clamped, weights normalised.
std::vector<std::vector<std::pair<int, float>>> weights(int in, int out)
{
    const double scale = double(in) / out;
    // Shrinking widens the kernel by the scale to filter out detail the output cannot hold;
    // enlarging keeps its normal width.
    const double fs = std::max(scale, 1.0);
    std::vector<std::vector<std::pair<int, float>>> all(out);
    for (int j = 0; j < out; ++j) {
        // Pixel centres lie at half positions. For 6000 to 1500, scale is 4 and output 0 is
        // centred on input 1.5, with lo -10 and hi 13.
        const double c = (j + 0.5) * scale - 0.5;
        const int lo = int(std::floor(c - 3 * fs)) + 1, hi = int(std::ceil(c + 3 * fs)) - 1;
        std::map<int, double> w;
        double sum = 0;
        for (int i = lo; i <= hi; ++i) {
            const double v = lanczos3((i - c) / fs);
            // Positions beyond the edge add their weight to the border sample; the map merges them
            // into one entry.
            w[std::clamp(i, 0, in - 1)] += v;
            sum += v;
        }
        for (auto [i, v] : w) {
            // Dividing by the sum makes the weights total 1, so flat areas keep their brightness.
            all[j].emplace_back(i, float(v / sum));
        }
    }
    return all;
}

// Full-size source -> float RGB at w x h (stored orientation).
std::vector<float> reference(const Image &src, int w, int h)
{
    const auto wx = weights(src.width, w);
    const auto wy = weights(src.height, h);
    // Rows are filtered first, leaving full height at the new width; overshoot stays unclamped
    // until the columns are done.
    std::vector<float> mid(static_cast<size_t>(src.height) * w * 3);
    for (int y = 0; y < src.height; ++y) {
        const uint8_t *in = src.rgb.data() + static_cast<size_t>(y) * src.width * 3;
        float *o = mid.data() + static_cast<size_t>(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            float r = 0, g = 0, b = 0;
            for (auto [i, v] : wx[x]) {
                r += v * in[i * 3];
                g += v * in[i * 3 + 1];
                b += v * in[i * 3 + 2];
            }
            o[x * 3] = r;
            o[x * 3 + 1] = g;
            o[x * 3 + 2] = b;
        }
    }
    std::vector<float> out(static_cast<size_t>(h) * w * 3, 0.0f);
    for (int y = 0; y < h; ++y) {
        float *o = out.data() + static_cast<size_t>(y) * w * 3;
        for (auto [i, v] : wy[y]) {
            const float *m = mid.data() + static_cast<size_t>(i) * w * 3;
            for (int k = 0; k < w * 3; ++k) {
                o[k] += v * m[k];
            }
        }
        for (int k = 0; k < w * 3; ++k) {
            o[k] = std::clamp(o[k], 0.0f, 255.0f);
        }
    }
    return out;
}

// Upright (x, y) -> stored (ux, uy) for a stored picture of w x h.
std::pair<int, int> stored(int o, int x, int y, int w, int h)
{
    switch (o) {
    case 2:
        return {w - 1 - x, y};
    case 3:
        return {w - 1 - x, h - 1 - y};
    case 4:
        return {x, h - 1 - y};
    case 5:
        return {y, x};
    case 6:
        return {y, h - 1 - x};
    case 7:
        return {w - 1 - y, h - 1 - x};
    case 8:
        return {w - 1 - y, x};
    default:
        return {x, y};
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SOURCE.jpg CANDIDATE.jpg [CANDIDATE.jpg ...]\n", argv[0]);
        return 2;
    }
    Image src;
    if (!decode(argv[1], src)) {
        return 1;
    }
    const bool swaps = src.orientation >= 5;
    std::map<std::pair<int, int>, std::vector<float>> refs;
    for (int a = 2; a < argc; ++a) {
        Image cand;
        if (!decode(argv[a], cand)) {
            return 1;
        }
        // Orientations 5 to 8 exchange the axes. With orientation 6, a 600 x 900 candidate needs a
        // 900 x 600 reference, and its pixel (0, 0) maps to (0, 599).
        const int uw = swaps ? cand.height : cand.width;
        const int uh = swaps ? cand.width : cand.height;
        auto it = refs.find({uw, uh});
        if (it == refs.end()) {
            it = refs.emplace(std::make_pair(uw, uh), reference(src, uw, uh)).first;
        }
        const std::vector<float> &ref = it->second;
        double se = 0;
        for (int y = 0; y < cand.height; ++y) {
            for (int x = 0; x < cand.width; ++x) {
                const auto [ux, uy] = stored(src.orientation, x, y, uw, uh);
                const float *r = ref.data() + (static_cast<size_t>(uy) * uw + ux) * 3;
                const uint8_t *c = cand.rgb.data() + (static_cast<size_t>(y) * cand.width + x) * 3;
                for (int k = 0; k < 3; ++k) {
                    const double d = double(c[k]) - r[k];
                    se += d * d;
                }
            }
        }
        const double mse = se / (double(cand.width) * cand.height * 3);
        // Identical pictures would give infinity, so 99 is printed instead. A mean squared error
        // of 6.5025 gives 40 dB.
        const double psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
        std::printf("%s %dx%d %.2f\n", argv[a], cand.width, cand.height, psnr);
    }
    return 0;
}
