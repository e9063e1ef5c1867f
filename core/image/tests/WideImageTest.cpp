// 32-bit images of 4092 pixels and more have rows of 16384 bytes or more, which take the 15th bit of a pixel
// map's row bytes. Every path that walks an image's rows must address them with all of it: each is checked
// against the pixels as the pixel map itself addresses them.

#include "ImageTestSupport.h"
#include "image/CFPImage.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CRegionTester.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using image_test::MakeRect;

// More than one row is needed: a wrong row length does no harm in row 0 and shows only from row 1
// on. Few rows keep these wide images small.
constexpr short kHeight = 3;

// Red is the row, green and blue the column: every pixel of the image differs from every other.
UInt32 PatternPixel(int x, int y)
{
    // Column 4099 (0x1003) of row 2 gives 0x021003: red 2, green 0x10, blue 0x03. The top byte
    // stays 0, as the comparisons expect.
    return (UInt32(y) << 16) | UInt32(x & 0xFFFF);
}

// The callers hold a CGWLocker while they use the result, because the pixel address it is built on
// is only good while the image is locked.
toolbox::PixelAccess PixelsOf(const CGWorld& image)
{
    return toolbox::PixelAccess(image.GetPortBits());
}

void FillWithPattern(CGWorld& image)
{
    CGWLocker locker(image, false);
    toolbox::PixelAccess pixels = PixelsOf(image);
    ASSERT_TRUE(pixels.IsValid());
    const Rect& bounds = pixels.Bounds();
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            pixels.Set(x, y, PatternPixel(x, y));
}

// Counts the pixels that differ from what expected gives for them, colour bits only.
long Mismatches(const CGWorld& image, const std::function<UInt32(int, int)>& expected)
{
    CGWLocker locker(image, false);
    toolbox::PixelAccess pixels = PixelsOf(image);
    // The bounds come from the image itself, so this also works after a quarter turn has swapped
    // width and height.
    const Rect& bounds = pixels.Bounds();
    long wrong = 0;
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            wrong += (pixels.Get(x, y) & 0xFFFFFF) != expected(x, y);
    return wrong;
}

struct ScanRecord {
    std::vector<UInt32> values;
};

// The scan hands its long argument through to this callback, and here it carries the address of a
// ScanRecord. Returning 0 lets the scan go on to the next pixel.
short KeepPixel(void* pixel, long refCon)
{
    reinterpret_cast<ScanRecord*>(refCon)->values.push_back(*static_cast<const UInt32*>(pixel) & 0xFFFFFF);
    return 0;
}

// The pattern's values of the columns from left on, row by row.
std::vector<UInt32> PatternValues(int left, int right)
{
    // The right column is not included. The order matters as much as the values, since the scans
    // are compared with this vector element by element.
    std::vector<UInt32> values;
    for (int y = 0; y < kHeight; ++y)
        for (int x = left; x < right; ++x)
            values.push_back(PatternPixel(x, y));
    return values;
}

// One way of reaching an image's pixels. The check gets a freshly patterned image and may change
// it.
struct PixelPath {
    const char* name;
    std::function<void(CGWorld& image, short width)> check;
};

const PixelPath kPaths[] = {
    { "colour reads",
        [](CGWorld& image, short width) {
            for (short y = 0; y < kHeight; ++y) {
                // The first, middle and last columns of each row.
                for (long x : { 0L, width / 2L, width - 1L }) {
                    RGBColor c = image.GetColourValueOfPixel((unsigned long)x, (unsigned long)y);
                    // Reads give components from 0 to 255, which fit together without shifting
                    // down: 2, 0x10 and 0x03 make 0x021003.
                    UInt32 word = (UInt32(c.red) << 16) | (UInt32(c.green) << 8) | c.blue;
                    EXPECT_EQ(word, PatternPixel(int(x), y)) << x << "," << y;
                }
            }
        } },
    { "colour and component writes",
        [](CGWorld& image, short width) {
            // Colour writes use the high byte of each component, so this stores 0x123456, while
            // the single red write below takes a plain byte. Comparing the whole image afterwards
            // also finds a write that landed on another pixel.
            image.SetColourValueOfPixel((unsigned long)(width - 1), 2, RGBColor { 0x1200, 0x3400, 0x5600 });
            image.SetRedValueOfPixel((unsigned long)(width - 2), 1, 0x77);
            EXPECT_EQ(Mismatches(image,
                          [&](int x, int y) {
                              if (x == width - 1 && y == 2)
                                  return UInt32(0x123456);
                              if (x == width - 2 && y == 1)
                                  return (PatternPixel(x, y) & 0xFFFF) | 0x770000;
                              return PatternPixel(x, y);
                          }),
                0);
        } },
    { "scanning",
        [](CGWorld& image, short width) {
            ScanRecord record;
            image.ScanPixels(KeepPixel, nullptr, long(&record));
            EXPECT_EQ(record.values, PatternValues(0, width));
        } },
    { "scanning within a region",
        [](CGWorld& image, short width) {
            RgnHandle region = NewRgn();
            // The last five columns of the three rows, so 15 values are expected, from the far end
            // of the rows where an addressing error would show.
            Rect right = MakeRect(short(width - 5), 0, width, kHeight);
            RectRgn(region, &right);
            ScanRecord record;
            image.ScanPixels(KeepPixel, region, long(&record));
            DisposeRgn(region);
            EXPECT_EQ(record.values, PatternValues(width - 5, width));
        } },
    { "quarter turn",
        [](CGWorld& image, short) {
            // The turned image is 3 pixels wide, so the long rows are those being read. Its pixel
            // at column 0, row 4099 must come from column 4099 of row 2.
            image.Rotate90(false);
            // Row r, column c moves to row c, column (height - 1 - r).
            EXPECT_EQ(Mismatches(image, [](int x, int y) { return PatternPixel(y, kHeight - 1 - x); }), 0);
        } },
    { "floating-point copies",
        [](CGWorld& image, short width) {
            CFPImage values;
            values.CopyFromGWorld(&image, 3); // blue: the column's low byte
            {
                values.Lock();
                const float* v = values.GetBaseAddress();
                long wrong = 0;
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < width; ++x)
                        wrong += v[long(y) * width + x] != float(x & 0xFF);
                values.Unlock();
                EXPECT_EQ(wrong, 0);
            }
            // Replaces red alone: column 4099 of row 2 goes from 0x021003 to 0x031003, with green
            // and blue as they were.
            values.CopyToGWorld(&image, 1); // into red
            EXPECT_EQ(
                Mismatches(image, [](int x, int y) { return (PatternPixel(x, y) & 0xFFFF) | UInt32(x & 0xFF) << 16; }),
                0);
        } },
    { "pictures",
        [](CGWorld& image, short width) {
            // Recorded directly: the image's own MakePicture refuses frames this wide.
            Rect bounds = MakeRect(0, 0, width, kHeight);
            PicHandle picture = nullptr;
            {
                CGWLocker locker(image, true);
                picture = OpenPicture(&bounds);
                ASSERT_NE(picture, nullptr);
                const BitMap* bits = image.GetPortBits();
                // Copies the image onto itself, which leaves its pixels as they are; what counts
                // is that the call is recorded in the open picture.
                CopyBits(bits, bits, &bounds, &bounds, srcCopy, nullptr);
                ClosePicture();
            }
            CGWorld copy(&bounds, 32, nullptr, 0);
            // Clears the copy first, so a picture that draws nothing cannot pass on leftover
            // pixels.
            copy.Clear();
            copy.CopyPicture(picture, &bounds);
            EXPECT_EQ(Mismatches(copy, PatternPixel), 0);
            CGWorld fromPicture(picture);
            // The picture must last until both ways of reading it, CopyPicture and the
            // constructor, are done.
            KillPicture(picture);
            EXPECT_EQ(Mismatches(fromPicture, PatternPixel), 0);
        } },
    { "region tester",
        [](CGWorld&, short width) {
            RgnHandle region = NewRgn();
            Rect row = MakeRect(0, 1, width, 2);
            RectRgn(region, &row);
            CRegionTester tester(region);
            // Disposed of before the questions are asked, so the tester has to work from data of
            // its own.
            DisposeRgn(region);
            EXPECT_TRUE(tester.Contains(0, 1));
            EXPECT_TRUE(tester.Contains(width - 1, 1));
            // The right and bottom edges of a region lie outside it: column width - 1 is in,
            // column width is not, and of the rows only row 1 is.
            EXPECT_FALSE(tester.Contains(width, 1));
            EXPECT_FALSE(tester.Contains(width - 1, 0));
            EXPECT_FALSE(tester.Contains(width - 1, 2));
        } },
};

TEST(WideColourImages, EveryPixelPathAddressesRowsOfMoreThan16383Bytes)
{
    // At 4 bytes a pixel the rows take at least 16400 and 32000 bytes. Both have the 0x4000 bit
    // set; without it 16400 would shrink to 16.
    for (short width : { 4100, 8000 }) {
        for (const PixelPath& path : kPaths) {
            SCOPED_TRACE(std::string(path.name) + " at width " + std::to_string(width));
            Rect bounds = MakeRect(0, 0, width, kHeight);
            // A new image for each path, as several of them change the pixels or the shape.
            CGWorld image(&bounds, 32, nullptr, 0);
            {
                CGWLocker locker(image, false);
                // Makes sure the image really has such long rows; otherwise the paths could pass
                // without testing anything.
                ASSERT_GT(PixelsOf(image).RowBytes(), 0x3FFF);
            }
            FillWithPattern(image);
            path.check(image, width);
            // Each path must undo its own locks, including those taken inside the calls it makes.
            EXPECT_FALSE(image.IsLocked());
        }
    }
}

} // namespace
