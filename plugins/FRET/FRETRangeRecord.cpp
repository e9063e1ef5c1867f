/*
 * Packs the output ranges of the four methods into a fixed big-endian record and reads them back.
 * Both directions walk the same layout, an 8-byte header and then one entry per method, so a
 * change to one has to be made in the other.
 */
#include "FRETRangeRecord.h"

#include "FRETRecordBytes.h"

#include <cmath>

using fret_record::LoadDouble;
using fret_record::StoreDouble;

namespace {

// Four doubles of 8 bytes. With the header this gives 8 + 4 * 32 = 136, the record length.
constexpr size_t kEntryLength = 32;

} // namespace

std::array<UInt8, kFRETRangeRecordLength> EncodeFRETRanges(const TFRETRanges& ranges)
{
    std::array<UInt8, kFRETRangeRecordLength> bytes {};
    toolbox::StoreBE32(&bytes[0], 1);
    toolbox::StoreBE32(&bytes[4], kFRETMethodCount);
    for (size_t n = 0; n < ranges.size(); ++n) {
        // Entry 2, for example, starts at 8 + 2 * 32 = 72.
        UInt8* entry = &bytes[8 + n * kEntryLength];
        StoreDouble(entry, ranges[n].lowerLimit);
        StoreDouble(entry + 8, ranges[n].upperLimit);
        StoreDouble(entry + 16, ranges[n].minimum);
        StoreDouble(entry + 24, ranges[n].maximum);
    }
    return bytes;
}

bool DecodeFRETRanges(const UInt8* bytes, size_t length, TFRETRanges& ranges)
{
    if (!bytes || length != kFRETRangeRecordLength || toolbox::LoadBE32(bytes) != 1
        || toolbox::LoadBE32(bytes + 4) != kFRETMethodCount)
        return false;
    // Filled aside, so that a bad number in the last entry still leaves the caller's ranges
    // untouched.
    TFRETRanges read;
    for (size_t n = 0; n < read.size(); ++n) {
        const UInt8* entry = bytes + 8 + n * kEntryLength;
        read[n] = { LoadDouble(entry), LoadDouble(entry + 8), LoadDouble(entry + 16), LoadDouble(entry + 24) };
        for (double value : { read[n].lowerLimit, read[n].upperLimit, read[n].minimum, read[n].maximum }) {
            if (!std::isfinite(value))
                return false;
        }
    }
    ranges = read;
    return true;
}
