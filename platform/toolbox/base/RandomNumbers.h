#pragma once

// The two pseudo-random generators of the platform, both the Park-Miller minimal standard generator
// (seed <- 16807 x seed mod (2^31 - 1)): QuickDraw's Random with its global seed, and the numerics
// library's randomx, whose seed the caller keeps.

#include "toolbox/base/MacTypes.h"

// The low 16 bits of the next seed as a signed number, -32767 to 32767 (-32768 is given as 0).
SInt16 Random();

// QuickDraw's seed; 1 at start-up.
SInt32 GetQDGlobalsRandomSeed();
void SetQDGlobalsRandomSeed(SInt32 seed);

// Advances *x and returns its new value, an integer from 1 to 2^31 - 2 for a seed in that range.
double randomx(double* x);
