#pragma once

// The criteria of a staged layer selection: a handle of a 4-byte header and one 72-byte record per stage, in
// the processor's byte order, kept in memory only. Each stage names a layer property, a qualifier and a value
// as the layer manager's matching takes them, and how its result joins the next stage's (0 and, else or).

#include "toolbox/base/MacTypes.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>

struct tStageInfo {
    SInt16 property;
    SInt16 qualifier;
    // 0 text, 1 small number, 2 long number, 7 time in microseconds.
    SInt16 kind;
    SInt16 join;
    // Text: a length byte and at most 63 characters; numbers and times at the start, in processor order.
    UInt8 params[64];
};

// The header; the stages follow it.
struct tSelectInfo {
    SInt16 count;
    SInt16 zero;
};

static_assert(sizeof(tStageInfo) == 72);

enum : short { kMaxSelectStages = 8, kLongestStageText = 63 };
enum : short { kStageText = 0, kStageShort = 1, kStageLong = 2, kStageTime = 7 };
enum : long { kSelectInfoHeaderSize = 4 };

inline long SelectInfoSize(long count)
{
    return kSelectInfoHeaderSize + long(sizeof(tStageInfo)) * count;
}

// Stage index (from 0) of the criteria; the handle must hold it.
inline tStageInfo* StageOf(tSelectInfo** info, long index)
{
    return reinterpret_cast<tStageInfo*>(reinterpret_cast<UInt8*>(*info) + kSelectInfoHeaderSize) + index;
}

// How many stages the handle really holds: its count, as far as its size goes.
inline long StoredStageCount(tSelectInfo** info)
{
    if (!info || !*info)
        return 0;
    long stored = (GetHandleSize(reinterpret_cast<Handle>(info)) - kSelectInfoHeaderSize) / long(sizeof(tStageInfo));
    return std::max<long>(0, std::min<long>((**info).count, stored));
}
