#pragma once

// One point-counter mark: where it was made (image coordinates) and the number it was given.

#include "toolbox/base/MacTypes.h"

class CPointCount {
public:
    CPointCount(Point at, SInt32 number)
        : where(at)
        , count(number)
    {
    }

    Point where;
    SInt32 count;
};
