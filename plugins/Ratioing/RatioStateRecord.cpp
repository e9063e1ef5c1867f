/*
 * Packs the ratio settings and the dialog items into fixed big-endian offsets and reads the
 * current and older layouts back. On decoding, the byte length picks the layout, the stored
 * version number must agree with it, and the values must pass RatioSettingsUsable before the
 * caller's record is touched. Encoding checks nothing, so unusable settings can be written but are
 * refused when read. The encoder and the load helpers each spell out the offsets, so a change to
 * one needs the same change in the other.
 */
#include "RatioStateRecord.h"

#include "toolbox/base/BigEndian.h"

#include <bit>
#include <cmath>

namespace {

using toolbox::LoadBE16;
using toolbox::LoadBE32;
using toolbox::LoadSignedBE16;
using toolbox::StoreBE16;
using toolbox::StoreBE32;

double LoadDouble(const UInt8* at)
{
    // The high word is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    return std::bit_cast<double>((UInt64(LoadBE32(at)) << 32) | LoadBE32(at + 4));
}

void StoreDouble(UInt8* at, double value)
{
    const UInt64 bits = std::bit_cast<UInt64>(value);
    StoreBE32(at, UInt32(bits >> 32));
    StoreBE32(at + 4, UInt32(bits));
}

// Offsets 4-41 as versions 0, 2 and 3 hold them.
void LoadRange(const UInt8* bytes, TRatioSettings& settings)
{
    settings.minRatio = LoadDouble(bytes + 4);
    settings.maxRatio = LoadDouble(bytes + 12);
    settings.mappingType = LoadBE16(bytes + 20);
    settings.threshold1 = LoadBE16(bytes + 22);
    settings.threshold2 = LoadBE16(bytes + 24);
    settings.hardMin = LoadDouble(bytes + 26);
    settings.hardMax = LoadDouble(bytes + 34);
}

void LoadLimits(const UInt8* at, TRatioSettings& settings)
{
    for (size_t n = 0; n < settings.thresholdLimits.size(); ++n)
        settings.thresholdLimits[n] = LoadBE16(at + 2 * n);
}

Point LoadCell(const UInt8* at)
{
    return Point { LoadSignedBE16(at), LoadSignedBE16(at + 2) };
}

void LoadItems(const UInt8* bytes, TRatioItems& items)
{
    items.scalePopup = LoadSignedBE16(bytes + 56);
    items.colourPopup = LoadSignedBE16(bytes + 58);
    items.sort1Popup = LoadSignedBE16(bytes + 60);
    items.sort2Popup = LoadSignedBE16(bytes + 62);
    items.cell1 = LoadCell(bytes + 64);
    items.cell2 = LoadCell(bytes + 68);
}

// The version a record of that length must carry; -1 for no such length. Version 0 stands for any version that
// is not 1 to 3.
SInt32 VersionOfLength(size_t length)
{
    switch (length) {
    case kRatioRecordLength:
        return 3;
    case kRatioRecordV2Length:
        return 2;
    case kRatioRecordV1Length:
        return 1;
    case kRatioRecordV0Length:
        return 0;
    default:
        return -1;
    }
}

} // namespace

std::array<UInt8, kRatioRecordLength> EncodeRatioRecord(const TRatioSettings& settings, const TRatioItems& items)
{
    // The buffer starts as zeros, so bytes 43 to 47, which nothing below stores, always come out
    // the same.
    std::array<UInt8, kRatioRecordLength> bytes {};
    UInt8* p = bytes.data();
    StoreBE32(p, 3);
    StoreDouble(p + 4, settings.minRatio);
    StoreDouble(p + 12, settings.maxRatio);
    StoreBE16(p + 20, settings.mappingType);
    StoreBE16(p + 22, settings.threshold1);
    StoreBE16(p + 24, settings.threshold2);
    StoreDouble(p + 26, settings.hardMin);
    StoreDouble(p + 34, settings.hardMax);
    p[42] = 1;
    for (size_t n = 0; n < settings.thresholdLimits.size(); ++n)
        StoreBE16(p + 48 + 2 * n, settings.thresholdLimits[n]);
    StoreBE16(p + 56, UInt16(items.scalePopup));
    StoreBE16(p + 58, UInt16(items.colourPopup));
    StoreBE16(p + 60, UInt16(items.sort1Popup));
    StoreBE16(p + 62, UInt16(items.sort2Popup));
    StoreBE16(p + 64, UInt16(items.cell1.v));
    StoreBE16(p + 66, UInt16(items.cell1.h));
    StoreBE16(p + 68, UInt16(items.cell2.v));
    StoreBE16(p + 70, UInt16(items.cell2.h));
    StoreBE16(p + 72, UInt16(items.modulation));
    return bytes;
}

bool DecodeRatioRecord(const UInt8* bytes, size_t length, TRatioRecord& record)
{
    const SInt32 expected = VersionOfLength(length);
    if (!bytes || expected < 0)
        return false;
    // Read only after the length matched a layout; the shortest has 48 bytes, so these four exist.
    const SInt32 version = SInt32(LoadBE32(bytes));
    const bool numbered = version >= 1 && version <= 3;
    // A 72-byte record must say 2. A 48-byte record may say 0, 7 or -1 but not 1, 2 or 3, since
    // those numbers belong to other lengths.
    if (expected > 0 ? version != expected : numbered)
        return false;
    // Fields that the layout lacks keep their defaults: a version 0 record ends up with threshold
    // limits 0 to 255 and modulation 1.
    TRatioRecord decoded;
    decoded.version = version;
    TRatioSettings& settings = decoded.settings;
    if (expected == 1) {
        settings.minRatio = LoadDouble(bytes + 4);
        settings.maxRatio = LoadDouble(bytes + 12);
        settings.mappingType = LoadBE16(bytes + 20);
        // One byte per threshold makes what follows start two bytes earlier than in the other
        // layouts: the hard minimum is at 24, not 26.
        settings.threshold1 = bytes[22];
        settings.threshold2 = bytes[23];
        settings.hardMin = LoadDouble(bytes + 24);
        settings.hardMax = LoadDouble(bytes + 32);
        LoadLimits(bytes + 46, settings);
    } else {
        LoadRange(bytes, settings);
        if (expected > 0)
            LoadLimits(bytes + 48, settings);
    }
    if (!RatioSettingsUsable(settings))
        return false;
    if (expected >= 2) {
        LoadItems(bytes, decoded.items);
        decoded.hasItems = true;
    }
    if (expected == 3) {
        decoded.items.modulation = LoadSignedBE16(bytes + 72);
        decoded.hasModulation = true;
    }
    record = decoded;
    return true;
}

bool RatioSettingsUsable(const TRatioSettings& s)
{
    // The finite tests are needed besides the comparisons: an infinite maximum would pass minRatio
    // < maxRatio. The strict signs also refuse equal ends, which would leave a range of zero
    // width.
    return std::isfinite(s.minRatio) && std::isfinite(s.maxRatio) && s.minRatio > 0.0 && s.minRatio < s.maxRatio
        && std::isfinite(s.hardMin) && std::isfinite(s.hardMax) && s.hardMin < s.hardMax
        && s.thresholdLimits[0] < s.thresholdLimits[1] && s.thresholdLimits[2] < s.thresholdLimits[3];
}
