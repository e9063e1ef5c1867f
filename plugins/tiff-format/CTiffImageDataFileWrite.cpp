// The write side of CTiffImageDataFile.

#include "CTiffImageDataFile.h"

#include "TiffDisplayWindow.h"
#include "TiffFormatGlobals.h"
#include "TiffRows.h"

#include "documents/CBenchMainDocument.h"
#include "files/OwnedHandle.h"
#include "foundation/Failure.h"
#include "image/CCalibration.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "toolbox/base/BigEndian.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <tuple>

namespace {

// Writes images into one big-endian TIFF, each as a directory, its strip data and then the smaller
// pieces its entries point at. StartWrite puts down the header, ImagesWrite refuses a set of
// layers that is too large, ImageWrite lays out and writes one image, and EndWrite closes the
// directory chain. Offsets are worked out before the image's first byte goes out, so the sizes
// planned in OutputImageBuildIFD and the bytes WritePieces puts out must agree exactly. Image
// bytes gather in one buffer, and the file mark counts them only after FlushChunk.
constexpr long kMostStripBytes = 8192;
constexpr long kMostPaletteEntries = 256;
// Written file bytes are gathered up to this before they go to the disk.
constexpr size_t kChunkBytes = 1 << 20;
// Entries of the fullest directory and the bytes of pieces other than the strips and their tables.
constexpr unsigned long long kMostDirectoryBytes = 2 + 12 * 18 + 4;
// The largest colour map is 6 * 256 = 1536 bytes: 256 entries of three 16-bit values. A new kind
// of piece has to be counted here too, or CheckFileSize would let through a file that is too
// large.
constexpr unsigned long long kMostSmallPieces = 8 + 8 + 8 + 256 + 6 * kMostPaletteEntries + 2;

// Bytes of a row as written; 16-bit colour is written as 8-bit RGB.
long OutputLineBytes(long width, long depth)
{
    // Depth 16 means colour here. Deep grey must come through LayoutDepth, which turns it into 12,
    // or a 16-bit grey row would be counted at three bytes a pixel.
    if (depth == 16 || depth == 24 || depth == 32)
        return 3 * width;
    return TiffRows::GreyLineBytes(depth, width);
}

// The depth that decides the row layout: deep grey 9 to 16 bits is 12 here, colour its own.
long LayoutDepth(const CFileImageInfo& info)
{
    if (info.samples == 1 && info.depth > 8)
        return 12;
    return info.depth;
}

} // namespace

// An upper bound, not the exact size: it takes the fullest directory and 8 bytes of tables a strip
// even for a single strip. RGB of 1000 by 1000 has rows of 3000 bytes, 2 to a strip, so 500
// strips, 4000 bytes of tables and 3,000,000 of pixels. The strip arithmetic must stay in step
// with OutputImageComputeStripInfo. The lone 1 at each end of the sum allows for the padding byte
// before the directory and the one after odd strip data.
unsigned long long CTiffImageDataFile::ImageFileBytes(const CFileImageInfo& info)
{
    const long line = OutputLineBytes(info.width, LayoutDepth(info));
    const unsigned long long total = (unsigned long long)line * (unsigned long long)std::max(info.height, 0L);
    const long perStrip = line > 0 && line <= kMostStripBytes ? kMostStripBytes / line : 1;
    const unsigned long long full = (unsigned long long)perStrip * (unsigned long long)std::max(line, 1L);
    const unsigned long long strips = (total + full - 1) / full;
    return 1 + kMostDirectoryBytes + kMostSmallPieces + (unsigned long long)info.name.length() + 8 * strips + total + 1;
}

void CTiffImageDataFile::CheckFileSize(const std::vector<CFileImageInfo>& images)
{
    // The 8 bytes are the file header StartWrite writes.
    unsigned long long bytes = 8;
    for (const CFileImageInfo& info : images)
        bytes += ImageFileBytes(info);
    if (bytes > kMostTiffBytes)
        TiffFailure(kErrTiffTooLarge);
}

void CTiffImageDataFile::StudyForWriting(CFileImageInfo& info, CLayer* layer)
{
    StudyLayer(info, layer);
    // Floating-point and other kinds of layer have no TIFF form here.
    if (layer->GetImageTypeCode() > 16)
        Failure(kErrPixelTypeUnsupported, 0);
}

bool CTiffImageDataFile::StartWrite(CLayerManager* manager)
{
    writeManager = manager;
    // Zero stands for no directory written yet; no real field can lie there, as the header takes
    // the first 8 bytes.
    lastNextField = 0;
    SetMark(0, fsFromStart);
    // The last four bytes are the offset of the first directory: 8, straight after this header,
    // where the first ImageWrite starts.
    UInt8 start[8] = { 'M', 'M', 0, 42, 0, 0, 0, 8 };
    WriteSome(reinterpret_cast<char*>(start), sizeof start);
    return true;
}

void CTiffImageDataFile::ImagesWrite(CPtrArray<CLayer>* layers)
{
    // Every layer is studied before the base class writes the first image, so one unsupported
    // layer or too large a sum stops the write before any directory is in the file. Null items are
    // left out of the sum.
    std::vector<CFileImageInfo> images;
    const long count = layers ? layers->GetNumItems() : 0;
    for (long n = 1; n <= count; ++n) {
        if (CLayer* layer = layers->NthItem(n)) {
            images.emplace_back();
            StudyForWriting(images.back(), layer);
        }
    }
    CheckFileSize(images);
    CImageDataFile::ImagesWrite(layers);
}

bool CTiffImageDataFile::ReadsBackAsHeld(CLayer* layer)
{
    // Deep grey samples come back with their depth from the maximum written; the file keeps no display window, so
    // only an image shown as a read shows its values comes back as it is.
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage());
    return deep && ShownAsReadWithoutWindow(*deep);
}

bool CTiffImageDataFile::EndWrite(CLayerManager* manager)
{
    // The last directory written ends the chain, whatever count the file was given.
    if (lastNextField != 0) {
        // Overwrites the four-byte link of the last directory in place. The flush has to come
        // before the mark moves back to the end, as the zero would otherwise still be in the
        // buffer and land there.
        SetMark((long long)lastNextField, fsFromStart);
        WriteBigEndian32(0);
        FlushChunk();
        SetMark(0, fsFromLEOF);
    }
    return CImageDataFile::EndWrite(manager);
}

// The pointer is good only until the next Room, Put or flush, and the bytes count only once Added
// is called with their size. Waiting bytes are flushed first, so a larger buffer can replace the
// old one with nothing to copy. With rows of 3000 bytes, 349 fill 1,047,000 of the 1,048,576
// bytes; the 350th does not fit and causes a flush.
UInt8* CTiffImageDataFile::Room(size_t size)
{
    if (chunkUsed + size > chunkCapacity) {
        FlushChunk();
        if (size > chunkCapacity) {
            const size_t capacity = std::max(size, kChunkBytes);
            chunk.reset();
            chunk.reset(new UInt8[capacity]);
            chunkCapacity = capacity;
        }
    }
    return chunk.get() + chunkUsed;
}

void CTiffImageDataFile::Added(size_t size)
{
    // Reached with a full buffer only when the bytes fill it exactly or a single row is larger
    // than kChunkBytes; otherwise Room has flushed before.
    chunkUsed += size;
    if (chunkUsed >= kChunkBytes)
        FlushChunk();
}

void CTiffImageDataFile::Put(const void* bytes, size_t size)
{
    if (size == 0)
        return;
    std::memcpy(Room(size), bytes, size);
    Added(size);
}

void CTiffImageDataFile::FlushChunk()
{
    if (chunkUsed == 0)
        return;
    WriteSome(reinterpret_cast<char*>(chunk.get()), (long long)chunkUsed);
    chunkUsed = 0;
}

void CTiffImageDataFile::WriteBigEndian16(UInt16 value)
{
    UInt8 bytes[2];
    toolbox::StoreBE16(bytes, value);
    Put(bytes, 2);
}

void CTiffImageDataFile::WriteBigEndian32(UInt32 value)
{
    UInt8 bytes[4];
    toolbox::StoreBE32(bytes, value);
    Put(bytes, 4);
}

void CTiffImageDataFile::ImageWrite(CGWorld* image, int index, CFileImageInfo& info)
{
    FailIfNull(image);
    pieces.Empty();
    // A TIFF directory begins at an even offset. OutputImageBuildIFD rounds the link to the next
    // directory up in the same way, so this padding and that rounding must change together.
    if (GetMark() % 2) {
        const UInt8 zero = 0;
        Put(&zero, 1);
        // GetMark does not see buffered bytes, so the padding byte must be in the file before the
        // base is taken from the mark below.
        FlushChunk();
    }
    pieces.SetBase((unsigned long long)GetMark());
    // Must run before OutputImageBuildIFD, which sizes the strip data and the strip tables from
    // the fields set here.
    OutputImageComputeStripInfo(info.width, info.height, LayoutDepth(info));
    OutputImageBuildIFD(image, index, info);
    // The link was built as if another image followed. If fewer images arrive than were announced,
    // EndWrite still clears the last link.
    if (index == imagesToWrite - 1)
        outputNextIFD = 0;
    // Piece 0, the strip data, starts right after the directory, whose last four bytes are the
    // link to the next one. This holds only once OutputImageBuildIFD has moved the base past the
    // directory.
    lastNextField = pieces.SizeToLump(0) - 4;
    OutputImageWriteIFD();
    WritePieces(image, info);
    FlushChunk();
}

// As many whole rows as fit in 8192 bytes make a strip; a longer row gets a strip of its own. RGB
// 1000 wide and 5 high has rows of 3000 bytes, 2 rows or 6000 bytes a strip, 15,000 bytes in all
// and so 3 strips, the last holding one row. Images without rows or columns fail, which also keeps
// the divisions here from dividing by zero.
void CTiffImageDataFile::OutputImageComputeStripInfo(long width, long height, long depth)
{
    lineBytes = OutputLineBytes(width, depth);
    if (lineBytes <= 0 || height <= 0)
        Failure(kErrPixelTypeUnsupported, 0);
    totalImageBytes = height * lineBytes;
    rowsPerStrip = lineBytes <= kMostStripBytes ? kMostStripBytes / lineBytes : 1;
    bytesPerFullStrip = rowsPerStrip * lineBytes;
    stripCount = (totalImageBytes + bytesPerFullStrip - 1) / bytesPerFullStrip;
}

UInt16 CTiffImageDataFile::OutputImageComputePhotometricity(CGWorld* image)
{
    const short type = image->GetQuorvexType();
    if (type > 16)
        return kWhiteIsZero;
    if (type == 4 || type == 6)
        return kPhotometricPalette;
    if (type == 7 || type == 8)
        return kPhotometricRGB;
    // Only types 9 to 16 get here, since larger ones have already been answered at the top.
    if (type >= 9)
        return kBlackIsZero;
    return kWhiteIsZero;
}

// Reads photometric, so that must be set first. An image of depth 4 gives 6 * 16 = 96 bytes even
// if its table holds fewer colours; 0 means that no ColorMap entry is written.
long CTiffImageDataFile::OutputImageComputePaletteInfo(CGWorld* image)
{
    if (photometric != kPhotometricPalette || !image->GetColours() || image->GetDepth() > 8)
        return 0;
    // Readers expect a colour for every value the samples can hold.
    return 6 * std::min(1L << image->GetDepth(), kMostPaletteEntries);
}

// Entries go to the file in the order they are added, and TIFF wants them in ascending tag order,
// so a new tag must be added at its numeric place in OutputImageBuildIFD.
void CTiffImageDataFile::OutputImageAddTag(UInt16 tag, UInt16 type, UInt32 count, UInt32 value)
{
    outputIFD.push_back({ tag, type, count, value });
}

void CTiffImageDataFile::OutputImageConfigureTag(UInt16 tag, CTiffFileLumpID piece)
{
    // A piece that was not laid out leaves the entry's value alone. The byte count of a single
    // strip relies on this, as it stands in the entry itself.
    const long index = pieces.FindIndexOfLumpIdent(piece);
    if (index < 0)
        return;
    for (OutputEntry& entry : outputIFD)
        if (entry.tag == tag)
            entry.value = UInt32(pieces.SizeToLump(index));
}

void CTiffImageDataFile::OutputImageBuildIFD(CGWorld* image, int, CFileImageInfo& info)
{
    outputIFD.clear();
    // The strip data right after the directory, made even so that the pieces after it are.
    pieces.Add(std::make_unique<CTiffFileLump>(kTiffLumpImageData, totalImageBytes + totalImageBytes % 2, false));
    photometric = OutputImageComputePhotometricity(image);
    const long samples = std::max(info.samples, 1L);
    OutputImageAddTag(kTagNewSubfileType, kTiffLong, 1, 0);
    OutputImageAddTag(kTagImageWidth, kTiffShort, 1, UInt32(info.width));
    OutputImageAddTag(kTagImageLength, kTiffShort, 1, UInt32(info.height));
    if (samples == 1) {
        OutputImageAddTag(kTagBitsPerSample, kTiffShort, 1, UInt32(info.depth > 8 ? 16 : info.depth));
    } else {
        // Three 16-bit values take 6 bytes, more than the entry's four-byte field, so they go into
        // a piece and the entry gets its offset later.
        auto bits = std::make_unique<CTiffFileLump>(kTiffLumpBitsPerSample, 2 * samples, true);
        for (long n = 0; n < samples; ++n)
            toolbox::StoreBE16(bits->Buffer() + 2 * n, 8);
        pieces.Add(std::move(bits));
        OutputImageAddTag(kTagBitsPerSample, kTiffShort, UInt32(samples), 0);
    }
    OutputImageAddTag(kTagCompression, kTiffShort, 1, 1);
    OutputImageAddTag(kTagPhotometric, kTiffShort, 1, photometric);
    // With one strip, its offset and size fit in the entries themselves and no tables are needed.
    if (stripCount > 1) {
        pieces.Add(std::make_unique<CTiffFileLump>(kTiffLumpStripOffsets, 4 * stripCount, false));
        pieces.Add(std::make_unique<CTiffFileLump>(kTiffLumpStripByteCounts, 4 * stripCount, false));
    }
    OutputImageAddTag(kTagStripOffsets, kTiffLong, UInt32(stripCount), 0);
    OutputImageAddTag(kTagSamplesPerPixel, kTiffShort, 1, UInt32(samples));
    OutputImageAddTag(kTagRowsPerStrip, kTiffShort, 1, UInt32(rowsPerStrip));
    // The total is right as it stands for a single strip; with more, OutputImageConfigureTag
    // replaces it with the offset of the table.
    OutputImageAddTag(kTagStripByteCounts, kTiffLong, UInt32(stripCount), UInt32(totalImageBytes));
    if (samples == 1 && info.depth > 8) {
        OutputImageAddTag(kTagMinSampleValue, kTiffShort, 1, 0);
        // 12-bit samples give 4095. BitsPerSample says 16 for every deep image, so this maximum is
        // what keeps the real depth.
        OutputImageAddTag(kTagMaxSampleValue, kTiffShort, 1, UInt32((1L << info.depth) - 1));
    }
    const TiffResolution resolution = DocumentResolution();
    for (auto [tag, ident, value] : { std::tuple(kTagXResolution, kTiffLumpXResolution, resolution.x),
             std::tuple(kTagYResolution, kTiffLumpYResolution, resolution.y) }) {
        auto piece = std::make_unique<CTiffFileLump>(ident, 8, true);
        toolbox::StoreBE32(piece->Buffer(), value.numerator);
        toolbox::StoreBE32(piece->Buffer() + 4, value.denominator);
        pieces.Add(std::move(piece));
        OutputImageAddTag(tag, kTiffRational, 1, 0);
    }
    OutputImageAddTag(kTagPlanarConfiguration, kTiffShort, 1, 1);
    // The name with its NUL, counted.
    const std::string name(info.name.View());
    const auto nameCount = UInt32(name.size() + 1);
    auto namePiece = std::make_unique<CTiffFileLump>(kTiffLumpPageName, long(nameCount), true);
    std::memcpy(namePiece->Buffer(), name.data(), name.size());
    UInt32 inlineName = 0;
    // A value of at most four bytes stands in the entry instead of an offset. The name "abc" with
    // its NUL becomes 0x61626300, which WriteBigEndian32 puts back as the same bytes in the same
    // order.
    if (nameCount <= 4) {
        UInt8 field[4] = {};
        std::memcpy(field, name.data(), name.size());
        inlineName = toolbox::LoadBE32(field);
    }
    pieces.Add(std::move(namePiece));
    OutputImageAddTag(kTagPageName, kTiffAscii, nameCount, 0);
    OutputImageAddTag(kTagResolutionUnit, kTiffShort, 1, resolution.unit);
    paletteBytes = OutputImageComputePaletteInfo(image);
    if (paletteBytes != 0) {
        pieces.Add(std::make_unique<CTiffFileLump>(kTiffLumpColorMap, paletteBytes, false));
        OutputImageAddTag(kTagColorMap, kTiffShort, UInt32(paletteBytes / 2), 0);
    }
    pieces.Add(std::make_unique<CTiffFileLump>(kTiffLumpEnd, 0, false));

    // Until now the base was the start of the directory. The directory takes 2 bytes of count, 12
    // an entry and 4 of link: from offset 8 with 15 entries, the pieces start at 8 + 180 + 6 =
    // 194. This needs the final number of entries and must come before the offsets below are
    // taken.
    pieces.SetBase(pieces.Base() + 12 * outputIFD.size() + 6);
    OutputImageConfigureTag(kTagXResolution, kTiffLumpXResolution);
    OutputImageConfigureTag(kTagYResolution, kTiffLumpYResolution);
    OutputImageConfigureTag(kTagPageName, kTiffLumpPageName);
    OutputImageConfigureTag(kTagColorMap, kTiffLumpColorMap);
    OutputImageConfigureTag(kTagStripOffsets, stripCount > 1 ? kTiffLumpStripOffsets : kTiffLumpImageData);
    OutputImageConfigureTag(kTagStripByteCounts, kTiffLumpStripByteCounts);
    OutputImageConfigureTag(kTagBitsPerSample, kTiffLumpBitsPerSample);
    // Has to follow the OutputImageConfigureTag calls, which have just put the piece's offset into
    // this entry.
    if (nameCount <= 4)
        for (OutputEntry& entry : outputIFD)
            if (entry.tag == kTagPageName)
                entry.value = inlineName;
    imageDataOffset = UInt32(pieces.SizeToLump(pieces.FindIndexOfLumpIdent(kTiffLumpImageData)));
    const unsigned long long end = pieces.SizeToLump(pieces.FindIndexOfLumpIdent(kTiffLumpEnd));
    outputNextIFD = UInt32(end + end % 2);
}

TiffResolution CTiffImageDataFile::DocumentResolution() const
{
    CBenchMainDocument* document = writeManager ? CBenchMainDocument::Of(writeManager) : nullptr;
    CCalibration* calibration = document ? document->GetCalibration() : nullptr;
    // Without a manager, document or calibration the file gets the resolution of an uncalibrated
    // document.
    if (!calibration)
        return ResolutionOfCalibration(false, 1, 1, 1);
    double x = 1, y = 1;
    calibration->GetCalibration(&x, &y);
    return ResolutionOfCalibration(calibration->IsCalibrated(), x, y, calibration->GetUnits());
}

void CTiffImageDataFile::OutputImageWriteIFD()
{
    WriteBigEndian16(UInt16(outputIFD.size()));
    for (const OutputEntry& entry : outputIFD) {
        WriteBigEndian16(entry.tag);
        WriteBigEndian16(entry.type);
        WriteBigEndian32(entry.count);
        // Short values stand left-justified in the field.
        if (entry.type == kTiffShort && entry.count == 1) {
            WriteBigEndian16(UInt16(entry.value));
            WriteBigEndian16(0);
        } else if ((entry.type == kTiffByte) && entry.count == 1) {
            const UInt8 field[4] = { UInt8(entry.value), 0, 0, 0 };
            Put(field, 4);
        } else {
            // Holds either a 32-bit value or the offset of the piece where the values lie, such as
            // the three BitsPerSample values of an RGB image.
            WriteBigEndian32(entry.value);
        }
    }
    WriteBigEndian32(outputNextIFD);
}

// Strips lie one after another, so both tables follow from the strip size. For 15,000 bytes in
// strips of 6000 the offsets are the data's start plus 0, 6000 and 12,000, and the sizes 6000,
// 6000 and 3000.
void CTiffImageDataFile::WriteStripTable(bool offsets)
{
    for (long k = 0; k < stripCount; ++k) {
        if (offsets)
            WriteBigEndian32(UInt32(imageDataOffset + (unsigned long long)k * bytesPerFullStrip));
        else
            WriteBigEndian32(UInt32(k + 1 < stripCount ? bytesPerFullStrip : totalImageBytes - k * bytesPerFullStrip));
    }
}

void CTiffImageDataFile::WritePieces(CGWorld* image, CFileImageInfo& info)
{
    // Pieces must go out in the order they were added and at their planned sizes, because the
    // directory already in the output holds their offsets.
    for (long i = 0; i < pieces.Count(); ++i) {
        CTiffFileLump* piece = pieces.At(i);
        switch (piece->Ident()) {
        case kTiffLumpImageData: {
            OutputImageWriteImage(image, info);
            const UInt8 zero = 0;
            // The piece was planned with an even size, so odd strip data needs this byte or every
            // later piece would lie one byte before its offset.
            if (totalImageBytes % 2)
                Put(&zero, 1);
            break;
        }
        case kTiffLumpStripOffsets:
            WriteStripTable(true);
            break;
        case kTiffLumpStripByteCounts:
            WriteStripTable(false);
            break;
        case kTiffLumpColorMap:
            OutputImageWritePalette(image);
            break;
        default:
            if (piece->HasBuffer())
                Put(piece->Buffer(), size_t(piece->Size()));
            break;
        }
    }
}

void CTiffImageDataFile::OutputImageWriteImage(CGWorld* image, CFileImageInfo& info)
{
    if (info.samples == 3) {
        OutputImageWriteImage24(image, info);
        return;
    }
    CGWLocker lock(image, false);
    // Deep samples lie in their own pixel store with its own row length, so this case must come
    // before the plain copy of rows below.
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
        const auto* base = reinterpret_cast<const UInt8*>(*deep->GetPixels());
        for (long y = 0; y < info.height; ++y) {
            TiffRows::WriteSamples16(reinterpret_cast<const UInt16*>(base + y * deep->GetDeepRowBytes()),
                Room(size_t(lineBytes)), info.width);
            Added(size_t(lineBytes));
        }
        return;
    }
    const auto* base = reinterpret_cast<const UInt8*>(image->GetBaseAddress());
    // Rows are stepped by their length in memory, but only lineBytes of each are written, so
    // padding at a row's end stays out of the file.
    for (long y = 0; y < info.height; ++y)
        Put(base + y * image->GetRowBytes(), size_t(lineBytes));
}

void CTiffImageDataFile::OutputImageWriteImage24(CGWorld* image, CFileImageInfo& info)
{
    CGWLocker lock(image, false);
    const auto* base = reinterpret_cast<const UInt8*>(image->GetBaseAddress());
    const int depth = image->GetDepth();
    for (long y = 0; y < info.height; ++y) {
        // Converts from the image's own depth straight into the output buffer, without a row
        // buffer in between; Added must follow before Room is called again.
        TiffRows::WriteRGB(base + y * image->GetRowBytes(), Room(size_t(lineBytes)), info.width, depth);
        Added(size_t(lineBytes));
    }
}

void CTiffImageDataFile::OutputImageWritePalette(CGWorld* image)
{
    CTabHandle colours = image->GetColours();
    const long entries = paletteBytes / 6;
    // ctSize is the index of the last colour, one less than their number.
    const long known = colours ? (**colours).ctSize + 1 : 0;
    // Zeros make black of the values the image's table has no colour for, and the size equals that
    // of the planned piece.
    std::vector<UInt8> map(size_t(paletteBytes), 0);
    for (long i = 0; i < entries && i < known; ++i) {
        const RGBColor& rgb = (**colours).ctTable[i].rgb;
        // A TIFF colour map holds all reds, then all greens, then all blues. With 16 entries,
        // colour 1 goes to bytes 2, 34 and 66.
        toolbox::StoreBE16(map.data() + 2 * i, rgb.red);
        toolbox::StoreBE16(map.data() + 2 * (entries + i), rgb.green);
        toolbox::StoreBE16(map.data() + 2 * (2 * entries + i), rgb.blue);
    }
    Put(map.data(), map.size());
}
