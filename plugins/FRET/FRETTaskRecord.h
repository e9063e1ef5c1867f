#pragma once

// The settings of the FRET task as the automation runner keeps them: 28 big-endian bytes of version 1, the method,
// the logarithmic flag, the colour-table index, the intensity-modulated layer option, whether the FRET dialog's
// saved settings are used instead, and the layer order. A record of another length or version is not read.

#include "toolbox/base/MacTypes.h"

#include <array>
#include <cstddef>

enum : size_t { kFRETTaskRecordLength = 28 };

struct TFRETTaskRecord {
    UInt32 method = 1;
    bool logarithmic = false;
    UInt32 clutIndex = 0;
    UInt32 imrLayer = 1;
    bool useDialogSettings = true;
    UInt32 layerOrder = 1;
};

std::array<UInt8, kFRETTaskRecordLength> EncodeFRETTaskRecord(const TFRETTaskRecord& record);
// False, leaving record as it was, for bytes of another length or version.
bool DecodeFRETTaskRecord(const UInt8* bytes, size_t length, TFRETTaskRecord& record);
