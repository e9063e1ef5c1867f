#pragma once

// The orders the stored point list can be sorted in, how two points compare in each, and the sort itself: a Shell
// sort over gaps n/2, n/4, ... 1 whose result, ties included, is the one the points window has always given.

#include "XYPointInfoRec.h"

class CArray;

enum XYSortOrder : SInt32 {
    kSortNone = 0,
    kSortByName = 2,
    kSortByX = 3,
    kSortByY = 4,
    kSortByStyle = 5,
    kSortByColour = 6,
    kSortByRoute = 7
};

// -1 when a comes before b in order, 1 when after, 0 when equal; orders that are none of the above compare every
// pair equal. Names compare in the script's sort order.
short PointSortCompFunc(const XYPointInfoRec* a, const XYPointInfoRec* b, long order);

// Sorts points (a CArray of XYPointInfoRec) in place. The array is silent while its records move and then tells
// its dependents once, as one move spanning the first to the last record that changed (a list pane redraws those
// rows once); a sort that moves nothing tells nothing.
void SortPointList(CArray& points, long order);
