// The EXIF reader and patcher on any APP1 payload: the orientation read is always 1..8, the
// patch never changes the block's size, leaves a block it refuses as it was, and leaves a block
// it patched reading as upright.

#include "FuzzTarget.h"

#include "services/imaging/ExifBlock.h"

#include <vector>

using namespace pivra::imaging;

PIVRA_FUZZ_TARGET(exif_block)
{
    const int orientation = exifOrientation(data, size);
    PIVRA_FUZZ_CHECK(orientation >= 1 && orientation <= 8);
    const std::vector<uint8_t> original(data, data + size);
    std::vector<uint8_t> block = original;
    const bool patched = patchExifBlock(block, 1733, 2600);
    PIVRA_FUZZ_CHECK(block.size() == original.size());
    if (patched) {
        PIVRA_FUZZ_CHECK(isExifBlock(block.data(), block.size()));
        PIVRA_FUZZ_CHECK(exifOrientation(block.data(), block.size()) == 1);
    } else {
        PIVRA_FUZZ_CHECK(block == original);
    }
}
