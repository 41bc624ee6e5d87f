#pragma once

// Reading and patching the EXIF block (the payload of an APP1 marker that starts with
// "Exif\0\0", followed by a TIFF structure in either byte order). Internal to the down-scaler.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pivra::imaging {

// True when the APP1 payload is an EXIF block.
bool isExifBlock(const uint8_t *data, size_t size);

// The Orientation tag of the first image directory, 1..8; 1 when absent, out of range or when
// the block cannot be read.
int exifOrientation(const uint8_t *data, size_t size);

// Rewrites the block in place, without changing its size or layout: the Orientation tag becomes
// 1 (the pixels are now stored upright) and the pixel dimensions of the EXIF directory, when
// present, become `width` x `height`. Returns false when the block is not a readable EXIF block,
// in which case it is left as it was.
bool patchExifBlock(std::vector<uint8_t> &block, int width, int height);

} // namespace pivra::imaging
