#pragma once

// 16.16 fixed-point arithmetic. Results are rounded to the nearest 1/65536 (halves away from zero) and
// pinned to the Fixed range; a division by zero gives 0x7FFFFFFF, or 0x80000000 for a negative dividend.

#include "toolbox/base/MacTypes.h"

Fixed FixRatio(short numer, short denom);
Fixed FixMul(Fixed a, Fixed b);
Fixed FixDiv(Fixed x, Fixed y);

// The nearest integer; a half rounds up (toward plus infinity).
short FixRound(Fixed x);
