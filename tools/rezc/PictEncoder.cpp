#include "PictEncoder.h"

#include "ByteWriter.h"
#include "IndexedImage.h"
#include "PixMapRecord.h"

#include "toolbox/base/PackBits.h"
#include "toolbox/base/PixelComponents.h"

#include <stdexcept>

namespace rezc {

namespace {

enum {
    kOpClip = 0x0001,
    kOpVersion = 0x0011,
    kOpDefHilite = 0x001E,
    kOpPackBitsRect = 0x0098,
    kOpDirectBitsRect = 0x009A,
    kOpEnd = 0x00FF,
    kOpHeader = 0x0C00,
    kVersion2 = 0x02FF,
    kExtendedVersion2 = -2,
    kSrcCopy = 0
};

// Rows of fewer than 8 bytes are stored as they are; longer rows are packed, each preceded by its packed
// size (a word when rows may exceed 250 bytes, else a byte).
void WriteRow(ByteWriter* out, const std::string& row, long rowBytes)
{
    if (rowBytes < 8) {
        out->Bytes(row);
        return;
    }
    std::string packed(toolbox::PackBitsMaxSize(long(row.size())), '\0');
    Ptr src = const_cast<Ptr>(row.data());
    Ptr dst = packed.data();
    PackBits(&src, &dst, short(row.size()));
    packed.resize(dst - packed.data());
    if (rowBytes > 250)
        out->Word(long(packed.size()));
    else
        out->Byte(long(packed.size()));
    out->Bytes(packed);
}

void WriteHeader(ByteWriter* out, const Rect& frame)
{
    out->Word(0); // the size, patched at the end
    out->Rect(frame);
    out->Word(kOpVersion);
    out->Word(kVersion2);
    out->Word(kOpHeader);
    out->Word(kExtendedVersion2);
    out->Word(0);
    out->Long(PixMapRecord::k72dpi);
    out->Long(PixMapRecord::k72dpi);
    out->Rect(frame);
    out->Long(0);
    out->Word(kOpDefHilite);
    out->Word(kOpClip);
    out->Word(10);
    out->Rect(frame);
}

void WriteRects(ByteWriter* out, const Rect& frame)
{
    out->Rect(frame);
    out->Rect(frame);
    out->Word(kSrcCopy);
}

// Even, and never in 201..250: some readers take rows of more than 200 bytes, not 250, as having word counts;
// padding the rows past 250 makes the picture read the same either way.
long IndexedRowBytes(int width)
{
    long rowBytes = (width + 1) & ~1L;
    return rowBytes > 200 && rowBytes <= 250 ? 252 : rowBytes;
}

void WriteIndexed(ByteWriter* out, const IndexedImage& indexed, const Image& image, const Rect& frame)
{
    PixMapRecord pixMap;
    pixMap.rowBytes = IndexedRowBytes(image.width);
    pixMap.bounds = frame;
    out->Word(kOpPackBitsRect);
    pixMap.Write(out);
    indexed.WriteColorTable(out);
    WriteRects(out, frame);
    for (int y = 0; y < image.height; ++y)
        WriteRow(out, indexed.PackedRow(y, 8, pixMap.rowBytes), pixMap.rowBytes);
}

// Packed by component: each row is its red bytes, then its green, then its blue. Rows too short to pack
// (a picture one pixel wide) are stored whole, as 32-bit pixels.
std::string DirectRow(const Image& image, int y, bool byComponent)
{
    std::string row;
    if (byComponent) {
        for (int c = 0; c < toolbox::kPixelComponents; ++c)
            for (int x = 0; x < image.width; ++x)
                row.push_back(char(toolbox::ComponentOf(32, image.OverWhite(x, y), c)));
        return row;
    }
    for (int x = 0; x < image.width; ++x) {
        UInt32 color = image.OverWhite(x, y);
        row += { '\0', char(toolbox::Red32(color)), char(toolbox::Green32(color)), char(toolbox::Blue32(color)) };
    }
    return row;
}

void WriteDirect(ByteWriter* out, const Image& image, const Rect& frame)
{
    if (image.width > PictEncoder::kMaxDirectWidth)
        throw std::runtime_error("a picture of more than 256 colours may be at most "
            + std::to_string(PictEncoder::kMaxDirectWidth) + " pixels wide");
    PixMapRecord pixMap;
    pixMap.rowBytes = image.width * 4L;
    pixMap.bounds = frame;
    bool packed = pixMap.rowBytes >= 8;
    pixMap.packType = packed ? 4 : 1;
    pixMap.pixelType = PixMapRecord::kRGBDirect;
    pixMap.pixelSize = 32;
    pixMap.cmpCount = 3;
    out->Word(kOpDirectBitsRect);
    out->Long(0x000000FF); // the base address field that direct pixel maps carry
    pixMap.Write(out);
    WriteRects(out, frame);
    for (int y = 0; y < image.height; ++y)
        WriteRow(out, DirectRow(image, y, packed), pixMap.rowBytes);
}

} // namespace

std::string PictEncoder::Encode(const Image& image)
{
    if (image.width > kMaxIndexedWidth)
        throw std::runtime_error("a picture may be at most " + std::to_string(kMaxIndexedWidth) + " pixels wide");
    Rect frame = { 0, 0, SInt16(image.height), SInt16(image.width) };
    ByteWriter out;
    WriteHeader(&out, frame);
    IndexedImage indexed;
    if (indexed.Build(image, 256))
        WriteIndexed(&out, indexed, image, frame);
    else
        WriteDirect(&out, image, frame);
    out.Align(2);
    out.Word(kOpEnd);
    out.PatchWord(0, long(out.Size() & 0xFFFF));
    return out.Take();
}

} // namespace rezc
