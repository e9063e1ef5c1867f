#include "image/DeepPictureComments.h"

#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/PackBits16.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/BigEndianWriter.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr long kColourTableHeaderBytes = 8;
constexpr long kColourSpecBytes = 8;
constexpr long kMaxColourEntries = 256;

// The comment's bytes that really exist: at most the handle's size.
long AvailableBytes(Handle data, short dataSize)
{
    if (!data || !*data || dataSize < 1)
        return 0;
    return std::min<long>(dataSize, GetHandleSize(data));
}

} // namespace

OSType DeepDataSignature()
{
    return 'KDVA';
}

bool ReadDPCHeader(const void* bytes, long size, DPCHeader* header)
{
    if (!bytes || size < kDPCHeaderSize)
        return false;
    toolbox::BigEndianReader in(bytes, size_t(kDPCHeaderSize));
    header->signature = in.Long();
    header->tag = in.Long();
    header->chunkIndex = SInt32(in.Long());
    header->chunkCount = SInt32(in.Long());
    header->totalSize = SInt32(in.Long());
    header->storedSize = SInt32(in.Long());
    header->chunkSize = SInt32(in.Long());
    header->bitsDepth = SInt16(in.Word());
    header->bitsRange = SInt16(in.Word());
    return in.Ok();
}

bool ReadDPCHeader(Handle data, short dataSize, DPCHeader* header)
{
    long size = AvailableBytes(data, dataSize);
    return size > 0 && ReadDPCHeader(*data, size, header);
}

void WriteDPCHeader(const DPCHeader& header, void* bytes)
{
    toolbox::BigEndianWriter out(bytes, kDPCHeaderSize);
    out.Long(header.signature);
    out.Long(header.tag);
    out.Long(UInt32(header.chunkIndex));
    out.Long(UInt32(header.chunkCount));
    out.Long(UInt32(header.totalSize));
    out.Long(UInt32(header.storedSize));
    out.Long(UInt32(header.chunkSize));
    out.Word(UInt16(header.bitsDepth));
    out.Word(UInt16(header.bitsRange));
}

bool IsDeepPixelHeader(const DPCHeader& header)
{
    return header.signature == DeepDataSignature()
        && (header.tag == kDeepTagPixels || header.tag == kDeepTagPackedPixels);
}

bool IsDeepDataHeader(const DPCHeader& header)
{
    return IsDeepPixelHeader(header) || (header.signature == DeepDataSignature() && header.tag == kDeepTagLUT);
}

long DeepChunkCount(long size)
{
    return size / kDeepChunkBytes + 1;
}

CTabHandle ColourTableFromComment(const void* bytes, long size)
{
    if (!bytes || size < kColourTableHeaderBytes)
        return nullptr;
    toolbox::BigEndianReader in(bytes, size_t(size));
    SInt32 seed = SInt32(in.Long());
    SInt16 flags = SInt16(in.Word());
    SInt16 ctSize = SInt16(in.Word());
    long entries = long(ctSize) + 1;
    if (entries < 1 || entries > kMaxColourEntries || in.Remaining() < size_t(entries * kColourSpecBytes))
        return nullptr;
    auto table = reinterpret_cast<CTabHandle>(NewHandle(kColourTableHeaderBytes + entries * kColourSpecBytes));
    if (!table)
        return nullptr;
    (**table).ctSeed = seed;
    (**table).ctFlags = flags;
    (**table).ctSize = ctSize;
    for (long i = 0; i < entries; ++i) {
        ColorSpec& entry = (**table).ctTable[i];
        entry.value = SInt16(in.Word());
        entry.rgb.red = in.Word();
        entry.rgb.green = in.Word();
        entry.rgb.blue = in.Word();
    }
    return table;
}

CTabHandle ColourTableFromComment(Handle data, short dataSize)
{
    long size = AvailableBytes(data, dataSize);
    return size > 0 ? ColourTableFromComment(*data, size) : nullptr;
}

Handle ColourTableToComment(CTabHandle table)
{
    if (!table || !*table)
        return nullptr;
    long entries = long((**table).ctSize) + 1;
    long available = (GetHandleSize(Handle(table)) - kColourTableHeaderBytes) / kColourSpecBytes;
    entries = std::clamp(entries, 0L, std::min(available, kMaxColourEntries));
    Handle data = NewHandle(kColourTableHeaderBytes + entries * kColourSpecBytes);
    if (!data)
        return nullptr;
    toolbox::BigEndianWriter out(*data, size_t(GetHandleSize(data)));
    out.Long(UInt32((**table).ctSeed));
    out.Word(UInt16((**table).ctFlags));
    out.Word(UInt16(entries - 1));
    for (long i = 0; i < entries; ++i) {
        const ColorSpec& entry = (**table).ctTable[i];
        out.Word(UInt16(entry.value));
        out.Word(entry.rgb.red);
        out.Word(entry.rgb.green);
        out.Word(entry.rgb.blue);
    }
    return data;
}

// ---- Writing ----------------------------------------------------------------------------------------------

void WriteDeepSeries(Handle buffer, OSType tag, const void* bytes, long size, short bitsDepth, bool values16)
{
    long count = DeepChunkCount(size);
    auto source = static_cast<const UInt8*>(bytes);
    auto staged = reinterpret_cast<UInt8*>(*buffer);
    for (long index = 0; index < count; ++index) {
        long offset = index * kDeepChunkBytes;
        long chunk = std::min(kDeepChunkBytes, size - offset);
        DPCHeader header = { DeepDataSignature(), tag, SInt32(index), SInt32(count), SInt32(size), SInt32(size),
            SInt32(chunk), bitsDepth, SInt16(bitsDepth ? bitsDepth - 8 : 0) };
        WriteDPCHeader(header, staged);
        UInt8* data = staged + kDPCHeaderSize;
        std::memcpy(data, source + offset, size_t(chunk));
        if (values16) {
            for (long i = 0; i + 1 < chunk; i += 2) {
                UInt16 value;
                std::memcpy(&value, data + i, 2);
                toolbox::StoreBE16(data + i, value);
            }
        }
        PicComment(kDeepDataComment, short(kDPCHeaderSize + chunk), buffer);
    }
}

void WriteDeepColours(CTabHandle table)
{
    Handle data = ColourTableToComment(table);
    FailIfNull(data);
    PicComment(kDeepColoursComment, short(GetHandleSize(data)), data);
    DisposeHandle(data);
}

// ---- Reading ----------------------------------------------------------------------------------------------

namespace {

constexpr long kDisplayColours = 256;

// One series being collected from its chunks.
struct CollectedSeries {
    CDeepGrayGWorld* target = nullptr;
    OSType tag = 0;
    Handle bytes = nullptr;
    long expected = 0;
    long collected = 0;
    SInt32 nextIndex = 0;
    SInt32 chunkCount = 0;
    SInt32 totalSize = 0;
};

CollectedSeries gPixelSeries;
CollectedSeries gLUTSeries;

void Close(CollectedSeries& series)
{
    if (series.bytes)
        DisposeHandle(series.bytes);
    series = CollectedSeries();
}

// Starts collecting expected bytes; false when there is no memory for them.
bool Open(CollectedSeries& series, CDeepGrayGWorld* target, const DPCHeader& header, long expected)
{
    Close(series);
    series.bytes = NewHandle(expected);
    if (!series.bytes)
        return false;
    series.target = target;
    series.tag = header.tag;
    series.expected = expected;
    series.chunkCount = header.chunkCount;
    series.totalSize = header.totalSize;
    return true;
}

// Appends a chunk that continues the series; true when the series is complete and collected whole.
bool Append(CollectedSeries& series, CDeepGrayGWorld* target, const DPCHeader& header, const UInt8* chunk)
{
    bool continues = series.bytes && series.target == target && series.tag == header.tag
        && header.chunkIndex == series.nextIndex && header.chunkSize <= series.expected - series.collected;
    if (!continues) {
        Close(series);
        return false;
    }
    std::memcpy(*series.bytes + series.collected, chunk, size_t(header.chunkSize));
    series.collected += header.chunkSize;
    series.nextIndex++;
    if (header.chunkIndex < series.chunkCount - 1)
        return false;
    if (series.collected != series.expected) {
        Close(series);
        return false;
    }
    return true;
}

bool IsSettableDepth(const DPCHeader& header)
{
    bool depthOK = (header.bitsDepth >= 9 && header.bitsDepth <= 14) || header.bitsDepth == 16;
    return depthOK && header.bitsRange >= 0 && header.bitsRange <= 8;
}

// The packed form of size bytes can take at most half as much again, plus a little.
long MaxPackedSize(long size)
{
    return size + size / 2 + 256;
}

bool StartPixelSeries(CDeepGrayGWorld* target, const DPCHeader& header)
{
    long total = header.totalSize;
    bool packed = header.tag == kDeepTagPackedPixels;
    long expected = packed ? header.storedSize : total;
    bool sizesOK = total > 0 && total % 2 == 0 && total <= target->GetDeepBufSize() && header.chunkCount > 0
        && expected > 0 && (packed ? expected <= MaxPackedSize(total) : header.storedSize == total);
    if (!sizesOK)
        return false;
    if (target->GetBitsDepth() == 0) {
        if (!IsSettableDepth(header))
            return false;
        target->SetBitsDepth(header.bitsDepth, false);
        target->SetBitsRange(header.bitsRange);
    }
    return Open(gPixelSeries, target, header, expected);
}

// Copies size bytes of big-endian values over the first values of the target's deep values.
void InstallPixels(CDeepGrayGWorld* target, Handle values, long size)
{
    Handle deep = target->GetPixels();
    if (!deep || !*deep || GetHandleSize(deep) < size || GetHandleSize(values) < size)
        return;
    HandleState state = HGetState(deep);
    HNoPurge(deep);
    auto in = reinterpret_cast<const UInt8*>(*values);
    auto out = reinterpret_cast<UInt16*>(*deep);
    for (long i = 0; i < size / 2; ++i)
        out[i] = toolbox::LoadBE16(in + 2 * i);
    HSetState(deep, state);
    target->DeepBufferToGWorld();
}

void FinishPixelSeries(CDeepGrayGWorld* target)
{
    long total = gPixelSeries.totalSize;
    if (gPixelSeries.tag == kDeepTagPackedPixels) {
        Handle unpacked = NewHandle(total);
        if (unpacked && UnpackBits16(gPixelSeries.bytes, unpacked, total) == noErr)
            InstallPixels(target, unpacked, total);
        if (unpacked)
            DisposeHandle(unpacked);
    } else {
        InstallPixels(target, gPixelSeries.bytes, total);
    }
    Close(gPixelSeries);
}

void ReadPixelChunk(CDeepGrayGWorld* target, const DPCHeader& header, const UInt8* chunk)
{
    if (header.chunkIndex == 0 && !StartPixelSeries(target, header)) {
        Close(gPixelSeries);
        return;
    }
    if (Append(gPixelSeries, target, header, chunk))
        FinishPixelSeries(target);
}

void ReadLUTChunk(CDeepGrayGWorld* target, const DPCHeader& header, const UInt8* chunk)
{
    if (header.chunkIndex == 0) {
        bool sizesOK = header.totalSize > 0 && header.totalSize == target->GetLUTSize()
            && header.storedSize == header.totalSize && header.chunkCount > 0;
        if (!sizesOK || !Open(gLUTSeries, target, header, header.totalSize)) {
            Close(gLUTSeries);
            return;
        }
    }
    if (!Append(gLUTSeries, target, header, chunk))
        return;
    if (GetHandleSize(gLUTSeries.bytes) == target->GetLUTSize()) {
        target->SetDeepLUT(gLUTSeries.bytes);
        target->DeepBufferToGWorld();
    }
    Close(gLUTSeries);
}

void ReadColoursComment(CDeepGrayGWorld* target, short dataSize, Handle data)
{
    CTabHandle table = ColourTableFromComment(data, dataSize);
    if (!table)
        return;
    try {
        if ((**table).ctSize == kDisplayColours - 1)
            target->SetColours(table, false);
    } catch (...) {
        DisposeCTable(table);
        throw;
    }
    DisposeCTable(table);
}

} // namespace

void ResetDeepCommentReader()
{
    Close(gPixelSeries);
    Close(gLUTSeries);
}

void ReadDeepPictureComment(CDeepGrayGWorld* target, short kind, short dataSize, Handle data)
{
    if (!target)
        return;
    if (kind == kDeepColoursComment) {
        ReadColoursComment(target, dataSize, data);
        return;
    }
    if (kind != kDeepDataComment && kind != kDeepDataCommentOld)
        return;
    DPCHeader header;
    if (!ReadDPCHeader(data, dataSize, &header) || !IsDeepDataHeader(header))
        return;
    long available = AvailableBytes(data, dataSize);
    if (header.chunkSize < 0 || header.chunkSize > available - kDPCHeaderSize || header.chunkIndex < 0)
        return;
    const UInt8* chunk = reinterpret_cast<const UInt8*>(*data) + kDPCHeaderSize;
    if (header.tag == kDeepTagLUT)
        ReadLUTChunk(target, header, chunk);
    else
        ReadPixelChunk(target, header, chunk);
}
