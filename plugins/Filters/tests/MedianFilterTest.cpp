#include "CMedianArray.h"
#include "CMedianFilter.h"
#include "CMedianFilterThread.h"
#include "MedianRows.h"

#include "ImageOpsTestSupport.h"

#include "foundation/CRegion.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "imageops/ImagePixels.h"
#include "support/FailureOf.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using imageops_test::Bounds;
using imageops_test::Noise;
using imageops_test::Reference;
using imageops_test::SetValues;
using imageops_test::ValuesOf;
using quorvex_test::FailureOf;

struct Size {
    short width;
    short height;
};

std::string Arguments(const MedianWindow& window)
{
    return std::to_string(window.height) + " " + std::to_string(window.width);
}

void Filter(CGWorld& image, const MedianWindow& window, CRegion* region = nullptr,
    size_t changedAsRankedFrom = CMedianFilter::kChangedAsRanked)
{
    CMedianFilter filter(short(window.height), short(window.width));
    filter.changedAsRankedFrom = changedAsRankedFrom;
    filter.ApplyFilter(&image, nullptr, region);
}

// A pass in place over any image either changes it as it ranks its rows or writes its medians back at the end.
const size_t kChangedAsRankedFrom[] = { CMedianFilter::kChangedAsRanked, 0 };

// The display bytes of a deep image, row by row.
std::vector<UInt8> DisplayOf(CDeepGrayGWorld& image)
{
    CGWLocker lock(image, false);
    const imageops::ImageSize size = imageops::SizeOf(image);
    std::vector<UInt8> shown;
    for (long row = 0; row < size.height; ++row) {
        const UInt8* pixels = imageops::RowOf<UInt8>(image, row);
        shown.insert(shown.end(), pixels, pixels + size.width);
    }
    return shown;
}

// Counts the change codes a provider sends.
struct Listener : CCollaborator {
    void ProviderChanged(CCollaborator*, long reason, void*) override
    {
        if (reason == kMedianPassEnded)
            ++passesEnded;
    }
    int passesEnded = 0;
};

// Window sizes of both kinds of path (selection network up to 49 values, histogram above), odd and even, on
// images small enough that every pixel is near an edge and wide enough for whole blocks of pixels inside.
const MedianWindow kWindows[] = { { 3, 3 }, { 4, 4 }, { 3, 5 }, { 2, 7 }, { 7, 7 }, { 1, 3 }, { 8, 6 }, { 9, 9 },
    { 4, 21 }, { 21, 21 }, { 6, 11 } };
const Size kSizes[] = { { 75, 23 }, { 40, 1 }, { 1, 17 } };

std::string Arguments(const std::vector<MedianWindow>& windows)
{
    std::string arguments;
    for (const MedianWindow& window : windows)
        arguments += Arguments(window) + " ";
    return arguments;
}

// Filters the values as an image of that kind with each window and compares with scipy's results for all the
// windows at once.
template <typename Value>
void ExpectScipyMedians(const std::function<CGWorld*(const Rect&)>& make, const Size& size,
    const std::vector<Value>& values, const char* dtype,
    const std::vector<MedianWindow>& windows = std::vector<MedianWindow>(std::begin(kWindows), std::end(kWindows)))
{
    const auto expected
        = Reference<Value, Value>("median", { values }, dtype, size.width, size.height, Arguments(windows));
    ASSERT_EQ(expected.size(), values.size() * windows.size());
    const Rect bounds = Bounds(size.width, size.height);
    for (size_t w = 0; w < windows.size(); ++w)
        for (size_t asRankedFrom : kChangedAsRankedFrom) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " + dtype + " window "
                + Arguments(windows[w]) + (asRankedFrom ? "" : ", changed as ranked"));
            std::unique_ptr<CGWorld> image(make(bounds));
            SetValues(*image, values);
            Filter(*image, windows[w], nullptr, asRankedFrom);
            EXPECT_EQ(ValuesOf<Value>(*image),
                std::vector<Value>(
                    expected.begin() + long(w * values.size()), expected.begin() + long((w + 1) * values.size())));
        }
}

TEST(MedianFilter, GreyImagesMatchTheEdgeShrinkingLowerMedianOfScipy)
{
    SKIP_WITHOUT_NUMPY();
    for (const Size& size : kSizes) {
        const size_t count = size_t(size.width * size.height);
        ExpectScipyMedians<UInt8>([](const Rect& bounds) { return new CGWorld(&bounds, 8 | 0x80, nullptr, 0); }, size,
            Noise<UInt8>(count, 7, 0xFF), "uint8");
        ExpectScipyMedians<UInt16>([](const Rect& bounds) { return new CDeepGrayGWorld(&bounds, 12, nullptr, 0); },
            size, Noise<UInt16>(count, 8, 0x0FFF), "uint16");
    }
}

TEST(MedianFilter, ExtremeValuesAndPartVectorsMatchScipy)
{
    SKIP_WITHOUT_NUMPY();
    // Values at both ends of their range and either side of the sign bit, which only unsigned comparisons rank
    // right; widths that leave part of a vector of pixels at the end of a row, one row, one column; the fixed
    // networks, a network made at run time and the histogram.
    const std::vector<MedianWindow> windows = { { 3, 3 }, { 5, 5 }, { 1, 9 }, { 7, 7 }, { 11, 11 }, { 3, 16 } };
    const UInt8 bytes[] = { 0, 1, 0x7F, 0x80, 0xFE, 0xFF };
    const UInt16 words[] = { 0, 1, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF };
    for (const Size& size : { Size { 37, 9 }, Size { 70, 1 }, Size { 1, 40 }, Size { 70, 30 } }) {
        const size_t count = size_t(size.width * size.height);
        std::vector<UInt8> grey(count);
        std::vector<UInt16> deep(count);
        std::mt19937 random(unsigned(size.width + size.height));
        for (size_t i = 0; i < count; ++i) {
            grey[i] = bytes[random() % std::size(bytes)];
            deep[i] = words[random() % std::size(words)];
        }
        ExpectScipyMedians<UInt8>([](const Rect& bounds) { return new CGWorld(&bounds, 8 | 0x80, nullptr, 0); }, size,
            grey, "uint8", windows);
        ExpectScipyMedians<UInt16>([](const Rect& bounds) { return new CDeepGrayGWorld(&bounds, 16, nullptr, 0); },
            size, deep, "uint16", windows);
    }
}

// Ranks each row of the plane with the vector steps asked for and one pixel at a time, over the columns
// [left, right), and expects the same medians.
template <typename T>
void ExpectVectorsRankAsEachPixel(const std::vector<T>& values, long width, long left, long right, MedianSteps steps)
{
    const long height = long(values.size()) / width;
    const MedianPlane<T> plane { values.data(), width, width, height };
    const MedianWindow window { 3, 3 };
    MedianRows<T> vectors(plane, window, left, right, steps);
    MedianRows<T> pixels(plane, window, left, right, MedianSteps::kEachPixel);
    std::vector<T> got(size_t(width), 0), expected(size_t(width), 0);
    for (long y = 0; y < height; ++y) {
        vectors.Row(y, got.data());
        pixels.Row(y, expected.data());
        ASSERT_EQ(got, expected) << "row " << y << " of " << width << " x " << height << ", columns " << left << " to "
                                 << right;
    }
}

TEST(MedianRows, VectorStepsRankAsEachPixel)
{
    // Every length of row left over after whole vectors of the baseline's and the widest width, rows longer than
    // the stretches the sorted columns are kept for, spans that start and end inside the row, the rows at the top
    // and bottom, and values at both ends of their range.
    std::vector<long> widths;
    for (long width = 1; width <= 140; ++width)
        widths.push_back(width);
    for (long width : { 511L, 514L, 515L, 1023L, 1026L, 1027L, 1060L, 2051L })
        widths.push_back(width);
    std::mt19937 random(29);
    for (const MedianSteps steps : { MedianSteps::kWidest, MedianSteps::kBaseline })
        for (const long width : widths) {
            const long height = 1 + long(random() % 5);
            std::vector<UInt8> grey(size_t(width * height));
            std::vector<UInt16> deep(grey.size());
            for (size_t i = 0; i < grey.size(); ++i) {
                const UInt32 value = UInt32(random());
                grey[i] = value % 7 == 0 ? UInt8(value % 2 ? 0xFF : 0) : UInt8(value >> 8);
                deep[i] = value % 7 == 0 ? UInt16(value % 2 ? 0xFFFF : 0) : UInt16(value >> 8);
            }
            const long left = std::min(width, long(random() % 4)), right = std::max(left, width - long(random() % 4));
            ExpectVectorsRankAsEachPixel(grey, width, 0, width, steps);
            ExpectVectorsRankAsEachPixel(deep, width, 0, width, steps);
            ExpectVectorsRankAsEachPixel(grey, width, left, right, steps);
            ExpectVectorsRankAsEachPixel(deep, width, left, right, steps);
        }
}

TEST(MedianFilter, ColourRanksEachChannelApartAndKeepsTheTopByte)
{
    SKIP_WITHOUT_NUMPY();
    const Size size { 70, 19 };
    const Rect bounds = Bounds(size.width, size.height);
    const auto pixels = Noise<UInt32>(size_t(size.width * size.height), 9, 0xFFFFFFFF);
    std::vector<std::vector<UInt8>> channels(3);
    for (UInt32 pixel : pixels)
        for (int c = 0; c < 3; ++c)
            channels[size_t(c)].push_back(UInt8(toolbox::ComponentOf(32, pixel, c)));
    for (const MedianWindow& window : { MedianWindow { 3, 3 }, MedianWindow { 4, 6 }, MedianWindow { 11, 9 } }) {
        SCOPED_TRACE(Arguments(window));
        CGWorld image(&bounds, 32, nullptr, 0);
        SetValues(image, pixels);
        Filter(image, window);
        const auto expected
            = Reference<UInt8, UInt8>("median", channels, "uint8", size.width, size.height, Arguments(window));
        const auto result = ValuesOf<UInt32>(image);
        const size_t count = pixels.size();
        for (size_t i = 0; i < count; ++i) {
            ASSERT_EQ(result[i],
                (pixels[i] & 0xFF000000u) | toolbox::Pixel32(expected[i], expected[count + i], expected[2 * count + i]))
                << "pixel " << i;
        }
    }
}

TEST(MedianFilter, CornerAndEvenWindowsByHand)
{
    // 3 x 3 at the corner gathers 4 values and takes the second smallest; a window of 4 rows reaches one row up
    // and two down, and leaves out the rows below the image.
    const Rect bounds = Bounds(3, 4);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
    const std::vector<UInt8> column = { 40, 10, 30, 20, 90, 70, 60, 50, 80, 11, 12, 13 };
    SetValues(image, column);
    Filter(image, { 3, 3 });
    EXPECT_EQ(ValuesOf<UInt8>(image)[0], 20); // of 40, 10, 20, 90
    SetValues(image, column);
    Filter(image, { 4, 1 });
    // Column 0 holds 40, 20, 60, 11: row 0 sees 40, 20, 60; row 3 sees 60, 11.
    const auto result = ValuesOf<UInt8>(image);
    EXPECT_EQ(result[0], 40);
    EXPECT_EQ(result[9], 11);
}

TEST(MedianFilter, InsideARegionOnlyAndClipped)
{
    SKIP_WITHOUT_NUMPY();
    const Rect bounds = Bounds(60, 30);
    const auto values = Noise<UInt8>(60 * 30, 11, 0xFF);
    const auto whole = Reference<UInt8, UInt8>("median", { values }, "uint8", 60, 30, "5 5");
    struct Case {
        Rect area; // top, left, bottom, right
        Rect expected;
    };
    for (const Case& c : { Case { { 5, 7, 20, 41 }, { 5, 7, 20, 41 } }, Case { { -10, 50, 40, 90 }, { 0, 50, 30, 60 } },
             Case { { 12, 0, 13, 60 }, { 12, 0, 13, 60 } } }) {
        CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
        SetValues(image, values);
        CRegion region(c.area);
        Filter(image, { 5, 5 }, &region);
        Rect clipped;
        region.GetBounds(&clipped);
        EXPECT_EQ(clipped.bottom, c.expected.bottom);
        const auto result = ValuesOf<UInt8>(image);
        for (long y = 0; y < 30; ++y)
            for (long x = 0; x < 60; ++x) {
                const bool inside
                    = y >= c.expected.top && y < c.expected.bottom && x >= c.expected.left && x < c.expected.right;
                const size_t i = size_t(y * 60 + x);
                ASSERT_EQ(result[i], inside ? whole[i] : values[i]) << x << "," << y;
            }
    }
}

TEST(MedianFilter, InsideAnIrregularRegionWithEachKindOfWindow)
{
    SKIP_WITHOUT_NUMPY();
    // Two overlapping rectangles: rows whose visited pixels are not one span go through the region's mask, and
    // the windows of pixels inside reach the unvisited pixels around them as they were.
    const Rect bounds = Bounds(80, 40);
    const auto values = Noise<UInt8>(80 * 40, 12, 0xFF);
    const Rect first { 3, 10, 20, 50 }, second { 15, 40, 38, 75 };
    auto inside
        = [](const Rect& r, long x, long y) { return y >= r.top && y < r.bottom && x >= r.left && x < r.right; };
    for (const MedianWindow& window : { MedianWindow { 3, 3 }, MedianWindow { 5, 5 }, MedianWindow { 9, 9 } }) {
        SCOPED_TRACE(Arguments(window));
        const auto whole = Reference<UInt8, UInt8>("median", { values }, "uint8", 80, 40, Arguments(window));
        std::vector<UInt8> expected(values.size());
        for (long y = 0; y < 40; ++y)
            for (long x = 0; x < 80; ++x) {
                const size_t i = size_t(y * 80 + x);
                expected[i] = inside(first, x, y) || inside(second, x, y) ? whole[i] : values[i];
            }
        CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
        SetValues(image, values);
        CRegion region = CRegion(first) + CRegion(second);
        Filter(image, window, &region);
        EXPECT_EQ(ValuesOf<UInt8>(image), expected);
        // Deep values in place, and the display shows what they became.
        CDeepGrayGWorld deep(&bounds, 12, nullptr, 0);
        SetValues(deep, std::vector<UInt16>(values.begin(), values.end()));
        Filter(deep, window, &region);
        EXPECT_EQ(ValuesOf<UInt16>(deep), std::vector<UInt16>(expected.begin(), expected.end()));
        CDeepGrayGWorld shown(&bounds, 12, nullptr, 0);
        SetValues(shown, std::vector<UInt16>(expected.begin(), expected.end()));
        EXPECT_EQ(DisplayOf(deep), DisplayOf(shown));
    }
}

// Large enough for several bands of rows, and with the largest window on several threads: in place, inside an
// irregular region or not, changed as ranked or written back, the values (and a deep image's display) come out as
// from a pass into another image, on every processor and on one. The window of even height reaches further below
// than above.
TEST(MedianFilter, GreyImagesInPlaceInBandsMatchAPassIntoAnotherImage)
{
    const Rect bounds = Bounds(700, 410);
    CRegion irregular = CRegion(Rect { 20, 30, 300, 400 }) + CRegion(Rect { 250, 350, 405, 690 });
    const auto check = [&]<typename T>(T, auto make) {
        const auto values = Noise<T>(700 * 410, 13, sizeof(T) == 1 ? 0xFF : 0x0FFF);
        for (const MedianWindow& window : { MedianWindow { 3, 3 }, MedianWindow { 5, 5 }, MedianWindow { 4, 6 },
                 MedianWindow { 9, 9 }, MedianWindow { 23, 23 } })
            for (CRegion* region : { static_cast<CRegion*>(nullptr), &irregular })
                for (int threads : { 0, 1 })
                    for (size_t asRankedFrom : kChangedAsRankedFrom) {
                        SCOPED_TRACE(Arguments(window) + (region ? " in the region" : "") + " on "
                            + (threads ? "one thread" : "every processor") + (sizeof(T) == 1 ? ", 8-bit" : ", deep")
                            + (asRankedFrom ? "" : ", changed as ranked"));
                        toolbox::SetParallelWorkers(threads);
                        const ScopeGuard everyProcessor([] { toolbox::SetParallelWorkers(0); });
                        auto source = make(), into = make(), inPlace = make();
                        SetValues(*source, values);
                        SetValues(*into, values);
                        SetValues(*inPlace, values);
                        CMedianFilter filter(short(window.height), short(window.width));
                        filter.changedAsRankedFrom = asRankedFrom;
                        filter.ApplyFilter(source.get(), into.get(), region);
                        filter.ApplyFilter(inPlace.get(), nullptr, region);
                        EXPECT_FALSE(filter.WasAborted());
                        EXPECT_EQ(filter.GetProgress().GetTotalProgress(), 100);
                        EXPECT_EQ(ValuesOf<T>(*inPlace), ValuesOf<T>(*into));
                        if constexpr (sizeof(T) == 2) {
                            EXPECT_EQ(DisplayOf(*inPlace), DisplayOf(*into));
                        }
                    }
    };
    check(UInt8 {}, [&] { return std::make_unique<CGWorld>(&bounds, short(8 | 0x80), nullptr, 0); });
    check(UInt16 {}, [&] { return std::make_unique<CDeepGrayGWorld>(&bounds, 12, nullptr, 0); });
}

TEST(MedianFilter, OtherDepthsGoThroughColourAndComeBack)
{
    // A lone odd pixel in a flat field goes; the field keeps its colour in the image's own depth.
    const Rect bounds = Bounds(9, 7);
    {
        CGWorld image(&bounds, 16, nullptr, 0);
        std::vector<UInt16> pixels(63, 0x7C00);
        pixels[31] = 0x001F;
        SetValues(image, pixels);
        Filter(image, { 3, 3 });
        EXPECT_EQ(image.GetDepth(), 16);
        EXPECT_EQ(ValuesOf<UInt16>(image), std::vector<UInt16>(63, 0x7C00));
    }
    {
        CGWorld image(&bounds, 8, nullptr, 0);
        std::vector<UInt8> pixels(63, 5);
        pixels[31] = 200;
        SetValues(image, pixels);
        Filter(image, { 3, 3 });
        EXPECT_EQ(ValuesOf<UInt8>(image), std::vector<UInt8>(63, 5));
    }
}

TEST(MedianFilter, RefusesWhatItCannotFilter)
{
    CMedianFilter filter(3, 3);
    EXPECT_EQ(FailureOf([&] { filter.ApplyFilter(nullptr, nullptr, nullptr); }), memFullErr);
    const Rect bounds = Bounds(8, 8);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
    CMedianFilter unset;
    EXPECT_EQ(FailureOf([&] { unset.ApplyFilter(&image, nullptr, nullptr); }), paramErr);
    EXPECT_FALSE(unset.IsRunning());
    CMedianArray full(2);
    full.Add(1);
    full.Add(2);
    EXPECT_EQ(FailureOf([&] { full.Add(3); }), kAssertionFailure);
}

TEST(MedianFilter, OneRowImagesAndRegionsReportProgressToTheEnd)
{
    // One row used to divide the progress by zero.
    const Rect bounds = Bounds(30, 1);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
    SetValues(image, Noise<UInt8>(30, 3, 0xFF));
    CMedianFilter filter(3, 3);
    filter.ApplyFilter(&image, nullptr, nullptr);
    EXPECT_EQ(filter.GetProgress().GetTotalProgress(), 100);
    const Rect tall = Bounds(10, 10);
    CGWorld other(&tall, 8 | 0x80, nullptr, 0);
    CRegion row(Rect { 4, 0, 5, 10 });
    filter.ApplyFilter(&other, nullptr, &row);
    EXPECT_EQ(filter.GetProgress().GetTotalProgress(), 100);
}

class MedianThreadTest : public testing::Test {
protected:
    void SetUp() override { CThread::Initialise(); }
};

TEST_F(MedianThreadTest, APassEndingByItselfSendsOneNotice)
{
    const Rect bounds = Bounds(64, 48);
    const auto values = Noise<UInt8>(64 * 48, 5, 0xFF);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
    SetValues(image, values);
    CGWorld expected(&bounds, 8 | 0x80, nullptr, 0);
    SetValues(expected, values);
    Filter(expected, { 5, 5 });

    CMedianFilter filter(5, 5);
    CMedianFilterThread thread;
    Listener listener;
    listener.DependUpon(&thread);
    thread.SetMedianFilter(&filter);
    thread.SetParams(&image, nullptr, nullptr);
    thread.Start();
    for (int turns = 0; turns < 10000 && thread.GetThreadID() != kNoThreadID; ++turns)
        CThread::Yield(0);
    EXPECT_EQ(thread.GetThreadID(), kNoThreadID);
    EXPECT_EQ(listener.passesEnded, 1);
    EXPECT_EQ(ValuesOf<UInt8>(image), ValuesOf<UInt8>(expected));
}

TEST_F(MedianThreadTest, StopLeavesTheSourceAndSendsNothing)
{
    const Rect bounds = Bounds(64, 200);
    const auto values = Noise<UInt8>(64 * 200, 6, 0xFF);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
    SetValues(image, values);
    CMedianFilter filter(7, 7);
    CMedianFilterThread thread;
    Listener listener;
    listener.DependUpon(&thread);
    thread.SetMedianFilter(&filter);
    thread.SetParams(&image, nullptr, nullptr);
    thread.Start();
    for (int turns = 0; turns < 5; ++turns)
        CThread::Yield(0);
    EXPECT_TRUE(filter.IsRunning());
    EXPECT_EQ(thread.Stop(), noErr);
    EXPECT_FALSE(filter.IsRunning());
    EXPECT_EQ(filter.GetProgress().GetTotalProgress(), 100);
    EXPECT_EQ(ValuesOf<UInt8>(image), values);
    // A pass started but not yet run is stopped too: it never runs over the image.
    thread.Start();
    thread.Stop();
    for (int turns = 0; turns < 50; ++turns)
        CThread::Yield(0);
    EXPECT_EQ(ValuesOf<UInt8>(image), values);
    EXPECT_EQ(listener.passesEnded, 0);
    EXPECT_EQ(thread.GetThreadID(), kNoThreadID);

    CMedianFilterThread idle;
    EXPECT_EQ(idle.Stop(), noErr);
    EXPECT_EQ(FailureOf([&] { idle.SetMedianFilter(nullptr); }), kAssertionFailure);
    EXPECT_EQ(FailureOf([&] { idle.SetParams(nullptr, nullptr, nullptr); }), kAssertionFailure);
}

TEST_F(MedianThreadTest, StopPutsBackTheGreyRowsAlreadyFilteredInPlace)
{
    // One band of rows, and several bands on several threads, the others' rows ranked meanwhile (a window
    // large enough that they are still at it when the stop comes); 8-bit and deep, whose display stays too;
    // changed as ranked (the large image, and any with no least size) or written back.
    struct Case {
        Size size;
        short window;
        bool deep;
        size_t asRankedFrom = CMedianFilter::kChangedAsRanked;
    };
    for (const auto& [size, side, deep, asRankedFrom] :
        { Case { { 64, 300 }, 3, true }, Case { { 1024, 1000 }, 21, true }, Case { { 64, 300 }, 7, false },
            Case { { 4000, 3000 }, 21, false }, Case { { 64, 300 }, 3, true, 0 }, Case { { 1024, 1000 }, 21, true, 0 },
            Case { { 64, 300 }, 7, false, 0 } }) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + (deep ? " deep" : " 8-bit")
            + (asRankedFrom ? "" : ", changed as ranked"));
        const Rect bounds = Bounds(size.width, size.height);
        const auto values = Noise<UInt16>(size_t(size.width * size.height), 4, deep ? 0xFFFF : 0xFF);
        const auto make = [&]() -> std::unique_ptr<CGWorld> {
            if (deep)
                return std::make_unique<CDeepGrayGWorld>(&bounds, 16, nullptr, 0);
            return std::make_unique<CGWorld>(&bounds, short(8 | 0x80), nullptr, 0);
        };
        const auto set = [&](CGWorld& image) {
            if (deep)
                SetValues(image, values);
            else
                SetValues(image, std::vector<UInt8>(values.begin(), values.end()));
        };
        const auto same = [&](CGWorld& image) {
            if (!deep)
                return ValuesOf<UInt8>(image) == std::vector<UInt8>(values.begin(), values.end());
            const auto unfiltered = make();
            set(*unfiltered);
            return ValuesOf<UInt16>(image) == values
                && DisplayOf(static_cast<CDeepGrayGWorld&>(image))
                == DisplayOf(static_cast<CDeepGrayGWorld&>(*unfiltered));
        };
        const auto image = make();
        set(*image);
        CMedianFilter filter(side, side);
        filter.changedAsRankedFrom = asRankedFrom;
        CMedianFilterThread thread;
        thread.SetMedianFilter(&filter);
        thread.SetParams(image.get(), nullptr, nullptr);
        thread.Start();
        for (int turns = 0; turns < 20; ++turns)
            CThread::Yield(0);
        EXPECT_TRUE(filter.IsRunning());
        EXPECT_EQ(thread.Stop(), noErr);
        EXPECT_TRUE(same(*image));
    }
}

} // namespace
