#pragma once

// The stored point list ('XYPL', big-endian): version 1, two zero words, the number of points n at offset 6, the
// n points of 58 bytes each in list order, then one zeroed entry that is written and never read.

#include "toolbox/storage/MacMemory.h"

class CArray;

struct XYPointListRecord {
    enum : OSType { kRecordType = 'XYPL' };
    enum : Size { kHeaderSize = 8 };

    // The record of every point of points (a CArray of XYPointInfoRec); null when there is no memory.
    static Handle Encode(const CArray& points);
    // Appends the stored points to points in order; false, with nothing appended, for a null record or one too
    // short for the count it gives.
    static bool AppendTo(Handle record, CArray& points);
};
