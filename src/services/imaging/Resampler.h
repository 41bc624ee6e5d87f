#pragma once

// Separable Lanczos-3 resampling of 8-bit sample planes, fed one input row at a time.
//
// Internal to the down-scaler: a plane is one colour component (Y, Cb, Cr, or one channel of an
// interleaved image). Input rows are written straight into a small ring of rows; each output row
// is made as soon as the rows under its vertical filter window have arrived, so the memory held
// is a few dozen rows whatever the image height.

#include <cstdint>
#include <functional>
#include <vector>

namespace pivra::imaging {

// Filter weights along one axis, in fixed point (the weights of one output sample sum to
// 1 << kWeightBits). Taps that would fall outside the input are folded onto the edge sample, so
// `first[j] .. first[j] + count[j] - 1` always lies inside the input.
struct AxisWeights
{
    static constexpr int kWeightBits = 14;

    int inLength = 0;
    int outLength = 0;
    int stride = 0;               // weights stored per output sample (max count, padded)
    std::vector<int32_t> first;   // first input sample, per output sample
    std::vector<int32_t> count;   // number of meaningful weights, per output sample
    std::vector<int16_t> weights; // outLength * stride, zero beyond count
    bool identity = false;        // every output sample is the input sample of the same index
};

// Lanczos-3 weights mapping `inLength` samples onto `outLength` samples. `scale` is the number of
// input samples per output sample: the centre of output sample j sits at input position
// (j + 0.5 + shift) * scale - 0.5. When down-scaling the kernel is widened by `scale`, so it is a
// proper low-pass filter. `padTo` rounds the stored stride up to a multiple of that many weights.
AxisWeights lanczos3Weights(int inLength, int outLength, double scale, int padTo,
                            double shift = 0.0);

class PlaneResampler
{
public:
    using RowSink = std::function<void(int row, const uint8_t *data)>;

    // `inStride` is the width of the ring rows (at least `inWidth`; libjpeg writes padded rows).
    // `maxRowsPerPush` is the largest number of rows that are written between two produce()
    // calls; it sizes the ring. `shiftX` and `shiftY` move the output grid, in output samples
    // (see lanczos3Weights).
    PlaneResampler(int inWidth, int inHeight, int inStride, int outWidth, int outHeight,
                   double scaleX, double scaleY, int maxRowsPerPush, double shiftX = 0.0,
                   double shiftY = 0.0);

    int inWidth() const { return inWidth_; }
    int inHeight() const { return inHeight_; }
    int outWidth() const { return outWidth_; }
    int outHeight() const { return outHeight_; }
    int inputRowsReceived() const { return rowsIn_; }
    bool finished() const { return nextOut_ == outHeight_; }

    // Where input row `row` (counted from the top; rows past the bottom are accepted and ignored)
    // is to be written. Valid for rows [inputRowsReceived(), inputRowsReceived() + maxRowsPerPush).
    uint8_t *slot(int row);

    // Declares `rows` more input rows written, then makes every output row whose window is
    // complete, handing each to `sink` in order.
    void push(int rows, const RowSink &sink);

private:
    void makeRow(int outRow, uint8_t *out);

    int inWidth_, inHeight_, inStride_, outWidth_, outHeight_;
    AxisWeights h_, v_;
    int ringRows_;
    std::vector<uint8_t> ring_;
    int rowsIn_ = 0;
    int nextOut_ = 0;
    std::vector<int16_t> mid_; // vertically filtered row, 6 fractional bits
    std::vector<uint8_t> out_;
};

} // namespace pivra::imaging
