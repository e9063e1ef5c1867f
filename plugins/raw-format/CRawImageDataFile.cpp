/*
 * Moves pixel rows between images in memory and a file that gives no sizes of its own. Reading and
 * writing first work out the bytes of one file row, kept in mLineBytes for the rest of the call,
 * then choose colour triples or contiguous rows by depth. Those supply a function that converts
 * one row, which WriteRows or ReadRows calls while moving the bytes in large pieces. The file
 * header, count and information methods do next to nothing here and leave room for a derived
 * format.
 */
#include "CRawImageDataFile.h"

#include "RawFormatTexts.h"

#include "foundation/CRect.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The most bytes moved by one read or write of rows.
constexpr long kPieceBytes = 1L << 22;

UInt8* RowOf(const CGWorld* image, long y)
{
    return reinterpret_cast<UInt8*>(image->GetBaseAddress()) + y * image->GetRowBytes();
}

// Deep samples have a row stride of their own, so GetRowBytes must not be used to step through
// them.
UInt16* DeepRowOf(const CDeepGrayGWorld* deep, long y)
{
    return reinterpret_cast<UInt16*>(*deep->GetPixels() + y * deep->GetDeepRowBytes());
}

} // namespace

CRawImageDataFile::CRawImageDataFile(CFileFilter* filter)
    : CImageDataFile(filter, 3)
{
}

void CRawImageDataFile::ReadFileHeader()
{
}

bool CRawImageDataFile::ValidFile()
{
    return false;
}

bool CRawImageDataFile::StartRead(CLayerManager*)
{
    return true;
}

bool CRawImageDataFile::StartWrite(CLayerManager*)
{
    SetMark(0, fsFromStart);
    return false;
}

int CRawImageDataFile::GetImageCount()
{
    return 0;
}

bool CRawImageDataFile::SetImageCount(int)
{
    return true;
}

void CRawImageDataFile::GetImageInfo(CFileImageInfo*, int)
{
}

void CRawImageDataFile::SetImageInfo(CFileImageInfo*, int)
{
}

void CRawImageDataFile::SetupLayer(CFileImageInfo&, int, CLayer*)
{
}

bool CRawImageDataFile::IsRowDepth(long depth)
{
    return depth == 1 || depth == 2 || depth == 4 || (depth >= 8 && depth <= 16) || IsTriplesDepth(depth);
}

// Packed depths round up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. Depths 9
// to 16 take two bytes a pixel; 24 and 32 both take three.
long CRawImageDataFile::ComputePixLineInfo(long width, long, long depth)
{
    if (depth == 1 || depth == 2 || depth == 4)
        mLineBytes = (width * depth + 7) / 8;
    else if (depth == 8)
        mLineBytes = width;
    else if (depth >= 9 && depth <= 16)
        mLineBytes = 2 * width;
    else if (IsTriplesDepth(depth))
        mLineBytes = 3 * width;
    return mLineBytes;
}

void CRawImageDataFile::ImageWrite(CGWorld* image, int, CFileImageInfo& info)
{
    ComputePixLineInfo(info.width, info.height, info.depth);
    if (IsTriplesDepth(info.depth))
        WriteTriples(image, info);
    else
        WriteContig(image, info);
}

void CRawImageDataFile::ImageRead(CGWorld* image, int, CFileImageInfo& info)
{
    // This comes first because CheckTarget and ReadRows both work from mLineBytes.
    ComputePixLineInfo(info.width, info.height, info.depth);
    // Rows that fill the image leave nothing of it to clear.
    if (!CheckTarget(image, info))
        image->Clear();
    if (IsTriplesDepth(info.depth))
        ReadTriples(image, info);
    else
        ReadContig(image, info);
}

bool CRawImageDataFile::CheckTarget(const CGWorld* image, const CFileImageInfo& info) const
{
    CRect bounds;
    image->GetSize(&bounds);
    const bool fills = bounds.right - bounds.left == info.width && bounds.bottom - bounds.top == info.height;
    bool fits = bounds.right - bounds.left >= info.width && bounds.bottom - bounds.top >= info.height;
    // Equal sizes do not prove a fit: a 16-bit file row of 100 pixels is 200 bytes and could
    // overrun a row of an 8-bit image as wide. Triples grow to four bytes a pixel when read, so
    // they need a 32-bit image instead.
    if (auto* deep = dynamic_cast<const CDeepGrayGWorld*>(image))
        fits = fits && deep->GetDeepRowBytes() >= mLineBytes;
    else if (IsTriplesDepth(info.depth))
        fits = fits && image->GetDepth() == 32;
    else
        fits = fits && image->GetRowBytes() >= mLineBytes;
    if (!fits)
        RawFailure(kErrBadImageBlock, kImageLargerThanTarget);
    return fills;
}

void CRawImageDataFile::WriteTriples(CGWorld* image, CFileImageInfo& info)
{
    CGWLocker lock(image, false);
    const long width = info.width;
    WriteRows(info.height, [&](long y, UInt8* line) {
        const UInt8* pixels = RowOf(image, y);
        // Four bytes of memory become three in the file, so the pixel's remaining byte is not
        // kept.
        for (long x = 0; x < width; ++x, line += 3) {
            const UInt32 pixel = toolbox::LoadPixel32(pixels + 4 * x);
            line[0] = UInt8(toolbox::Red32(pixel));
            line[1] = UInt8(toolbox::Green32(pixel));
            line[2] = UInt8(toolbox::Blue32(pixel));
        }
    });
}

void CRawImageDataFile::WriteContig(CGWorld* image, CFileImageInfo& info)
{
    CGWLocker lock(image, false);
    const long width = info.width;
    // Deep grey is tested for before the depth, because its samples are reached through DeepRowOf.
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
        WriteRows(info.height, [&](long y, UInt8* line) {
            const UInt16* samples = DeepRowOf(deep, y);
            for (long x = 0; x < width; ++x)
                toolbox::StoreBE16(line + 2 * x, samples[x]);
        });
    } else if (image->GetDepth() == 16) {
        // Colour pixels go big-endian too, so that the file holds the same bytes whatever the processor.
        WriteRows(info.height, [&](long y, UInt8* line) {
            const UInt8* pixels = RowOf(image, y);
            for (long x = 0; x < width; ++x)
                toolbox::StoreBE16(line + 2 * x, toolbox::LoadPixel16(pixels + 2 * x));
        });
    } else {
        // When the image's row is shorter than the file's, the tail of the file row keeps the
        // zeros that WriteRows fills its piece with.
        const long lineBytes = std::min(mLineBytes, image->GetRowBytes());
        WriteRows(info.height, [&](long y, UInt8* line) { std::memcpy(line, RowOf(image, y), size_t(lineBytes)); });
    }
}

void CRawImageDataFile::ReadTriples(CGWorld* image, CFileImageInfo& info)
{
    CGWLocker lock(image, false);
    const long width = info.width;
    ReadRows(
        info.height,
        [&](long y, const UInt8* line) {
            UInt8* pixels = RowOf(image, y);
            for (long x = 0; x < width; ++x, line += 3)
                toolbox::StorePixel32(pixels + 4 * x, toolbox::Pixel32(line[0], line[1], line[2]));
        },
        nullptr);
}

void CRawImageDataFile::ReadContig(CGWorld* image, CFileImageInfo& info)
{
    CGWLocker lock(image, false);
    const long width = info.width;
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
        // Rows lying exactly mLineBytes apart can be read straight into the image. The conversion
        // then runs over its own input, which works because each sample is loaded whole before it
        // is stored in the same two bytes.
        auto* inPlace = deep->GetDeepRowBytes() == mLineBytes ? reinterpret_cast<UInt8*>(DeepRowOf(deep, 0)) : nullptr;
        ReadRows(
            info.height,
            [&](long y, const UInt8* line) {
                UInt16* samples = DeepRowOf(deep, y);
                for (long x = 0; x < width; ++x)
                    samples[x] = toolbox::LoadBE16(line + 2 * x);
            },
            inPlace);
    } else if (image->GetDepth() == 16) {
        ReadRows(
            info.height,
            [&](long y, const UInt8* line) {
                UInt8* pixels = RowOf(image, y);
                for (long x = 0; x < width; ++x)
                    toolbox::StorePixel16(pixels + 2 * x, toolbox::LoadBE16(line + 2 * x));
            },
            nullptr);
    } else {
        auto* inPlace = image->GetRowBytes() == mLineBytes ? RowOf(image, 0) : nullptr;
        ReadRows(
            info.height,
            [&](long y, const UInt8* line) {
                // After a read in place, line is already the image's row, and memcpy must not be
                // given overlapping ranges.
                if (line != RowOf(image, y))
                    std::memcpy(RowOf(image, y), line, size_t(mLineBytes));
            },
            inPlace);
    }
}

void CRawImageDataFile::WriteRows(long rows, const std::function<void(long y, UInt8* line)>& fill)
{
    if (rows <= 0 || mLineBytes <= 0)
        return;
    // A piece holds at least one row, however long, and no more rows than the image has; the
    // return above keeps rows at 1 or more, as clamp needs. For 640 two-byte samples a row is 1280
    // bytes, 3276 rows would fit, and an image of 480 rows goes out in one write.
    const long pieceRows = std::clamp(kPieceBytes / mLineBytes, 1L, rows);
    std::vector<UInt8> piece(size_t(pieceRows * mLineBytes), 0);
    for (long first = 0; first < rows; first += pieceRows) {
        const long count = std::min(pieceRows, rows - first);
        for (long n = 0; n < count; ++n)
            fill(first + n, piece.data() + n * mLineBytes);
        WriteSome(reinterpret_cast<char*>(piece.data()), count * mLineBytes);
    }
}

void CRawImageDataFile::ReadRows(long rows, const std::function<void(long y, const UInt8* line)>& take, UInt8* inPlace)
{
    if (rows <= 0 || mLineBytes <= 0)
        return;
    const long pieceRows = std::clamp(kPieceBytes / mLineBytes, 1L, rows);
    std::vector<UInt8> piece(inPlace ? 0 : size_t(pieceRows * mLineBytes));
    for (long first = 0; first < rows; first += pieceRows) {
        const long count = std::min(pieceRows, rows - first);
        // In place, a piece lands where its rows belong. Otherwise the same buffer serves every
        // piece, so take must be done with it before the next read.
        UInt8* lines = inPlace ? inPlace + first * mLineBytes : piece.data();
        ReadSome(reinterpret_cast<char*>(lines), count * mLineBytes);
        for (long n = 0; n < count; ++n)
            take(first + n, lines + n * mLineBytes);
    }
}
