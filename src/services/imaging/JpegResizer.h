#pragma once

// The native JPEG down-scaler: makes a smaller upload copy of a camera JPEG.
//
// Plain C++ over libjpeg-turbo, no Qt; safe to call from any thread (calls share nothing).
//
// What `resizeJpeg` does:
// - `maxResolution` bounds both edges: the longer edge of the copy is exactly `maxResolution`
//   pixels, the shorter one is scaled in proportion (rounded, at least 1 pixel).
// - An image that already fits (longer edge <= maxResolution) is never enlarged: once its data
//   has been checked to decode cleanly, the file is copied byte for byte. Its EXIF orientation is
//   kept as it was, so viewers still show it upright.
// - A larger image is decoded at the smallest DCT scale (1/8, 1/4, 1/2 or full size: the ones
//   libjpeg-turbo vectorises) that still covers the target size with 10% to spare, straight
//   into YCbCr planes; each plane is resampled with a Lanczos-3 filter while the rows stream
//   through, and the planes are encoded at quality 90 with 4:2:0 chroma subsampling (baseline,
//   standard Huffman tables). The EXIF orientation is applied to the pixels, so a portrait
//   photo comes out portrait.
// - Metadata: the EXIF block is kept with its Orientation set to 1 (and its pixel dimensions,
//   when present, set to the new size); the ICC profile is kept (all of its chunks). Other
//   application blocks (XMP, IPTC, maker-specific) are not carried over.
// - Memory: about 1 MB of working memory for upright images and mirrored ones, whatever the camera
//   resolution. An image that has to be rotated by 90 or 180 degrees or flipped top to bottom
//   (EXIF orientations 3 to 8) holds its down-scaled planes (1.5 bytes a pixel of the copy,
//   under 7 MB for 2600 x 1733) before writing. Progressive input is decoded by libjpeg with a
//   whole-image coefficient buffer, which is proportional to the input size; libjpeg's memory is
//   capped at 1 GB (a 200 MP progressive 4:2:0 picture needs 600 MB).
// - The input file is never changed. The copy is written to a hidden temporary file in the same
//   folder as `outputPath` and renamed onto it only when complete; on any failure the temporary
//   file is removed and `outputPath` is not touched.
// - Failures (the answer false): unreadable or missing input, data that is not a JPEG, a
//   truncated or corrupt JPEG (libjpeg's "premature end" and corrupt-data warnings count as
//   errors), colour spaces other than grayscale, YCbCr, RGB, CMYK and YCCK, `maxResolution` < 1,
//   `outputPath` naming the input file, or a write error. Files that would take unreasonable
//   memory or time are refused early: more than 200 megapixels (checked on the header, before
//   decoding), more than 1 GB of decoder memory, or more than 100 scans.
//
// Paths are UTF-8.

#include <string>

namespace pivra {

// Writes a copy of the JPEG at `inputPath` to `outputPath`, down-scaled so that neither edge
// exceeds `maxResolution` pixels. True only when a complete, valid JPEG file now exists at
// `outputPath`.
bool resizeJpeg(const std::string &inputPath, const std::string &outputPath, int maxResolution);

// The same; on failure `errorText` (when not null) receives a one-line reason in English.
bool resizeJpeg(const std::string &inputPath, const std::string &outputPath, int maxResolution,
                std::string *errorText);

// True when the file at `path` is a whole JPEG picture: its data decodes to the end (checked at
// 1/8 scale, so it is cheap) with no "premature end" or corrupt-data warning. A file that is still
// being written fails. On failure `errorText` (when not null) receives a one-line reason.
bool isWholeJpeg(const std::string &path, std::string *errorText = nullptr);

} // namespace pivra
