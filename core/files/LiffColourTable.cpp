/*
 * Converts colour tables between handles and the byte form in LIFF files. Encode and Decode share
 * the entry helpers, whose flag switches the byte order for the last entry, so both directions
 * must agree on which entry is last.
 */
#include "files/LiffColourTable.h"

#include "files/LiffFormat.h"
#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <cstddef>

using namespace toolbox;

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kEntrySize = 8;

void StoreEntry(UInt8* at, const ColorSpec& entry, bool littleEndian)
{
    auto store = littleEndian ? StoreLE16 : StoreBE16;
    store(at, UInt16(entry.value));
    store(at + 2, entry.rgb.red);
    store(at + 4, entry.rgb.green);
    store(at + 6, entry.rgb.blue);
}

ColorSpec LoadEntry(const UInt8* at, bool littleEndian)
{
    auto load = littleEndian ? LoadLE16 : LoadBE16;
    return { SInt16(load(at)), { load(at + 2), load(at + 4), load(at + 6) } };
}

} // namespace

std::vector<UInt8> LiffColourTable::Encode(CTabHandle table)
{
    if (!table || !*table)
        return {};
    const ColorTable& source = **table;
    // ctSize is the last index, not the count: 255 means 256 entries and 2056 stored bytes.
    long count = long(source.ctSize) + 1;
    // A direct pixel map's table is a header alone whose last index is 0: the entries the handle does not hold
    // are stored as zeros rather than read from beyond it.
    const long held = long((GetHandleSize(reinterpret_cast<Handle>(table)) - Size(offsetof(ColorTable, ctTable)))
        / Size(sizeof(ColorSpec)));
    // A ctSize of -1 or less gives the 8 header bytes alone, and the loop below does not run.
    std::vector<UInt8> bytes(StoredSize(count > 0 ? count : 0));
    StoreBE32(bytes.data(), UInt32(source.ctSeed));
    StoreBE16(bytes.data() + 4, UInt16(source.ctFlags));
    StoreBE16(bytes.data() + 6, UInt16(source.ctSize));
    const ColorSpec none = { 0, { 0, 0, 0 } };
    for (long i = 0; i < count; ++i)
        StoreEntry(bytes.data() + kHeaderSize + size_t(i) * kEntrySize, i < held ? source.ctTable[i] : none,
            i == count - 1);
    return bytes;
}

CTabHandle LiffColourTable::Decode(const UInt8* bytes, size_t size)
{
    if (size < kHeaderSize + kEntrySize)
        FailLiff(kErrLiffBadImageData, "a colour table is too short");
    SInt16 lastIndex = LoadSignedBE16(bytes + 6);
    // The size must match exactly, so the loop below cannot read past the input. A last index of 1
    // needs 24 bytes.
    if (lastIndex < 0 || size != StoredSize(long(lastIndex) + 1))
        FailLiff(kErrLiffBadImageData, "a colour table's size does not match its entry count");
    long count = long(lastIndex) + 1;
    // ColorTable already contains one entry, hence count - 1 further ones.
    auto table = reinterpret_cast<CTabHandle>(NewHandle(Size(sizeof(ColorTable) + (count - 1) * sizeof(ColorSpec))));
    FailIfNull(table);
    // This reference points into an unlocked handle, so nothing that may move memory can be called
    // while it is in use.
    ColorTable& target = **table;
    target.ctSeed = LoadSignedBE32(bytes);
    target.ctFlags = LoadSignedBE16(bytes + 4);
    target.ctSize = lastIndex;
    for (long i = 0; i < count; ++i)
        target.ctTable[i] = LoadEntry(bytes + kHeaderSize + size_t(i) * kEntrySize, i == count - 1);
    return table;
}
