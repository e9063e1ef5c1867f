/*
 * Packs the settings into a fixed-size big-endian record and reads them back; both directions
 * share one layout, so a change to either must be mirrored in the other.
 */
#include "CProjectionSettings.h"

#include "toolbox/base/BigEndian.h"

#include <bit>

namespace {

// The spacing fills bytes 28 ... 35, leaving a gap before 40; the windows follow three one-byte
// flags, hence the odd offset.
constexpr long kSpacingAt = 28, kQualityAt = 40, kFlagsAt = 44, kWindowsAt = 47;

} // namespace

std::vector<UInt8> CProjectionSettings::EncodeRecord() const
{
    // Zero filling fixes the bytes no field covers: 36 ... 39 and 71 ... 86.
    std::vector<UInt8> bytes(kRecordSize, 0);
    UInt8* at = bytes.data();
    for (int i = 0; i < 3; ++i) {
        toolbox::StoreBE32(at + 4 * i, UInt32(start[i]));
        toolbox::StoreBE32(at + 12 + 4 * i, UInt32(increment[i]));
    }
    toolbox::StoreBE32(at + 24, UInt32(frames));
    toolbox::StoreBE64(at + kSpacingAt, std::bit_cast<UInt64>(spacing));
    toolbox::StoreBE32(at + kQualityAt, UInt32(quality));
    at[kFlagsAt] = fillGaps;
    at[kFlagsAt + 1] = stereo;
    at[kFlagsAt + 2] = depthCue;
    for (int i = 0; i < 6; ++i)
        toolbox::StoreBE32(at + kWindowsAt + 4 * i, UInt32(windows[i]));
    return bytes;
}

bool CProjectionSettings::DecodeRecord(const UInt8* bytes, long size)
{
    // Tested before the first assignment, so a refused record changes nothing.
    if (!bytes || size != kRecordSize)
        return false;
    for (int i = 0; i < 3; ++i) {
        start[i] = toolbox::LoadSignedBE32(bytes + 4 * i);
        increment[i] = toolbox::LoadSignedBE32(bytes + 12 + 4 * i);
    }
    frames = toolbox::LoadSignedBE32(bytes + 24);
    spacing = std::bit_cast<double>(toolbox::LoadBE64(bytes + kSpacingAt));
    quality = toolbox::LoadSignedBE32(bytes + kQualityAt);
    // Any nonzero byte reads as true, though encoding writes 1.
    fillGaps = bytes[kFlagsAt] != 0;
    stereo = bytes[kFlagsAt + 1] != 0;
    depthCue = bytes[kFlagsAt + 2] != 0;
    for (int i = 0; i < 6; ++i)
        windows[i] = toolbox::LoadSignedBE32(bytes + kWindowsAt + 4 * i);
    return true;
}
