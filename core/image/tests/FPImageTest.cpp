/*
 * Checks CFPImage, an image of float values: conversion from and to 8-bit, 16-bit, 32-bit and deep
 * grey worlds, arithmetic, areas, locking and the automatic stretch. Helpers build a float image
 * from a vector and read one back, and others reach the raw pixels of a world under a lock.
 * Expected values are worked by hand, computed in the test with the same float operations, or
 * produced by a numpy script run as a separate process. Most comparisons are exact, so a change in
 * rounding or in the order of operations can make a test fail.
 */
#include "ImageTestSupport.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CFPImage.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using image_test::ErrorOf;
using image_test::MakeRect;

// NaN is not equal to itself, so tests look at what it converts to, use isnan, or compare bits.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// A float image of the given size and values (row after row).
std::unique_ptr<CFPImage> FloatImage(short width, short height, const std::vector<float>& values)
{
    // Goes by way of a deep grey world because CopyFromGWorld is what gives the float image its
    // size and block. The pixels of that world do not matter, as the copy below overwrites them.
    // The vector must not hold more than width * height values: its own length decides how much is
    // copied.
    Rect bounds = MakeRect(0, 0, width, height);
    CDeepGrayGWorld shape(&bounds, 16, nullptr, 0);
    auto image = std::make_unique<CFPImage>();
    image->CopyFromGWorld(&shape, 0);
    image->Lock();
    std::memcpy(image->GetBaseAddress(), values.data(), values.size() * sizeof(float));
    image->Unlock();
    return image;
}

std::vector<float> ValuesOf(const CFPImage& image)
{
    // Takes and releases its own lock, so it works on an unlocked image and leaves the count of a
    // locked one as it was.
    image.Lock();
    const float* base = image.GetBaseAddress();
    std::vector<float> values(base, base + image.GetPixelCount());
    image.Unlock();
    return values;
}

// The caller must hold a lock for as long as it uses the pointer. The cast to bytes comes first,
// so that the row and pixel offsets are counted in bytes; the row step is the world's own
// GetRowBytes, not width * bytesPerPixel.
UInt8* PixelBytes(const CGWorld& image, long x, long y, long bytesPerPixel)
{
    return reinterpret_cast<UInt8*>(image.GetBaseAddress()) + y * image.GetRowBytes() + x * bytesPerPixel;
}

// Writes stored bytes into the first row, without any inversion. There is no bounds check, so the
// vector must not be longer than the row.
void SetBytes(CGWorld& image, const std::vector<UInt8>& bytes)
{
    CGWLocker locker(image, false);
    for (size_t i = 0; i < bytes.size(); ++i)
        *PixelBytes(image, long(i), 0, 1) = bytes[i];
}

UInt8 ByteAt(const CGWorld& image, long x)
{
    CGWLocker locker(image, false);
    return *PixelBytes(image, x, 0, 1);
}

// Stores a whole pixel as it lies in memory. Going by the tests below, 0x00102030 has 0x10 in
// channel 1, 0x20 in channel 2 and 0x30 in channel 3.
void SetWord32(CGWorld& image, long x, UInt32 word)
{
    CGWLocker locker(image, false);
    std::memcpy(PixelBytes(image, x, 0, 4), &word, 4);
}

UInt32 Word32At(const CGWorld& image, long x)
{
    CGWLocker locker(image, false);
    UInt32 word;
    std::memcpy(&word, PixelBytes(image, x, 0, 4), 4);
    return word;
}

// A 16-bit pixel has five bits per channel: red in bits 10 to 14, green in 5 to 9, blue in 0 to 4.
void SetWord16(CGWorld& image, long x, UInt16 word)
{
    CGWLocker locker(image, false);
    std::memcpy(PixelBytes(image, x, 0, 2), &word, 2);
}

UInt16 Word16At(const CGWorld& image, long x)
{
    CGWLocker locker(image, false);
    UInt16 word;
    std::memcpy(&word, PixelBytes(image, x, 0, 2), 2);
    return word;
}

// Copies the values as one run over all rows, so eight values fill a 4 by 2 image.
void SetDeep(CDeepGrayGWorld& image, const std::vector<UInt16>& values)
{
    {
        CGWLocker locker(image, false);
        std::memcpy(*image.GetPixels(), values.data(), values.size() * 2);
    }
    // Rebuilds the 8-bit display from the deep values, once the inner block has given up its lock.
    // Without it ByteAt would not show the new values.
    image.DeepBufferToGWorld();
}

// Tries the import in the same interpreter that the reference uses; the exit status is 0 only if
// it works.
bool NumpyAvailable()
{
    return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0;
}

void WriteFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

// A file that cannot be opened gives an empty vector, which the callers catch by checking the
// size.
std::vector<char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the numpy reference (mode, then its own arguments) on values and answers what it wrote.
std::vector<char> NumpyReference(
    const std::string& folder, const std::vector<float>& values, const std::string& mode, const std::string& args)
{
    std::string input = folder + "/values.f32";
    std::string output = folder + "/reference.out";
    // The script receives the bare floats in the machine's byte order, with no header; the size
    // and settings travel as arguments.
    WriteFile(input, values.data(), values.size() * sizeof(float));
    std::string command = "/usr/bin/python3 '" + quorvex_test::TestDataPath("fp_reference.py") + "' " + mode + " '"
        + input + "' '" + output + "' " + args;
    // A fatal assertion cannot be used in a function that returns a value, so a failed run is only
    // recorded here and the callers stop on the size of the result.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadFile(output);
}

} // namespace

TEST(FPImageConversion, EightBitGreyIsInvertedAndClampedToTheEnds)
{
    Rect bounds = MakeRect(0, 0, 4, 1);
    CGWorld grey(&bounds, 8 | 0x80, nullptr, 0);
    SetBytes(grey, { 0, 40, 255, 128 });
    CFPImage image;
    // The channel number makes no difference to an 8-bit image: 3 is accepted here and 0 further
    // down.
    image.CopyFromGWorld(&grey, 3);
    // A stored byte b is read as 255 - b, so 40 becomes 215: in these images byte 0 is white and
    // 255 is black.
    EXPECT_EQ(ValuesOf(image), (std::vector<float> { 255, 215, 0, 127 }));
    Rect size;
    image.GetSizeRect(&size);
    EXPECT_EQ(size.right, 4);
    EXPECT_EQ(size.bottom, 1);
    // Four floats of 4 bytes, with no padding at the end of the row.
    EXPECT_EQ(image.GetRowBytes(), 16);
    EXPECT_EQ(image.GetLockCount(), 0);

    struct Case {
        float value;
        UInt8 byte;
    };
    // A value is clamped to 0 .. 255, inverted, and only then cut to a whole number. So 12.9 gives
    // 255 - 12.9 = 242.1 and is stored as 242; cutting first would give 243. In the same way 0.5
    // gives 254 and 254.5 gives 0. NaN is stored like the value 0.
    const Case cases[] = {
        { 255, 0 },
        { 215, 40 },
        { 300, 0 },
        { -5, 255 },
        { 12.9f, 242 },
        { 254.5f, 0 },
        { 0.5f, 254 },
        { kNaN, 255 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto values = FloatImage(4, 1, { c.value, c.value, c.value, c.value });
        values->CopyToGWorld(&grey, 0);
        // The last pixel is read, so the conversion has to have reached the end of the row.
        EXPECT_EQ(ByteAt(grey, 3), c.byte);
    }
}

TEST(FPImageConversion, ColourChannelsAreReadAndWrittenAlone)
{
    Rect bounds = MakeRect(0, 0, 3, 1);
    CGWorld colour(&bounds, 32, nullptr, 0);
    SetWord32(colour, 0, 0x00102030);
    SetWord32(colour, 1, 0x00405060);
    SetWord32(colour, 2, 0x00708090);

    CFPImage image;
    image.CopyFromGWorld(&colour, 1);
    // Channels count from 1 in the order red, green, blue, and unlike 8-bit grey they are not
    // inverted.
    EXPECT_EQ(ValuesOf(image), (std::vector<float> { 0x10, 0x40, 0x70 }));
    image.CopyFromGWorld(&colour, 3);
    EXPECT_EQ(ValuesOf(image), (std::vector<float> { 0x30, 0x60, 0x90 }));

    auto values = FloatImage(3, 1, { 12.9f, 256, -0.5f });
    values->CopyToGWorld(&colour, 2);
    // 12.9 is cut to 12, which is 0x0C, and replaces the 0x20 in the middle; the bytes on either
    // side stay. In the next two pixels 256 is clamped to 0xFF and -0.5 to 0.
    EXPECT_EQ(Word32At(colour, 0), 0x00100C30u);
    EXPECT_EQ(Word32At(colour, 1), 0x0040FF60u);
    EXPECT_EQ(Word32At(colour, 2), 0x00700090u);

    // A channel outside the pixel is refused before anything changes.
    EXPECT_EQ(ErrorOf([&] { image.CopyFromGWorld(&colour, 4); }), paramErr);
    // Still channel 3 from the last good read: the refused call did not disturb the values.
    EXPECT_EQ(ValuesOf(image), (std::vector<float> { 0x30, 0x60, 0x90 }));
    EXPECT_EQ(ErrorOf([&] { values->CopyToGWorld(&colour, -1); }), paramErr);
    EXPECT_EQ(Word32At(colour, 1), 0x0040FF60u);
}

TEST(FPImageConversion, OtherDepthsGoThroughThirtyTwoBitsAndKeepTheirOtherChannels)
{
    Rect bounds = MakeRect(0, 0, 2, 1);
    CGWorld direct(&bounds, 16, nullptr, 0);
    SetWord16(direct, 0, 0x7C00); // red
    SetWord16(direct, 1, 0x7FFF); // white
    CFPImage image;
    image.CopyFromGWorld(&direct, 1);
    // Five full bits widen to 255, not to 248, so both red and white read as full red.
    EXPECT_EQ(ValuesOf(image), (std::vector<float> { 255, 255 }));
    image.CopyFromGWorld(&direct, 2);
    EXPECT_EQ(ValuesOf(image), (std::vector<float> { 0, 255 }));

    auto values = FloatImage(2, 1, { 255, 0 });
    values->CopyToGWorld(&direct, 2);
    // Writing green 255 sets bits 5 to 9, and 0x7C00 with 0x03E0 added is 0x7FE0. Writing 0 into
    // white clears the same bits and leaves 0x7C1F.
    EXPECT_EQ(Word16At(direct, 0), 0x7FE0); // red + green
    EXPECT_EQ(Word16At(direct, 1), 0x7C1F); // red + blue
}

TEST(FPImageConversion, DeepValuesAreClampedToTheBitDepth)
{
    Rect bounds = MakeRect(0, 0, 4, 1);
    CDeepGrayGWorld deep(&bounds, 12, nullptr, 0);
    SetDeep(deep, { 0, 100, 4095, 2048 });
    CFPImage image;
    image.CopyFromGWorld(&deep, 2);
    // Deep values are taken as they are, with no inversion, and the channel number 2 has no
    // effect.
    EXPECT_EQ(ValuesOf(image), (std::vector<float> { 0, 100, 4095, 2048 }));

    auto values = FloatImage(4, 1, { 5000.7f, 17.9f, -3, kNaN });
    values->CopyToGWorld(&deep, 0);
    // The top for 12 bits is 4095, so 5000.7 stops there. 17.9 is cut to 17, and both -3 and NaN
    // become 0.
    EXPECT_EQ(deep.GetXYPix(0, 0), 4095);
    EXPECT_EQ(deep.GetXYPix(1, 0), 17);
    EXPECT_EQ(deep.GetXYPix(2, 0), 0);
    EXPECT_EQ(deep.GetXYPix(3, 0), 0);
    // The display was rebuilt: full scale shows white, 0 black.
    EXPECT_EQ(ByteAt(deep, 0), 0);
    EXPECT_EQ(ByteAt(deep, 2), 255);
}

TEST(FPImageConversion, ADestinationOfAnotherSizeIsRefusedUntouched)
{
    // The source is 3 by 2. Two destinations differ in width only and the third in height only, so
    // both dimensions have to be checked.
    auto values = FloatImage(3, 2, { 1, 2, 3, 4, 5, 6 });
    Rect wide = MakeRect(0, 0, 4, 2);
    CGWorld grey(&wide, 8 | 0x80, nullptr, 0);
    SetBytes(grey, { 9, 9, 9, 9 });
    CDeepGrayGWorld deep(&wide, 16, nullptr, 0);
    SetDeep(deep, { 7, 7, 7, 7, 7, 7, 7, 7 });
    Rect tall = MakeRect(0, 0, 3, 3);
    CGWorld colour(&tall, 32, nullptr, 0);
    SetWord32(colour, 0, 0x00ABCDEF);

    EXPECT_EQ(ErrorOf([&] { values->CopyToGWorld(&grey, 0); }), paramErr);
    EXPECT_EQ(ByteAt(grey, 3), 9);
    EXPECT_EQ(ErrorOf([&] { values->CopyToGWorld(&deep, 0); }), paramErr);
    // The last pixel of the first deep column set beyond the source's width, in the second row,
    // still has its old value.
    EXPECT_EQ(deep.GetXYPix(3, 1), 7);
    EXPECT_EQ(ErrorOf([&] { values->CopyToGWorld(&colour, 1); }), paramErr);
    EXPECT_EQ(Word32At(colour, 0), 0x00ABCDEFu);
    EXPECT_EQ(values->GetLockCount(), 0);

    // The single conversions check too.
    values->Lock();
    EXPECT_EQ(ErrorOf([&] { values->CopyTo8Bit(&grey); }), paramErr);
    EXPECT_EQ(ErrorOf([&] { values->CopyFromColour(&colour, 1); }), paramErr);
    values->Unlock();
}

TEST(FPImageArithmetic, ImagesCombinePixelByPixel)
{
    const std::vector<float> a { 1, 2, 3, 4 };
    const std::vector<float> b { 4, 3, 2, 0.5f };
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the first image
        // is changed and the second is only read.
        void (*operation)(CFPImage&, const CFPImage&);
        std::vector<float> expected;
    };
    // In the last case the other image is scaled, not the one being changed: 1 - 4 * 2 = -7 and 4
    // - 0.5 * 2 = 3.
    const Case cases[] = {
        { "add", [](CFPImage& x, const CFPImage& y) { x.Add(&y); }, { 5, 5, 5, 4.5f } },
        { "subtract", [](CFPImage& x, const CFPImage& y) { x.Subtract(&y); }, { -3, -1, 1, 3.5f } },
        { "multiply", [](CFPImage& x, const CFPImage& y) { x.Multiply(&y); }, { 4, 6, 6, 2 } },
        { "divide", [](CFPImage& x, const CFPImage& y) { x.Divide(&y); }, { 0.25f, 2.0f / 3.0f, 1.5f, 8 } },
        { "scale and subtract", [](CFPImage& x, const CFPImage& y) { x.ScaleAndSubtract(&y, 2); }, { -7, -4, -1, 3 } },
    };
    auto other = FloatImage(2, 2, b);
    auto smaller = FloatImage(2, 1, { 1, 1 });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = FloatImage(2, 2, a);
        c.operation(*image, *other);
        EXPECT_EQ(ValuesOf(*image), c.expected);
        // A 2 by 1 operand does not match the 2 by 2 image. The refusal must leave the result of
        // the first call in place and both locks released.
        EXPECT_EQ(ErrorOf([&] { c.operation(*image, *smaller); }), paramErr);
        EXPECT_EQ(ValuesOf(*image), c.expected);
        EXPECT_EQ(image->GetLockCount(), 0);
        EXPECT_EQ(other->GetLockCount(), 0);
    }
    auto image = FloatImage(2, 2, a);
    // The cast picks the overload for images, as Add also takes a number.
    EXPECT_EQ(ErrorOf([&] { image->Add(static_cast<const CFPImage*>(nullptr)); }), paramErr);
}

// An image large enough to be worked on in pieces on several threads: every value in and out follows the rule
// of one value, with the clamping ends, NaN and infinities among them.
TEST(FPImageArithmetic, LargeImagesAreWorkedWhole)
{
    const short width = 1001, height = 700;
    const long count = long(width) * height;
    // A fixed seed, so that every run works on the same values.
    std::mt19937 random(11);
    std::vector<UInt16> deepValues(static_cast<size_t>(count));
    for (UInt16& v : deepValues)
        v = UInt16(random());
    Rect bounds = MakeRect(0, 0, width, height);
    CDeepGrayGWorld deep(&bounds, 16, nullptr, 0);
    {
        // Only the deep pixels are filled; the display is not rebuilt, as the conversion to floats
        // reads the deep values.
        CGWLocker locker(deep, false);
        std::memcpy(*deep.GetPixels(), deepValues.data(), deepValues.size() * 2);
    }
    std::vector<float> others(static_cast<size_t>(count));
    for (float& v : others)
        v = float(int(random() % 200000) - 100000) / 7.0f;
    const float specials[] = { kNaN, kInfinity, -kInfinity, -0.5f, 65535.5f, 70000 };
    // The special values are spread three apart over the last 16 pixels, where a wrongly counted
    // final piece would show.
    for (size_t n = 0; n < std::size(specials); ++n)
        others[size_t(count) - 1 - n * 3] = specials[n];
    auto other = FloatImage(width, height, others);

    CFPImage image;
    image.CopyFromGWorld(&deep, 0);
    image.Subtract(other.get());
    image.Divide(11.0);
    image.Add(other.get());
    // Dividing by a constant means multiplying by its reciprocal rounded to float. A true division
    // by 11 can differ in the last bit, and the comparison below would count that.
    const float factor = float(1.0 / 11.0);
    std::vector<float> expected(static_cast<size_t>(count));
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = (float(deepValues[i]) - others[i]) * factor + others[i];
    const std::vector<float> got = ValuesOf(image);
    long differences = 0;
    // Compares the bits, so that NaN can match NaN and a zero of the wrong sign counts as a
    // difference.
    for (size_t i = 0; i < expected.size(); ++i)
        differences += std::memcmp(&got[i], &expected[i], sizeof(float)) != 0;
    EXPECT_EQ(differences, 0);

    CDeepGrayGWorld out(&bounds, 12, nullptr, 0);
    other->CopyToGWorld(&out, 0);
    differences = 0;
    CGWLocker locker(out, false);
    const auto* written = reinterpret_cast<const UInt16*>(*out.GetPixels());
    for (size_t i = 0; i < others.size(); ++i) {
        // NaN has to be replaced before the clamp: clamp would pass it through, and converting NaN
        // to an integer is undefined.
        const float v = std::isnan(others[i]) ? 0.0f : std::clamp(others[i], 0.0f, 4095.0f);
        differences += written[i] != UInt16(v);
    }
    EXPECT_EQ(differences, 0);
}

TEST(FPImageArithmetic, ConstantsAreAppliedInSinglePrecision)
{
    auto image = FloatImage(2, 2, { 1, 2, 3, 4 });
    image->Add(1.5);
    image->Subtract(0.5);
    EXPECT_EQ(ValuesOf(*image), (std::vector<float> { 2, 3, 4, 5 }));
    image->Multiply(3.0);
    image->Divide(2.0);
    // The first pixel runs 2 * 3 = 6, then 6 / 2 = 3. Offset below adds its argument and Scale
    // multiplies, so 4.5 becomes (4.5 - 3) * 2 = 3.
    EXPECT_EQ(ValuesOf(*image), (std::vector<float> { 3, 4.5f, 6, 7.5f }));
    image->Offset(-3);
    image->Scale(2);
    EXPECT_EQ(ValuesOf(*image), (std::vector<float> { 0, 3, 6, 9 }));

    // Division by zero is not refused but follows float rules: the pixel holding 0 turns into NaN
    // and the positive ones into infinity.
    image->Divide(0.0);
    auto values = ValuesOf(*image);
    EXPECT_TRUE(std::isnan(values[0]));
    EXPECT_EQ(values[1], kInfinity);
    EXPECT_EQ(values[3], kInfinity);

    // Nothing to compute on.
    CFPImage empty;
    // An image that was never given data has no block, which is reported as memFullErr.
    EXPECT_EQ(ErrorOf([&] { empty.Add(1.0); }), memFullErr);
}

TEST(FPImageArea, FillAndRangeUseThePartOfTheAreaInsideTheImage)
{
    auto image = FloatImage(4, 3, { 5, 1, 2, 3, 4, 9, 6, 7, 8, -2, 10, 11 });
    float lo = 0;
    float hi = 0;
    // A null area means the whole image.
    image->GetMinMax(&lo, &hi, nullptr);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 11);
    Rect area = MakeRect(1, 1, 3, 3); // 9 6 / -2 10
    // Right and bottom are exclusive: the area holds columns 1 and 2 of rows 1 and 2, so the 11 in
    // the last column is left out.
    image->GetMinMax(&lo, &hi, &area);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 10);

    // Only columns 2 and 3 of row 0 lie inside the image, so just two values change.
    Rect overhanging = MakeRect(2, -5, 40, 1);
    image->Fill(0.5f, &overhanging);
    EXPECT_EQ(ValuesOf(*image), (std::vector<float> { 5, 1, 0.5f, 0.5f, 4, 9, 6, 7, 8, -2, 10, 11 }));
    image->Fill(1, nullptr);
    EXPECT_EQ(ValuesOf(*image), std::vector<float>(12, 1));

    // Starts at column 4, one past the last, so nothing of it is inside. An empty overlap is an
    // error for all three calls and not a silent success.
    Rect outside = MakeRect(4, 0, 8, 3);
    EXPECT_EQ(ErrorOf([&] { image->Fill(2, &outside); }), paramErr);
    EXPECT_EQ(ErrorOf([&] { image->GetMinMax(&lo, &hi, &outside); }), paramErr);
    EXPECT_EQ(ErrorOf([&] { image->AutoStretch(255, &outside, 0, 0, nullptr, nullptr); }), paramErr);
    EXPECT_EQ(image->GetLockCount(), 0);
    EXPECT_EQ(ValuesOf(*image), std::vector<float>(12, 1));
}

TEST(FPImageLocking, ValuesNeedALockAndLocksBalance)
{
    auto image = FloatImage(2, 2, { 1, 2, 3, 4 });
    float lo;
    float hi;
    // Works on an unlocked image because it takes its own lock; GetBaseAddress does not, and fails
    // below.
    image->GetMinMax(&lo, &hi, nullptr);
    EXPECT_EQ(ErrorOf([&] { image->GetBaseAddress(); }), kAssertionFailure);
    EXPECT_EQ(ErrorOf([&] { image->Unlock(); }), kAssertionFailure);

    CFPImage empty;
    EXPECT_EQ(ErrorOf([&] { empty.Lock(); }), memFullErr);
    // Missing data is reported ahead of the lock count: the same call on an unlocked image that
    // has data gives kAssertionFailure.
    EXPECT_EQ(ErrorOf([&] { empty.Unlock(); }), memFullErr);

    // A locked image stays locked across new data; disposing keeps the count.
    image->Lock();
    // Starts as 1 by 1, so the copy has to replace the block with a larger one while the image is
    // locked.
    auto copyImage = FloatImage(1, 1, { 0 });
    CFPImage& copy = *copyImage;
    copy.Lock();
    EXPECT_EQ(ErrorOf([&] { copy.Copy(image.get()); }), 0);
    EXPECT_EQ(copy.GetLockCount(), 1);
    EXPECT_EQ(ValuesOf(copy), (std::vector<float> { 1, 2, 3, 4 }));
    copy.GetBaseAddress()[0] = 42;
    EXPECT_EQ(image->GetBaseAddress()[0], 1); // a copy of the block, not the block
    copy.DisposeData();
    EXPECT_EQ(copy.GetLockCount(), 1);
    EXPECT_EQ(copy.GetPixels(), nullptr);
    EXPECT_EQ(copy.GetPixelCount(), 0u);
    image->Unlock();

    // Made from another image, it takes over that image's size and has a block of its own to
    // match.
    CFPImage sized(image.get());
    Rect size;
    sized.GetSizeRect(&size);
    EXPECT_EQ(size.right, 2);
    EXPECT_EQ(size.bottom, 2);
    EXPECT_EQ(sized.GetPixelCount(), 4u);
}

TEST(FPImageStretch, WorkedValues)
{
    // Values spread evenly over 0 .. 100: nothing is added, everything is multiplied by 2.55.
    std::vector<float> ramp;
    for (int i = 0; i <= 100; ++i)
        ramp.push_back(float(i));
    auto image = FloatImage(101, 1, ramp);
    float scale = 0;
    float offset = 1;
    image->AutoStretch(255, nullptr, 0, 0, &scale, &offset);
    // The factor is range / (high - low), here 255 / 100.
    EXPECT_EQ(scale, 2.55f);
    EXPECT_EQ(offset, 0.0f);
    // The offset is the negated low end, so a low end of 0 gives minus zero, which the equality
    // above cannot tell from zero.
    EXPECT_TRUE(std::signbit(offset));
    auto values = ValuesOf(*image);
    for (int i = 0; i <= 100; ++i)
        ASSERT_EQ(values[size_t(i)], float(i) * 2.55f) << i;
    EXPECT_EQ(image->GetLockCount(), 0);

    // A flat image goes to 0 with no scaling, whatever the fractions.
    for (float fraction : { 0.0f, 0.01f, 0.5f }) {
        SCOPED_TRACE(fraction);
        auto flat = FloatImage(3, 3, std::vector<float>(9, 50));
        flat->AutoStretch(255, nullptr, fraction, fraction, &scale, &offset);
        // The factor is 255 / 0, which is infinite. The pixels must still become 0, where (50 -
        // 50) * infinity would give NaN.
        EXPECT_EQ(scale, kInfinity);
        EXPECT_EQ(offset, -50);
        EXPECT_EQ(ValuesOf(*flat), std::vector<float>(9, 0));
    }

    // Values between -10 and 90: the low end is taken as 0, nothing is added, the factor is range / 90.
    auto shifted = FloatImage(3, 1, { -10, 40, 90 });
    shifted->AutoStretch(255, nullptr, 0, 0, &scale, &offset);
    float factor = 255.0f / 90.0f;
    EXPECT_EQ(scale, factor);
    // The factor is about 2.83, and -10 becomes about -28.3: the stretch does not clamp its
    // results.
    EXPECT_EQ(ValuesOf(*shifted), (std::vector<float> { -10 * factor, 40 * factor, 90 * factor }));
}

TEST(FPImageStretch, CutsDropTheTailsInWholeBins)
{
    // 0 .. 99 and one outlier at 1000: 101 bins of 1000 / 101, the values filling bins 0 to 9, ten in each.
    std::vector<float> values;
    for (int i = 0; i < 100; ++i)
        values.push_back(float(i));
    values.push_back(1000);
    auto image = FloatImage(101, 1, values);
    float scale = 0;
    float offset = 0;
    // The top fraction comes before the bottom one: 1% off the top and 5% off the bottom.
    image->AutoStretch(255, nullptr, 0.01f, 0.05f, &scale, &offset);

    // Bottom: bin 0 alone holds more than 5% (5.05 values). Top: bins 100 down to 10 hold at most the outlier,
    // bin 9 then passes 1% (1.01 values): 92 bins come off the top.
    float width = 1000.0f / 101.0f;
    // The bin that passes the fraction is dropped as well. One bin leaves a low end of about 9.9,
    // and 92 bins leave a high end of about 89.1, so the factor is about 3.22.
    float lo = width;
    float hi = 1000.0f - 92.0f * width;
    EXPECT_EQ(offset, -lo);
    EXPECT_EQ(scale, 255.0f / (hi - lo));
    auto stretched = ValuesOf(*image);
    // Pixels in the cut tails are mapped by the same line and not clipped: 0 goes to about -31.9
    // and 99 to about 286.8, outside 0 .. 255.
    EXPECT_EQ(stretched[0], (0 - lo) * scale);
    EXPECT_EQ(stretched[99], (99 - lo) * scale);
    EXPECT_EQ(stretched[100], (1000 - lo) * scale);
}

TEST(FPImageStretch, CutsMatchTheNumpyReference)
{
    if (!NumpyAvailable())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    std::string folder = quorvex_test::TestHome().MakeFolder("fpimage-stretch");
    const short width = 64;
    const short height = 48;
    std::mt19937 random(20261216);
    std::normal_distribution<float> bulk(300, 40);
    std::vector<float> values(size_t(width * height));
    for (float& v : values)
        v = bulk(random);
    // Outliers at both ends, which the cuts are there to ignore.
    for (int i = 0; i < 40; ++i) {
        values[size_t(random() % values.size())] = 2000 + float(i);
        values[size_t(random() % values.size())] = 20 - float(i);
    }

    struct Case {
        float range;
        float top;
        float bottom;
        bool withArea;
        Rect area;
    };
    // The last area reaches past the image on the left, right and bottom, so the reference also
    // has to match on an area that gets clipped to columns 0 to 63 and rows 20 to 47.
    const Case cases[] = {
        { 255, 0.01f, 0.01f, false, {} },
        { 4095, 0.05f, 0.0f, false, {} },
        { 255, 0.02f, 0.1f, true, MakeRect(5, 3, 40, 30) },
        { 1, 0.0f, 0.03f, true, MakeRect(-10, 20, 100, 60) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + " " + std::to_string(c.bottom) + (c.withArea ? " area" : ""));
        auto image = FloatImage(width, height, values);
        float scale = 0;
        float offset = 0;
        Rect area = c.area;
        image->AutoStretch(c.range, c.withArea ? &area : nullptr, c.top, c.bottom, &scale, &offset);

        // The arguments are matched by position in the script: size, range, top, bottom, then the
        // four edges if there is an area. to_string prints six decimals, enough for the fractions
        // used here.
        std::string args = std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(c.range) + " "
            + std::to_string(c.top) + " " + std::to_string(c.bottom);
        if (c.withArea)
            args += " " + std::to_string(area.left) + " " + std::to_string(area.top) + " " + std::to_string(area.right)
                + " " + std::to_string(area.bottom);
        std::vector<char> reference = NumpyReference(folder, values, "stretch", args);
        // The script answers the stretched pixels followed by the scale and the offset, hence the
        // two extra floats. Checking the size first keeps the copy below within bounds.
        ASSERT_EQ(reference.size(), (values.size() + 2) * sizeof(float));
        std::vector<float> expected(values.size() + 2);
        std::memcpy(expected.data(), reference.data(), reference.size());
        EXPECT_EQ(scale, expected[values.size()]);
        EXPECT_EQ(offset, expected[values.size() + 1]);
        if (c.bottom != 0) {
            EXPECT_NE(offset, 0.0f); // the bulk starts well above 0, so the low cut shows in the offset
        }
        // The whole image is compared, pixels outside the area included.
        auto stretched = ValuesOf(*image);
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(stretched[i], expected[i]) << i;
    }
}

TEST(FPImageConversion, ClampingMatchesTheNumpyReference)
{
    if (!NumpyAvailable())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    std::string folder = quorvex_test::TestHome().MakeFolder("fpimage-convert");
    const short width = 50;
    const short height = 20;
    std::mt19937 random(7);
    // Reaches below 0, past 255 and past 4095, so the clamping ends of both the 8-bit and the
    // 12-bit formats are met.
    std::uniform_real_distribution<float> spread(-600, 5000);
    std::vector<float> values(size_t(width * height));
    for (float& v : values)
        v = spread(random);
    // Random values would hardly hit the ends exactly, so the limits, and one value just over 255,
    // are set by hand.
    values[0] = 255;
    values[1] = 0;
    values[2] = 4095;
    values[3] = 255.5f;
    auto image = FloatImage(width, height, values);

    Rect bounds = MakeRect(0, 0, width, height);
    CGWorld grey(&bounds, 8 | 0x80, nullptr, 0);
    CGWorld colour(&bounds, 32, nullptr, 0);
    CDeepGrayGWorld deep(&bounds, 12, nullptr, 0);
    image->CopyToGWorld(&grey, 0);
    image->CopyToGWorld(&colour, 3);
    image->CopyToGWorld(&deep, 0);

    std::vector<char> reference = NumpyReference(folder, values, "convert", "12");
    // Four bytes per value: one for grey, one for the colour channel and two for the deep value,
    // stored as three blocks one after the other.
    ASSERT_EQ(reference.size(), values.size() * 4);
    const UInt8* greyBytes = reinterpret_cast<const UInt8*>(reference.data());
    const UInt8* colourBytes = greyBytes + values.size();
    std::vector<UInt16> deepValues(values.size());
    // Copied out and not read in place, since the block is not known to be aligned for 16-bit
    // access.
    std::memcpy(deepValues.data(), colourBytes + values.size(), values.size() * 2);

    CGWLocker greyLock(grey, false);
    CGWLocker colourLock(colour, false);
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            size_t i = size_t(y * width + x);
            ASSERT_EQ(*PixelBytes(grey, x, y, 1), greyBytes[i]) << values[i];
            UInt32 word;
            std::memcpy(&word, PixelBytes(colour, x, y, 4), 4);
            // Channel 3 is the low byte of the pixel; the other bytes are not part of the
            // reference.
            ASSERT_EQ(word & 0xFF, colourBytes[i]) << values[i];
            ASSERT_EQ(deep.GetXYPix(UInt16(x), UInt16(y)), deepValues[i]) << values[i];
        }
    }
}
