#pragma once

// The numbers new points are named with: the new-point prefix followed by a number in decimal ("Point 12"). Numbers
// count up from 1 and skip any a stored point already carries under that prefix (points can be renamed, placed or
// restored with such names). The stored settings keep the next number in a signed 16-bit word, so past 32,767 the
// count begins again at the lowest free number; only when every number up to 32,767 is taken do numbers go beyond
// it. A number is never 0 or negative and never one that a point in the list already carries.

#include "toolbox/base/MacTypes.h"

class CArray;

enum : SInt32 { kLastStoredPointNumber = 32767 };

// The number a point added now gets: the first free one from next (1 when next is out of 1..32,767), else the
// lowest free one. points is a CArray of XYPointInfoRec; prefix a length-prefixed string.
SInt32 FreePointNumber(const CArray& points, ConstStr255Param prefix, SInt32 next);

// What the stored settings keep of the next number: itself within 1..32,767, otherwise 1 (the lowest free number
// is then looked for again).
SInt16 StoredPointNumber(SInt32 next);
