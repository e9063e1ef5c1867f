#pragma once

// What the video states share in their streams: 32 reserved bytes at the end, and the tables they keep as a size
// (-1 for none) followed by their bytes.

#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/storage/MacMemory.h"

class CStream;

void PutReservedBytes(CStream& stream);
void SkipReservedBytes(CStream& stream);
// The colour table's record, its numbers big-endian.
void PutColourTable(CStream& stream, CTabHandle table);
CTabHandle GetColourTable(CStream& stream);
