#pragma once

// The ratio dialog's settings as one big-endian record, kept as the 'RATI' preference record and in settings
// files of type 'RATI'. It is always written as version 3 (74 bytes); versions 2 (72 bytes, no modulation choice),
// 1 (54 bytes: one-byte thresholds, hard limits at 24 and 32, threshold limits at 46) and 0 (48 bytes: no
// threshold limits and no dialog items) are still read. Records come from outside: each version is decoded by its
// own layout at its own exact length, and its values must be usable.

#include "toolbox/base/MacTypes.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <array>
#include <cstddef>

enum : size_t { kRatioRecordLength = 74, kRatioRecordV2Length = 72, kRatioRecordV1Length = 54, kRatioRecordV0Length = 48 };
enum : OSType { kRatioRecordType = 'RATI', kRatioFileCreator = 'KDVA' };

// The ratio range, mapping, thresholds and limits.
struct TRatioSettings {
    double minRatio = 0.1;
    double maxRatio = 3.0;
    UInt16 mappingType = 0;
    UInt16 threshold1 = 0;
    UInt16 threshold2 = 0;
    double hardMin = 0.01;
    double hardMax = 10.0;
    // Low and high end of threshold 1, then of threshold 2.
    std::array<UInt16, 4> thresholdLimits { 0, 255, 0, 255 };
};

// What the dialog's items showed: the preview scale, colour table and sort pop-ups, the lists' last selected cells
// and the modulation choice.
struct TRatioItems {
    SInt16 scalePopup = 1;
    SInt16 colourPopup = 1;
    SInt16 sort1Popup = 1;
    SInt16 sort2Popup = 1;
    Point cell1 { -1, -1 };
    Point cell2 { -1, -1 };
    SInt16 modulation = 1;
};

struct TRatioRecord {
    SInt32 version = 3;
    TRatioSettings settings;
    TRatioItems items;
    // Versions 2 and 3 carry the items; only version 3 the modulation choice.
    bool hasItems = false;
    bool hasModulation = false;
};

std::array<UInt8, kRatioRecordLength> EncodeRatioRecord(const TRatioSettings& settings, const TRatioItems& items);
// False, leaving record as it was, when the length is not that of the record's version or the values cannot be
// used (see RatioSettingsUsable).
bool DecodeRatioRecord(const UInt8* bytes, size_t length, TRatioRecord& record);
// Finite ratio ends with 0 < minimum < maximum, finite hard limits with lower < upper, and each threshold's low
// limit below its high limit.
bool RatioSettingsUsable(const TRatioSettings& settings);
