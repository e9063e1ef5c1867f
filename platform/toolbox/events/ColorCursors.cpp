/*
 * Reads 'crsr' resources into colour cursors and remembers which one was set last. GetCCursor
 * builds a record that owns its pixel map, colour table and pixels, and DisposeCCursor frees them.
 * SetCCursor passes the one-bit part to SetCursor and keeps the handle in gColorCursor.
 * CurrentColorCursor checks that handle against the cursor state before giving it out.
 */
#include "toolbox/events/ColorCursors.h"

#include "toolbox/base/BigEndianReader.h"
#include "toolbox/quickdraw/StoredPixMapReader.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <cstring>

namespace {

// The fixed part GetCCursor reads: 2 + 4 + 4 + 10 + 32 + 32 + 2 + 2 + 4 + 4 bytes.
constexpr size_t kCursorRecordBytes = 96;

// Borrowed from the caller of SetCCursor, who still has to dispose of it.
CCrsrHandle gColorCursor = nullptr;

void ReadBits16(toolbox::BigEndianReader& in, Bits16 bits)
{
    for (int row = 0; row < 16; ++row)
        bits[row] = in.Word();
}

// A reader over the bytes from offset on (a failed one when the offset lies beyond them).
toolbox::BigEndianReader ReaderAt(const UInt8* bytes, size_t length, UInt32 offset)
{
    // The comparison comes first so that length - offset can't wrap around. An offset equal to
    // length gives a reader with nothing left.
    return offset <= length ? toolbox::BigEndianReader(bytes + offset, length - offset)
                            : toolbox::BigEndianReader(nullptr, 1);
}

// Also clears up a record that was only partly read. The table goes before the map, because its
// handle is stored inside the map.
void Dispose(CCrsr& cursor)
{
    if (cursor.crsrMap && *cursor.crsrMap)
        DisposeHandle(reinterpret_cast<Handle>((**cursor.crsrMap).pmTable));
    DisposeHandle(reinterpret_cast<Handle>(cursor.crsrMap));
    DisposeHandle(cursor.crsrData);
}

// The pixel map, its table and its pixels, each stored at the offset the record gives.
bool ReadColorImage(const UInt8* bytes, size_t length, UInt32 mapOffset, UInt32 dataOffset, CCrsr& cursor)
{
    toolbox::BigEndianReader mapIn = ReaderAt(bytes, length, mapOffset);
    PixMap map;
    UInt32 tableOffset = 0;
    if (!toolbox::StoredPixMapReader::ReadPixMap(mapIn, map, &tableOffset))
        return false;
    toolbox::BigEndianReader tableIn = ReaderAt(bytes, length, tableOffset);
    map.pmTable = toolbox::StoredPixMapReader::ReadColorTable(tableIn);
    // Once the map is copied into its handle, Dispose can reach the table through it. Without that
    // handle nothing would lead to the table, so it is freed here.
    cursor.crsrMap = reinterpret_cast<PixMapHandle>(NewHandle(sizeof(PixMap)));
    if (cursor.crsrMap)
        **cursor.crsrMap = map;
    else
        DisposeHandle(reinterpret_cast<Handle>(map.pmTable));
    toolbox::BigEndianReader dataIn = ReaderAt(bytes, length, dataOffset);
    long pixelBytes = toolbox::StoredPixMapReader::PixelBytes(map);
    const UInt8* pixels = dataIn.Take(size_t(pixelBytes));
    // Missing pixels, map or table all end in a null crsrData, so one test covers every failure.
    // What was already allocated stays in the record for the caller to dispose of.
    cursor.crsrData = pixels && cursor.crsrMap && map.pmTable ? NewHandle(Size(pixelBytes)) : nullptr;
    if (!cursor.crsrData)
        return false;
    std::memcpy(*cursor.crsrData, pixels, size_t(pixelBytes));
    return true;
}

bool SameImage(const Cursor& cursor, const CCrsr& color)
{
    return std::memcmp(cursor.data, color.crsr1Data, sizeof(Bits16)) == 0
        && std::memcmp(cursor.mask, color.crsrMask, sizeof(Bits16)) == 0 && cursor.hotSpot.h == color.crsrHotSpot.h
        && cursor.hotSpot.v == color.crsrHotSpot.v;
}

} // namespace

CCrsrHandle GetCCursor(short crsrID)
{
    Handle resource = GetResource(FOUR_CHAR_CODE("crsr"), crsrID);
    if (!resource || !*resource || GetHandleSize(resource) < Size(kCursorRecordBytes))
        return nullptr;
    auto bytes = reinterpret_cast<const UInt8*>(*resource);
    size_t length = size_t(GetHandleSize(resource));
    auto cursor = reinterpret_cast<CCrsrHandle>(NewHandleClear(sizeof(CCrsr)));
    if (!cursor)
        return nullptr;
    // Filled on the side and copied into the handle only when complete. On failure the record's
    // parts and the still empty handle are freed separately.
    CCrsr record {};
    toolbox::BigEndianReader in(bytes, length);
    record.crsrType = SInt16(in.Word());
    UInt32 mapOffset = in.Long();
    UInt32 dataOffset = in.Long();
    in.Skip(10); // crsrXData, crsrXValid, crsrXHandle
    ReadBits16(in, record.crsr1Data);
    ReadBits16(in, record.crsrMask);
    // The vertical coordinate is stored before the horizontal one.
    record.crsrHotSpot.v = SInt16(in.Word());
    record.crsrHotSpot.h = SInt16(in.Word());
    in.Skip(4); // crsrXTable
    record.crsrID = SInt32(in.Long());
    if (!ReadColorImage(bytes, length, mapOffset, dataOffset, record)) {
        Dispose(record);
        DisposeHandle(reinterpret_cast<Handle>(cursor));
        return nullptr;
    }
    **cursor = record;
    return cursor;
}

void SetCCursor(CCrsrHandle cCrsr)
{
    if (!cCrsr || !*cCrsr)
        return;
    Cursor cursor;
    std::memcpy(cursor.data, (**cCrsr).crsr1Data, sizeof(Bits16));
    std::memcpy(cursor.mask, (**cCrsr).crsrMask, sizeof(Bits16));
    cursor.hotSpot = (**cCrsr).crsrHotSpot;
    SetCursor(&cursor);
    gColorCursor = cCrsr;
}

void DisposeCCursor(CCrsrHandle cCrsr)
{
    if (!cCrsr || !*cCrsr)
        return;
    // Forgotten before the memory goes, since CurrentColorCursor would otherwise follow a freed
    // handle.
    if (gColorCursor == cCrsr)
        gColorCursor = nullptr;
    Dispose(**cCrsr);
    DisposeHandle(reinterpret_cast<Handle>(cCrsr));
}

namespace toolbox {

CCrsrHandle CurrentColorCursor()
{
    // A plain SetCursor elsewhere doesn't reset gColorCursor. That another cursor has taken over
    // shows only in the state's kind, or in an image, mask or hot spot that differs.
    const CursorState& state = CurrentCursor();
    if (!gColorCursor || state.kind != CursorState::Custom || !SameImage(state.custom, **gColorCursor))
        return nullptr;
    return gColorCursor;
}

} // namespace toolbox
