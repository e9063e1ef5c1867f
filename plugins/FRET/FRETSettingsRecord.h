#pragma once

// The FRET settings as one big-endian record of 56 bytes, kept as a 'FreT' preference record: version 1, the two
// bleed-throughs, the three thresholds, the output range, then one byte each for the method, the intensity-modulated
// layer option, the acquisition order and the logarithmic flag, and the colour-table index. Records come from
// outside: one of another length or version, with a value that is not finite, or with a modulated layer option
// that names a separator of its menu, is refused whole.

#include "toolbox/base/MacTypes.h"

#include <array>
#include <cstddef>

enum : size_t { kFRETSettingsRecordLength = 56 };
enum : OSType { kFRETRecordType = 'FreT' };

// The settings as the record holds them; the thresholds are read unsigned and clamped by whoever restores them.
struct TFRETSettings {
    UInt32 acquisitionOrder = 1;
    double bleedthroughA = 1.0; // factor of the acceptor intensity
    double bleedthroughB = 1.0; // factor of the donor intensity
    UInt32 donorThreshold = 0;
    UInt32 acceptorThreshold = 0;
    UInt32 fretThreshold = 0;
    double minNetOutput = 0.0;
    double maxNetOutput = 1.0;
    UInt32 method = 1;
    bool logarithmic = false;
    UInt32 imrLayer = 1;
    UInt32 clutIndex = 0;
};

std::array<UInt8, kFRETSettingsRecordLength> EncodeFRETSettings(const TFRETSettings& settings);
// False, leaving settings as they were, for a record that cannot be used.
bool DecodeFRETSettings(const UInt8* bytes, size_t length, TFRETSettings& settings);
