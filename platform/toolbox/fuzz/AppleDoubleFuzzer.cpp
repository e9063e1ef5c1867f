// Feeds arbitrary bytes to the AppleDouble companion parser. Whatever it accepts holds no more than the
// bytes it came from, and writes back as a companion that parses again to the same bytes.

#include "toolbox/storage/AppleDouble.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    toolbox::AppleDouble record;
    if (!record.Parse(std::vector<UInt8>(data, data + size)))
        return 0;
    std::vector<UInt8> first = record.Serialize();
    // At most the input's entry table and bytes, plus the two entries and the Finder information always written.
    if (first.size() > 2 * size + 2 * 12 + toolbox::AppleDouble::kFinderInfoSize)
        std::abort();
    toolbox::AppleDouble again;
    if (!again.Parse(first) || again.Serialize() != first)
        std::abort();
    return 0;
}
