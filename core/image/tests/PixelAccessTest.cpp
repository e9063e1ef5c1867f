/*
 * Pins down how CGWorld reads, writes, scans, inverts, copies, turns and flips pixels at depths
 * from 1 to 32 bits. RawPixel and SetRawPixel reach into the image memory without the class's own
 * pixel methods, so what those methods report can be compared with what is stored. The pixel
 * methods take coordinates within the image's bounds, while the raw helpers count columns and rows
 * from the first stored pixel. Refused calls raise failures, which ErrorOf turns into codes to
 * compare. The image memory is touched under a CGWLocker, and several tests check that no lock is
 * left behind.
 */
#include "ImageTestSupport.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using image_test::ErrorOf;
using image_test::MakeRect;

// The stored pixel at (column, row) of the image's memory, at any depth.
UInt32 RawPixel(const CGWorld& image, long column, long row)
{
    // The base address is used while this lock is held; the lock ends with the function, after the
    // value has been copied out.
    CGWLocker locker(image, false);
    const UInt8* line = reinterpret_cast<const UInt8*>(image.GetBaseAddress()) + row * image.GetRowBytes();
    int depth = image.GetDepth();
    if (depth == 32) {
        UInt32 word;
        // The word is copied in the host's byte order, and memcpy needs no alignment of the
        // address.
        std::memcpy(&word, line + column * 4, 4);
        return word;
    }
    if (depth == 16) {
        UInt16 word;
        std::memcpy(&word, line + column * 2, 2);
        return word;
    }
    long bit = column * depth;
    // The leftmost pixel of a byte sits in its highest bits. At depth 2, column 5 starts at bit
    // 10, so it is in byte 1, is shifted down by 8 - 2 - 2 = 4 and masked with 3.
    return (line[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

// Uses the same layout as RawPixel, so a value written here reads back there once cut to the
// depth.
void SetRawPixel(CGWorld& image, long column, long row, UInt32 value)
{
    CGWLocker locker(image, false);
    UInt8* line = reinterpret_cast<UInt8*>(image.GetBaseAddress()) + row * image.GetRowBytes();
    int depth = image.GetDepth();
    if (depth == 32) {
        std::memcpy(line + column * 4, &value, 4);
        return;
    }
    if (depth == 16) {
        UInt16 word = UInt16(value);
        std::memcpy(line + column * 2, &word, 2);
        return;
    }
    long bit = column * depth;
    int shift = int(8 - depth - bit % 8);
    UInt8 mask = UInt8(((1u << depth) - 1) << shift);
    // Clears and sets just this pixel's bits. At depth 4, column 1 has shift 0 and mask 0x0F, so
    // the left neighbour in the high half is kept.
    line[bit / 8] = UInt8((line[bit / 8] & ~mask) | ((value << shift) & mask));
}

// The bounds begin at (10, 20), so that point must lead to raw column 0, row 0. For 8 bits the
// intensity is 255 less the index, 255 - 200 = 55; for 32 bits it is the mean of the three bytes,
// (18 + 52 + 86) / 3 = 52.
TEST(PixelValues, FirstStoredPixelAtTheBoundsOriginForEveryDepth)
{
    Rect bounds = MakeRect(10, 20, 14, 23);
    struct Case {
        short depth;
        UInt32 raw;
        long index; // -1: failure 1041
        long intensity; // -1: failure 1041
    };
    const Case cases[] = {
        { 1, 1, 1, 1 },
        { 2, 3, -1, -1 },
        { 4, 9, -1, -1 },
        { 8, 200, 200, 55 },
        { 16, 0x7FFF, -1, -1 },
        { 32, 0x00123456, -1, (0x12 + 0x34 + 0x56) / 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        CGWorld image(&bounds, c.depth, nullptr, 0);
        image.Clear();
        SetRawPixel(image, 0, 0, c.raw);
        if (c.index >= 0)
            EXPECT_EQ(image.GetIndexValueOfPixel(10, 20), c.index);
        else
            EXPECT_EQ(ErrorOf([&] { image.GetIndexValueOfPixel(10, 20); }), kErrPixelTypeUnsupported);
        if (c.intensity >= 0)
            EXPECT_EQ(image.GetIntensityValueOfPixel(10, 20), c.intensity);
        else
            EXPECT_EQ(ErrorOf([&] { image.GetIntensityValueOfPixel(10, 20); }), kErrPixelTypeUnsupported);

        // Index reads test the bounds first; colour reads of 2-, 4- and 16-bit images test the depth first.
        EXPECT_EQ(ErrorOf([&] { image.GetIndexValueOfPixel(9, 20); }), kErrPixelOutOfBounds);
        // The bottom edge, 23, is already outside; the last row is 22.
        EXPECT_EQ(ErrorOf([&] { image.GetIndexValueOfPixel(10, 23); }), kErrPixelOutOfBounds);
        // 70010 is too large for the 16-bit coordinates of a Rect, so it must be compared in full
        // width.
        EXPECT_EQ(ErrorOf([&] { image.GetIndexValueOfPixel(70010, 20); }), kErrPixelOutOfBounds);
        bool colourless = c.depth == 2 || c.depth == 4 || c.depth == 16;
        EXPECT_EQ(ErrorOf([&] { image.GetColourValueOfPixel(9, 20); }),
            colourless ? kErrPixelTypeUnsupported : kErrPixelOutOfBounds);
        // Writing colour is narrower than reading it: 1-bit and 8-bit images refuse it too, before
        // the bounds are looked at. A 32-bit image gets as far as the bounds test.
        EXPECT_EQ(ErrorOf([&] { image.SetColourValueOfPixel(9, 20, RGBColor {}); }),
            c.depth == 32 ? kErrPixelOutOfBounds : kErrPixelTypeUnsupported);
        // Index writes report the bounds error first at each tested depth, even at 16 and 32 bits.
        EXPECT_EQ(ErrorOf([&] { image.SetIndexValueOfPixel(9, 20, 0); }), kErrPixelOutOfBounds);
    }
}

// Index 0 is white and intensity runs against the index: 0 gives 255, and writing intensity 55
// stores 255 - 55 = 200. An index over 8 bits keeps its low byte, so 0x1FF becomes 0xFF, which is
// black.
TEST(PixelValues, GreyIndexedPixelsReadIntensityAndColour)
{
    Rect bounds = MakeRect(0, 0, 4, 4);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
    image.SetIndexValueOfPixel(1, 1, 0);
    EXPECT_EQ(image.GetIntensityValueOfPixel(1, 1), 255);
    RGBColor white = image.GetColourValueOfPixel(1, 1);
    EXPECT_EQ(white.red, 65535);
    EXPECT_EQ(white.green, 65535);
    EXPECT_EQ(white.blue, 65535);
    image.SetIntensityValueOfPixel(2, 2, 55);
    EXPECT_EQ(image.GetIndexValueOfPixel(2, 2), 200);
    image.SetIndexValueOfPixel(3, 3, 0x1FF);
    EXPECT_EQ(image.GetIndexValueOfPixel(3, 3), 0xFF);
    EXPECT_EQ(image.GetRedValueOfPixel(3, 3), 0);
}

// Writing index 0 sets the bit and writing 1 clears it, while reading returns the bit as stored,
// so a value comes back inverted. Code that copies 1-bit pixels through these two methods has to
// allow for this.
TEST(PixelValues, OneBitWritesAndReadsRunOppositeWays)
{
    Rect bounds = MakeRect(0, 0, 10, 2);
    CGWorld image(&bounds, 1, nullptr, 0);
    image.Clear();
    image.SetIndexValueOfPixel(9, 1, 0);
    EXPECT_EQ(RawPixel(image, 9, 1), 1u);
    EXPECT_EQ(image.GetIndexValueOfPixel(9, 1), 1);
    image.SetIndexValueOfPixel(9, 1, 1);
    EXPECT_EQ(image.GetIndexValueOfPixel(9, 1), 0);
    // Writing intensity is inverted in the same way: 0 sets the bit, which then reads as 1.
    image.SetIntensityValueOfPixel(8, 1, 0);
    EXPECT_EQ(image.GetIntensityValueOfPixel(8, 1), 1);
    // Column 7 is the last bit of its row's first byte and column 8 the first of the next, so this
    // shows that the write stayed within its own byte.
    EXPECT_EQ(image.GetIndexValueOfPixel(7, 1), 0);
}

// Colours are written with 16-bit components, of which the high byte is stored, but read back as
// plain bytes: 18 << 8 goes in and 18 comes out.
TEST(PixelValues, DirectColourWordsKeepTheirBytesApart)
{
    Rect bounds = MakeRect(0, 0, 3, 1);
    CGWorld image(&bounds, 32, nullptr, 0);
    image.SetColourValueOfPixel(0, 0, RGBColor { 18 << 8, 52 << 8, 86 << 8 });
    RGBColor colour = image.GetColourValueOfPixel(0, 0);
    EXPECT_EQ(colour.red, 18);
    EXPECT_EQ(colour.green, 52);
    EXPECT_EQ(colour.blue, 86);
    EXPECT_EQ(image.GetIntensityValueOfPixel(0, 0), 52);

    // A single component is given as a byte: 171 is 0xAB and replaces red, while green 0x34 and
    // blue 0x56 stay.
    image.SetRedValueOfPixel(0, 0, 171);
    EXPECT_EQ(RawPixel(image, 0, 0), 0x00AB3456u);

    // Full 16-bit components give their high byte and never spill into the neighbouring bytes.
    image.SetColourValueOfPixel(1, 0, RGBColor { 65535, 0, 255 });
    // Blue 255 is 0x00FF, whose high byte is 0, so just the red byte is set.
    EXPECT_EQ(RawPixel(image, 1, 0), 0x00FF0000u);

    image.SetIntensityValueOfPixel(2, 0, 100);
    EXPECT_EQ(image.GetIntensityValueOfPixel(2, 0), 100);
    // Blue alone is 100 as well, so the intensity was not reached by some other mix with the same
    // mean.
    EXPECT_EQ(image.GetBlueValueOfPixel(2, 0), 100);

    CGWorld sixteen(&bounds, 16, nullptr, 0);
    EXPECT_EQ(ErrorOf([&] { sixteen.SetRedValueOfPixel(0, 0, 1); }), kErrPixelTypeUnsupported);
    EXPECT_EQ(ErrorOf([&] { image.SetRedValueOfPixel(3, 0, 1); }), kErrPixelOutOfBounds);
}

// The order matters. The failed read comes first and must leave the image clean; the read that
// succeeds marks it dirty although no pixel was written.
TEST(PixelValues, PixelOperationsLeaveNoLockAndMarkTheImageChanged)
{
    Rect bounds = MakeRect(0, 0, 2, 2);
    CGWorld image(&bounds, 8, nullptr, 0);
    EXPECT_EQ(ErrorOf([&] { image.GetIntensityValueOfPixel(5, 5); }), kErrPixelOutOfBounds);
    EXPECT_EQ(image.GetStatus(), cleanNotCached);
    image.GetIndexValueOfPixel(0, 0);
    EXPECT_FALSE(image.IsLocked());
    EXPECT_EQ(image.GetStatus(), dirtyNotCached);
}

// What RecordPixel gathers during one scan. Set base before scanning, since offsets are measured
// from it; a stopAt of 0 lets the scan run to its end.
struct ScanRecord {
    std::vector<long> offsets;
    std::vector<UInt8> values;
    const UInt8* base = nullptr;
    int stopAt = 0;
};

// The record's address travels through the scan as the long refCon, so a long must be wide enough
// for a pointer. A result other than 0 ends the scan and becomes the failure code, here 7.
short RecordPixel(void* pixel, long refCon)
{
    auto* record = reinterpret_cast<ScanRecord*>(refCon);
    record->offsets.push_back(static_cast<const UInt8*>(pixel) - record->base);
    record->values.push_back(*static_cast<const UInt8*>(pixel));
    return record->stopAt && int(record->offsets.size()) == record->stopAt ? 7 : 0;
}

// The lock ends on return and scans lock the image again, so the offsets are meaningful as long as
// the pixels stay at the same address.
const UInt8* BaseOf(const CGWorld& image)
{
    CGWLocker locker(image, false);
    return reinterpret_cast<const UInt8*>(image.GetBaseAddress());
}

TEST(PixelScan, VisitsEveryPixelInOrderWithItsAddress)
{
    Rect bounds = MakeRect(0, 0, 3, 2);
    CGWorld image(&bounds, 8, nullptr, 0);
    image.Clear();
    image.SetIndexValueOfPixel(2, 1, 5);
    ScanRecord record;
    record.base = BaseOf(image);
    image.ScanPixels(RecordPixel, nullptr, long(&record));
    // A row may be longer than its 3 pixels, so the second row starts at the row bytes and not at
    // offset 3.
    long rb = image.GetRowBytes();
    EXPECT_EQ(record.offsets, (std::vector<long> { 0, 1, 2, rb, rb + 1, rb + 2 }));
    EXPECT_EQ(record.values[5], 5);

    ScanRecord stopping;
    stopping.base = record.base;
    stopping.stopAt = 2;
    // The callback's 7 comes out as a failure after exactly two pixels, and the scan must release
    // its lock on that path too.
    EXPECT_EQ(ErrorOf([&] { image.ScanPixels(RecordPixel, nullptr, long(&stopping)); }), 7);
    EXPECT_EQ(stopping.offsets.size(), 2u);
    EXPECT_FALSE(image.IsLocked());

    // Only the pixels inside the region.
    RgnHandle region = NewRgn();
    Rect column = MakeRect(1, 0, 2, 2);
    RectRgn(region, &column);
    ScanRecord inside;
    inside.base = record.base;
    image.ScanPixels(RecordPixel, region, long(&inside));
    EXPECT_EQ(inside.offsets, (std::vector<long> { 1, rb + 1 }));
    // A region reaching out of the image: only its pixels within the bounds, in order.
    RgnHandle corner = NewRgn();
    Rect outside = MakeRect(2, 1, 5, 4);
    RectRgn(corner, &outside);
    Rect first = MakeRect(0, 0, 1, 1);
    RectRgn(region, &first);
    UnionRgn(region, corner, region);
    ScanRecord clipped;
    clipped.base = record.base;
    // The region joins pixel (0, 0) with a square from (2, 1) to (5, 4). Of that square only (2,
    // 1) lies in the 3 by 2 image, which leaves offsets 0 and rb + 2.
    image.ScanPixels(RecordPixel, region, long(&clipped));
    EXPECT_EQ(clipped.offsets, (std::vector<long> { 0, rb + 2 }));
    DisposeRgn(corner);
    DisposeRgn(region);
}

// Two 4-bit pixels share a byte, so the callback gets the same address twice and cannot tell the
// halves apart by it: five pixels give 0, 0, 1, 1, 2.
TEST(PixelScan, PackedDepthsPassTheirByteOrAScratchCopy)
{
    Rect bounds = MakeRect(0, 0, 5, 1);
    CGWorld four(&bounds, 4, nullptr, 0);
    ScanRecord nibbles;
    nibbles.base = BaseOf(four);
    four.ScanPixels(RecordPixel, nullptr, long(&nibbles));
    EXPECT_EQ(nibbles.offsets, (std::vector<long> { 0, 0, 1, 1, 2 }));

    CGWorld one(&bounds, 1, nullptr, 0);
    one.Clear();
    one.SetIndexValueOfPixel(1, 0, 0);
    ScanRecord bits;
    bits.base = nullptr;
    // For 1-bit images the callback gets a scratch byte with the pixel in its top bit, 0x80 when
    // set. That byte is not in the image, so values are compared here and not offsets.
    one.ScanPixels(RecordPixel, nullptr, long(&bits));
    EXPECT_EQ(bits.values, (std::vector<UInt8> { 0, 0x80, 0, 0, 0 }));

    CGWorld two(&bounds, 2, nullptr, 0);
    EXPECT_EQ(ErrorOf([&] { two.ScanPixels(RecordPixel, nullptr, 0); }), kErrDepthUnsupported);
    // Called on the 1-bit image, whose depth can be scanned, so the null callback is the one
    // reason to fail.
    EXPECT_EQ(ErrorOf([&] { one.ScanPixels(nullptr, nullptr, 0); }), kErrNoScanProc);
}

TEST(PixelRegions, SetBitsBecomeTheRegion)
{
    Rect bounds = MakeRect(0, 0, 16, 16);
    CGWorld image(&bounds, 1, nullptr, 0);
    image.Clear();
    RgnHandle region = NewRgn();
    image.GetBitsRgn(region);
    EXPECT_TRUE(EmptyRgn(region));

    // Writing index 0 sets a bit in a 1-bit image, so this sets column 15 in rows 3 and 4. Column
    // 15 is the last one, so the region has to close at the right edge of the image: left 15,
    // right 16.
    for (short y = 3; y < 5; y++)
        for (short x = 15; x < 16; x++)
            image.SetIndexValueOfPixel(x, y, 0);
    image.GetBitsRgn(region);
    Rect box = (**region).rgnBBox;
    EXPECT_EQ(box.left, 15);
    EXPECT_EQ(box.top, 3);
    EXPECT_EQ(box.right, 16);
    EXPECT_EQ(box.bottom, 5);

    // The region is valid here, so the depth alone is refused; the null region is then tried on
    // the 1-bit image.
    CGWorld grey(&bounds, 8, nullptr, 0);
    EXPECT_EQ(ErrorOf([&] { grey.GetBitsRgn(region); }), kErrDepthUnsupported);
    EXPECT_EQ(ErrorOf([&] { image.GetBitsRgn(nullptr); }), paramErr);
    DisposeRgn(region);
}

// With true the colour table is inverted: the pixel keeps index 0 but its colour turns from white
// to black. With false the indexes change instead, from 0 to 255, and just for columns 0 and 1
// inside the region.
TEST(PixelRegions, InvertChangesTheTableOrThePixelsInTheRegion)
{
    Rect bounds = MakeRect(0, 0, 4, 1);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
    image.Clear();
    image.Invert(nullptr, true);
    EXPECT_EQ(image.GetIndexValueOfPixel(0, 0), 0);
    EXPECT_EQ(image.GetColourValueOfPixel(0, 0).red, 0);

    CGWorld pixels(&bounds, 8 | 0x80, nullptr, 0);
    pixels.Clear();
    RgnHandle region = NewRgn();
    Rect left = MakeRect(0, 0, 2, 1);
    RectRgn(region, &left);
    pixels.Invert(region, false);
    EXPECT_EQ(pixels.GetIndexValueOfPixel(0, 0), 255);
    EXPECT_EQ(pixels.GetIndexValueOfPixel(1, 0), 255);
    EXPECT_EQ(pixels.GetIndexValueOfPixel(2, 0), 0);
    DisposeRgn(region);
}

// Copying 2 by 2 onto 4 by 4 makes each source pixel cover a 2 by 2 block. The marked source pixel
// (1, 1) therefore fills (2, 2) to (3, 3), while target (1, 1) still comes from source (0, 0).
TEST(PixelCopies, CopiesScaleMarkChangedAndCheckTheirArguments)
{
    Rect small = MakeRect(0, 0, 2, 2);
    Rect large = MakeRect(0, 0, 4, 4);
    CGWorld source(&small, 8 | 0x80, nullptr, 0);
    source.Clear();
    source.SetIndexValueOfPixel(1, 1, 255);
    CGWorld target(&large, 8 | 0x80, nullptr, 0);
    target.Clear();
    // The status is set to clean by hand, so the dirty status found afterwards comes from Copy.
    target.SetStatus(cleanNotCached);
    target.Copy(&source, 0);
    EXPECT_EQ(target.GetStatus(), dirtyNotCached);
    EXPECT_EQ(target.GetIndexValueOfPixel(1, 1), 0);
    EXPECT_EQ(target.GetIndexValueOfPixel(2, 2), 255);
    EXPECT_EQ(target.GetIndexValueOfPixel(3, 3), 255);

    // The casts choose the overload. A null image gives memFullErr, while a null BitMap, or one
    // whose base address is null, gives kAssertionFailure.
    EXPECT_EQ(ErrorOf([&] { source.CopyOut(static_cast<CGWorld*>(nullptr), &small, &small, 0, nullptr); }), memFullErr);
    EXPECT_EQ(ErrorOf([&] { target.CopyIn(static_cast<const BitMap*>(nullptr), &small, &small, 0, nullptr); }),
        kAssertionFailure);
    BitMap empty {};
    EXPECT_EQ(ErrorOf([&] { source.CopyOut(&empty, &small, &small, 0, nullptr); }), kAssertionFailure);
    EXPECT_FALSE(source.IsLocked());
}

// Turns a 3 by 2 image one way and back. The result must start at (0, 0) even though the original
// bounds start at (5, 7), and width and height change places.
TEST(PixelTurns, QuarterTurnsMoveEveryPixelAtEveryDepth)
{
    Rect bounds = MakeRect(5, 7, 8, 9); // 3 wide, 2 high, not at the origin
    for (short depth : { 1, 2, 4, 8, 16, 32 }) {
        SCOPED_TRACE(depth);
        CGWorld image(&bounds, depth, nullptr, 0);
        // Depth 32 is handled apart because shifting a 32-bit 1 by 32 is undefined; its mask also
        // leaves out the top byte, which holds no colour.
        UInt32 mask = depth == 32 ? 0x00FFFFFF : (1u << depth) - 1;
        // From 4 bits up the six pixels get different values (1, 6, 11 and 4, 9, 14), so a pixel
        // put in the wrong place shows.
        auto value = [&](long c, long r) { return UInt32(c * 5 + r * 3 + 1) & mask; };
        for (long r = 0; r < 2; r++)
            for (long c = 0; c < 3; c++)
                SetRawPixel(image, c, r, value(c, r));

        image.Rotate90(0);
        Rect got;
        image.GetSize(&got);
        EXPECT_EQ(got.left, 0);
        EXPECT_EQ(got.top, 0);
        EXPECT_EQ(got.right, 2);
        EXPECT_EQ(got.bottom, 3);
        // The new top row holds the old left column read from the bottom up.
        for (long r = 0; r < 2; r++)
            for (long c = 0; c < 3; c++)
                EXPECT_EQ(RawPixel(image, 1 - r, c), value(c, r));

        // The argument 1 turns the other way, so it must restore both the size and each pixel.
        image.Rotate90(1);
        image.GetSize(&got);
        EXPECT_EQ(got.right, 3);
        EXPECT_EQ(got.bottom, 2);
        for (long r = 0; r < 2; r++)
            for (long c = 0; c < 3; c++)
                EXPECT_EQ(RawPixel(image, c, r), value(c, r));
        EXPECT_FALSE(image.IsLocked());
    }
}

// With pixels numbered 10 y + x, Flip(1) exchanges left and right, so (0, 0) reads 2, and Flip(0)
// exchanges top and bottom, so it reads 10.
TEST(PixelTurns, FlipsMirrorAndTwiceRestore)
{
    Rect bounds = MakeRect(0, 0, 3, 2);
    CGWorld image(&bounds, 8, nullptr, 0);
    for (short y = 0; y < 2; y++)
        for (short x = 0; x < 3; x++)
            image.SetIndexValueOfPixel(x, y, UInt16(10 * y + x));
    image.Flip(1);
    EXPECT_EQ(image.GetIndexValueOfPixel(0, 0), 2);
    EXPECT_EQ(image.GetIndexValueOfPixel(2, 1), 10);
    image.Flip(1);
    EXPECT_EQ(image.GetIndexValueOfPixel(0, 0), 0);
    image.Flip(0);
    EXPECT_EQ(image.GetIndexValueOfPixel(0, 0), 10);
    EXPECT_EQ(image.GetIndexValueOfPixel(2, 1), 2);
}

// Every whole-byte depth at widths below, at and around the vector steps of the row reversal, and one image large
// enough to be shared among threads: each flip is the reference mirror of the rows as they were.
TEST(PixelTurns, FlipsMirrorEveryDepthAndWidth)
{
    struct Size {
        short width, height;
    };
    for (short depth : { 8, 16, 32 }) {
        for (Size size : { Size { 1, 3 }, Size { 2, 2 }, Size { 31, 3 }, Size { 33, 4 }, Size { 64, 3 }, Size { 65, 5 },
                 Size { 97, 2 }, Size { 700, 401 } }) {
            Rect bounds = MakeRect(0, 0, size.width, size.height);
            CGWorld image(&bounds, depth, nullptr, 0);
            // used counts the bytes that hold pixels; any padding up to rowBytes is left out, so
            // it may hold anything after a flip.
            const long rowBytes = image.GetRowBytes(), used = long(size.width) * depth / 8;
            // Copies the rows out under a lock of its own, so a snapshot stays unchanged while the
            // image is flipped.
            auto rows = [&] {
                CGWLocker locker(image, false);
                std::vector<std::vector<UInt8>> copy;
                for (long y = 0; y < size.height; ++y) {
                    const auto* row = reinterpret_cast<const UInt8*>(image.GetBaseAddress()) + y * rowBytes;
                    copy.emplace_back(row, row + used);
                }
                return copy;
            };
            {
                // The inner block ends this lock before the image is flipped.
                CGWLocker locker(image, false);
                auto* base = reinterpret_cast<UInt8*>(image.GetBaseAddress());
                // i * 7 alone repeats after 256 bytes; the i / 251 term breaks that, so in a
                // 700-pixel row a block moved by 256 bytes is noticed.
                for (long y = 0; y < size.height; ++y)
                    for (long i = 0; i < used; ++i)
                        base[y * rowBytes + i] = UInt8(i * 7 + y * 13 + i / 251);
            }
            const std::vector<std::vector<UInt8>> before = rows();
            std::vector<std::vector<UInt8>> mirrored = before;
            const long pixelBytes = depth / 8;
            // The row's number comes from its address within mirrored. Whole pixels change places
            // while their bytes keep their order: at width 31, pixel 0 takes the bytes of pixel
            // 30.
            for (std::vector<UInt8>& row : mirrored)
                for (long x = 0; x < size.width; ++x)
                    std::memcpy(row.data() + x * pixelBytes,
                        before[size_t(&row - mirrored.data())].data() + (size.width - 1 - x) * pixelBytes,
                        size_t(pixelBytes));
            const std::string where = std::to_string(depth) + "-bit " + std::to_string(size.width) + " wide";
            image.Flip(1);
            EXPECT_EQ(rows(), mirrored) << where;
            // The second Flip(1) restores the image, so Flip(0) is compared with the original rows
            // in reverse order.
            image.Flip(1);
            image.Flip(0);
            EXPECT_EQ(rows(), std::vector<std::vector<UInt8>>(before.rbegin(), before.rend())) << where;
        }
    }
}

} // namespace
