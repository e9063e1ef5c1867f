#include "ImageTestSupport.h"
#include "foundation/CException.h"
#include "foundation/CRect.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace {

using image_test::ErrorOf;

std::unique_ptr<CDeepGrayGWorld> DeepImage(short width, short height, short bits)
{
    CRect bounds(short(0), short(0), width, height);
    return std::make_unique<CDeepGrayGWorld>(&bounds, bits, nullptr, 0);
}

UInt8 DisplayByte(const CGWorld& image, long x, long y)
{
    CGWLocker locker(image, false);
    return reinterpret_cast<const UInt8*>(image.GetBaseAddress())[y * image.GetRowBytes() + x];
}

// Sets the values row by row (values.size () must be width x height); one display refresh at the end.
void Fill(CDeepGrayGWorld& image, const std::vector<UInt16>& values)
{
    Rect bounds;
    image.GetSize(&bounds);
    long width = bounds.right - bounds.left;
    {
        CGWLocker locker(image, false);
        auto deep = reinterpret_cast<UInt16*>(*image.GetPixels());
        for (size_t i = 0; i < values.size(); ++i)
            deep[long(i) / width * (image.GetDeepRowBytes() / 2) + long(i) % width] = values[i];
    }
    image.DeepBufferToGWorld();
}

std::vector<UInt16> ValuesOf(const CDeepGrayGWorld& image)
{
    Rect bounds;
    image.GetSize(&bounds);
    std::vector<UInt16> values;
    for (long y = bounds.top; y < bounds.bottom; ++y)
        for (long x = bounds.left; x < bounds.right; ++x)
            values.push_back(image.GetIndexValueOfPixel(x, y));
    return values;
}

} // namespace

TEST(DeepGrayGWorld, BitsDepthsAtCreation)
{
    EXPECT_EQ(ErrorOf([] { DeepImage(4, 4, 15); }), paramErr);
    EXPECT_EQ(ErrorOf([] { DeepImage(4, 4, 8); }), paramErr);

    auto unset = DeepImage(4, 4, 0);
    EXPECT_EQ(unset->GetQuorvexType(), 0);
    EXPECT_TRUE(unset->GetDeepLUT().empty());

    auto image = DeepImage(100, 10, 12);
    EXPECT_EQ(image->GetQuorvexType(), 12);
    EXPECT_EQ(image->GetColourInfo(), 12);
    EXPECT_EQ(image->GetMaxValue(), 4095);
    EXPECT_EQ(image->GetLUTSize(), 4096);
    EXPECT_EQ(image->GetDeepBufSize(), 2 * 100 * 13);
    EXPECT_EQ(image->GetDepth(), 8);
    EXPECT_EQ(DeepImage(10, 2, 9)->GetDeepBufSize(), 128);
}

TEST(DeepGrayGWorld, StandardTwelveBitLUT)
{
    auto image = DeepImage(8, 1, 12);
    struct Case {
        UInt16 value;
        UInt8 shown;
    } cases[] = { { 0, 255 }, { 16, 255 }, { 17, 254 }, { 2048, 128 }, { 4094, 1 }, { 4095, 0 } };
    for (const Case& c : cases) {
        EXPECT_EQ(image->GetDeepLUTValue(c.value), c.shown) << c.value;
        image->SetIndexValueOfPixel(3, 0, c.value);
        EXPECT_EQ(DisplayByte(*image, 3, 0), c.shown) << c.value;
    }
    EXPECT_EQ(image->GetDeepLUTValue(-1), 0);
    EXPECT_EQ(image->GetDeepLUTValue(100000), 0);

    // A value beyond the bits depth is stored, then cut to its low bits by the refresh.
    image->SetIndexValueOfPixel(1, 0, 5000);
    EXPECT_EQ(image->GetIndexValueOfPixel(1, 0), 5000 & 4095);

    // The grey table shows index 128 as a mid grey.
    image->SetIndexValueOfPixel(2, 0, 2048);
    EXPECT_EQ(image->GetRedValueOfPixel(2, 0), 127 * 257);
}

// The display of every pixel, in rows of every width (whole vector steps and the pixels after them), whatever
// values the buffer holds: each shown through its own LUT entry, values beyond the bits depth cut to it first.
TEST(DeepGrayGWorld, TheDisplayShowsEachValueThroughTheLUT)
{
    for (short bits : { 12, 16 }) {
        for (short width : { 1, 15, 16, 17, 47, 100 }) {
            auto image = DeepImage(width, 3, bits);
            const long entries = image->GetLUTSize();
            Handle lut = NewHandle(entries);
            ASSERT_NE(lut, nullptr);
            for (long v = 0; v < entries; ++v)
                (*lut)[v] = char((v * 37 + v / 256) & 0xFF);
            image->SetDeepLUT(lut);
            DisposeHandle(lut);
            std::vector<UInt16> values;
            for (long i = 0; i < 3L * width; ++i)
                values.push_back(UInt16(i % 5 == 4 ? 0xFFFF - i : i * 4099));
            Fill(*image, values);
            const UInt16 mask = image->GetMaxValue();
            for (long i = 0; i < 3L * width; ++i) {
                const UInt16 kept = values[size_t(i)] & mask;
                SCOPED_TRACE(testing::Message() << bits << " bits, width " << width << ", pixel " << i);
                EXPECT_EQ(image->GetIndexValueOfPixel(i % width, i / width), kept);
                EXPECT_EQ(DisplayByte(*image, i % width, i / width), UInt8((kept * 37 + kept / 256) & 0xFF));
            }
        }
    }
}

// A display large enough to be made in bands on several threads: every pixel shows its value's entry.
TEST(DeepGrayGWorld, ALargeDisplayIsMadeWhole)
{
    const short width = 1003, height = 900;
    for (short bits : { 12, 16 }) {
        auto image = DeepImage(width, height, bits);
        if (bits == 12)
            image->SetLinearLUT(100, 3000);
        std::vector<UInt16> values(size_t(width) * height);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = UInt16(i * 2654435761u >> 13);
        Fill(*image, values);
        const UInt16 mask = image->GetMaxValue();
        CGWLocker locker(*image, false);
        const auto* shown = reinterpret_cast<const UInt8*>(image->GetBaseAddress());
        const auto* kept = reinterpret_cast<const UInt16*>(*image->GetPixels());
        long differences = 0;
        for (long y = 0; y < height; ++y) {
            for (long x = 0; x < width; ++x) {
                const UInt16 value = values[size_t(y * width + x)] & mask;
                differences += kept[y * (image->GetDeepRowBytes() / 2) + x] != value;
                differences += shown[y * image->GetRowBytes() + x] != image->GetDeepLUTValue(value);
            }
        }
        EXPECT_EQ(differences, 0) << bits << " bits";
    }
}

// Every 16-bit value in an image of each bits depth, under the standard LUT (the full window) and under
// narrower windows: each pixel shows the window rule's entry for its value cut to the bits depth. Rows of 257
// pixels leave a few after the last whole vector step.
TEST(DeepGrayGWorld, EveryValueShowsItsWindowEntry)
{
    constexpr short kWidth = 257, kHeight = 256;
    std::vector<UInt16> values;
    for (long i = 0; i < long(kWidth) * kHeight; ++i)
        values.push_back(UInt16(i));
    auto windowEntry = [](long v, long lo, long hi) {
        return v < lo ? 255 : v > hi ? 0 : lo == hi ? 255 : int(255 - 255 * (v - lo) / (hi - lo));
    };
    struct Window {
        long lo, hi;
    };
    for (short bits : { 9, 10, 11, 12, 13, 14, 16 }) {
        auto image = DeepImage(kWidth, kHeight, bits);
        const long top = image->GetMaxValue();
        for (Window window : { Window { 0, top }, Window { 0, top / 2 }, Window { top / 7, top - 3 } }) {
            image->SetLinearLUT(window.lo, window.hi);
            Fill(*image, values);
            for (long i = 0; i < long(values.size()); ++i) {
                const long kept = values[size_t(i)] & top;
                ASSERT_EQ(DisplayByte(*image, i % kWidth, i / kWidth), windowEntry(kept, window.lo, window.hi))
                    << bits << " bits, window " << window.lo << "-" << window.hi << ", value " << values[size_t(i)];
            }
            EXPECT_EQ(image->GetIndexValueOfPixel(kWidth - 1, kHeight - 1), values.back() & top);
        }
    }
}

TEST(DeepGrayGWorld, LinearWindows)
{
    auto image = DeepImage(4, 1, 12);
    Fill(*image, { 999, 1000, 1001, 4095 });
    image->SetLinearLUT(1000, 1000);
    EXPECT_EQ(DisplayByte(*image, 0, 0), 255);
    EXPECT_EQ(DisplayByte(*image, 1, 0), 255);
    EXPECT_EQ(DisplayByte(*image, 2, 0), 0);

    image->SetLinearLUT(1000, 2000);
    EXPECT_EQ(image->GetDeepLUTValue(999), 255);
    EXPECT_EQ(image->GetDeepLUTValue(1500), 255 - 127);
    EXPECT_EQ(image->GetDeepLUTValue(2001), 0);

    // Bits range 4 on a 12-bit image is its full window again.
    image->SetBitsRange(4);
    EXPECT_EQ(image->GetDeepLUTValue(2048), 128);
    EXPECT_EQ(ErrorOf([&] { image->SetBitsRange(9); }), paramErr);
}

// Images whose LUTs are equal hold one table between them; changing one image's LUT leaves the others' alone.
TEST(DeepGrayGWorld, EqualLUTsAreSharedAndCopiedOnChange)
{
    auto shown = [](const CDeepGrayGWorld& image) { return image.GetDeepLUT().data(); };
    auto first = DeepImage(4, 1, 16);
    auto second = DeepImage(4, 1, 16);
    EXPECT_EQ(shown(*first), shown(*second));
    EXPECT_EQ(first->GetDeepLUT().size(), 65536u);

    Fill(*first, { 0, 100, 200, 65535 });
    first->SetDeepLUTValue(100, 7);
    EXPECT_NE(shown(*first), shown(*second));
    EXPECT_EQ(first->GetDeepLUTValue(100), 7);
    EXPECT_EQ(second->GetDeepLUTValue(100), 255 - 255 * 100 / 65535);
    EXPECT_EQ(DisplayByte(*first, 1, 0), 255 - 255 * 100 / 65535) << "a LUT change does not refresh the display";

    // Taking another image's LUT, or one equal to it, shares it again; the full window is the standard one.
    second->CopyDeepLUT(first.get());
    EXPECT_EQ(shown(*second), shown(*first));
    second->SetDeepLUTValue(100, 9);
    EXPECT_EQ(first->GetDeepLUTValue(100), 7);
    first->SetLinearLUT(1000, 2000);
    second->SetLinearLUT(1000, 2000);
    EXPECT_EQ(shown(*first), shown(*second));
    EXPECT_EQ(first->GetDeepLUTValue(1500), 255 - 127);
    auto third = DeepImage(2, 2, 16);
    std::span<const UInt8> window = first->GetDeepLUT();
    Handle copy = NewHandle(long(window.size()));
    std::memcpy(*copy, window.data(), window.size());
    third->SetDeepLUT(copy);
    EXPECT_EQ(shown(*third), shown(*first));
    // The handle passed in stays the caller's: changing it later changes no image.
    (*copy)[0] = 1;
    EXPECT_EQ(third->GetDeepLUTValue(0), 255);
    DisposeHandle(copy);

    // A table outlives the image it came from.
    first.reset();
    EXPECT_EQ(third->GetDeepLUTValue(1500), 255 - 127);
    third->SetLinearLUT(-1, -1);
    second->SetLinearLUT(-1, -1);
    EXPECT_EQ(shown(*third), shown(*second));
    EXPECT_EQ(third->GetDeepLUTValue(100), 255 - 255 * 100 / 65535);
}

TEST(DeepGrayGWorld, ChangingTheBitsDepth)
{
    struct Case {
        short bits;
        bool shift;
        std::vector<UInt16> values;
    } cases[] = {
        { 14, true, { 0, 4, 4000, 16380 } },
        { 10, true, { 0, 0, 250, 1023 } },
        { 14, false, { 0, 1, 1000, 4095 } },
    };
    for (const Case& c : cases) {
        auto image = DeepImage(4, 1, 12);
        Fill(*image, { 0, 1, 1000, 4095 });
        image->SetBitsDepth(c.bits, c.shift);
        EXPECT_EQ(ValuesOf(*image), c.values) << c.bits;
        EXPECT_EQ(image->GetLUTSize(), 1L << c.bits);
        EXPECT_EQ(image->GetDeepLUTValue(0), 255);
    }
    auto image = DeepImage(4, 1, 12);
    EXPECT_EQ(ErrorOf([&] { image->SetDepth(15, nullptr, 0); }), paramErr);
    image->SetDepth(16, nullptr, 0);
    EXPECT_EQ(image->GetQuorvexType(), 16);
}

TEST(DeepGrayGWorld, PixelAccessFailures)
{
    auto image = DeepImage(4, 3, 12);
    RGBColor red = { 65535, 0, 0 };
    struct Case {
        const char* what;
        std::function<void()> call;
        long error;
    } cases[] = {
        { "read right of the image", [&] { image->GetIndexValueOfPixel(4, 0); }, kErrPixelOutOfBounds },
        { "write below the image", [&] { image->SetIndexValueOfPixel(0, 3, 1); }, kErrPixelOutOfBounds },
        { "colour write", [&] { image->SetColourValueOfPixel(0, 0, red); }, kErrPixelTypeUnsupported },
        { "component write", [&] { image->SetBlueValueOfPixel(0, 0, 1); }, kErrPixelTypeUnsupported },
        { "scan without a function", [&] { image->ScanPixels(nullptr, nullptr, 0); }, kErrNoScanProc },
        { "LUT of the wrong size",
            [&] {
                Handle lut = NewHandle(10);
                std::unique_ptr<char, void (*)(char*)> owner(
                    reinterpret_cast<char*>(lut), [](char* h) { DisposeHandle(reinterpret_cast<Handle>(h)); });
                image->SetDeepLUT(lut);
            },
            paramErr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.call), c.error) << c.what;
}

TEST(DeepGrayGWorld, DrawingIntoTheDisplayReachesTheValues)
{
    auto image = DeepImage(6, 6, 12);
    std::vector<UInt16> values(36);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = UInt16(100 * i + 50);
    Fill(*image, values);
    {
        CGWLocker locker(*image, true);
        Rect black = { 1, 1, 3, 4 };
        ForeColor(blackColor);
        PaintRect(&black);
    }
    image->GWorldToDeepBuffer();
    for (long y = 0; y < 6; ++y) {
        for (long x = 0; x < 6; ++x) {
            bool painted = y >= 1 && y < 3 && x >= 1 && x < 4;
            // Black shows every value up to 16 under the standard LUT: the largest of them comes back.
            EXPECT_EQ(image->GetIndexValueOfPixel(x, y), painted ? 16 : values[size_t(6 * y + x)]) << x << ", " << y;
        }
    }
}

TEST(DeepGrayGWorld, CopiesBetweenDepths)
{
    auto source = DeepImage(3, 1, 10);
    Fill(*source, { 1, 1023, 500 });
    auto image = DeepImage(3, 1, 12);
    Fill(*image, { 7, 7, 7 });
    Rect all = { 0, 0, 1, 3 };
    image->CopyIn(source.get(), &all, &all, srcCopy, nullptr);
    EXPECT_EQ(ValuesOf(*image), (std::vector<UInt16> { 4, 4092, 2000 }));

    Fill(*image, { 7, 7, 7 });
    image->CopyIn(source.get(), &all, &all, transparent, nullptr);
    EXPECT_EQ(ValuesOf(*image), (std::vector<UInt16> { 4, 7, 2000 }));

    // The deep copy constructor takes the values and the LUT.
    image->SetLinearLUT(10, 20);
    CDeepGrayGWorld copy(image.get());
    EXPECT_EQ(ValuesOf(copy), ValuesOf(*image));
    EXPECT_EQ(copy.GetDeepLUTValue(15), image->GetDeepLUTValue(15));
    EXPECT_EQ(DisplayByte(copy, 2, 0), 0);

    CRect plainBounds(short(0), short(0), short(3), short(1));
    CGWorld plain(&plainBounds, 8 | 0x80, nullptr, 0);
    EXPECT_EQ(ErrorOf([&] { CDeepGrayGWorld fromPlain(&plain); }), paramErr);
}

TEST(DeepGrayGWorld, CopyThroughAMaskAndScaled)
{
    auto source = DeepImage(2, 2, 12);
    Fill(*source, { 1, 2, 3, 4 });
    auto image = DeepImage(4, 4, 12);
    Fill(*image, std::vector<UInt16>(16, 0));
    Rect from = { 0, 0, 2, 2 };
    Rect to = { 0, 0, 4, 4 };
    CRegion mask(CRect(short(0), short(0), short(4), short(2)));
    image->CopyIn(source.get(), &from, &to, srcCopy, mask);
    EXPECT_EQ(ValuesOf(*image), (std::vector<UInt16> { 1, 1, 2, 2, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0 }));
}

// Widths around the vector steps of the row reversal and an image large enough to be shared among threads, with
// the standard table and a window: the values are mirrored and the display shows each through the table.
TEST(DeepGrayGWorld, FlipsShowTheMirroredValues)
{
    struct Case {
        short width, height;
        bool window;
    } cases[] = { { 1, 3, false }, { 17, 3, true }, { 33, 4, false }, { 65, 3, true }, { 300, 1000, false },
        { 300, 1000, true } };
    for (const Case& c : cases) {
        auto image = DeepImage(c.width, c.height, 12);
        std::vector<UInt16> values;
        for (long i = 0; i < long(c.width) * c.height; ++i)
            values.push_back(UInt16((i * 37) % 4096));
        Fill(*image, values);
        if (c.window)
            image->SetLinearLUT(100, 3000);
        image->Flip(1);
        std::vector<UInt16> mirrored(values.size());
        for (long y = 0; y < c.height; ++y)
            for (long x = 0; x < c.width; ++x)
                mirrored[size_t(y * c.width + x)] = values[size_t(y * c.width + c.width - 1 - x)];
        ASSERT_EQ(ValuesOf(*image), mirrored) << c.width;
        CGWLocker locker(*image, false);
        const auto* display = reinterpret_cast<const UInt8*>(image->GetBaseAddress());
        for (long y = 0; y < c.height; ++y)
            for (long x = 0; x < c.width; ++x)
                ASSERT_EQ(display[y * image->GetRowBytes() + x], image->GetDeepLUTValue(mirrored[size_t(y * c.width + x)]))
                    << c.width << " wide, at " << x << ", " << y;
    }
}

TEST(DeepGrayGWorld, FlipInvertRotate)
{
    auto image = DeepImage(2, 3, 12);
    Fill(*image, { 1, 2, 3, 4, 5, 6 });
    image->Flip(0);
    EXPECT_EQ(ValuesOf(*image), (std::vector<UInt16> { 5, 6, 3, 4, 1, 2 }));
    image->Flip(1);
    EXPECT_EQ(ValuesOf(*image), (std::vector<UInt16> { 6, 5, 4, 3, 2, 1 }));

    image->Invert(nullptr, false);
    EXPECT_EQ(ValuesOf(*image), (std::vector<UInt16> { 4089, 4090, 4091, 4092, 4093, 4094 }));
    // Only the region's pixels: the right column.
    CRegion right(CRect(short(1), short(0), short(2), short(3)));
    image->Invert(right, false);
    EXPECT_EQ(ValuesOf(*image), (std::vector<UInt16> { 4089, 5, 4091, 3, 4093, 1 }));

    // 3 wide, 2 high, turned clockwise: the top row is the old left column read from the bottom up.
    auto turned = DeepImage(3, 2, 12);
    Fill(*turned, { 1, 2, 3, 4, 5, 6 });
    turned->SetLinearLUT(0, 100);
    turned->Rotate90(0);
    Rect bounds;
    turned->GetSize(&bounds);
    EXPECT_EQ(bounds.right, 2);
    EXPECT_EQ(bounds.bottom, 3);
    EXPECT_EQ(ValuesOf(*turned), (std::vector<UInt16> { 4, 1, 5, 2, 6, 3 }));
    EXPECT_EQ(turned->GetDeepLUTValue(200), 0);
    // The display turns with the values.
    for (short y = 0; y < 3; ++y)
        for (short x = 0; x < 2; ++x)
            EXPECT_EQ(DisplayByte(*turned, x, y), turned->GetDeepLUTValue(ValuesOf(*turned)[size_t(y * 2 + x)]));
    turned->Rotate90(1);
    EXPECT_EQ(ValuesOf(*turned), (std::vector<UInt16> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ(DisplayByte(*turned, 2, 1), turned->GetDeepLUTValue(6));
}

TEST(DeepGrayGWorld, ResizingKeepsValuesAndWindow)
{
    auto image = DeepImage(2, 2, 12);
    Fill(*image, { 1, 2, 3, 4 });
    image->SetLinearLUT(0, 10);
    CRect larger(short(0), short(0), short(4), short(4));
    image->SetSize(&larger, false);
    EXPECT_EQ(ValuesOf(*image),
        (std::vector<UInt16> { 4095, 4095, 4095, 4095, 4095, 1, 2, 4095, 4095, 3, 4, 4095, 4095, 4095, 4095, 4095 }));
    EXPECT_EQ(image->GetDeepLUTValue(5), 255 - 127);
    EXPECT_EQ(DisplayByte(*image, 1, 1), image->GetDeepLUTValue(1));
}

TEST(DeepGrayGWorld, ScanningAndTheLargestValue)
{
    auto image = DeepImage(3, 2, 12);
    Fill(*image, std::vector<UInt16>(6, 0));
    EXPECT_EQ(image->FindBiggestPixelValue(), 0);
    Fill(*image, { 5, 9, 2, 4000, 7, 1 });
    EXPECT_EQ(image->FindBiggestPixelValue(), 4000);

    // Rows long enough to be read in blocks, with the largest value in a block or in the rest of a row, and
    // values of 16 bits above and below 0x8000.
    constexpr long kWidth = 300;
    auto wide = DeepImage(kWidth, 3, 16);
    for (long at : { 0L, 31L, 64L, 127L, 200L, 255L, 256L, kWidth - 1, kWidth + 40L, 3L * kWidth - 1L }) {
        for (UInt16 largest : { UInt16(0x7FFF), UInt16(0x8001), UInt16(0xFFFF) }) {
            std::vector<UInt16> values(3 * kWidth);
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = UInt16(i % 2 ? 0x8000 : 0x7FFE);
            values[size_t(at)] = largest;
            Fill(*wide, values);
            EXPECT_EQ(wide->FindBiggestPixelValue(), std::max<UInt16>(largest, 0x8000)) << at << " " << largest;
        }
    }

    static int calls;
    calls = 0;
    auto stopSecond = [](void*, long) -> short { return ++calls == 2 ? 7 : 0; };
    EXPECT_EQ(ErrorOf([&] { image->ScanPixels(stopSecond, nullptr, 0); }), 7);
    EXPECT_EQ(calls, 2);
}

TEST(DeepGrayGWorld, ThrownOutValuesComeBackWithTheImage)
{
    auto image = DeepImage(3, 2, 12);
    EXPECT_EQ(image->GetStatus(), cleanNotCached);
    image->ThrowOut();
    EXPECT_FALSE(image->InMemory());
    {
        // A clean image comes back cleared: white, the largest value.
        CGWLocker locker(*image, false);
        EXPECT_TRUE(image->InMemory());
        EXPECT_EQ(image->GetStatus(), cleanNotCached);
    }
    EXPECT_EQ(ValuesOf(*image), std::vector<UInt16>(6, 4095));
    EXPECT_EQ(DisplayByte(*image, 2, 1), 0);

    Fill(*image, { 1, 2, 3, 4, 5, 6 });
    image->ThrowOut();
    EXPECT_EQ(image->GetStatus(), cachedPurged);
    image->Lock();
    EXPECT_EQ(image->GetStatus(), cachedInMemory);
    image->Unlock();
    EXPECT_EQ(image->GetStatus(), dirtyNotCached);
}

TEST(DeepGrayGWorld, NewColoursKeepTheValues)
{
    auto image = DeepImage(2, 1, 12);
    Fill(*image, { 2048, 4095 });
    image->SetLinearLUT(0, 10);

    CTabHandle grey = image->GetRemappedColoursCopy();
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ((**grey).ctSize, 255);
    // Entry 0 shows value 0 through the window (black); entry 1 value 16, past the window (white).
    EXPECT_EQ((**grey).ctTable[0].rgb.red, 0);
    EXPECT_EQ((**grey).ctTable[1].rgb.red, 65535);

    // Remapping re-makes the display with the standard LUT; the values stay.
    (**grey).ctSeed = 0;
    (**grey).ctFlags = 0;
    image->SetColours(grey, true);
    EXPECT_EQ(ValuesOf(*image), (std::vector<UInt16> { 2048, 4095 }));
    EXPECT_EQ(image->GetDeepLUTValue(5), 255);
    EXPECT_EQ(DisplayByte(*image, 0, 0), 128);
    DisposeCTable(grey);
}
