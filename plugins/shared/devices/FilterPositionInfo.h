#pragma once

// What the filter-wheel manager ('fwhl') tells another plug-in about the filter the user put in one position of a
// wheel, in answer to kFilterMsgGetPositionFilter: its name (empty while the position holds the default filter),
// its kind and its wavelength in nm or transmission in per cent. A generic wheel answers for the wheel it stands
// for. answered stays false when the manager knows no filter for that position.

#include "toolbox/base/MacTypes.h"

class CFilterwheel;

enum : short { kFilterMsgGetPositionFilter = 12704 };
enum : SInt32 { kPositionWavelengthFilter = 2 };

struct TFilterPositionInfo {
    CFilterwheel* wheel = nullptr;
    SInt16 position = 0;
    Boolean answered = false;
    Str255 name = { 0 };
    SInt32 type = 0;
    float value = 0.0f;
};
