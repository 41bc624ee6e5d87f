/*
 * Builds small JPEG files in memory from a recipe and decodes files back into samples and header
 * facts, so that one side can be checked against the other. Encoding draws pixels through the
 * recipe's callback, writes metadata segments between the start of compression and the first row,
 * and may then splice extra scans into the finished bytes. Decoding collects markers and sampling
 * from the header before it reads pixels. Both directions leave libjpeg on an error through a long
 * jump back into the calling function.
 */
#include "JpegFixtures.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace fixtures {

namespace {

// The libjpeg manager must stay the first member: onError casts the library's pointer to it back
// to the whole struct.
struct Error
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires error_exit not to return, so this jumps to the caller's setjmp. The text is
// formatted first, into storage that belongs to the caller's frame and survives the jump.
void onError(j_common_ptr c)
{
    auto *e = reinterpret_cast<Error *>(c->err);
    (*c->err->format_message)(c, e->message);
    std::longjmp(e->jump, 1);
}

// Negative levels are libjpeg's warnings about corrupt data and become failures here; trace
// messages at zero and above are dropped.
void onMessage(j_common_ptr c, int level)
{
    if (level < 0) {
        onError(c); // the tests want clean files only
    }
}

void put16(QByteArray &b, int at, int v, bool big)
{
    b[at + (big ? 0 : 1)] = char((v >> 8) & 0xFF);
    b[at + (big ? 1 : 0)] = char(v & 0xFF);
}

void put32(QByteArray &b, int at, quint32 v, bool big)
{
    // The shift picks the byte for each position: at i = 0 it is 24 for big endian and 0 for
    // little endian.
    for (int i = 0; i < 4; ++i) {
        b[at + i] = char((v >> (8 * (big ? 3 - i : i))) & 0xFF);
    }
}

int get16(const QByteArray &b, int at, bool big)
{
    const auto u = [&](int i) {
        // Going through quint8 stops bytes of 0x80 and above from being sign-extended and spoiling
        // the OR.
        return int(quint8(b[at + i]));
    };
    return big ? (u(0) << 8 | u(1)) : (u(1) << 8 | u(0));
}

quint32 get32(const QByteArray &b, int at, bool big)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) {
        v |= quint32(quint8(b[at + i])) << (8 * (big ? 3 - i : i));
    }
    return v;
}

} // namespace

// Lays out the TIFF block by computing offsets first, all counted from the TIFF header and not
// from the Exif prefix. With dimensions, the Exif IFD starts at 8 + 2 + 36 + 4 = 50 and the string
// at 50 + 30 = 80; without them the string starts at 38.
QByteArray exifPayload(const ExifRecipe &exif)
{
    const bool big = exif.bigEndian;
    const bool dims = exif.pixelWidth > 0;
    const QByteArray make = "Test Camera";
    // TIFF header, IFD0 (3 entries), Exif IFD (2 entries), then the Make string.
    const int ifd0 = 8;
    const int ifd0Entries = dims ? 3 : 2;
    const int exifIfd = ifd0 + 2 + ifd0Entries * 12 + 4;
    const int strings = exifIfd + (dims ? 2 + 2 * 12 + 4 : 0);
    // The zero fill also supplies the string's terminator and the next-IFD offsets, which are
    // never written explicitly.
    QByteArray t(strings + make.size() + 1, '\0');
    t[0] = t[1] = big ? 'M' : 'I';
    put16(t, 2, 42, big);
    put32(t, 4, ifd0, big);
    auto entry = [&](int dir, int i, int tag, int type, quint32 count, quint32 value) {
        const int e = dir + 2 + i * 12;
        put16(t, e, tag, big);
        put16(t, e + 2, type, big);
        put32(t, e + 4, count, big);
        // A single SHORT sits in the first two bytes of the four-byte value field. Big-endian
        // orientation 6 must be 00 06 00 00, whereas put32 would give 00 00 00 06.
        if (type == 3 && count == 1) {
            put16(t, e + 8, int(value), big);
        } else {
            put32(t, e + 8, value, big);
        }
    };
    put16(t, ifd0, ifd0Entries, big);
    entry(ifd0, 0, 0x010F, 2, quint32(make.size() + 1), quint32(strings));
    entry(ifd0, 1, 0x0112, 3, 1, quint32(exif.orientation));
    if (dims) {
        entry(ifd0, 2, 0x8769, 4, 1, quint32(exifIfd));
        put16(t, exifIfd, 2, big);
        entry(exifIfd, 0, 0xA002, 4, 1, quint32(exif.pixelWidth));  // LONG
        entry(exifIfd, 1, 0xA003, 3, 1, quint32(exif.pixelHeight)); // SHORT
    }
    t.replace(strings, make.size(), make);
    return QByteArray("Exif\0\0", 6) + t;
}

// Reads back only IFD0 and falls back to 1, the normal orientation, when the prefix or the tag is
// absent.
int exifOrientationOf(const QByteArray &app1)
{
    if (!app1.startsWith(QByteArray("Exif\0\0", 6))) {
        return 1;
    }
    const QByteArray t = app1.mid(6);
    const bool big = t.startsWith("MM");
    const int dir = int(get32(t, 4, big));
    const int count = get16(t, dir, big);
    for (int i = 0; i < count; ++i) {
        const int e = dir + 2 + i * 12;
        if (get16(t, e, big) == 0x0112) {
            return get16(t, e + 8, big);
        }
    }
    return 1;
}

QByteArray makeJpeg(const JpegRecipe &recipe)
{
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct c;
    Error err;
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    // Reached a second time, with a nonzero result, when onError jumps; the caller then gets an
    // empty array.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        free(buffer);
        return {};
    }
    jpeg_create_compress(&c);
    // libjpeg allocates the output with malloc and settles pointer and size when compression
    // finishes, so the bytes are copied only after that and the buffer is released with free.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(recipe.width);
    c.image_height = JDIMENSION(recipe.height);
    int channels = 3;
    switch (recipe.layout) {
    case Layout::Gray:
        c.in_color_space = JCS_GRAYSCALE;
        channels = 1;
        break;
    case Layout::Cmyk:
        c.in_color_space = JCS_CMYK;
        channels = 4;
        break;
    default:
        c.in_color_space = JCS_RGB;
        break;
    }
    c.input_components = channels;
    // Derives the stored colour space and sampling from in_color_space, so that must be set before
    // and overrides must come after. Layouts without a case below keep these defaults, which for
    // RGB input means YCbCr with 2x2 luma sampling.
    jpeg_set_defaults(&c);
    switch (recipe.layout) {
    case Layout::YCbCr422:
        c.comp_info[0].h_samp_factor = 2;
        c.comp_info[0].v_samp_factor = 1;
        break;
    case Layout::YCbCr444:
        c.comp_info[0].h_samp_factor = 1;
        c.comp_info[0].v_samp_factor = 1;
        break;
    case Layout::Rgb:
        jpeg_set_colorspace(&c, JCS_RGB);
        break;
    case Layout::Cmyk:
        jpeg_set_colorspace(&c, JCS_YCCK);
        break;
    default:
        break;
    }
    jpeg_set_quality(&c, recipe.quality, TRUE);
    std::vector<jpeg_scan_info> script;
    // Builds one DC scan shared by the components, then one AC scan per component: four scans for
    // three components. The zeroed Ah and Al send coefficients at full precision, so the last scan
    // is a complete AC pass and not a refinement of earlier bits.
    if (recipe.progressive && recipe.repeatLastScan > 0) {
        jpeg_scan_info dc{};
        dc.comps_in_scan = c.num_components;
        for (int i = 0; i < c.num_components; ++i) {
            dc.component_index[i] = i;
        }
        script.push_back(dc);
        for (int i = 0; i < c.num_components; ++i) {
            jpeg_scan_info ac{};
            ac.comps_in_scan = 1;
            ac.component_index[0] = i;
            ac.Ss = 1;
            ac.Se = 63;
            script.push_back(ac);
        }
        jpeg_simple_progression(&c); // sets the progressive mode; the script replaces its scans
        // libjpeg keeps this pointer, so the vector must not grow from here on and must outlive
        // the compression.
        c.scan_info = script.data();
        c.num_scans = int(script.size());
    } else if (recipe.progressive) {
        jpeg_simple_progression(&c);
    }
    // Without the JFIF segment, the Exif segment directly follows SOI in gray and YCbCr files, and
    // decodeFile reports 0xE1 as first marker.
    if (recipe.exif) {
        c.write_JFIF_header = FALSE;
    }
    jpeg_start_compress(&c, TRUE);
    if (recipe.exif) {
        const QByteArray e = exifPayload(*recipe.exif);
        jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(e.constData()),
                          unsigned(e.size()));
    }
    // Chunks go out in list order exactly as given; no ICC header or sequence number is added.
    for (const QByteArray &chunk : recipe.iccChunks) {
        jpeg_write_marker(&c, JPEG_APP0 + 2, reinterpret_cast<const JOCTET *>(chunk.constData()),
                          unsigned(chunk.size()));
    }
    std::vector<JSAMPLE> row(size_t(recipe.width) * channels);
    for (int y = 0; y < recipe.height; ++y) {
        for (int x = 0; x < recipe.width; ++x) {
            const QColor colour = recipe.pixel(x, y);
            JSAMPLE *p = &row[size_t(x) * channels];
            if (channels == 1) {
                p[0] = JSAMPLE(colour.red());
            } else if (channels == 3) {
                p[0] = JSAMPLE(colour.red());
                p[1] = JSAMPLE(colour.green());
                p[2] = JSAMPLE(colour.blue());
            } else {
                // Plain complement with no black: red 200 is stored as 55, and Decoded::at turns
                // 55 back into 200.
                p[0] = JSAMPLE(255 - colour.red());
                p[1] = JSAMPLE(255 - colour.green());
                p[2] = JSAMPLE(255 - colour.blue());
                p[3] = 0;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    free(buffer);
    if (recipe.repeatLastScan > 0) {
        // The last scan runs from its SOS marker to the EOI marker at the end of the file.
        const qsizetype last = out.lastIndexOf(QByteArray("\xFF\xDA", 2));
        // Leaves out the two EOI bytes. With 1000 bytes and the last SOS at 900, the scan is 98
        // bytes, and three copies inserted at 998 give 1294. The Huffman tables ahead of that SOS
        // stay in force for the copies.
        const QByteArray scan = out.mid(last, out.size() - 2 - last);
        out.insert(out.size() - 2, scan.repeated(recipe.repeatLastScan));
    }
    return out;
}

// Changes only the declared dimensions in its own copy; the compressed data still describes the
// original size.
QByteArray withDeclaredSize(QByteArray jpeg, int width, int height)
{
    // Walk the marker segments up to the frame header (SOF0..SOF15 except DHT, JPG, DAC).
    qsizetype at = 2;
    while (at + 9 < jpeg.size() && quint8(jpeg[at]) == 0xFF) {
        const int marker = quint8(jpeg[at + 1]);
        const int length = quint8(jpeg[at + 2]) << 8 | quint8(jpeg[at + 3]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            // Precision occupies offset 4, after marker and length, and height comes before width,
            // both big endian.
            jpeg[at + 5] = char(height >> 8);
            jpeg[at + 6] = char(height & 0xFF);
            jpeg[at + 7] = char(width >> 8);
            jpeg[at + 8] = char(width & 0xFF);
            return jpeg;
        }
        // The length field counts itself but not the two marker bytes.
        at += 2 + length;
    }
    qFatal("no frame header in the fixture");
}

QColor Decoded::at(int x, int y) const
{
    // Samples are packed by row without padding: at width 10 with three components, pixel (3, 2)
    // starts at (20 + 3) * 3 = 69.
    const auto *p = reinterpret_cast<const quint8 *>(samples.constData()) +
                    (qsizetype(y) * width + x) * components;
    switch (components) {
    case 1:
        return QColor(p[0], p[0], p[0]);
    case 4:
        return QColor(255 - p[0], 255 - p[1], 255 - p[2]);
    default:
        return QColor(p[0], p[1], p[2]);
    }
}

// Returns false with a message if error is non-null. A failed open leaves out untouched, while a
// decoding failure can leave it partly filled.
bool decodeFile(const QString &path, Decoded &out, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = "cannot open " + path;
        }
        return false;
    }
    const QByteArray bytes = file.readAll();
    out = Decoded{};
    if (bytes.size() > 4 && quint8(bytes[2]) == 0xFF) {
        out.firstMarker = quint8(bytes[3]);
    }
    jpeg_decompress_struct d;
    Error err;
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    if (setjmp(err.jump)) {
        if (error) {
            *error = QString::fromLatin1(err.message);
        }
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    // Must precede jpeg_read_header, because markers are otherwise skipped; the limit of 0xFFFF
    // keeps whole payloads.
    jpeg_save_markers(&d, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&d, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&d, TRUE);
    out.progressive = d.progressive_mode;
    for (int i = 0; i < d.num_components; ++i) {
        out.sampling.append({d.comp_info[i].h_samp_factor, d.comp_info[i].v_samp_factor});
    }
    // Payloads of the same marker are joined in file order, so several APP2 segments end up as one
    // array. They are copied because the library frees its list on destroy.
    for (jpeg_saved_marker_ptr m = d.marker_list; m; m = m->next) {
        const QByteArray payload(reinterpret_cast<const char *>(m->data),
                                 qsizetype(m->data_length));
        (m->marker == JPEG_APP0 + 1 ? out.app1 : out.app2).append(payload);
    }
    // libjpeg converts YCCK to CMYK but not to RGB, so four-component files stay CMYK and
    // Decoded::at does the rest.
    if (d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK) {
        d.out_color_space = JCS_CMYK;
    } else if (d.jpeg_color_space == JCS_GRAYSCALE) {
        d.out_color_space = JCS_GRAYSCALE;
    } else {
        d.out_color_space = JCS_RGB;
    }
    jpeg_start_decompress(&d);
    out.width = int(d.output_width);
    out.height = int(d.output_height);
    out.components = d.output_components;
    out.samples.resize(qsizetype(out.width) * out.height * out.components);
    // Each read advances output_scanline, which also selects the destination row in the presized
    // array. All rows must be read before jpeg_finish_decompress, which otherwise raises an error.
    while (d.output_scanline < d.output_height) {
        JSAMPROW r = reinterpret_cast<JSAMPROW>(out.samples.data()) +
                     qsizetype(d.output_scanline) * out.width * out.components;
        jpeg_read_scanlines(&d, &r, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return true;
}

} // namespace fixtures
