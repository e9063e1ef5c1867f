/*
 * Answers the system's compression calls from the table that Compressors gives and hands the real
 * work to the thread's shared FrameEncoder. FindCompressor turns a type and component into a table
 * entry, and a null from it becomes noCodecErr. FCompressImage checks its arguments, encodes the
 * rectangle, copies the packet out and only then fills in the description, so a failed encoding
 * leaves both outputs untouched.
 */
#include "quicktime/ImageCompression.h"

#include "quicktime/Compressors.h"
#include "quicktime/FrameEncoder.h"

#include "toolbox/storage/MacMemory.h"

#include <cstring>

using quicktime::Compressor;
using quicktime::Compressors;
using quicktime::FindCompressor;

namespace {

// capacity counts the length byte too: a Str31 of 32 bytes takes at most 31 characters, and longer
// text is cut. Bytes after the text keep what they held.
void CopyPascal(const char* text, StringPtr out, size_t capacity)
{
    const size_t length = std::min(std::strlen(text), capacity - 1);
    out[0] = UInt8(length);
    std::memcpy(out + 1, text, length);
}

bool ValidRect(const Rect* rect)
{
    return rect && rect->right > rect->left && rect->bottom > rect->top;
}

} // namespace

OSErr GetCodecNameList(CodecNameSpecListPtr* list, short)
{
    if (!list)
        return paramErr;
    const auto& compressors = Compressors();
    const size_t count = compressors.size();
    // CodecNameSpecList already holds one entry, so only count - 1 more are added: five
    // compressors need room for four extra. NewPtrClear leaves each entry's name handle null.
    const Size bytes = Size(sizeof(CodecNameSpecList) + (count ? count - 1 : 0) * sizeof(CodecNameSpec));
    auto* made = reinterpret_cast<CodecNameSpecListPtr>(NewPtrClear(bytes));
    if (!made)
        return memFullErr;
    made->count = short(count);
    for (size_t n = 0; n < count; ++n) {
        made->list[n].codec = compressors[n].component;
        made->list[n].cType = compressors[n].type;
        CopyPascal(compressors[n].name, made->list[n].typeName, sizeof(Str31));
    }
    *list = made;
    return noErr;
}

OSErr DisposeCodecNameList(CodecNameSpecListPtr list)
{
    if (list)
        DisposePtr(reinterpret_cast<Ptr>(list));
    return noErr;
}

OSErr GetCodecInfo(CodecInfo* info, CodecType cType, CodecComponent codec)
{
    const Compressor* compressor = FindCompressor(cType, codec);
    if (!info || !compressor)
        return noCodecErr;
    std::memset(info, 0, sizeof *info);
    CopyPascal(compressor->name, info->typeName, sizeof(Str31));
    info->formatFlags = long(quicktime::FormatFlags(*compressor));
    info->compressFlags = info->formatFlags;
    return noErr;
}

OSErr FindCodec(
    CodecType cType, CodecComponent specCodec, CompressorComponent* compressor, DecompressorComponent* decompressor)
{
    // bestFidelityCodec is looked up as anyCodec. When a particular component is asked for, the
    // type of the entry found must be cType as well.
    const Compressor* found = FindCompressor(cType, specCodec == bestFidelityCodec ? anyCodec : specCodec);
    if (!found || (specCodec != anyCodec && specCodec != bestFidelityCodec && found->type != cType))
        return noCodecErr;
    if (compressor)
        *compressor = found->component;
    if (decompressor)
        *decompressor = found->component;
    return noErr;
}

OSErr GetMaxCompressionSize(
    PixMapHandle src, const Rect* srcRect, short, CodecQ, CodecType cType, CompressorComponent codec, long* size)
{
    if (!src || !ValidRect(srcRect) || !size)
        return paramErr;
    if (!FindCompressor(cType, codec))
        return noCodecErr;
    // Widened before multiplying, as a large rectangle would overflow 32 bits. 640 x 480 gives
    // 307200 * 5 + 65536 = 1601536 bytes.
    const long long pixels = (long long)(srcRect->right - srcRect->left) * (srcRect->bottom - srcRect->top);
    // Every encoder's worst case stays below five bytes a pixel and a fixed overhead.
    const long long bytes = pixels * 5 + 65536;
    if (bytes > 0x7FFFFFFF)
        return memFullErr;
    *size = long(bytes);
    return noErr;
}

OSErr FCompressImage(PixMapHandle src, const Rect* srcRect, short colorDepth, CodecQ quality, CodecType cType,
    CompressorComponent codec, CTabHandle, CodecFlags, long bufferSize, ICMProgressProcRecordPtr, ICMDataProcRecordPtr,
    ImageDescriptionHandle desc, Ptr data)
{
    if (!src || !*src || !ValidRect(srcRect) || !desc || !data)
        return paramErr;
    const Compressor* compressor = FindCompressor(cType, codec);
    if (!compressor)
        return noCodecErr;
    PixMap& map = **src;
    if (map.pixelSize != 32 || srcRect->left < map.bounds.left || srcRect->top < map.bounds.top
        || srcRect->right > map.bounds.right || srcRect->bottom > map.bounds.bottom)
        return paramErr;
    const long rowBytes = GetPixRowBytes(src);
    // The rectangle is in the map's own coordinates: with bounds starting at -10, -10, a corner at
    // 0, 0 lies 10 rows and 40 bytes in.
    const auto* pixels = reinterpret_cast<const UInt8*>(GetPixBaseAddr(src))
        + (srcRect->top - map.bounds.top) * rowBytes + (srcRect->left - map.bounds.left) * 4;
    const int width = srcRect->right - srcRect->left;
    const int height = srcRect->bottom - srcRect->top;
    const quicktime::CompressorDepth& depth = quicktime::DepthFor(*compressor, colorDepth);
    auto& encoder = quicktime::FrameEncoder::Shared();
    const OSErr err = encoder.Encode(*compressor, depth, quality, pixels, rowBytes, width, height);
    if (err != noErr)
        return err;
    // A bufferSize of 0 or less stands for the worst case. If that cannot be worked out, room
    // stays at 0 or less and the packet is refused below.
    long room = bufferSize;
    if (room <= 0)
        GetMaxCompressionSize(src, srcRect, colorDepth, quality, cType, codec, &room);
    if (encoder.Size() > room)
        return codecErr;
    std::memcpy(data, encoder.Data(), size_t(encoder.Size()));
    if (GetHandleSize(reinterpret_cast<Handle>(desc)) < Size(sizeof(ImageDescription))) {
        SetHandleSize(reinterpret_cast<Handle>(desc), sizeof(ImageDescription));
        if (MemError() != noErr)
            return memFullErr;
    }
    // Dereferenced only now, because SetHandleSize may move the block.
    ImageDescription& d = **desc;
    std::memset(&d, 0, sizeof d);
    d.idSize = sizeof(ImageDescription);
    d.cType = compressor->type;
    d.vendor = 'appl';
    d.spatialQuality = quality;
    d.width = SInt16(width);
    d.height = SInt16(height);
    // 72 dots per inch as 16.16 fixed point.
    d.hRes = d.vRes = 72 << 16;
    d.dataSize = encoder.Size();
    d.frameCount = 1;
    CopyPascal(compressor->name, d.name, sizeof(Str31));
    // The depth of the entry really used, which can differ from colorDepth.
    d.depth = depth.depth;
    d.clutID = -1;
    return noErr;
}
