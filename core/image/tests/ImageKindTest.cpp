#include "ImageTestSupport.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/ImageKinds.h"
#include "image/PictureResizing.h"
#include "image/RawCopies.h"
#include "image/RotatedText.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/QuickDrawText.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

namespace {

using image_test::ErrorOf;
using image_test::MakeRect;

UInt8 ByteAt(const CGWorld& image, long x, long y)
{
    CGWLocker locker(image, false);
    return reinterpret_cast<const UInt8*>(image.GetBaseAddress())[y * image.GetRowBytes() + x];
}

// A camera frame whose byte at (x, y) is y * width + x (modulo 256).
std::vector<char> Frame8(long width, long height)
{
    std::vector<char> frame(size_t(width * height));
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = char(i & 0xFF);
    return frame;
}

std::vector<unsigned short> Frame16(long width, long height)
{
    std::vector<unsigned short> frame(size_t(width * height));
    std::iota(frame.begin(), frame.end(), 1000);
    return frame;
}

} // namespace

TEST(ImageKinds, GreyDeepAndColourBuffers)
{
    struct Case {
        short request;
        bool grey8;
        bool colour;
    };
    const Case cases[] = {
        { 8 | 0x80, true, false }, // table 40
        { 8, false, true }, // 8-bit colour table
        { 4 | 0x80, false, true }, // 4-bit grey is still "colour"
        { 1, false, true },
        { 2, false, true },
        { 16, false, true },
        { 32, false, true },
    };
    Rect bounds = MakeRect(0, 0, 8, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        CGWorld image(&bounds, c.request, nullptr, 0);
        EXPECT_EQ(Is8BitGrayGW(&image), c.grey8);
        EXPECT_FALSE(IsDeepGrayGW(&image));
        EXPECT_EQ(IsColourGW(&image), c.colour);
    }

    CDeepGrayGWorld deep(&bounds, 12, nullptr, 0);
    EXPECT_TRUE(IsDeepGrayGW(&deep));
    EXPECT_FALSE(Is8BitGrayGW(&deep));
    EXPECT_FALSE(IsColourGW(&deep));

    EXPECT_FALSE(IsDeepGrayGW(nullptr));
    EXPECT_FALSE(Is8BitGrayGW(nullptr));
    EXPECT_FALSE(IsColourGW(nullptr));
}

TEST(RawCopies, EightBitCopyStartsAtTheSourceCornerAndClearsTheRest)
{
    auto frame = Frame8(20, 10);
    Rect srcBounds = MakeRect(100, 50, 120, 60); // the frame's own coordinates need not start at 0
    Rect bounds = MakeRect(0, 0, 8, 6);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);

    // Whole image: nothing is cleared, every byte comes from the frame starting at (3, 2).
    Rect srcRect = MakeRect(103, 52, 111, 58);
    Rect whole = bounds;
    CopyRawBits8Bit(frame.data(), &srcBounds, &srcRect, &whole, &image);
    for (long y = 0; y < 6; ++y)
        for (long x = 0; x < 8; ++x)
            ASSERT_EQ(ByteAt(image, x, y), UInt8((2 + y) * 20 + 3 + x)) << x << "," << y;

    // Part of the image: the rest becomes white (index 0), the part holds dstRect's size from srcRect's corner.
    Rect part = MakeRect(2, 1, 5, 3);
    srcRect = MakeRect(100, 50, 101, 51); // only the corner counts
    CopyRawBits8Bit(frame.data(), &srcBounds, &srcRect, &part, &image);
    for (long y = 0; y < 6; ++y) {
        for (long x = 0; x < 8; ++x) {
            bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            UInt8 expected = inside ? UInt8((y - 1) * 20 + (x - 2)) : 0;
            ASSERT_EQ(ByteAt(image, x, y), expected) << x << "," << y;
        }
    }
}

TEST(RawCopies, CopiesAreClippedToTheFrameAndTheImage)
{
    auto frame = Frame8(6, 4);
    Rect srcBounds = MakeRect(0, 0, 6, 4);
    Rect bounds = MakeRect(0, 0, 5, 5);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);

    // Starts above and left of the image, reaches past its far side and past the frame's end.
    Rect srcRect = MakeRect(1, 0, 6, 4);
    Rect dstRect = MakeRect(-2, -1, 40, 30);
    CopyRawBits8Bit(frame.data(), &srcBounds, &srcRect, &dstRect, &image);
    // Image (0, 0) is dstRect's (2, 1): frame (1 + 2, 0 + 1). Frame rows end at row 3, columns at 5.
    for (long y = 0; y < 5; ++y) {
        for (long x = 0; x < 5; ++x) {
            long fx = 3 + x;
            long fy = 1 + y;
            UInt8 expected = fx < 6 && fy < 4 ? UInt8(fy * 6 + fx) : 0;
            ASSERT_EQ(ByteAt(image, x, y), expected) << x << "," << y;
        }
    }

    // Nothing of it inside: the image is only cleared.
    Rect away = MakeRect(10, 10, 20, 20);
    CopyRawBits8Bit(frame.data(), &srcBounds, &srcRect, &away, &image);
    EXPECT_EQ(ByteAt(image, 3, 0), 0);

    auto frame16 = Frame16(6, 4);
    CDeepGrayGWorld deep(&bounds, 16, nullptr, 0);
    CopyRawBits16Bit(frame16.data(), &srcBounds, &srcRect, &dstRect, &deep);
    for (long y = 0; y < 5; ++y) {
        for (long x = 0; x < 5; ++x) {
            long fx = 3 + x;
            long fy = 1 + y;
            unsigned short expected = fx < 6 && fy < 4 ? frame16[size_t(fy * 6 + fx)] : 65535;
            ASSERT_EQ(deep.GetXYPix(x, y), expected) << x << "," << y;
        }
    }

    EXPECT_EQ(ErrorOf([&] { CopyRawBits8Bit(nullptr, &srcBounds, &srcRect, &dstRect, &image); }), paramErr);
    EXPECT_EQ(ErrorOf([&] { CopyRawBits16Bit(frame16.data(), &srcBounds, &srcRect, nullptr, &deep); }), paramErr);
}

TEST(RawCopies, SixteenBitCopyLeavesTheRestAtFullScaleAndRefreshesTheDisplay)
{
    Rect bounds = MakeRect(0, 0, 6, 4);
    CDeepGrayGWorld deep(&bounds, 16, nullptr, 0);

    // The same width everywhere: one block.
    auto frame = Frame16(6, 4);
    Rect srcBounds = bounds;
    Rect srcRect = bounds;
    Rect whole = bounds;
    CopyRawBits16Bit(frame.data(), &srcBounds, &srcRect, &whole, &deep);
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 6; ++x)
            ASSERT_EQ(deep.GetXYPix(x, y), frame[size_t(y * 6 + x)]);

    // A wider frame into part of the image: row by row, the rest 65535.
    auto wide = Frame16(10, 3);
    Rect wideBounds = MakeRect(0, 0, 10, 3);
    Rect corner = MakeRect(7, 1, 8, 2);
    Rect part = MakeRect(1, 1, 4, 3);
    CopyRawBits16Bit(wide.data(), &wideBounds, &corner, &part, &deep);
    for (long y = 0; y < 4; ++y) {
        for (long x = 0; x < 6; ++x) {
            bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
            unsigned short expected = inside ? wide[size_t((y)*10 + 7 + x - 1)] : 65535;
            ASSERT_EQ(deep.GetXYPix(x, y), expected) << x << "," << y;
        }
    }
    // The display shows full scale as white (index 0) and the low copied values dark.
    EXPECT_EQ(ByteAt(deep, 0, 0), 0);
    EXPECT_GT(ByteAt(deep, 1, 1), 0);
}

TEST(ResizePict, FitsThePictureIntoTheTargetKeepingItsShape)
{
    // A 40 x 20 picture, black on its left half and white on its right.
    Rect bounds = MakeRect(0, 0, 40, 20);
    CGWorld source(&bounds, 8 | 0x80, nullptr, 0);
    source.Clear();
    {
        CGWLocker locker(source, false);
        for (long y = 0; y < 20; ++y)
            for (long x = 0; x < 20; ++x)
                reinterpret_cast<UInt8*>(source.GetBaseAddress())[y * source.GetRowBytes() + x] = 255;
    }
    PicHandle picture = source.MakePicture(nullptr);
    ASSERT_NE(picture, nullptr);

    Rect target = MakeRect(10, 10, 110, 110);
    PicHandle resized = ResizePict(picture, &target, 8);
    ASSERT_NE(resized, nullptr);
    Rect frame;
    QDGetPictureBounds(resized, &frame);
    EXPECT_EQ(frame.left, 10);
    EXPECT_EQ(frame.right, 110);
    EXPECT_EQ(frame.top, 35);
    EXPECT_EQ(frame.bottom, 85);

    // Drawn back at its own frame, the left half is dark and the right half light.
    CGWorld canvas(&frame, 32, nullptr, 0);
    canvas.Clear();
    canvas.CopyPicture(resized, &frame);
    EXPECT_LT(canvas.GetRedValueOfPixel(20, 60), 64);
    EXPECT_GT(canvas.GetRedValueOfPixel(100, 60), 192);
    KillPicture(resized);

    // Failures give null and go no further.
    EXPECT_EQ(ResizePict(nullptr, &target, 8), nullptr);
    EXPECT_EQ(ResizePict(picture, &target, 3), nullptr);
    KillPicture(picture);
}

TEST(RotateString, TurnsTheTextInTheCurrentPortsStyle)
{
    Rect portBounds = MakeRect(0, 0, 10, 10);
    CGWorld port(&portBounds, 8 | 0x80, nullptr, 0);
    CGWLocker portLocker(port, true);
    TextSize(12);
    TextFace(bold);
    static const unsigned char text[] = "\x06Ixxxxx";
    // Only the first letter is ink when the rest are spaces.
    static const unsigned char spaced[] = "\x06I     ";
    FontInfo info;
    GetFontInfo(&info);
    short height = short(info.ascent + info.descent + info.leading);
    short width = StringWidth(text);
    ASSERT_GT(width, 0);

    Rect imageBounds = MakeRect(0, 0, 3, 3);
    CGWorld image(&imageBounds, 8 | 0x80, nullptr, 0);
    Rect out;
    EXPECT_EQ(RotateString(text, image, &out, 1, false), 0);
    EXPECT_EQ(out.top, 0);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.bottom, width);
    EXPECT_EQ(out.right, height);
    Rect turned;
    image.GetSize(&turned);
    EXPECT_EQ(turned.right - turned.left, height);
    EXPECT_EQ(turned.bottom - turned.top, width);

    // The current port is this one again, its style untouched.
    GrafPtr current;
    GetPort(&current);
    EXPECT_EQ(current, port.GetGWorldPort());
    EXPECT_EQ(StringWidth(text), width);

    // Anticlockwise the start of the text is at the bottom, clockwise at the top.
    auto inkRows = [](const CGWorld& turnedImage) {
        Rect b;
        turnedImage.GetSize(&b);
        std::vector<bool> rows;
        for (long y = 0; y < b.bottom - b.top; ++y) {
            bool ink = false;
            for (long x = 0; x < b.right - b.left; ++x)
                ink = ink || ByteAt(turnedImage, x, y) != 0;
            rows.push_back(ink);
        }
        return rows;
    };
    // The text reaches the far end of the turned image only when drawn in the port's bold 12-point style.
    auto textRows = inkRows(image);
    size_t firstInk = 0;
    while (firstInk < textRows.size() && !textRows[firstInk])
        ++firstInk;
    EXPECT_LE(firstInk, 2u);

    RotateString(spaced, image, &out, 1, false);
    auto anticlockwise = inkRows(image);
    ASSERT_EQ(long(anticlockwise.size()), StringWidth(spaced));
    EXPECT_TRUE(anticlockwise.back() || anticlockwise[anticlockwise.size() - 2]);
    EXPECT_FALSE(anticlockwise.front());
    RotateString(spaced, image, &out, 0, true);
    auto clockwise = inkRows(image);
    EXPECT_TRUE(clockwise.front() || clockwise[1]);
    EXPECT_FALSE(clockwise.back());
}
