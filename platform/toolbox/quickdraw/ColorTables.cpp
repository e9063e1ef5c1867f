/*
 * Makes, checks, compares and disposes of colour tables. GetCTable builds the system tables in
 * memory and turns to a 'clut' resource when SystemTable gives none. A table's seed stands for its
 * contents: system tables carry their id as seed, GetCTSeed hands out numbers from 1024 up, and
 * SameColors takes equal seeds as equal colours. Code that changes entries has to call
 * CTabChanged, or the old seed goes on standing for the new colours.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/StoredPixMapReader.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <cstring>

// The system colour tables (ids 1, 2, 4, 8 and the greys 33, 34, 36, 40), 'clut' resources, seeds.

namespace {

// Starts above the system ids, which serve as seeds themselves, so that the two do not meet.
constexpr SInt32 kFirstFreeSeed = 1024;
SInt32 gNextSeed = kFirstFreeSeed;

constexpr size_t kTableHeaderBytes = offsetof(ColorTable, ctTable);
constexpr size_t kMaxEntries = 256;

CTabHandle NewTable(int entries, SInt32 seed)
{
    Handle h = NewHandleClear(Size(kTableHeaderBytes + entries * sizeof(ColorSpec)));
    if (!h)
        return nullptr;
    auto table = reinterpret_cast<CTabHandle>(h);
    (**table).ctSeed = seed;
    (**table).ctSize = SInt16(entries - 1);
    // value holds the entry's own index; the colours stay black from the cleared memory until a
    // Fill function sets them.
    for (int i = 0; i < entries; ++i)
        (**table).ctTable[i].value = SInt16(i);
    return table;
}

void SetEntry(CTabHandle table, int index, UInt16 red, UInt16 green, UInt16 blue)
{
    (**table).ctTable[index].rgb = { red, green, blue };
}

// Index 0 white down to the last entry black, evenly spaced.
void FillGreys(CTabHandle table)
{
    int last = (**table).ctSize;
    for (int i = 0; i <= last; ++i) {
        // With 4 entries last is 3 and the levels are 65535, 43690, 21845 and 0. last must be at
        // least 1, which holds as the smallest system table has two entries.
        auto level = UInt16(65535 - i * 65535 / last);
        SetEntry(table, i, level, level, level);
    }
}

void FillStandard4(CTabHandle table)
{
    static const UInt16 kColors[16][3] = {
        { 0xFFFF, 0xFFFF, 0xFFFF },
        { 0xFC00, 0xF37D, 0x052F },
        { 0xFFFF, 0x648A, 0x028C },
        { 0xDD6B, 0x08C2, 0x06A2 },
        { 0xF2D7, 0x0856, 0x84EC },
        { 0x46E3, 0x0000, 0xA53E },
        { 0x0000, 0x0000, 0xD400 },
        { 0x0241, 0xAB54, 0xEAFF },
        { 0x1F21, 0xB793, 0x1431 },
        { 0x0000, 0x64AF, 0x11B0 },
        { 0x5600, 0x2C9D, 0x0524 },
        { 0x90D7, 0x7160, 0x3AFF },
        { 0xC000, 0xC000, 0xC000 },
        { 0x8000, 0x8000, 0x8000 },
        { 0x4000, 0x4000, 0x4000 },
        { 0x0000, 0x0000, 0x0000 },
    };
    for (int i = 0; i < 16; ++i)
        SetEntry(table, i, kColors[i][0], kColors[i][1], kColors[i][2]);
}

// The 6 x 6 x 6 cube (white first, red varying slowest) without black, then ten-step ramps of red,
// green, blue and grey without the cube's levels, then black.
void FillStandard8(CTabHandle table)
{
    int index = 0;
    for (int r = 5; r >= 0; --r) {
        for (int g = 5; g >= 0; --g) {
            for (int b = 5; b >= 0; --b) {
                // Black is skipped here and written at the end, so the cube gives 215 entries;
                // with the 40 of the ramps, black lands on index 255. The step 0x3333 takes level
                // 5 to exactly 0xFFFF.
                if (r || g || b)
                    SetEntry(table, index++, UInt16(r * 0x3333), UInt16(g * 0x3333), UInt16(b * 0x3333));
            }
        }
    }
    static const UInt16 kRamp[10] = { 0xEEEE, 0xDDDD, 0xBBBB, 0xAAAA, 0x8888, 0x7777, 0x5555, 0x4444, 0x2222, 0x1111 };
    for (int channel = 0; channel < 4; ++channel) {
        for (UInt16 level : kRamp) {
            SetEntry(table, index++, (channel == 0 || channel == 3) ? level : 0,
                (channel == 1 || channel == 3) ? level : 0, (channel == 2 || channel == 3) ? level : 0);
        }
    }
    SetEntry(table, index, 0, 0, 0);
}

CTabHandle SystemTable(short ctID)
{
    int entries = 0;
    switch (ctID) {
    case 1:
    case 33:
        entries = 2;
        break;
    case 2:
    case 34:
        entries = 4;
        break;
    case 4:
    case 36:
        entries = 16;
        break;
    case 8:
    case 40:
        entries = 256;
        break;
    default:
        return nullptr;
    }
    CTabHandle table = NewTable(entries, ctID);
    if (!table)
        return nullptr;
    if (ctID == 4)
        FillStandard4(table);
    else if (ctID == 8)
        FillStandard8(table);
    else
        FillGreys(table);
    return table;
}

// A 'clut' resource holds a colour table in its stored form.
CTabHandle TableFromResource(Handle resource)
{
    toolbox::BigEndianReader in(*resource, size_t(GetHandleSize(resource)));
    return toolbox::StoredPixMapReader::ReadColorTable(in);
}

// ctSize is the last index, so 255 is the highest allowed and size + 1 entries have to fit in the
// handle. Code that loops over ctTable up to ctSize depends on this check.
bool IsTableValid(CTabHandle table)
{
    if (!table || !*table)
        return false;
    Size length = GetHandleSize(reinterpret_cast<Handle>(table));
    int size = (**table).ctSize;
    return size >= 0 && size < int(kMaxEntries) && length >= Size(kTableHeaderBytes + (size + 1) * sizeof(ColorSpec));
}

} // namespace

// A successful call makes a new table, which the caller disposes of with DisposeCTable.
CTabHandle GetCTable(short ctID)
{
    CTabHandle table = SystemTable(ctID);
    if (table) {
        toolbox::SetQDError(noErr);
        return table;
    }
    Handle resource = GetResource(FOUR_CHAR_CODE("clut"), ctID);
    table = resource ? TableFromResource(resource) : nullptr;
    // resNotFound means there is no such resource, badExtResource that one was found but gave no
    // table.
    toolbox::SetQDError(table ? OSErr(noErr) : OSErr(resource ? badExtResource : resNotFound));
    return table;
}

void DisposeCTable(CTabHandle cTable)
{
    if (cTable)
        DisposeHandle(reinterpret_cast<Handle>(cTable));
}

SInt32 GetCTSeed()
{
    return gNextSeed++;
}

void CTabChanged(CTabHandle ctab)
{
    // Under the new seed ColorMatcher::ForTable no longer finds the matcher made from the old
    // colours.
    if (ctab && *ctab)
        (**ctab).ctSeed = GetCTSeed();
}

namespace toolbox {

// One shared black and white table, made on the first call. Callers get the same handle, so they
// must neither dispose of it nor change it.
CTabHandle BitMapColorTable()
{
    static CTabHandle table = SystemTable(1);
    return table;
}

bool SameColors(CTabHandle a, CTabHandle b)
{
    if (!IsTableValid(a) || !IsTableValid(b))
        return false;
    // Differing seeds do not prove differing colours, so the entries are then compared, by rgb
    // alone and not by value.
    if (a == b || (**a).ctSeed == (**b).ctSeed)
        return true;
    if ((**a).ctSize != (**b).ctSize)
        return false;
    for (int i = 0; i <= (**a).ctSize; ++i) {
        const RGBColor& x = (**a).ctTable[i].rgb;
        const RGBColor& y = (**b).ctTable[i].rgb;
        if (x.red != y.red || x.green != y.green || x.blue != y.blue)
            return false;
    }
    return true;
}

bool IsValidColorTable(CTabHandle table)
{
    return IsTableValid(table);
}

} // namespace toolbox
