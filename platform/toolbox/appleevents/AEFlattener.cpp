/*
 * Turns a descriptor tree into one block of big-endian bytes and rebuilds it. Writing recurses
 * from AEFlattener::Write through WriteEntries, and reading mirrors it with ReadDesc and
 * ReadEntries calling each other. Both sides must agree on the layout: type, one kind byte, then a
 * size and data, or a count and keyed entries, with an event's parameters ahead of its attributes.
 * Results are handed over complete or not at all, so an error part way leaves no partial tree or
 * half-filled buffer.
 */
#include "toolbox/appleevents/AEFlattener.h"

#include "toolbox/appleevents/AEDescData.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/BigEndianWriter.h"
#include "toolbox/base/MacErrors.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace toolbox {

namespace {

// These numbers are stored in the flattened bytes, so changing one makes existing data unreadable.
// KindOf also uses them as indexes.
enum : UInt8 { kPlain = 0, kList = 1, kRecord = 2, kEvent = 3 };

// Nesting deeper than this is taken for damage, so that hostile input cannot exhaust the stack.
constexpr int kMaximumDepth = 64;

// The size of the machine words that make up a descriptor type's data (0: plain bytes).
size_t WordSize(DescType type)
{
    // The word size is not the size of the whole value: a point is two 2-byte words and a
    // rectangle four. A type missing from this list, such as typeExtended, is carried in whatever
    // byte order it is stored.
    switch (type) {
    case typeSInt16:
    case typeQDPoint:
    case typeQDRectangle:
    case typeUnicodeText:
        return 2;
    case typeSInt32:
    case typeUInt32:
    case typeIEEE32BitFloatingPoint:
    case typeType:
    case typeEnumerated:
    case typeKeyword:
    case typeProperty:
    case typeAbsoluteOrdinal:
    case typeProcessSerialNumber:
    case typeKernelProcessID:
        return 4;
    case typeIEEE64BitFloatingPoint:
    case typeSInt64:
        return 8;
    default:
        return 0;
    }
}

// Native words to big-endian and back (the same operation).
void SwapWords(DescType type, UInt8* data, size_t size)
{
    // Data whose length is not a multiple of the word is left as it is: a 'long' of 3 bytes passes
    // unswapped, on the way out and on the way in. On a little-endian machine the 'shor' bytes 02
    // 01 become 01 02.
    size_t word = WordSize(type);
    if (std::endian::native == std::endian::big || word < 2 || size % word != 0)
        return;
    for (size_t at = 0; at < size; at += word)
        std::reverse(data + at, data + at + word);
}

// Declared ahead because ReadEntries and ReadDesc call each other.
OSStatus ReadDesc(BigEndianReader& reader, int depth, AEDesc* result);

OSStatus ReadEntries(BigEndianReader& reader, int depth, std::vector<AEDescItem>& entries)
{
    // The count comes from the input and is deliberately not used to reserve memory; a huge count
    // in a short block fails at the first entry that is not there.
    UInt32 count = reader.Long();
    if (!reader.Ok())
        return errAECorruptData;
    for (UInt32 i = 0; i < count; ++i) {
        UInt32 key = reader.Long();
        AEDesc desc;
        if (!reader.Ok())
            return errAECorruptData;
        // On failure desc is still the null descriptor, so there is nothing to dispose of here.
        // Entries already in the vector belong to the store that ReadDesc deletes.
        OSStatus err = ReadDesc(reader, depth + 1, &desc);
        if (err != noErr)
            return err;
        try {
            entries.push_back({ key, desc, false });
        } catch (const std::bad_alloc&) {
            // The vector did not take the descriptor, so it has no other owner yet.
            AEDisposeDesc(&desc);
            return memFullErr;
        }
    }
    return noErr;
}

OSStatus ReadPlain(BigEndianReader& reader, DescType type, AEDescData& data)
{
    UInt32 size = reader.Long();
    // Checks the claimed size against the bytes left before anything is allocated for it.
    const UInt8* bytes = reader.Take(size);
    if (!bytes)
        return errAECorruptData;
    data.bytes.assign(bytes, bytes + size);
    SwapWords(type, data.bytes.data(), data.bytes.size());
    return noErr;
}

// Lists and events must carry their own type, while a record may carry other labels, since 'obj '
// or 'insl' data is a record too. An unknown kind byte is refused here, which KindOf relies on.
bool KindFitsType(UInt8 kind, DescType type)
{
    switch (kind) {
    case kPlain:
        return type != typeAEList && type != typeAERecord && type != typeAppleEvent;
    case kList:
        return type == typeAEList;
    case kRecord:
        return type != typeAEList && type != typeAppleEvent;
    case kEvent:
        return type == typeAppleEvent;
    default:
        return false;
    }
}

// Indexes without a check: kind must have passed KindFitsType, which limits it to 0 to 3.
AEDescData::Kind KindOf(UInt8 kind)
{
    static const AEDescData::Kind kinds[]
        = { AEDescData::Kind::Plain, AEDescData::Kind::List, AEDescData::Kind::Record, AEDescData::Kind::Event };
    return kinds[kind];
}

OSStatus ReadDesc(BigEndianReader& reader, int depth, AEDesc* result)
{
    *result = { typeNull, nullptr };
    // The outermost descriptor has depth 0, so depth 64 is still read and 65 is refused.
    if (depth > kMaximumDepth)
        return errAECorruptData;
    UInt32 type = reader.Long();
    UInt8 kind = reader.Byte();
    if (!reader.Ok() || !KindFitsType(kind, type))
        return errAECorruptData;
    // A null descriptor gets no store, so its flattened form must have size 0: type, kind and
    // size, 9 bytes in all.
    if (kind == kPlain && type == typeNull) {
        UInt32 size = reader.Long();
        return reader.Ok() && size == 0 ? OSStatus(noErr) : OSStatus(errAECorruptData);
    }
    auto* data = new (std::nothrow) AEDescData(KindOf(kind));
    if (!data)
        return memFullErr;
    OSStatus err = noErr;
    try {
        if (kind == kPlain)
            err = ReadPlain(reader, type, *data);
        else
            err = ReadEntries(reader, depth, data->items);
        if (err == noErr && kind == kEvent)
            err = ReadEntries(reader, depth, data->attributes);
    } catch (const std::bad_alloc&) {
        err = memFullErr;
    }
    if (err != noErr) {
        // Frees the entries read so far along with the store; result keeps the null value set at
        // the top.
        delete data;
        return err;
    }
    *result = { type, data };
    return noErr;
}

// Takes the writing function as a parameter because AEFlattener::Write is private and cannot be
// named from this free function.
void WriteEntries(
    const std::vector<AEDescItem>& entries, std::vector<UInt8>& out, void (*write)(const AEDesc&, std::vector<UInt8>&))
{
    BigEndianWriter writer(out);
    writer.Long(UInt32(entries.size()));
    for (const auto& item : entries) {
        writer.Long(item.key);
        write(item.desc, out);
    }
}

} // namespace

void AEFlattener::Write(const AEDesc& desc, std::vector<UInt8>& out)
{
    BigEndianWriter writer(out);
    writer.Long(desc.descriptorType);
    const AEDescData* data = desc.dataHandle;
    // A descriptor without a store is written as plain data of size 0. A 'long' holding 5 becomes
    // its code, kind 0, size 4 and the bytes 00 00 00 05, 13 bytes together.
    if (!data || !data->IsStructured()) {
        writer.Byte(kPlain);
        size_t size = data ? data->bytes.size() : 0;
        writer.Long(UInt32(size));
        // Take makes room in out and gives its address; the swap is done on that copy, so the
        // descriptor itself keeps native order. The condition tests size, which skips the copy for
        // empty data.
        if (UInt8* bytes = writer.Take(size); size) {
            std::memcpy(bytes, data->bytes.data(), size);
            SwapWords(desc.descriptorType, bytes, size);
        }
        return;
    }
    // Indexed by AEDescData::Kind, so it must follow the order of that enum.
    static const UInt8 kinds[] = { kPlain, kList, kRecord, kEvent };
    writer.Byte(kinds[int(data->kind)]);
    WriteEntries(data->items, out, Write);
    if (data->kind == AEDescData::Kind::Event)
        WriteEntries(data->attributes, out, Write);
}

// Flattens the whole tree to measure it, so it costs as much as Flatten. The smallest result is 9
// bytes, which leaves 0 free to mean no descriptor or no memory.
Size AEFlattener::FlattenedSize(const AEDesc* desc)
{
    if (!desc)
        return 0;
    std::vector<UInt8> out;
    try {
        Write(*desc, out);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return Size(out.size());
}

OSStatus AEFlattener::Flatten(const AEDesc* desc, Ptr buffer, Size bufferSize, Size* actualSize)
{
    if (actualSize)
        *actualSize = 0;
    if (!desc)
        return errAENotAEDesc;
    if (bufferSize < 0 || (bufferSize > 0 && !buffer))
        return paramErr;
    std::vector<UInt8> out;
    try {
        Write(*desc, out);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // The negative sizes were refused above, so the cast keeps the value. The size needed is not
    // reported: actualSize stays 0, and the caller asks FlattenedSize.
    if (out.size() > size_t(bufferSize))
        return errAEBufferTooSmall;
    std::memcpy(buffer, out.data(), out.size());
    if (actualSize)
        *actualSize = Size(out.size());
    return noErr;
}

OSStatus AEFlattener::Unflatten(const void* buffer, Size size, AEDesc* result)
{
    if (!result)
        return errAENotAEDesc;
    *result = { typeNull, nullptr };
    if (!buffer || size <= 0)
        return errAECorruptData;
    BigEndianReader reader(buffer, size_t(size));
    OSStatus err = ReadDesc(reader, 0, result);
    // The input has to be used up exactly. A 9-byte null descriptor in a 10-byte block is refused,
    // and the tree already built is disposed of.
    if (err == noErr && reader.Position() != size_t(size)) {
        AEDisposeDesc(result);
        return errAECorruptData;
    }
    return err;
}

} // namespace toolbox
