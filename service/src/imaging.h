// Image work with libvips: thumbnails of uploads, generated demo pictures, QR codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pivra::imaging {

struct ImageFile
{
    std::string fileName; // the name inside its folder
    int width = 0;
    int height = 0;
    int64_t size = 0;
    std::string mimeType = "image/jpeg";
};

struct ImageSizes
{
    ImageFile small;
    ImageFile medium;
    ImageFile large;
    ImageFile raw;
};

bool init(const char *argv0);

// The three display sizes of `rawPath` (shrink-on-load, EXIF orientation applied), written as
// small.jpg, medium.jpg and large.jpg into `dir`. `raw` describes the original file itself.
// Nothing when the file is not a readable image.
std::optional<ImageSizes> makeSizes(const std::string &rawPath, const std::string &dir,
                                    std::string *error = nullptr);

// The same sizes as makeSizes would write them, from the header alone: names and dimensions,
// `size` 0. Nothing when the header is not a readable image.
std::optional<ImageSizes> planSizes(const std::string &rawPath, std::string *error = nullptr);

// Writes the one display size named `fileName` ("small.jpg", "medium.jpg" or "large.jpg") of
// `rawPath` into `dir`, replacing the file in one step. Nothing for another name or when the
// picture cannot be decoded.
std::optional<ImageFile> makeSize(const std::string &rawPath, const std::string &dir,
                                  const std::string &fileName, std::string *error = nullptr);

// A distinct photo-like JPEG for demo data (gradient, shapes and grain chosen by `index`); with
// `smallPath`, also its 400-pixel size.
bool writeDemoJpeg(const std::string &path, int index, int width, int height,
                   const std::string &smallPath = {});
// A square brand image (logo or watermark) as PNG.
bool writeBrandPng(const std::string &path, int variant);
// A QR code of `text` as PNG, `moduleSize` pixels per module, with the standard quiet zone.
bool writeQrPng(const std::string &path, const std::string &text, int moduleSize = 8);

// Decodes any image format that libvips reads from `bytes`, fits it into maxSize x maxSize and
// writes it as JPEG (or PNG when `png`). Nothing when the bytes are not a readable image.
std::optional<ImageFile> storeNormalised(const std::string &bytes, const std::string &path,
                                         int maxSize, bool png);

std::optional<ImageFile> describe(const std::string &path);

} // namespace pivra::imaging
