/*
 * Scales one plane of 8-bit samples as its rows arrive, using a separable Lanczos-3 filter in
 * fixed-point integers. The constructor computes a weight table for each axis once; after that,
 * input rows sit in a ring buffer and push() counts them in. As soon as an output row's whole
 * vertical window is present, it is filtered down the columns into a 16-bit row, then along that
 * row into bytes, and passed to the sink from top to bottom. Input rows must be in their ring
 * slots before push() counts them, and no push may exceed the maximum given to the constructor.
 */
#include "services/imaging/Resampler.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <numbers>

// Hot loops get a second, AVX2 build where the compiler and object format support choosing one at
// load time; everywhere else the portable build is used.
#if defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define PIVRA_HOT __attribute__((target_clones("avx2", "default")))
#else
#define PIVRA_HOT
#endif

namespace pivra::imaging {

namespace {

// Kernel value at distance x, in filter units. The centre is handled apart because the formula is
// 0/0 there. The side lobes are negative, for example about -0.135 at x = 1.5, so filtered results
// can leave the 0 to 255 range.
double lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-9) {
        return 1.0;
    }
    if (x >= 3.0) {
        return 0.0;
    }
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// With 6 bits, a full-scale sample of 255 becomes 16320, which leaves about as much again in an
// int16_t for overshoot from the negative lobes.
constexpr int kMidBits = 6; // fractional bits of the vertically filtered row
// Columns summed at a time, so the 32-bit accumulators stay a small fixed stack array whatever the
// row width.
constexpr int kChunk = 256;

// Vertical pass: mid[x] = sum_k w[k] * rows[k][x], rescaled to kMidBits fractional bits.
PIVRA_HOT void verticalPass(const uint8_t *const *rows, const int16_t *w, int taps, int width,
                            int16_t *mid)
{
    constexpr int shift = AxisWeights::kWeightBits - kMidBits;
    int32_t acc[kChunk];
    for (int x0 = 0; x0 < width; x0 += kChunk) {
        const int n = std::min(kChunk, width - x0);
        {
            // The first row assigns instead of adding, which saves clearing acc; taps must
            // therefore be at least 1.
            const uint8_t *r = rows[0] + x0;
            const int32_t wk = w[0];
            for (int x = 0; x < n; ++x) {
                acc[x] = wk * r[x];
            }
        }
        for (int k = 1; k < taps; ++k) {
            const uint8_t *r = rows[k] + x0;
            const int32_t wk = w[k];
            for (int x = 0; x < n; ++x) {
                acc[x] += wk * r[x];
            }
        }
        for (int x = 0; x < n; ++x) {
            // Adding half a unit before the shift rounds to nearest. Values stay signed and
            // unclamped here, so overshoot can still cancel in the horizontal pass.
            mid[x0 + x] = static_cast<int16_t>((acc[x] + (1 << (shift - 1))) >> shift);
        }
    }
}

inline uint8_t clampToByte(int32_t v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Horizontal pass with a fixed number of taps, so the dot product unrolls into multiply-add
// instructions over 16-bit pairs.
template <int Taps>
[[gnu::always_inline]] inline void horizontalPassFixed(const int16_t *mid, const int32_t *first,
                                                       const int16_t *w, int outWidth, uint8_t *out)
{
    constexpr int shift = AxisWeights::kWeightBits + kMidBits;
    for (int j = 0; j < outWidth; ++j) {
        const int16_t *s = mid + first[j];
        // Weight sets lie Taps entries apart, so this is only correct when the table's stride
        // equals Taps.
        const int16_t *wj = w + j * Taps;
        int32_t sum = 0;
        for (int k = 0; k < Taps; ++k) {
            sum += static_cast<int32_t>(wj[k]) * s[k];
        }
        // The shift removes both the weight bits and the kMidBits left by the vertical pass;
        // clamping happens only here, at the very end.
        out[j] = clampToByte((sum + (1 << (shift - 1))) >> shift);
    }
}

void horizontalPassAny(const int16_t *mid, const int32_t *first, const int16_t *w, int stride,
                       int outWidth, uint8_t *out)
{
    constexpr int shift = AxisWeights::kWeightBits + kMidBits;
    for (int j = 0; j < outWidth; ++j) {
        const int16_t *s = mid + first[j];
        const int16_t *wj = w + static_cast<size_t>(j) * stride;
        int32_t sum = 0;
        for (int k = 0; k < stride; ++k) {
            sum += static_cast<int32_t>(wj[k]) * s[k];
        }
        out[j] = clampToByte((sum + (1 << (shift - 1))) >> shift);
    }
}

PIVRA_HOT void horizontal8(const int16_t *mid, const int32_t *first, const int16_t *w, int n,
                           uint8_t *out)
{
    horizontalPassFixed<8>(mid, first, w, n, out);
}
PIVRA_HOT void horizontal16(const int16_t *mid, const int32_t *first, const int16_t *w, int n,
                            uint8_t *out)
{
    horizontalPassFixed<16>(mid, first, w, n, out);
}
PIVRA_HOT void horizontal24(const int16_t *mid, const int32_t *first, const int16_t *w, int n,
                            uint8_t *out)
{
    horizontalPassFixed<24>(mid, first, w, n, out);
}
PIVRA_HOT void horizontal32(const int16_t *mid, const int32_t *first, const int16_t *w, int n,
                            uint8_t *out)
{
    horizontalPassFixed<32>(mid, first, w, n, out);
}

// Every variant computes the same sums; the switch only picks a fixed-length loop for the common
// strides.
void horizontalPass(const AxisWeights &h, const int16_t *mid, uint8_t *out)
{
    const int32_t *first = h.first.data();
    const int16_t *w = h.weights.data();
    switch (h.stride) {
    case 8:
        horizontal8(mid, first, w, h.outLength, out);
        break;
    case 16:
        horizontal16(mid, first, w, h.outLength, out);
        break;
    case 24:
        horizontal24(mid, first, w, h.outLength, out);
        break;
    case 32:
        horizontal32(mid, first, w, h.outLength, out);
        break;
    default:
        horizontalPassAny(mid, first, w, h.stride, h.outLength, out);
        break;
    }
}

} // namespace

// Builds one axis's table: for each output pixel, the first input pixel and a run of integer
// weights. `scale` is input pixels per output pixel, and `shift` moves the sampling position in
// output pixels.
AxisWeights lanczos3Weights(int inLength, int outLength, double scale, int padTo, double shift)
{
    assert(inLength > 0 && outLength > 0 && scale > 0 && padTo > 0);
    AxisWeights a;
    a.inLength = inLength;
    a.outLength = outLength;
    a.first.resize(outLength);
    a.count.resize(outLength);

    // When shrinking, the kernel widens with the scale so that it also removes detail too fine for
    // the output; when enlarging it keeps its natural width.
    const double filterScale = std::max(scale, 1.0);
    const double support = 3.0 * filterScale;
    std::vector<std::vector<double>> all(outLength);
    int maxCount = 1;

    for (int j = 0; j < outLength; ++j) {
        // Maps pixel centre to pixel centre. With scale 2 and no shift, output 0 is centred at
        // 0.5, between inputs 0 and 1; its support of 6 gives lo = -5 and hi = 6.
        const double centre = (j + 0.5 + shift) * scale - 0.5;
        const int lo = static_cast<int>(std::floor(centre - support)) + 1;
        const int hi = static_cast<int>(std::ceil(centre + support)) - 1;
        const int first = std::clamp(lo, 0, inLength - 1);
        const int last = std::clamp(hi, 0, inLength - 1);
        std::vector<double> w(last - first + 1, 0.0);
        double sum = 0;
        for (int i = lo; i <= hi; ++i) {
            const double v = lanczos3((i - centre) / filterScale);
            // Taps beyond the image fold onto the edge pixel, as if it were repeated outwards. In
            // the scale 2 example, taps -5 to -1 all add to the weight of pixel 0.
            w[std::clamp(i, first, last) - first] += v;
            sum += v;
        }
        // Drop negligible weights at both ends so the windows stay tight.
        size_t b = 0, e = w.size();
        // At scale 1 with no shift, the neighbours' weights are only floating-point noise, so
        // trimming leaves a single tap; the identity test below depends on this.
        while (e - b > 1 && std::fabs(w[b]) < 1e-6 * std::fabs(sum)) {
            ++b;
        }
        while (e - b > 1 && std::fabs(w[e - 1]) < 1e-6 * std::fabs(sum)) {
            --e;
        }
        std::vector<double> kept(w.begin() + b, w.begin() + e);
        for (double &v : kept) {
            // Dividing by the full sum makes the weights add up to about 1, even after the kernel
            // was sampled off centre.
            v /= sum;
        }
        a.first[j] = first + static_cast<int>(b);
        a.count[j] = static_cast<int>(kept.size());
        maxCount = std::max(maxCount, a.count[j]);
        all[j] = std::move(kept);
    }

    // Rounds the longest window up to a multiple of padTo: 12 taps with padTo 8 give a stride of
    // 16. Unused entries stay zero.
    a.stride = (maxCount + padTo - 1) / padTo * padTo;
    a.weights.assign(static_cast<size_t>(outLength) * a.stride, 0);
    constexpr int one = 1 << AxisWeights::kWeightBits;
    bool identity = outLength == inLength;
    for (int j = 0; j < outLength; ++j) {
        int16_t *dst = a.weights.data() + static_cast<size_t>(j) * a.stride;
        int total = 0;
        int largest = 0;
        for (int k = 0; k < a.count[j]; ++k) {
            dst[k] = static_cast<int16_t>(std::lround(all[j][k] * one));
            total += dst[k];
            if (std::abs(dst[k]) > std::abs(dst[largest])) {
                largest = k;
            }
        }
        // Rounding must not change the overall gain: a flat area stays exactly flat.
        dst[largest] = static_cast<int16_t>(dst[largest] + (one - total));
        identity = identity && a.count[j] == 1 && a.first[j] == j;
    }
    a.identity = identity;
    return a;
}

// The horizontal table is padded to 8 taps to suit the fixed-length loops; the vertical one is not
// padded, as makeRow() uses only each row's real tap count.
PlaneResampler::PlaneResampler(int inWidth, int inHeight, int inStride, int outWidth, int outHeight,
                               double scaleX, double scaleY, int maxRowsPerPush, double shiftX,
                               double shiftY)
    : inWidth_(inWidth)
    , inHeight_(inHeight)
    , inStride_(inStride)
    , outWidth_(outWidth)
    , outHeight_(outHeight)
    , h_(lanczos3Weights(inWidth, outWidth, scaleX, 8, shiftX))
    , v_(lanczos3Weights(inHeight, outHeight, scaleY, 1, shiftY))
{
    assert(inStride >= inWidth);
    // Rows still needed by the next output row plus the rows of one push.
    ringRows_ = v_.stride + maxRowsPerPush + 1;
    ring_.assign(static_cast<size_t>(ringRows_) * inStride_, 0);
    // The horizontal pass reads whole padded windows; the padding holds zeros that get zero
    // weight.
    mid_.assign(static_cast<size_t>(inWidth_) + h_.stride, 0);
    out_.assign(static_cast<size_t>(outWidth_), 0);
}

uint8_t *PlaneResampler::slot(int row)
{
    // Slots are reused in rotation: with 29 of them, input row 30 lands in slot 1, replacing row
    // 1.
    return ring_.data() + static_cast<size_t>(row % ringRows_) * inStride_;
}

// Only advances the row count, capped at the input height, and emits what has become possible; one
// call may produce no rows or several.
void PlaneResampler::push(int rows, const RowSink &sink)
{
    rowsIn_ = std::min(rowsIn_ + rows, inHeight_);
    while (nextOut_ < outHeight_) {
        const int needed = v_.first[nextOut_] + v_.count[nextOut_];
        if (needed > rowsIn_) {
            break;
        }
        makeRow(nextOut_, out_.data());
        // The same buffer is reused for every output row, so the sink must use or copy the data
        // before it returns.
        sink(nextOut_, out_.data());
        ++nextOut_;
    }
}

void PlaneResampler::makeRow(int outRow, uint8_t *out)
{
    const int first = v_.first[outRow];
    const int taps = v_.count[outRow];
    // Only when neither axis changes anything can the row be copied straight from the ring, which
    // also skips both filter passes.
    if (h_.identity && v_.identity) {
        std::memcpy(out, slot(first), static_cast<size_t>(outWidth_));
        return;
    }
    const uint8_t *rows[64];
    const int16_t *w = v_.weights.data() + static_cast<size_t>(outRow) * v_.stride;
    std::vector<const uint8_t *> many;
    const uint8_t **rowPtrs = rows;
    // Up to 64 row pointers fit on the stack. Strong reductions need more: a vertical scale of 11
    // with no shift gives 65 taps away from the edges.
    if (taps > 64) {
        many.resize(taps);
        rowPtrs = many.data();
    }
    for (int k = 0; k < taps; ++k) {
        // Pointers are looked up row by row because a window may wrap past the end of the ring.
        rowPtrs[k] = slot(first + k);
    }
    verticalPass(rowPtrs, w, taps, inWidth_, mid_.data());
    horizontalPass(h_, mid_.data(), out);
}

} // namespace pivra::imaging
