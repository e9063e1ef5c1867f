#pragma once

// Picking layers out of a document by what they are: the four-bit criteria that plug-ins count and walk
// layers with, the text comparison of the criteria search, and the outline tracer that turns one object of a
// 1-bit image into a region.

#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/QuickDraw.h"

class CLayer;
class CLayerManager;

// Four-bit criteria of the walking functions; 0 matches every layer.
enum : long { kCritSelected = 1, kCritMarkerOnly = 2, kCritNotMarker = 4, kCritNoVideo = 8 };

// Qualifiers of the text comparison: t in s, s starts with t, s ends with t, equal, different, t not in s.
enum : short {
    kQualContains = 1,
    kQualStartsWith = 2,
    kQualEndsWith = 3,
    kQualEquals = 4,
    kQualDiffers = 5,
    kQualNotContains = 6
};

// Qualifiers of the number comparisons (value v, parameter p).
enum : short {
    kQualGreater = 7,
    kQualLess = 8,
    kQualAtLeast = 9,
    kQualAtMost = 10,
    kQualLessToo = 12,
    kQualGreaterToo = 13,
    kQualEven = 14,
    kQualOdd = 15,
    kQualMultipleOf = 16,
    kQualAtMostToo = 17,
    kQualAmongLast = 18
};

// Compares s with the pattern t byte by byte; an empty t never occurs in s.
Boolean LMStrSearch(const CBetterString& s, const CBetterString& t, short qualifier);

long CountLayersByCrit(CLayerManager* manager, long criteria);
CLayer* FindFirstLayerByCrit(CLayerManager* manager, long criteria);
// From the layer below from downward; null from starts at the first layer.
CLayer* FindLayerBelowByCrit(CLayerManager* manager, CLayer* from, long criteria);
// From the layer above from upward; null from starts at the bottom layer.
CLayer* FindLayerAboveByCrit(CLayerManager* manager, CLayer* from, long criteria);
Boolean LayerMatchesCrit(const CLayer* layer, long criteria);

// Follows the boundary of the object of the port's 1-bit image that (x, y) lies on, walking along the cracks
// between pixels, and answers the outline as a new region (the caller owns it), or null when (x, y) is not on
// a boundary. The counters are added to: straight horizontal and vertical steps and corners.
RgnHandle TraceOneObject(short x, short y, long* horizontal, long* vertical, long* corners, CGrafPtr port);
