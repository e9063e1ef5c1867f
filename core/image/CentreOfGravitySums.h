#pragma once

// The sums of a set of pixels' coordinates, gathered span by span, that give their centre of gravity. 64-bit
// sums: a full-size image's coordinates overflow 32 bits.

#include "toolbox/base/MacTypes.h"

struct CentreOfGravitySums {
    SInt64 sumH = 0;
    SInt64 sumV = 0;
    SInt64 count = 0;

    // The pixels [left, right) of row v.
    void AddSpan(int v, int left, int right)
    {
        const SInt64 pixels = right - left;
        sumH += (SInt64(left) + right - 1) * pixels / 2;
        sumV += SInt64(v) * pixels;
        count += pixels;
    }
    // The centre (sums truncated by the pixel count); false, with the centre untouched, without pixels.
    bool Centre(Point* centre) const
    {
        if (count == 0)
            return false;
        centre->h = short(sumH / count);
        centre->v = short(sumV / count);
        return true;
    }
};
