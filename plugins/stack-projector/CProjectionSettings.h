#pragma once

// The projection dialog's settings as its preference record '3DPP' holds them: 87 bytes, big-endian. Angles,
// counts and window bounds are whole numbers; the spacing is an IEEE double.

#include "toolbox/base/MacTypes.h"

#include <vector>

class CProjectionSettings {
public:
    static constexpr long kRecordSize = 87;

    std::vector<UInt8> EncodeRecord() const;
    // False, and the settings left as they were, for a record of another size.
    bool DecodeRecord(const UInt8* bytes, long size);

    SInt32 start[3] = { 0, 0, 0 };
    SInt32 increment[3] = { 0, 0, 0 };
    SInt32 frames = 1;
    double spacing = 1.0;
    SInt32 quality = 1;
    bool fillGaps = false;
    bool stereo = false;
    bool depthCue = false;
    // Red, green and blue minimum and maximum, in that order.
    SInt32 windows[6] = { 0, 255, 0, 255, 0, 255 };
};
