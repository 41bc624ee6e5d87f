#pragma once

// Small JPEG pictures made on the fly for the down-scaler's tests, and a decoder that reports
// what a viewer would see (pixels, sampling, markers).

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace fixtures {

enum class Layout
{
    YCbCr420,
    YCbCr422,
    YCbCr444,
    Gray,
    Rgb,
    Cmyk
};

struct ExifRecipe
{
    int orientation = 1;
    bool bigEndian = false;
    int pixelWidth = 0; // 0: no pixel dimension tags
    int pixelHeight = 0;
};

struct JpegRecipe
{
    int width = 64;
    int height = 48;
    Layout layout = Layout::YCbCr420;
    bool progressive = false;
    // Progressive only: one scan for every DC coefficient, one for each component's AC
    // coefficients, and the last scan then repeated this many times more. Each repeat rewrites
    // the same coefficients, so the file stays valid however many there are.
    int repeatLastScan = 0;
    int quality = 95;
    std::optional<ExifRecipe> exif;
    QList<QByteArray> iccChunks; // each becomes one APP2 "ICC_PROFILE" marker
    // Colour of each pixel; channels are R, G, B (grey and CMYK pictures use them as they
    // documented in makeJpeg).
    std::function<QColor(int x, int y)> pixel = [](int, int) {
        return QColor(128, 128, 128);
    };
};

// Encodes the picture. For Layout::Gray the red channel is the grey level; for Layout::Cmyk the
// channels are C = 255 - R, M = 255 - G, Y = 255 - B, K = 0.
QByteArray makeJpeg(const JpegRecipe &recipe);

// The same file with the frame header claiming another size (the picture data unchanged).
QByteArray withDeclaredSize(QByteArray jpeg, int width, int height);

// The EXIF block (APP1 payload) that makeJpeg writes for `exif`.
QByteArray exifPayload(const ExifRecipe &exif);

struct Decoded
{
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    QList<QPair<int, int>> sampling; // (h, v) per component
    QList<QByteArray> app1;          // payloads, in file order
    QList<QByteArray> app2;
    int firstMarker = 0; // the marker right after SOI (0xE1 for APP1)
    QByteArray samples;  // RGB (or grey, or CMYK as C,M,Y,K) rows
    QColor at(int x, int y) const;
};

// Decodes a JPEG file; false when libjpeg reports an error or a warning.
bool decodeFile(const QString &path, Decoded &out, QString *error = nullptr);

// Reads the EXIF orientation from an APP1 payload (1 when absent).
int exifOrientationOf(const QByteArray &app1);

} // namespace fixtures
