#pragma once

// The objects of a 1-bit image (4-connected sets of set pixels) one at a time, in the order in which a scan of
// rows from the top, each from the left, first meets them, each as the runs of its pixels along rows: the objects
// the core's object finder gives, at a cost that grows with the objects' pixels instead of a pass over the whole
// image for each object.

#include "CBitPlane.h"

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

class CObjectSpans {
public:
    struct Span {
        long y, left, right; // pixels left .. right - 1 of row y
    };

    explicit CObjectSpans(const CBitPlane& image);

    // The next object's runs and its bounds, or false when none is left.
    bool Next(std::vector<Span>& spans, Rect& bounds);
    // Rows scanned, in per cent of the image's height.
    short PercentDone() const;

private:
    void Fill(long x, long y, std::vector<Span>& spans);

    CBitPlane left; // the pixels of the objects not given yet
    long row = 0;
    std::vector<std::pair<long, long>> seeds;
};
