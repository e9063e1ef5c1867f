#include "IconEncoder.h"

#include "ByteWriter.h"
#include "IndexedImage.h"
#include "PixMapRecord.h"

#include <functional>
#include <stdexcept>

namespace rezc {

namespace {

// A pixel map as resources store it: its base address, then the record.
constexpr long kStoredPixMapBytes = 50;
constexpr long kCursorRecordBytes = 96;
constexpr long kPixPatRecordBytes = 28;
constexpr long kColorCursorType = 0x8001;
constexpr long kFullPixPatType = 1;

long BitMapRowBytes(int width, int depth)
{
    return (long(width) * depth + 15) / 16 * 2;
}

void WriteBitMapRecord(ByteWriter* out, long rowBytes, const Rect& bounds)
{
    out->Long(0); // baseAddr
    out->Word(rowBytes);
    out->Rect(bounds);
}

void WriteBits(ByteWriter* out, const Image& image, long rowBytes, const std::function<bool(int, int)>& bit)
{
    for (int y = 0; y < image.height; ++y) {
        std::string row(rowBytes, '\0');
        for (int x = 0; x < image.width; ++x)
            if (bit(x, y))
                row[x / 8] = char(UInt8(row[x / 8]) | (0x80 >> (x % 8)));
        out->Bytes(row);
    }
}

IndexedImage Indexed(const Image& image, const std::string& what)
{
    IndexedImage indexed;
    if (!indexed.Build(image, 256))
        throw std::runtime_error(what + " may have at most 256 colours");
    return indexed;
}

// The pixel map record, the pixels and the colour table, from the writer's present end on. The pixels come right
// after the record; the table's offset is written into it.
void WriteIndexedPixMap(ByteWriter* out, const Image& image, const IndexedImage& indexed)
{
    int depth = indexed.Depth();
    PixMapRecord pixMap;
    pixMap.rowBytes = BitMapRowBytes(image.width, depth);
    pixMap.bounds = Rect { 0, 0, SInt16(image.height), SInt16(image.width) };
    pixMap.pixelSize = short(depth);
    pixMap.cmpSize = short(depth);
    pixMap.tableOffset = long(out->Size()) + kStoredPixMapBytes + pixMap.rowBytes * image.height;
    out->Long(0); // baseAddr
    pixMap.Write(out);
    for (int y = 0; y < image.height; ++y)
        out->Bytes(indexed.PackedRow(y, depth, pixMap.rowBytes));
    indexed.WriteColorTable(out);
}

} // namespace

std::string IconEncoder::ColorCursor(const Image& image, Point hotSpot)
{
    if (image.width != kCursorSize || image.height != kCursorSize)
        throw std::runtime_error("a colour cursor must be 16 by 16 pixels, not " + std::to_string(image.width) + " by "
            + std::to_string(image.height));
    if (hotSpot.h < 0 || hotSpot.v < 0 || hotSpot.h >= kCursorSize || hotSpot.v >= kCursorSize)
        throw std::runtime_error("a cursor's hot spot lies inside its 16 by 16 pixels");
    IndexedImage indexed = Indexed(image, "a colour cursor");
    ByteWriter out;
    out.Word(kColorCursorType);
    out.Long(kCursorRecordBytes); // crsrMap
    out.Long(kCursorRecordBytes + kStoredPixMapBytes); // crsrData
    out.Zeros(10); // crsrXData, crsrXValid, crsrXHandle
    WriteBits(&out, image, 2, [&](int x, int y) { return image.Opaque(x, y) && image.Dark(x, y); });
    WriteBits(&out, image, 2, [&](int x, int y) { return image.Opaque(x, y); });
    out.Point(hotSpot);
    out.Long(0); // crsrXTable
    out.Long(0); // crsrID
    WriteIndexedPixMap(&out, image, indexed);
    return out.Take();
}

std::string IconEncoder::PixelPattern(const Image& image)
{
    if (image.width > kMaxPatternSize || image.height > kMaxPatternSize)
        throw std::runtime_error(
            "a pixel pattern may be at most " + std::to_string(kMaxPatternSize) + " pixels square");
    IndexedImage indexed = Indexed(image, "a pixel pattern");
    ByteWriter out;
    out.Word(kFullPixPatType);
    out.Long(kPixPatRecordBytes); // patMap
    out.Long(kPixPatRecordBytes + kStoredPixMapBytes); // patData
    out.Long(0); // patXData
    out.Word(-1); // patXValid: not expanded yet
    out.Long(0); // patXMap
    for (int y = 0; y < 8; ++y) {
        UInt8 row = 0;
        for (int x = 0; x < 8; ++x)
            if (image.Dark(x % image.width, y % image.height))
                row |= UInt8(0x80 >> x);
        out.Byte(row);
    }
    WriteIndexedPixMap(&out, image, indexed);
    return out.Take();
}

std::string IconEncoder::ColorIcon(const Image& image)
{
    if (image.width > kMaxColorIconSize || image.height > kMaxColorIconSize)
        throw std::runtime_error(
            "a colour icon may be at most " + std::to_string(kMaxColorIconSize) + " pixels square");
    IndexedImage indexed = Indexed(image, "a colour icon");
    Rect bounds = { 0, 0, SInt16(image.height), SInt16(image.width) };
    int depth = indexed.Depth();
    long bitRowBytes = BitMapRowBytes(image.width, 1);

    PixMapRecord pixMap;
    pixMap.rowBytes = BitMapRowBytes(image.width, depth);
    pixMap.bounds = bounds;
    pixMap.pixelSize = short(depth);
    pixMap.cmpSize = short(depth);

    ByteWriter out;
    out.Long(0); // the pixel map's baseAddr
    pixMap.Write(&out);
    WriteBitMapRecord(&out, bitRowBytes, bounds); // mask
    WriteBitMapRecord(&out, bitRowBytes, bounds); // one-bit icon
    out.Long(0); // iconData
    WriteBits(&out, image, bitRowBytes, [&](int x, int y) { return image.Opaque(x, y); });
    WriteBits(&out, image, bitRowBytes, [&](int x, int y) { return image.Opaque(x, y) && image.Dark(x, y); });
    indexed.WriteColorTable(&out);
    for (int y = 0; y < image.height; ++y)
        out.Bytes(indexed.PackedRow(y, depth, pixMap.rowBytes));
    return out.Take();
}

std::string IconEncoder::BlackAndWhiteIcon(const Image& image)
{
    if (image.width != 32 || image.height != 32)
        throw std::runtime_error("an 'ICON' picture must be 32 by 32 pixels, not " + std::to_string(image.width)
            + " by " + std::to_string(image.height));
    ByteWriter out;
    WriteBits(&out, image, 4, [&](int x, int y) { return image.Opaque(x, y) && image.Dark(x, y); });
    return out.Take();
}

} // namespace rezc
