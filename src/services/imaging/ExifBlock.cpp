/*
 * Reads the orientation from an EXIF block and patches orientation and pixel size in place. Both
 * public functions check the six-byte prefix, lay a Tiff view over the bytes after it, and must
 * call open() first, because it sets the byte order that later reads and writes depend on. Lookups
 * then run from directory to entry to value, with an empty optional stopping the chain.
 */
#include "services/imaging/ExifBlock.h"

#include <cstring>
#include <optional>

namespace pivra::imaging {

namespace {

constexpr size_t kHeaderSize = 6; // "Exif\0\0"
constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTagExifDirectory = 0x8769;
constexpr uint16_t kTagPixelWidth = 0xA002;
constexpr uint16_t kTagPixelHeight = 0xA003;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr size_t kEntrySize = 12;

// A bounds-checked view of the TIFF structure inside the block.
class Tiff
{
public:
    // Borrows the bytes, which must outlive the view. Offsets count from the TIFF header, not from
    // the start of the EXIF block.
    Tiff(uint8_t *data, size_t size)
        : p_(data)
        , n_(size)
    {}

    bool open()
    {
        if (n_ < 8) {
            return false;
        }
        if (p_[0] == 'I' && p_[1] == 'I') {
            big_ = false;
        } else if (p_[0] == 'M' && p_[1] == 'M') {
            big_ = true;
        } else {
            return false;
        }
        // This also confirms the byte order: 42 read the wrong way round would be 10752.
        return u16(2) == 42;
    }

    std::optional<size_t> firstDirectory() const { return offset(u32(4)); }

    // Offset of the 12-byte entry for `tag` in the directory at `dir`.
    std::optional<size_t> findEntry(size_t dir, uint16_t tag) const
    {
        // The entry count takes two bytes, and the entries follow it. With dir = 8, entry 2 starts
        // at 8 + 2 + 2 * 12 = 34.
        if (dir + 2 > n_) {
            return std::nullopt;
        }
        const size_t count = u16(dir);
        for (size_t i = 0; i < count; ++i) {
            const size_t e = dir + 2 + i * kEntrySize;
            // The count comes from the file, so each entry must fit before it is read. A returned
            // offset therefore has all 12 bytes in range, which scalar() and setScalar() rely on.
            if (e + kEntrySize > n_) {
                return std::nullopt;
            }
            if (u16(e) == tag) {
                return e;
            }
        }
        return std::nullopt;
    }

    // The value of a single SHORT or LONG entry (stored inside the entry itself).
    std::optional<uint32_t> scalar(size_t entry) const
    {
        if (u32(entry + 4) != 1) {
            return std::nullopt;
        }
        // Entry layout: tag at 0, type at 2, count at 4, value at 8. A SHORT fills only the first
        // two value bytes, so big-endian 00 06 00 00 is 6, but would be 393216 if read as a LONG.
        switch (u16(entry + 2)) {
        case kTypeShort:
            return u16(entry + 8);
        case kTypeLong:
            return u32(entry + 8);
        default:
            return std::nullopt;
        }
    }

    bool setScalar(size_t entry, uint32_t value)
    {
        if (u32(entry + 4) != 1) {
            return false;
        }
        switch (u16(entry + 2)) {
        case kTypeShort:
            // Refused rather than truncated: 70000 would be stored as 4464.
            if (value > 0xFFFF) {
                return false;
            }
            put16(entry + 8, static_cast<uint16_t>(value));
            return true;
        case kTypeLong:
            put32(entry + 8, value);
            return true;
        default:
            return false;
        }
    }

    // Accepts offsets past the 8-byte header and inside the data: for 100 bytes, 8 to 99. Whether
    // a directory fits there is left to findEntry().
    std::optional<size_t> offset(uint32_t value) const
    {
        if (value < 8 || value >= n_) {
            return std::nullopt;
        }
        return value;
    }

private:
    uint16_t u16(size_t at) const
    {
        return big_ ? static_cast<uint16_t>(p_[at] << 8 | p_[at + 1])
                    : static_cast<uint16_t>(p_[at + 1] << 8 | p_[at]);
    }
    uint32_t u32(size_t at) const
    {
        const uint32_t a = p_[at], b = p_[at + 1], c = p_[at + 2], d = p_[at + 3];
        return big_ ? (a << 24 | b << 16 | c << 8 | d) : (d << 24 | c << 16 | b << 8 | a);
    }
    void put16(size_t at, uint16_t v)
    {
        // 640 is 0x0280: written as 02 80 in big-endian order and 80 02 in little-endian.
        p_[at + (big_ ? 0 : 1)] = static_cast<uint8_t>(v >> 8);
        p_[at + (big_ ? 1 : 0)] = static_cast<uint8_t>(v);
    }
    void put32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            const int byte = big_ ? 3 - i : i;
            p_[at + i] = static_cast<uint8_t>(v >> (8 * byte));
        }
    }

    uint8_t *p_;
    size_t n_;
    bool big_ = false;
};

} // namespace

bool isExifBlock(const uint8_t *data, size_t size)
{
    // The size test comes first so a short or empty block is never read. The explicit length makes
    // the two zero bytes count.
    return size >= kHeaderSize && std::memcmp(data, "Exif\0\0", kHeaderSize) == 0;
}

int exifOrientation(const uint8_t *data, size_t size)
{
    if (!isExifBlock(data, size)) {
        return 1;
    }
    // The reader never writes; the cast only lets both functions share the view.
    Tiff tiff(const_cast<uint8_t *>(data) + kHeaderSize, size - kHeaderSize);
    if (!tiff.open()) {
        return 1;
    }
    const auto dir = tiff.firstDirectory();
    const auto entry = dir ? tiff.findEntry(*dir, kTagOrientation) : std::nullopt;
    const auto value = entry ? tiff.scalar(*entry) : std::nullopt;
    // Callers can use the result directly as one of the eight orientations; 1 means no turning.
    if (!value || *value < 1 || *value > 8) {
        return 1;
    }
    return static_cast<int>(*value);
}

// Each false return comes before the first write, which is what leaves a rejected block untouched.
bool patchExifBlock(std::vector<uint8_t> &block, int width, int height)
{
    if (!isExifBlock(block.data(), block.size())) {
        return false;
    }
    Tiff tiff(block.data() + kHeaderSize, block.size() - kHeaderSize);
    if (!tiff.open()) {
        return false;
    }
    const auto dir = tiff.firstDirectory();
    if (!dir) {
        return false;
    }
    if (const auto entry = tiff.findEntry(*dir, kTagOrientation)) {
        tiff.setScalar(*entry, 1);
    }
    // This entry's value is the offset of a second directory, where the pixel dimensions are
    // looked up. If any step fails, the dimensions are skipped and the result is still true.
    const auto exifPointer = tiff.findEntry(*dir, kTagExifDirectory);
    const auto exifValue = exifPointer ? tiff.scalar(*exifPointer) : std::nullopt;
    const auto exifDir = exifValue ? tiff.offset(*exifValue) : std::nullopt;
    if (exifDir) {
        if (const auto e = tiff.findEntry(*exifDir, kTagPixelWidth)) {
            tiff.setScalar(*e, static_cast<uint32_t>(width));
        }
        if (const auto e = tiff.findEntry(*exifDir, kTagPixelHeight)) {
            tiff.setScalar(*e, static_cast<uint32_t>(height));
        }
    }
    return true;
}

} // namespace pivra::imaging
