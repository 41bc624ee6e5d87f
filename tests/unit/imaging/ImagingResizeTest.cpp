// The native JPEG down-scaler: size limits, orientation, metadata, copies of pictures that fit,
// and clean failure on damaged or hostile input.

#include "JpegFixtures.h"

#include "services/imaging/JpegResizer.h"
#include "services/uploads/ImageConverter.h"
#include "support/TaskWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace fixtures;

namespace {

// The values run from 0 to 3 without a gap. The orientation test loops over them and passes them
// through its data columns as int.
enum Corner
{
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

// A short write counts as a failure too, so a test cannot go on with half a fixture.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty result as an empty one, so a caller comparing
// two files must also make sure that there is something in them.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tolerance applies to each channel separately, not to the sum of the differences.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The careful way to the same size: full-size RGB, separable Lanczos-3 in floating point with
// the edges clamped. Returns the PSNR of `got` against it, in dB.
double psnrAgainstReference(const Decoded &full, const Decoded &got)
{
    // Builds, for each output position, the list of input positions and their weights. Going from
    // 400 to 200, scale is 2 and support is 6; output 0 has its centre at 0.5 and draws on
    // positions -5 to 6, twelve entries.
    auto weights = [](int in, int out) {
        // When shrinking, the kernel is stretched by the scale so that it also filters out detail
        // the smaller picture cannot hold. When enlarging, it stays at its natural width of 3.
        const double scale = double(in) / out, support = 3 * std::max(scale, 1.0);
        std::vector<std::vector<std::pair<int, double>>> all(out);
        for (int j = 0; j < out; ++j) {
            // Maps pixel centres rather than pixel corners. At scale 2 output 0 lies at 0.5,
            // midway between input pixels 0 and 1; without the half-pixel terms the reference
            // would be shifted against the copy.
            const double c = (j + 0.5) * scale - 0.5;
            double sum = 0;
            for (int i = int(std::floor(c - support)) + 1; i < c + support; ++i) {
                const double t = (i - c) / std::max(scale, 1.0);
                // At the centre the formula would divide zero by zero, so its limit of 1 is used.
                // From a distance of 3 on the weight is zero.
                const double v =
                    std::fabs(t) < 1e-9 ? 1.0
                    : std::fabs(t) >= 3
                        ? 0.0
                        : 3 * std::sin(M_PI * t) * std::sin(M_PI * t / 3) / (M_PI * M_PI * t * t);
                // Positions outside the picture repeat the edge pixel. The same index may then
                // occur several times in one list, which is fine because the entries are simply
                // added up.
                all[j].emplace_back(std::clamp(i, 0, in - 1), v);
                sum += v;
            }
            // Sampled kernel weights do not add up to exactly 1. Dividing by their sum keeps a
            // flat area at its own value.
            for (auto &w : all[j]) {
                w.second /= sum;
            }
        }
        return all;
    };
    const auto wx = weights(full.width, got.width);
    const auto wy = weights(full.height, got.height);
    // From here on both pictures are read with three samples per pixel, so a single-component grey
    // picture must not be passed in.
    const auto *src = reinterpret_cast<const quint8 *>(full.samples.constData());
    // The first pass changes only the width, so this buffer has the copy's width and the
    // original's height. It holds unrounded doubles, so nothing is lost between the two passes.
    std::vector<double> mid(size_t(full.height) * got.width * 3);
    for (int y = 0; y < full.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            for (int k = 0; k < 3; ++k) {
                double v = 0;
                for (auto [i, w] : wx[x]) {
                    v += w * src[(size_t(y) * full.width + i) * 3 + k];
                }
                mid[(size_t(y) * got.width + x) * 3 + k] = v;
            }
        }
    }
    const auto *out = reinterpret_cast<const quint8 *>(got.samples.constData());
    double se = 0;
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            for (int k = 0; k < 3; ++k) {
                double v = 0;
                for (auto [i, w] : wy[y]) {
                    v += w * mid[(size_t(i) * got.width + x) * 3 + k];
                }
                // The kernel has negative lobes and can overshoot near an edge. A real picture
                // cannot store values outside 0 to 255, so the reference is limited to that range
                // before it is compared.
                const double d =
                    std::clamp(v, 0.0, 255.0) - out[(size_t(y) * got.width + x) * 3 + k];
                se += d * d;
            }
        }
    }
    // The peak value squared over the mean squared error, in dB. An average squared error of 25,
    // about five levels per sample, gives 10 * log10(65025 / 25), or roughly 34 dB. The lower
    // bound on the sum avoids a division by zero for identical pictures.
    return 10 * std::log10(255.0 * 255.0 * got.width * got.height * 3 / std::max(se, 1e-9));
}

// The copy turned back to the stored orientation, so it can be compared with a reference made
// from the stored pixels.
Decoded turnedBack(const Decoded &upright, int orientation)
{
    // Orientations 5 to 8 exchange the axes, so width and height trade places between the upright
    // and the stored picture.
    const bool swaps = orientation >= 5;
    // Starting from a copy gives the sample array its right length, since turning does not change
    // the number of pixels. The loop then overwrites each sample, because every upright pixel has
    // its own place in the stored picture.
    Decoded stored = upright;
    stored.width = swaps ? upright.height : upright.width;
    stored.height = swaps ? upright.width : upright.height;
    // These are the stored picture's edges, not the upright one's; the mirrored cases below count
    // back from them.
    const int w = stored.width, h = stored.height, n = upright.components;
    for (int y = 0; y < upright.height; ++y) {
        for (int x = 0; x < upright.width; ++x) {
            // Where upright (x, y) was in the stored picture.
            int ux = x, uy = y;
            switch (orientation) {
            case 2:
                ux = w - 1 - x;
                break;
            case 3:
                ux = w - 1 - x;
                uy = h - 1 - y;
                break;
            case 4:
                uy = h - 1 - y;
                break;
            // A plain exchange of the axes: the top-left corner stays where it is.
            case 5:
                ux = y;
                uy = x;
                break;
            // With a stored size of 301 x 199 the upright picture is 199 x 301. Upright (198, 0),
            // its top-right corner, comes from stored (0, 0), which agrees with the red mark's
            // place for orientation 6 in the orientation test.
            case 6:
                ux = y;
                uy = h - 1 - x;
                break;
            case 7:
                ux = w - 1 - y;
                uy = h - 1 - x;
                break;
            // The opposite turn: upright (0, 0) comes from the last column of stored row 0, the
            // stored top-right corner.
            case 8:
                ux = w - 1 - y;
                uy = x;
                break;
            // Orientation 1 needs no change, and neither would a value outside 1 to 8.
            default:
                break;
            }
            for (int k = 0; k < n; ++k) {
                stored.samples[(qsizetype(uy) * w + ux) * n + k] =
                    upright.samples[(qsizetype(y) * upright.width + x) * n + k];
            }
        }
    }
    return stored;
}

QString describe(const QColor &c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Adapts the Qt strings of the tests to the scaler's std::string interface. If an error string is
// passed, it is overwritten on success as well, so a text from an earlier call does not linger.
bool resize(const QString &in, const QString &out, int max, QString *error = nullptr)
{
    std::string text;
    const bool ok = pivra::resizeJpeg(in.toStdString(), out.toStdString(), max, &text);
    if (error) {
        *error = QString::fromStdString(text);
    }
    return ok;
}

// Any two of these differ by more than 90 in at least one channel, far beyond the tolerance of 24
// with which the corners are compared, so one cannot pass for another.
const QColor kRed(220, 30, 30);
const QColor kGreen(30, 200, 40);
const QColor kGrey(128, 128, 128);

// A stored picture with a red block in its top-left corner and a green one in its top-right.
JpegRecipe markedPicture(int w, int h)
{
    JpegRecipe s;
    s.width = w;
    s.height = h;
    // The size is captured by value because the recipe keeps this function after markedPicture()
    // has returned and its parameters are gone.
    s.pixel = [w, h](int x, int y) {
        if (y < h / 4 && x < w / 4) {
            return kRed;
        }
        // Counting back from the right edge keeps both blocks equally wide when the width is not a
        // multiple of four: at width 90 red covers columns 0 to 21 and green 68 to 89, 22 each.
        if (y < h / 4 && x >= w - w / 4) {
            return kGreen;
        }
        return kGrey;
    };
    return s;
}

QColor cornerColour(const Decoded &d, Corner c)
{
    // A tenth of the shorter edge lands well inside a corner block, away from its blurred border.
    // In a 160 x 100 copy the inset is 10, while the blocks measure 40 x 25.
    const int inset = std::min(d.width, d.height) / 10;
    const int x = (c == TopLeft || c == BottomLeft) ? inset : d.width - 1 - inset;
    const int y = (c == TopLeft || c == TopRight) ? inset : d.height - 1 - inset;
    return d.at(x, y);
}

} // namespace

class ImagingResizeTest : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole class; cleanup() empties it after every data row, so tests can
    // use the same file names again.
    QTemporaryDir dir_;

    QString path(const QString &name) const { return dir_.filePath(name); }

    // QVERIFY returns without a value and so cannot be used in a function that returns a string. A
    // fixture that cannot be written therefore ends the run with qFatal.
    QString store(const QString &name, const QByteArray &bytes)
    {
        const QString p = path(name);
        if (!writeFile(p, bytes)) {
            qFatal("cannot write fixture %s", qPrintable(p));
        }
        return p;
    }

private slots:
    void init() { QVERIFY(dir_.isValid()); }

    // Hidden files are included so that a temporary file left by one row cannot upset the folder
    // listing of the next. Only files are removed; a test that makes a subfolder has to delete it
    // itself.
    void cleanup()
    {
        QDir d(dir_.path());
        for (const QString &name : d.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
            d.remove(name);
        }
    }

    // Each EXIF orientation comes out upright: the edges swap for 5-8, and the red and green
    // corner marks land where a viewer honouring the tag would show them.
    void orientationIsApplied_data()
    {
        // The red and green columns say in which corner of the upright copy each mark must appear;
        // in the stored picture red is always top-left and green top-right.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::newRow("1 upright") << 1 << false << int(TopLeft) << int(TopRight);
        QTest::newRow("2 mirrored") << 2 << true << int(TopRight) << int(TopLeft);
        QTest::newRow("3 turned 180") << 3 << false << int(BottomRight) << int(BottomLeft);
        QTest::newRow("4 flipped") << 4 << true << int(BottomLeft) << int(BottomRight);
        QTest::newRow("5 transposed") << 5 << false << int(TopLeft) << int(BottomLeft);
        QTest::newRow("6 turned right") << 6 << true << int(TopRight) << int(BottomRight);
        // The same turn as the row before but in the other byte order, so for this orientation
        // both ways of reading the tag are tried.
        QTest::newRow("6 turned right, II") << 6 << false << int(TopRight) << int(BottomRight);
        QTest::newRow("7 transversed") << 7 << true << int(BottomRight) << int(TopRight);
        QTest::newRow("8 turned left") << 8 << false << int(BottomLeft) << int(TopLeft);
    }

    void orientationIsApplied()
    {
        QFETCH(int, orientation);
        QFETCH(bool, bigEndian);
        QFETCH(int, red);
        QFETCH(int, green);
        JpegRecipe recipe = markedPicture(320, 200);
        // With a limit of 160 the picture shrinks to exactly half, 160 x 100, or 100 x 160 once
        // the edges have swapped.
        recipe.exif = ExifRecipe{orientation, bigEndian, 320, 200};
        const QString in = store("in.jpg", makeJpeg(recipe));
        const QString out = path("out.jpg");
        QString error;
        QVERIFY2(resize(in, out, 160, &error), qPrintable(error));

        Decoded d;
        QVERIFY2(decodeFile(out, d, &error), qPrintable(error));
        const bool turned = orientation >= 5;
        QCOMPARE(d.width, turned ? 100 : 160);
        QCOMPARE(d.height, turned ? 160 : 100);
        // All four corners are checked. The two without a mark must be grey, which also catches a
        // mark that turns up twice.
        for (int c = TopLeft; c <= BottomRight; ++c) {
            const QColor expected = c == red ? kRed : (c == green ? kGreen : kGrey);
            const QColor got = cornerColour(d, Corner(c));
            QVERIFY2(near(got, expected, 24),
                     qPrintable(QStringLiteral("corner %1 is %2, expected %3")
                                    .arg(c)
                                    .arg(describe(got), describe(expected))));
        }
        // The pixels are already upright, so the tag has to be back at 1; with the old value a
        // viewer would turn the picture a second time.
        QCOMPARE(d.app1.size(), 1);
        QCOMPARE(exifOrientationOf(d.app1.first()), 1);
    }

    // A picture that already fits is copied unchanged, byte for byte, whatever its orientation.
    void fittingPictureIsCopied_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("orientation");
        // All rows run against a limit of 120 for the longer edge.
        QTest::newRow("smaller") << 90 << 60 << 1;
        QTest::newRow("exactly the limit") << 120 << 80 << 1;
        QTest::newRow("portrait at the limit") << 80 << 120 << 1;
        // Turning exchanges the edges but does not lengthen them, so this picture still fits. It
        // is copied with its orientation tag as it is, not turned.
        QTest::newRow("turned by its EXIF") << 120 << 80 << 6;
    }

    void fittingPictureIsCopied()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, orientation);
        JpegRecipe recipe = markedPicture(width, height);
        recipe.exif = ExifRecipe{orientation, false, 0, 0};
        const QByteArray original = makeJpeg(recipe);
        const QString in = store("small.jpeg", original);
        const QString out = path("copy.jpg");
        QString error;
        QVERIFY2(resize(in, out, 120, &error), qPrintable(error));
        // Comparing whole files rules out a decode and re-encode, which would cost quality even at
        // an unchanged size. The source has to stay untouched as well.
        QCOMPARE(readFile(out), original);
        QCOMPARE(readFile(in), original);
    }

    // Neither edge of the copy passes the limit; the longer edge meets it and the aspect ratio
    // is kept.
    void edgesKeepWithinLimit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("expectedWidth");
        QTest::addColumn<int>("expectedHeight");
        QTest::newRow("landscape") << 400 << 300 << 200 << 200 << 150;
        QTest::newRow("portrait") << 300 << 400 << 200 << 150 << 200;
        QTest::newRow("square") << 300 << 300 << 200 << 200 << 200;
        QTest::newRow("exactly the limit") << 200 << 150 << 200 << 200 << 150;
        // The shorter edge would be 150 * 200 / 201, about 149.25, and is rounded to 149.
        QTest::newRow("one over the limit") << 201 << 150 << 200 << 200 << 149;
        QTest::newRow("one over, portrait") << 150 << 201 << 200 << 149 << 200;
        QTest::newRow("odd sizes") << 999 << 555 << 333 << 333 << 185;
        // The short edge would come to 0.3 pixels and round to nothing; it is held at 1 so that
        // the copy stays a valid picture.
        QTest::newRow("thin strip") << 1000 << 3 << 100 << 100 << 1;
        // The smallest possible limit: both edges end at a single pixel.
        QTest::newRow("tiny limit") << 64 << 48 << 1 << 1 << 1;
        QTest::newRow("large reduction") << 1600 << 1200 << 100 << 100 << 75;
    }

    void edgesKeepWithinLimit()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, max);
        QFETCH(int, expectedWidth);
        QFETCH(int, expectedHeight);
        JpegRecipe recipe;
        recipe.width = width;
        recipe.height = height;
        // Red changes along x and green along y, so the fixture has detail in both directions.
        recipe.pixel = [](int x, int y) {
            return QColor((x * 7) % 256, (y * 5) % 256, 90);
        };
        const QString in = store("in.jpg", makeJpeg(recipe));
        const QString out = path("out.jpg");
        QString error;
        QVERIFY2(resize(in, out, max, &error), qPrintable(error));
        Decoded d;
        QVERIFY2(decodeFile(out, d, &error), qPrintable(error));
        QVERIFY(d.width <= max && d.height <= max);
        QCOMPARE(d.width, expectedWidth);
        QCOMPARE(d.height, expectedHeight);
    }

    // Every colour layout a camera or editor writes comes out with the right colours where they
    // were, as a baseline 4:2:0 file (grey stays grey).
    void colourLayoutsKeepTheirColours_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<int>("max");
        // 240 decodes at full size, 200 at 1/2 and 100 at 1/4 (with chrominance widened by
        // the inverse DCT), so each way the planes are laid out gets checked.
        QTest::newRow("YCbCr 4:2:0") << int(Layout::YCbCr420) << false << 240;
        QTest::newRow("YCbCr 4:2:0, 1/2") << int(Layout::YCbCr420) << false << 200;
        QTest::newRow("YCbCr 4:2:0, 1/4") << int(Layout::YCbCr420) << false << 100;
        QTest::newRow("YCbCr 4:2:2") << int(Layout::YCbCr422) << false << 240;
        QTest::newRow("YCbCr 4:2:2, 1/4") << int(Layout::YCbCr422) << false << 100;
        QTest::newRow("YCbCr 4:4:4") << int(Layout::YCbCr444) << false << 240;
        QTest::newRow("YCbCr 4:4:4, 1/2") << int(Layout::YCbCr444) << false << 200;
        QTest::newRow("progressive") << int(Layout::YCbCr420) << true << 200;
        QTest::newRow("grey") << int(Layout::Gray) << false << 200;
        QTest::newRow("RGB") << int(Layout::Rgb) << false << 200;
        QTest::newRow("CMYK") << int(Layout::Cmyk) << false << 200;
    }

    void colourLayoutsKeepTheirColours()
    {
        QFETCH(int, layout);
        QFETCH(bool, progressive);
        QFETCH(int, max);
        const bool grey = Layout(layout) == Layout::Gray;
        // Quadrants, so a chroma plane placed or scaled wrongly shows as a wrong colour.
        const QColor quadrant[4] = {grey ? QColor(40, 40, 40) : QColor(200, 40, 40),
                                    grey ? QColor(100, 100, 100) : QColor(40, 180, 60),
                                    grey ? QColor(170, 170, 170) : QColor(50, 60, 200),
                                    grey ? QColor(230, 230, 230) : QColor(230, 210, 60)};
        JpegRecipe recipe;
        recipe.width = 480;
        recipe.height = 320;
        recipe.layout = Layout(layout);
        recipe.progressive = progressive;
        recipe.pixel = [&](int x, int y) {
            // The two comparisons form the index: x = 300, y = 100 gives 0 * 2 + 1, the top-right
            // quadrant. The numbers 240 and 160 are half of the width and height set above and
            // have to change with them.
            return quadrant[(y >= 160) * 2 + (x >= 240)];
        };
        const QString in = store("in.jpg", makeJpeg(recipe));
        const QString out = path("out.jpg");
        QString error;
        QVERIFY2(resize(in, out, max, &error), qPrintable(error));
        Decoded d;
        QVERIFY2(decodeFile(out, d, &error), qPrintable(error));
        QCOMPARE(d.width, max);
        // Adding half the divisor rounds to the nearest pixel. For a limit of 100 the exact height
        // is 66.67, and (32000 + 240) / 480 gives 67; for 200 it is 133.33 and gives 133.
        QCOMPARE(d.height, (max * 320 + 240) / 480);
        QVERIFY(!d.progressive);
        // A grey copy has only one component, so there are no chroma sampling factors to look at.
        if (grey) {
            QCOMPARE(d.components, 1);
        } else {
            // Factors of 2 x 2 for luminance against 1 x 1 for each colour plane are what makes
            // the file 4:2:0, whatever the layout of the input was.
            QCOMPARE(d.sampling.first(), qMakePair(2, 2));
            QCOMPARE(d.sampling.at(1), qMakePair(1, 1));
            QCOMPARE(d.sampling.at(2), qMakePair(1, 1));
        }
        for (int q = 0; q < 4; ++q) {
            // Takes the middle of each quadrant, at a quarter and three quarters of each edge:
            // columns 60 and 180 in a copy 240 wide. That is far from the blurred borders, so a
            // tolerance of 10 is enough.
            const int x = (q % 2 == 0 ? 1 : 3) * d.width / 4;
            const int y = (q < 2 ? 1 : 3) * d.height / 4;
            const QColor got = d.at(x, y);
            QVERIFY2(near(got, quadrant[q], 10),
                     qPrintable(QStringLiteral("quadrant %1 is %2, expected %3")
                                    .arg(q)
                                    .arg(describe(got), describe(quadrant[q]))));
        }
    }

    // The down-scaled pixels match a careful full-size Lanczos reference closely, also for odd
    // sizes and every decoding scale: a plane scaled or placed slightly off shows here as a drop
    // of several dB.
    void pixelsMatchReference_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("max");
        // The sizes force different decoding scales. Half of 601 is about 301, too small for a
        // limit of 500, so this row needs the full size.
        QTest::newRow("4:2:0, full scale") << int(Layout::YCbCr420) << 601 << 399 << 500;
        // Half of 1001 is 501, still above the limit of 300, while a quarter would be only 251.
        QTest::newRow("4:2:0, 1/2") << int(Layout::YCbCr420) << 1001 << 667 << 300;
        // A quarter of 1203 is 301, still above the limit of 200, while an eighth would be only
        // 151.
        QTest::newRow("4:2:0, 1/4") << int(Layout::YCbCr420) << 1203 << 797 << 200;
        QTest::newRow("4:2:2, 1/2") << int(Layout::YCbCr422) << 999 << 661 << 300;
        QTest::newRow("4:4:4, 1/4") << int(Layout::YCbCr444) << 1199 << 803 << 190;
    }

    void pixelsMatchReference()
    {
        QFETCH(int, layout);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, max);
        JpegRecipe recipe;
        recipe.width = width;
        recipe.height = height;
        recipe.layout = Layout(layout);
        // A high quality keeps the loss from storing the fixture small, so that the measured
        // difference comes mainly from the scaling.
        recipe.quality = 98;
        // Like a photograph at pixel level: smooth shading, colour edges a couple of pixels
        // wide, mild noise; no flat areas.
        recipe.pixel = [](int x, int y) {
            const double s = std::sin(x * 0.013) * std::cos(y * 0.021);
            const double edge = std::clamp(40 * std::sin(x * 0.045 + y * 0.031), -20.0, 20.0);
            // The unsigned products wrap around and scatter the bits, and the remainder gives
            // values from -6 to 6. The noise depends only on x and y, so each run measures the
            // same picture.
            const int noise = int((quint32(x) * 2654435761u ^ quint32(y) * 40503u) % 13) - 6;
            return QColor(std::clamp(int(128 + 80 * s + 2 * edge) + noise, 0, 255),
                          std::clamp(int(110 - 60 * s - edge) + noise, 0, 255),
                          std::clamp(int(120 + 40 * std::sin(y * 0.05) + edge) + noise, 0, 255));
        };
        const QString in = store("in.jpg", makeJpeg(recipe));
        const QString out = path("out.jpg");
        QString error;
        QVERIFY2(resize(in, out, max, &error), qPrintable(error));
        Decoded full, got;
        // The reference is built from the decoded input, not from the recipe, so whatever the
        // fixture lost when it was stored is not held against the scaler.
        QVERIFY(decodeFile(in, full));
        QVERIFY(decodeFile(out, got));
        const double psnr = psnrAgainstReference(full, got);
        // Correct output measures 36-40 dB here; chroma planes off by 1% measure 28-33 dB.
        QVERIFY2(psnr >= 34.0, qPrintable(QStringLiteral("PSNR %1 dB").arg(psnr, 0, 'f', 2)));
    }

    // A copy that had to be turned is as close to the reference as the upright copy of the same
    // pixels. Both edges of the copy are odd: there, a colour plane placed one pixel off after
    // reversing an axis measured 3-8 dB below the upright copy.
    void turnedCopyIsAsFaithfulAsUpright_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("2 mirrored") << 2;
        QTest::newRow("3 turned 180") << 3;
        QTest::newRow("5 transposed") << 5;
        QTest::newRow("6 turned right") << 6;
        QTest::newRow("8 turned left") << 8;
    }

    void turnedCopyIsAsFaithfulAsUpright()
    {
        QFETCH(int, orientation);
        JpegRecipe recipe;
        recipe.width = 1203;
        recipe.height = 797;
        recipe.quality = 98;
        // Saturated stripes and patches whose edges are mostly in the colour planes.
        recipe.pixel = [](int x, int y) {
            const double t = 0.5 + 0.5 * std::sin(x * 0.16 + y * 0.06);
            // Tiles of 37 x 29 pixels, of which every third along a row or column is a green
            // patch, so the patches form diagonals.
            const bool patch = (x / 37 + y / 29) % 3 == 0;
            // Repeatable noise from -4 to 4. The patch colours are far enough from 0 and 255 to
            // take it without clamping; the stripes are clamped.
            const int noise = int((quint32(x) * 2654435761u ^ quint32(y) * 40503u) % 9) - 4;
            if (patch) {
                return QColor(60 + noise, 170 + noise, 80 + noise);
            }
            return QColor(std::clamp(int(40 + 180 * t) + noise, 0, 255),
                          std::clamp(int(130 - 70 * t) + noise, 0, 255),
                          std::clamp(int(220 - 180 * t) + noise, 0, 255));
        };
        // The shorter edge comes from 797 * 301 / 1203, about 199.4, so both edges are odd, as
        // this test needs.
        const int max = 301; // 301 x 199
        // The result goes out through a parameter because QVERIFY and QCOMPARE need a function
        // returning void. A failed check leaves only this lambda, so the caller has to ask
        // currentTestFailed() after each call before it uses the value.
        auto psnrOf = [&](int o, double &psnr) {
            // Only the tag changes between the two calls. The stored pixels are made from the same
            // recipe, which is what makes the two measurements comparable.
            recipe.exif = ExifRecipe{o, false, 0, 0};
            const QString in = store("in.jpg", makeJpeg(recipe));
            const QString out = path("out.jpg");
            QString error;
            QVERIFY2(resize(in, out, max, &error), qPrintable(error));
            Decoded full, got;
            QVERIFY(decodeFile(in, full));
            QVERIFY(decodeFile(out, got));
            // Orientations 5 to 8 give 199 x 301 and the others 301 x 199, so the edges are
            // compared by size and not by name.
            QCOMPARE(std::max(got.width, got.height), 301);
            QCOMPARE(std::min(got.width, got.height), 199);
            psnr = psnrAgainstReference(full, turnedBack(got, o));
        };
        double upright = 0, turned = 0;
        psnrOf(1, upright);
        if (QTest::currentTestFailed()) {
            return;
        }
        psnrOf(orientation, turned);
        if (QTest::currentTestFailed()) {
            return;
        }
        // Colour this dense is hard on 4:2:0: the upright copy measures about 25 dB.
        QVERIFY2(upright >= 23.0, qPrintable(QStringLiteral("upright PSNR %1 dB").arg(upright)));
        // The upright copy serves as the yardstick, so the loss that 4:2:0 causes in both cancels
        // out. The 0.3 dB allow for small differences from coding the turned pixels.
        QVERIFY2(
            turned >= upright - 0.3,
            qPrintable(QStringLiteral("turned %1 dB, upright %2 dB").arg(turned).arg(upright)));
    }

    // The EXIF block survives with Orientation 1 and the new pixel size, in both byte orders,
    // right after the start of the file; the ICC profile chunks survive unchanged.
    void metadataIsKept_data()
    {
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<int>("iccChunks");
        QTest::newRow("II, one ICC chunk") << false << 1;
        QTest::newRow("MM, two ICC chunks") << true << 2;
    }

    void metadataIsKept()
    {
        QFETCH(bool, bigEndian);
        QFETCH(int, iccChunks);
        JpegRecipe recipe = markedPicture(400, 300);
        // Orientation 6 makes the upright picture 300 x 400, which a limit of 200 brings down to
        // 150 x 200. These are the numbers the copy's EXIF block has to carry.
        recipe.exif = ExifRecipe{6, bigEndian, 400, 300};
        for (int i = 1; i <= iccChunks; ++i) {
            // The length is given because the identifier includes its closing zero byte, 11
            // letters and one zero, which a plain string conversion would drop. The chunk's
            // number, counted from 1, and the total number of chunks follow it.
            QByteArray chunk("ICC_PROFILE\0", 12);
            chunk.append(char(i)).append(char(iccChunks));
            for (int k = 0; k < 3000; ++k) {
                // The chunk number goes into the pattern, so two chunks differ and a swapped order
                // would be noticed.
                chunk.append(char((k * 31 + i) & 0xFF));
            }
            recipe.iccChunks.append(chunk);
        }
        const QString in = store("in.jpg", makeJpeg(recipe));
        const QString out = path("out.jpg");
        QString error;
        QVERIFY2(resize(in, out, 200, &error), qPrintable(error));
        Decoded d;
        QVERIFY2(decodeFile(out, d, &error), qPrintable(error));
        QCOMPARE(d.width, 150);
        QCOMPARE(d.height, 200);
        // 0xE1 is the APP1 marker that holds EXIF; it has to be the first one after the start of
        // the file.
        QCOMPARE(d.firstMarker, 0xE1);
        QCOMPARE(d.app1.size(), 1);
        // The only changes are the orientation and the pixel size, in place.
        QCOMPARE(d.app1.first(), exifPayload(ExifRecipe{1, bigEndian, 150, 200}));
        QCOMPARE(d.app2, recipe.iccChunks);
    }

    // Damaged or foreign input is refused, and neither the output nor a temporary file is left.
    void damagedInputFailsCleanly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("max");
        JpegRecipe recipe;
        recipe.width = 400;
        recipe.height = 300;
        recipe.pixel = [](int x, int y) {
            return QColor((x * 13) % 256, (y * 7) % 256, (x ^ y) % 256);
        };
        const QByteArray good = makeJpeg(recipe);
        QTest::newRow("cut in the picture data") << good.left(good.size() * 6 / 10) << 200;
        // The last two bytes of a JPEG are its end marker, so here the picture data is complete
        // and only the marker is missing.
        QTest::newRow("cut just before the end") << good.left(good.size() - 2) << 200;
        QTest::newRow("cut in the header") << good.left(120) << 200;
        // The declared 400 x 300 is below this limit, so the file would merely be copied. Damage
        // has to be found on that path too.
        QTest::newRow("cut, would have fitted") << good.left(good.size() / 2) << 1000;
        QTest::newRow("empty file") << QByteArray() << 200;
        QTest::newRow("text") << QByteArray("hello, this is not a picture\n") << 200;
        // The explicit length of 16 keeps the zero bytes in the literal: 8 bytes of signature, 4
        // of chunk length and 4 of chunk name.
        QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << 200;
    }

    void damagedInputFailsCleanly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, max);
        const QString in = store("broken.jpg", bytes);
        const QString out = path("out.jpg");
        QString error;
        QVERIFY(!resize(in, out, max, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(out));
        // Hidden files are listed too, so a temporary file with a leading dot would also show up.
        const QStringList left =
            QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, QStringList{"broken.jpg"});
        QCOMPARE(readFile(in), bytes);
    }

    // A file being written is not whole until its last byte is there.
    void wholenessOfAFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        JpegRecipe recipe;
        recipe.width = 400;
        recipe.height = 300;
        recipe.pixel = [](int x, int y) { return QColor((x * 5) % 256, (y * 3) % 256, 90); };
        const QByteArray good = makeJpeg(recipe);
        QTest::newRow("whole") << good << true;
        // Bytes after the end marker do not make a picture incomplete. Their count is given
        // because a zero byte would otherwise end the string.
        QTest::newRow("whole, stray bytes after it") << good + QByteArray("\0\0", 2) << true;
        QTest::newRow("half written") << good.left(good.size() / 2) << false;
        QTest::newRow("all but the end marker") << good.left(good.size() - 2) << false;
        QTest::newRow("header only") << good.left(120) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("text") << QByteArray("not a picture\n") << false;
    }

    void wholenessOfAFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        const QString file = store("landing.jpg", bytes);
        std::string error;
        QCOMPARE(pivra::isWholeJpeg(file.toStdString(), &error), whole);
        // The error text goes hand in hand with the verdict: empty for a whole file, filled in for
        // any other.
        QCOMPARE(error.empty(), whole);
        QCOMPARE(readFile(file), bytes);
    }

    // Files made to exhaust memory or time are refused before the work, whether the picture
    // would be down-scaled or copied, and nothing is left behind.
    void hostileFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("reason");
        JpegRecipe small;
        small.width = 64;
        small.height = 64;
        small.progressive = true;
        // 65,500 x 65,500 progressive: libjpeg would hold 12 GB of coefficients.
        const QByteArray huge = withDeclaredSize(makeJpeg(small), 65500, 65500);
        QTest::newRow("declares 65,500 x 65,500") << huge << 2600 << "megapixels";
        // The limit of 65535 is above both declared edges, so this row takes the copying path,
        // where the same check has to apply.
        QTest::newRow("declares 65,500 x 65,500, fits") << huge << 65535 << "megapixels";
        // 196 MP, under the pixel limit, but 4:4:4 progressive needs 1.2 GB of coefficients.
        small.layout = Layout::YCbCr444;
        // 14,000 x 14,000 pixels with three full-size components at two bytes per coefficient come
        // to about 1.18 GB.
        const QByteArray greedy = withDeclaredSize(makeJpeg(small), 14000, 14000);
        QTest::newRow("needs more than 1 GB") << greedy << 2600 << "memory";
        QTest::newRow("needs more than 1 GB, fits") << greedy << 14000 << "memory";
        JpegRecipe scans;
        scans.width = 256;
        scans.height = 256;
        scans.progressive = true;
        // Repeating the last scan adds work for the decoder without making the picture larger. At
        // 256 x 256 it passes any check of pixels or memory, so only a count of the scans can stop
        // it.
        scans.repeatLastScan = 3000;
        const QByteArray manyScans = makeJpeg(scans);
        QTest::newRow("3,004 scans") << manyScans << 100 << "scans";
        QTest::newRow("3,004 scans, fits") << manyScans << 1000 << "scans";
    }

    void hostileFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, max);
        QFETCH(QString, reason);
        const QString in = store("hostile.jpg", bytes);
        if (reason == "scans") {
            // A valid file: only the number of scans is against it.
            Decoded d;
            QString error;
            QVERIFY2(decodeFile(in, d, &error), qPrintable(error));
        }
        QString error;
        QVERIFY(!resize(in, path("out.jpg"), max, &error));
        // The message has to name the expected reason, so a refusal for some other cause does not
        // pass.
        QVERIFY2(error.contains(reason), qPrintable(error));
        const QStringList left =
            QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, QStringList{"hostile.jpg"});
    }

    // The upload run's converter answers "nothing" for such a file, and the next file is
    // converted as usual.
    void converterAnswersNothingForHostileFiles()
    {
        JpegRecipe scans;
        scans.width = 256;
        scans.height = 256;
        scans.progressive = true;
        scans.repeatLastScan = 3000;
        const QString hostile = store("scans.jpg", makeJpeg(scans));
        const QString next = store("next.jpg", makeJpeg(markedPicture(400, 300)));
        const QString folder = path("uploading");
        const pivra::ImageConverter converter(200, folder);
        QCOMPARE(pivra::test::waitForTask(converter.convertImageInBackground(hostile)),
                 std::nullopt);
        // This holds whether the converter created the folder or not, since listing a missing
        // folder gives an empty list as well.
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // The same converter is used again, which shows that the refused file left nothing behind
        // that blocks the next one.
        const auto copy = pivra::test::waitForTask(converter.convertImageInBackground(next));
        QVERIFY(copy);
        Decoded d;
        QVERIFY(decodeFile(*copy, d));
        QCOMPARE(d.width, 200);
        // cleanup() removes only files, so this subfolder has to be deleted here.
        QDir(folder).removeRecursively();
    }

    // Requests that cannot be carried out are refused without touching any file.
    void impossibleRequestsAreRefused()
    {
        const QByteArray original = makeJpeg(markedPicture(300, 200));
        const QString in = store("in.jpg", original);
        // Input and output are the same file; writing the copy would destroy the original, so the
        // request is refused and the next line checks that the bytes are intact.
        QVERIFY(!resize(in, in, 100));
        QCOMPARE(readFile(in), original);
        QVERIFY(!resize(in, path("out.jpg"), 0));
        QVERIFY(!resize(in, path("out.jpg"), -5));
        QVERIFY(!resize(path("missing.jpg"), path("out.jpg"), 100));
        // The output's folder does not exist, and the scaler reports a failure instead of creating
        // it.
        QVERIFY(!resize(in, path("no-such-folder/out.jpg"), 100));
        const QStringList left =
            QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, QStringList{"in.jpg"});
    }

    // One file converted twice, to two names, gives two complete copies with the same content.
    void twoConversionsOfOneFile()
    {
        const QString in = store("in.jpeg", makeJpeg(markedPicture(600, 400)));
        const QString a = path("3f1c2d7e-0000-4000-8000-000000000001.jpg");
        const QString b = path("3f1c2d7e-0000-4000-8000-000000000002.jpg");
        QVERIFY(resize(in, a, 300));
        QVERIFY(resize(in, b, 300));
        const QByteArray first = readFile(a);
        // Two unreadable files would both come back empty and compare as equal, so the first is
        // checked for content before the comparison.
        QVERIFY(!first.isEmpty());
        // Equal bytes also show that the output depends only on the picture and the limit, not on
        // the name it is written to.
        QCOMPARE(readFile(b), first);
        Decoded d;
        QVERIFY(decodeFile(b, d));
        QCOMPARE(d.width, 300);
    }
};

// A core application without a window system is enough here, since QColor is used only as a plain
// value and nothing is drawn.
QTEST_GUILESS_MAIN(ImagingResizeTest)
#include "ImagingResizeTest.moc"
