#pragma once

// The FRET dialog's output ranges, one per method, as one big-endian record of 136 bytes kept as a 'FreT'
// preference record: version 1, the entry count 4, then per method its lower and upper limit and the minimum and
// maximum shown, as doubles. A record of another length, version or count, or with a value that is not finite, is
// refused whole.

#include "toolbox/base/MacTypes.h"

#include <array>
#include <cstddef>

enum : size_t { kFRETRangeRecordLength = 136, kFRETMethodCount = 4 };

struct COutputRangeCalibration {
    double lowerLimit = 0.0;
    double upperLimit = 1.0;
    double minimum = 0.0;
    double maximum = 1.0;
};

using TFRETRanges = std::array<COutputRangeCalibration, kFRETMethodCount>;

std::array<UInt8, kFRETRangeRecordLength> EncodeFRETRanges(const TFRETRanges& ranges);
// False, leaving ranges as they were, for a record that cannot be used.
bool DecodeFRETRanges(const UInt8* bytes, size_t length, TFRETRanges& ranges);
