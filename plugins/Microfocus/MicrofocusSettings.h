#pragma once

// The fine-focus manager's stored settings ('µFoc', 228 big-endian bytes): the current device's id, eight preset
// positions, the top, the bottom, the zero offset and the step size, all in metres.

#include "toolbox/storage/MacMemory.h"

#include <array>

struct MicrofocusSettings {
    // The micro sign of the old Mac character set, then "Foc".
    enum : OSType { kRecordType = 0xB5466F63, kNoDevice = 0x3F3F3F3F };
    enum : Size { kRecordSize = 228 };
    static constexpr double kWindowMaximum = 0.00999999;
    static constexpr double kWindowMinimum = -0.00099999;

    UInt32 deviceID = kNoDevice;
    std::array<double, 8> presets {};
    double top = kWindowMaximum;
    double bottom = kWindowMinimum;
    double zeroOffset = 0.0;
    double stepSize = 0.0000001;

    // False, with the settings untouched, for a null record or one of another size. Positions that are no numbers
    // keep their defaults, the others are held inside the position window; a step that is no positive number no
    // larger than the window keeps its default.
    bool Decode(Handle record);
    // A new handle holding the record; null when there is no memory.
    Handle Encode() const;
};
