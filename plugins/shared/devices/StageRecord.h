#pragma once

// The record in which a calibrated XY stage keeps where it stood and its travel from one run to the next: 56
// big-endian bytes, the position's x and y and the maximum's x and y as signed 32-bit numbers, then 40 zero bytes.

#include "shared/devices/CStageDevice.h"

#include <optional>

struct StageRecord {
    enum : Size { kSize = 56 };

    XYStagePoint position;
    XYStagePoint maximum;

    // The stored record; none when it is missing or of another size (not this stage's to read).
    static std::optional<StageRecord> Load(ResType type, SInt16 id);
    // Replaces the stored record; nothing when memory runs out.
    void Save(ResType type, SInt16 id) const;
};
