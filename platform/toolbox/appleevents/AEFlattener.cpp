#include "toolbox/appleevents/AEFlattener.h"

#include "toolbox/appleevents/AEDescData.h"
#include "toolbox/base/MacErrors.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace toolbox {

namespace {

enum : UInt8 { kPlain = 0, kList = 1, kRecord = 2, kEvent = 3 };

// Nesting deeper than this is taken for damage, so that hostile input cannot exhaust the stack.
constexpr int kMaximumDepth = 64;

// The size of the machine words that make up a descriptor type's data (0: plain bytes).
size_t WordSize(DescType type)
{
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
    size_t word = WordSize(type);
    if (std::endian::native == std::endian::big || word < 2 || size % word != 0)
        return;
    for (size_t at = 0; at < size; at += word)
        std::reverse(data + at, data + at + word);
}

void PutLong(std::vector<UInt8>& out, UInt32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(UInt8(value >> shift));
}

class Reader {
public:
    Reader(const UInt8* data, size_t size)
        : mData(data)
        , mSize(size)
    {
    }

    bool Long(UInt32* value)
    {
        if (mSize - mAt < 4)
            return false;
        *value = UInt32(mData[mAt]) << 24 | UInt32(mData[mAt + 1]) << 16 | UInt32(mData[mAt + 2]) << 8
            | UInt32(mData[mAt + 3]);
        mAt += 4;
        return true;
    }

    bool Byte(UInt8* value)
    {
        if (mAt >= mSize)
            return false;
        *value = mData[mAt++];
        return true;
    }

    const UInt8* Bytes(size_t count)
    {
        if (mSize - mAt < count)
            return nullptr;
        const UInt8* start = mData + mAt;
        mAt += count;
        return start;
    }

    size_t Used() const { return mAt; }

private:
    const UInt8* mData;
    size_t mSize;
    size_t mAt = 0;
};

OSStatus ReadDesc(Reader& reader, int depth, AEDesc* result);

OSStatus ReadEntries(Reader& reader, int depth, std::vector<AEDescItem>& entries)
{
    UInt32 count = 0;
    if (!reader.Long(&count))
        return errAECorruptData;
    for (UInt32 i = 0; i < count; ++i) {
        UInt32 key = 0;
        AEDesc desc;
        if (!reader.Long(&key))
            return errAECorruptData;
        OSStatus err = ReadDesc(reader, depth + 1, &desc);
        if (err != noErr)
            return err;
        try {
            entries.push_back({ key, desc, false });
        } catch (const std::bad_alloc&) {
            AEDisposeDesc(&desc);
            return memFullErr;
        }
    }
    return noErr;
}

OSStatus ReadPlain(Reader& reader, DescType type, AEDescData& data)
{
    UInt32 size = 0;
    if (!reader.Long(&size))
        return errAECorruptData;
    const UInt8* bytes = reader.Bytes(size);
    if (!bytes)
        return errAECorruptData;
    data.bytes.assign(bytes, bytes + size);
    SwapWords(type, data.bytes.data(), data.bytes.size());
    return noErr;
}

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

AEDescData::Kind KindOf(UInt8 kind)
{
    static const AEDescData::Kind kinds[]
        = { AEDescData::Kind::Plain, AEDescData::Kind::List, AEDescData::Kind::Record, AEDescData::Kind::Event };
    return kinds[kind];
}

OSStatus ReadDesc(Reader& reader, int depth, AEDesc* result)
{
    *result = { typeNull, nullptr };
    UInt32 type = 0;
    UInt8 kind = 0;
    if (depth > kMaximumDepth || !reader.Long(&type) || !reader.Byte(&kind) || !KindFitsType(kind, type))
        return errAECorruptData;
    if (kind == kPlain && type == typeNull) {
        UInt32 size = 0;
        return reader.Long(&size) && size == 0 ? OSStatus(noErr) : OSStatus(errAECorruptData);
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
        delete data;
        return err;
    }
    *result = { type, data };
    return noErr;
}

void WriteEntries(
    const std::vector<AEDescItem>& entries, std::vector<UInt8>& out, void (*write)(const AEDesc&, std::vector<UInt8>&))
{
    PutLong(out, UInt32(entries.size()));
    for (const auto& item : entries) {
        PutLong(out, item.key);
        write(item.desc, out);
    }
}

} // namespace

void AEFlattener::Write(const AEDesc& desc, std::vector<UInt8>& out)
{
    PutLong(out, desc.descriptorType);
    const AEDescData* data = desc.dataHandle;
    if (!data || !data->IsStructured()) {
        out.push_back(kPlain);
        size_t size = data ? data->bytes.size() : 0;
        PutLong(out, UInt32(size));
        size_t start = out.size();
        if (size)
            out.insert(out.end(), data->bytes.begin(), data->bytes.end());
        SwapWords(desc.descriptorType, out.data() + start, size);
        return;
    }
    static const UInt8 kinds[] = { kPlain, kList, kRecord, kEvent };
    out.push_back(kinds[int(data->kind)]);
    WriteEntries(data->items, out, Write);
    if (data->kind == AEDescData::Kind::Event)
        WriteEntries(data->attributes, out, Write);
}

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
    Reader reader(static_cast<const UInt8*>(buffer), size_t(size));
    OSStatus err = ReadDesc(reader, 0, result);
    if (err == noErr && reader.Used() != size_t(size)) {
        AEDisposeDesc(result);
        return errAECorruptData;
    }
    return err;
}

} // namespace toolbox
