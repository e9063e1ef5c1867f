#pragma once

// The magic wand's seed fill, read straight from the rows of a bit map or pixel map. The wand's colour test
// (WandColourMatches) is worked out once per component or pixel value into tables, so each pixel costs a few
// look-ups. One sweep down the rows splits each row into runs of passing pixels and joins them to the runs
// they share a column with in the row above; the region is built from the runs joined to the seed's, row by
// row. Reading the rows in order keeps the cost to one pass over the area whatever the shape filled.

#include "toolbox/quickdraw/PixelAccess.h"

#include <array>

class CWandFill {
public:
    // Tests the pixels of bits against the colour of the pixel at seed (map coordinates): within tolerance on
    // the channels that a layer of layerType is tested on.
    CWandFill(const BitMap* bits, Point seed, unsigned short tolerance, short layerType);

    // The pixels of area (map coordinates) that pass the test and are connected to the seed through
    // horizontal and vertical neighbours that pass it, as a new region in map coordinates: empty when the
    // seed lies outside area or the map. Fails with -50 for a map that cannot be read, -108 when memory runs
    // out and -500 when the region would be too big.
    RgnHandle Region(const Rect& area) const;

private:
    void BuildTables(unsigned short tolerance, short layerType);
    RgnHandle RegionAtDepth(const Rect& clip) const;
    template <typename Test> RgnHandle ConnectedRegion(const Rect& clip, const Test& test) const;

    toolbox::PixelAccess fPixels;
    Point fSeed;
    bool fSeedInMap;
    // Direct maps: per component value, its channel's bit (4 red, 2 green, 1 blue) when within tolerance,
    // and per combination of those bits, whether the colour matches. Indexed maps: per value, whether it
    // matches.
    std::array<UInt8, 256> fRed {};
    std::array<UInt8, 256> fGreen {};
    std::array<UInt8, 256> fBlue {};
    std::array<bool, 8> fChannelsMatch {};
    std::array<bool, 256> fValueMatches {};
};
