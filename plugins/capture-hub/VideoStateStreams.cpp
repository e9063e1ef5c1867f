/*
 * Writes and reads the pieces that the video states' records share. Each Put function has a reader
 * that must consume exactly what was written, or the data after it is read from the wrong place. A
 * colour table carries its byte size first, which the reader checks against the entry count.
 */
#include "VideoStateStreams.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"

namespace {

enum : long { kReservedBytes = 32, kTableHeader = 8, kEntrySize = 8, kNoTable = -1 };

} // namespace

void PutReservedBytes(CStream& stream)
{
    const char zeros[kReservedBytes] = {};
    stream.PutRaw(zeros, kReservedBytes);
}

void SkipReservedBytes(CStream& stream)
{
    char skipped[kReservedBytes];
    stream.GetRaw(skipped, kReservedBytes);
}

void PutColourTable(CStream& stream, CTabHandle table)
{
    if (!table) {
        stream << SInt32(kNoTable);
        return;
    }
    const ColorTable& t = **table;
    // ctSize is the last index: 255 means 256 entries and a size of 8 + 256 * 8 = 2056.
    const long entries = t.ctSize + 1L;
    stream << SInt32(kTableHeader + entries * kEntrySize) << t.ctSeed << t.ctFlags << t.ctSize;
    for (long n = 0; n < entries; ++n) {
        const ColorSpec& c = t.ctTable[n];
        stream << c.value << c.rgb.red << c.rgb.green << c.rgb.blue;
    }
}

CTabHandle GetColourTable(CStream& stream)
{
    SInt32 size;
    stream >> size;
    if (size == kNoTable)
        return nullptr;
    SInt32 seed;
    SInt16 flags, last;
    stream >> seed >> flags >> last;
    // Checked before anything is allocated: a last index of 255 is accepted only with a size of
    // 2056.
    if (last < 0 || size != kTableHeader + (last + 1L) * kEntrySize)
        Failure(kObjectStreamFailure, 0);
    // ColorTable already holds one entry, so only last more are added.
    auto table = reinterpret_cast<CTabHandle>(NewHandleClear(sizeof(ColorTable) + last * sizeof(ColorSpec)));
    FailIfNull(table);
    // Frees the table if reading an entry fails; Dismiss leaves it to the caller.
    ScopeGuard dispose([&] { DisposeHandle(reinterpret_cast<Handle>(table)); });
    ColorTable& t = **table;
    t.ctSeed = seed;
    t.ctFlags = flags;
    t.ctSize = last;
    for (long n = 0; n <= last; ++n) {
        ColorSpec& c = t.ctTable[n];
        stream >> c.value >> c.rgb.red >> c.rgb.green >> c.rgb.blue;
    }
    dispose.Dismiss();
    return table;
}
