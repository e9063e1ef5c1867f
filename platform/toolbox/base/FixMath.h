#pragma once

// 16.16 fixed-point arithmetic. Results are rounded to the nearest 1/65536 (halves away from zero) and
// pinned to the Fixed range; a division by zero gives 0x7FFFFFFF, or 0x80000000 for a negative dividend.

#include "toolbox/base/MacTypes.h"

Fixed FixRatio(short numer, short denom);
Fixed FixMul(Fixed a, Fixed b);
Fixed FixDiv(Fixed x, Fixed y);

// The nearest integer; a half rounds up (toward plus infinity).
short FixRound(Fixed x);

// The slope dh/dv of a line angle degrees clockwise from 12 o'clock, v growing downwards (so -tan(angle)),
// rounded to 16.16 and pinned to the Fixed range; a vertical line's infinite slope is 0x7FFFFFFF.
Fixed SlopeFromAngle(short angle);
