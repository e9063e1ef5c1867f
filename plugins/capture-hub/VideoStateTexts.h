#pragma once

// The texts of the video states: entries of the acquisition manager's list gRB + 6, read with its resources
// current.

#include "foundation/CBetterString.h"

CBetterString VideoStateText(short index);
// "x4" for 2, "x1/8" for -3.
CBetterString ShiftFactorText(long shift);
