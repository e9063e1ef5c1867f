#pragma once

// The pieces of the measures' stored forms: every number big-endian, a point vertical first, a float as its
// 32-bit pattern, and a region as a signed 32-bit byte count (-1 for none) followed by the region flattened as
// RgnToHandle lays it out, so that files written on either byte order read alike.

#include "toolbox/quickdraw/QuickDrawTypes.h"

class CBetterString;
class CStream;

namespace measure_streams {

void PutPoint(CStream& stream, Point point);
Point GetPoint(CStream& stream);
void PutFloat(CStream& stream, float value);
float GetFloat(CStream& stream);
void PutZeros(CStream& stream, long count);
void Skip(CStream& stream, long count);
// The version byte; one above newest fails 134 before anything else is read.
UInt8 GetVersion(CStream& stream, UInt8 newest);
// A string as its 32-bit length, its characters and a zero.
void PutString(CStream& stream, const CBetterString& text);
// The length is checked against what is left and the zero must follow the characters (else 134); the text
// ends at its first zero.
void GetString(CStream& stream, CBetterString& text);
// A copy of the region, or -1 for none.
void PutRegion(CStream& stream, RgnHandle region);
// A new region, or null for none or for data of at most one byte. A count beyond the stream's end fails
// before anything is allocated; bytes that are not a well-formed region fail -50.
RgnHandle GetRegion(CStream& stream);

} // namespace measure_streams
