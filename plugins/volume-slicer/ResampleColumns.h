#pragma once

// The inner loops of the resampler's column pass: one destination row is the sum of the source rows of its list,
// each times its share, taken in the list's order for every pixel and then clipped to 0 .. top and truncated.
// Lists of a few shares add their rows in vector registers, turning each source pixel into doubles as it is
// read; longer ones go through a row of sums a block at a time.

#include "toolbox/base/MacTypes.h"

// out[n] for n < width from rows[k][n] and weights[k], k < count.
void SumGreyRows(const UInt8* const* rows, const double* weights, long count, long width, UInt8* out);
void SumDeepRows(const UInt16* const* rows, const double* weights, long count, long width, double top, UInt16* out);
// Deep values held as doubles.
void SumDeepDoubleRows(
    const double* const* rows, const double* weights, long count, long width, double top, UInt16* out);
// Red, green and blue each summed so; the fourth byte is 0.
void SumColourRows(const UInt32* const* rows, const double* weights, long count, long width, UInt32* out);

// The same with shares that are whole numbers over 2^bits (FixedShares): each sum clipped to 0 .. top (grey: 255)
// and shifted right by bits.
void SumFixedGreyRows(const UInt8* const* rows, const SInt32* shares, long count, int bits, long width, UInt8* out);
void SumFixedDeepRows(
    const UInt16* const* rows, const SInt32* shares, long count, int bits, long width, SInt32 top, UInt16* out);
// Red, green and blue each summed so, clipped to 0 .. 255; the fourth byte is 0.
void SumFixedColourRows(const UInt32* const* rows, const SInt32* shares, long count, int bits, long width, UInt32* out);
