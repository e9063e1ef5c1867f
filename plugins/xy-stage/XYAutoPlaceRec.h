#pragma once

// The settings of automatic point placement and the placement itself: a regular grid of points, or points at
// random, covering an area given in stage units. Every placed point takes the template's style, colour and name
// prefix; grid points are named by their column and row, random points by a running number.

#include "XYPointInfoRec.h"
#include "foundation/LongCoordinates.h"

#include <functional>
#include <vector>

struct XYAutoPlaceRec {
    enum : SInt16 { kMaxCount = 9999 };
    enum : short { kErrNoRandomArea = 11710 };

    XYPointInfoRec point;
    SInt16 count = 0;
    bool random = false;
    bool inWorkingArea = false;

    // The points for area (top = minimum y, left = minimum x, bottom = maximum y, right = maximum x, stage units),
    // their places in micrometres at units micrometres per stage unit. draw gives the 16-bit pseudo-random values
    // (the platform's generator by default). Random placement over an area without width or height raises 11710
    // and places nothing.
    std::vector<XYPointInfoRec> Place(const LongRect& area, double units,
        const std::function<SInt16()>& draw = {}) const;

private:
    XYPointInfoRec Template() const;
    std::vector<XYPointInfoRec> PlaceGrid(const LongRect& area, double units) const;
    std::vector<XYPointInfoRec> PlaceRandom(const LongRect& area, double units,
        const std::function<SInt16()>& draw) const;
};
