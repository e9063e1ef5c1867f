/*
 * Tests the counting of an image's pixel values into histograms, and the sample class that holds
 * the counts. For the broad check, images of random bytes are sampled through an irregular region,
 * and a Python script using numpy counts the same raw rows, so the expected figures come from
 * separate code. Small images worked out by hand then cover statistics, colours, out-of-range
 * values and empty results. The LinearSample tests use no image: SampleWith fills in the values,
 * and CalcStats has to run before the statistics are read.
 */
#include "documents/CImageHistogramSample.h"
#include "documents/CImageSampleLinear.h"
#include "documents/CImageSampleList.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/PureColours.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using List = std::unique_ptr<CImageSampleList>;

// Items are numbered from 1. The cast gives null for an item of another sample type.
CImageSampleLinear* SampleOf(const List& list, long i)
{
    return dynamic_cast<CImageSampleLinear*>(list->NthItem(i));
}

std::vector<int> ValuesOf(CImageSampleLinear* sample)
{
    std::vector<int> values;
    for (int i = 0; i < sample->GetCount(); ++i)
        values.push_back(sample->GetValue(i));
    return values;
}

// The caller owns the result. The resolution is set before the values because SetValue moves an
// index past the end to the last one, which would pile values up there.
CImageSampleLinear* SampleWith(const std::vector<int>& values, int maxValue = 0)
{
    auto* sample = new CImageSampleLinear;
    sample->SetResolution(int(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        sample->SetValue(int(i), values[i]);
    sample->SetMaxValue(maxValue);
    return sample;
}

// Fills every pixel byte of the image from a seeded generator.
void FillRandomly(const CGWorld& image, unsigned seed)
{
    CGWLocker locker(image, false);
    Rect bounds;
    image.GetSize(&bounds);
    auto* base = reinterpret_cast<UInt8*>(image.GetBaseAddress());
    std::mt19937 random(seed);
    // Row bytes times height takes in the padding at the end of each row, so a sampler that read
    // past the width would count random bytes and miss the expected figures.
    for (long i = 0; i < image.GetRowBytes() * (bounds.bottom - bounds.top); ++i)
        base[i] = UInt8(random());
}

void FillDeepRandomly(const CDeepGrayGWorld& image, unsigned seed, int bits)
{
    CGWLocker locker(image, false);
    // GetPixels returns a handle, so the pointer taken from it is used only while the locker is
    // held.
    auto* values = reinterpret_cast<UInt16*>(*image.GetPixels());
    std::mt19937 random(seed);
    // The buffer size is in bytes and each value takes two. The mask keeps values within the
    // depth: 12 bits gives 0 to 4095.
    for (long i = 0; i < image.GetDeepBufSize() / 2; ++i)
        values[i] = UInt16(random() & ((1u << bits) - 1));
}

// Two overlapping rectangles, partly outside the image: a region that is not a rectangle.
toolbox::OwnedRegion CrossRegion(const Rect& bounds)
{
    toolbox::OwnedRegion cross, bar;
    // For bounds { 5, 7, 28, 44 } this bar covers rows 8 to 14 and columns 3 to 42, starting left
    // of the image. The other covers rows 3 to 31 and columns 12 to 19, reaching past the top and
    // bottom.
    Rect across { short(bounds.top + 3), short(bounds.left - 4), short(bounds.top + 9), short(bounds.right - 2) };
    Rect down { short(bounds.top - 2), short(bounds.left + 5), short(bounds.bottom + 3), short(bounds.left + 12) };
    RectRgn(cross.get(), &across);
    RectRgn(bar.get(), &down);
    UnionRgn(cross.get(), bar.get(), cross.get());
    return cross;
}

// The histograms numpy's bincount finds in the raw rows of an image inside the region: one line of counts
// for each histogram.
std::vector<std::vector<int>> NumpyHistograms(
    const UInt8* rows, long rowBytes, const Rect& bounds, RgnHandle region, int depth, int bins)
{
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    std::string dir = (std::filesystem::temp_directory_path() / ("histogram-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the script starts.
    std::ofstream(dir + "/rows", std::ios::binary).write(reinterpret_cast<const char*>(rows), rowBytes * height);
    std::string mask;
    // One byte per pixel of the image, row by row. Parts of the region outside the image never
    // enter the mask.
    for (short v = bounds.top; v < bounds.bottom; ++v)
        for (short h = bounds.left; h < bounds.right; ++h)
            mask += PtInRgn(Point { v, h }, region) ? '\1' : '\0';
    std::ofstream(dir + "/mask", std::ios::binary) << mask;
    // Widens the rows to one number per pixel, cuts off the padding and keeps the pixels inside
    // the mask. A depth of 16 is ambiguous: 32 bins means colour with five bits a channel, any
    // other number means plain values. Colour gives four lines, the average of the channels first,
    // then red, green and blue. The minlength argument keeps empty bins at the top, so a line
    // always has at least as many numbers as there are bins.
    std::ofstream(dir + "/count.py") << R"(import sys
import numpy as np
folder, row_bytes, width, height, depth, bins = sys.argv[1], *map(int, sys.argv[2:])
rows = np.fromfile(folder + "/rows", np.uint8).reshape(height, row_bytes)
mask = np.fromfile(folder + "/mask", np.uint8).reshape(height, width) != 0
if depth == 1:
    pixels = np.unpackbits(rows, axis=1)[:, :width]
elif depth == 4:
    pixels = np.stack([rows >> 4, rows & 15], axis=2).reshape(height, -1)[:, :width]
elif depth == 8:
    pixels = rows[:, :width]
elif depth == 16:
    pixels = rows.view("<u2")[:, :width].astype(np.int64)
else:
    pixels = rows.view("<u4")[:, :width].astype(np.int64)
pixels = pixels[mask].astype(np.int64)
if depth == 16 and bins == 32:
    r, g, b = (pixels >> 10) & 31, (pixels >> 5) & 31, pixels & 31
    planes = [(r + g + b) // 3, r, g, b]
elif depth == 32:
    r, g, b = (pixels >> 16) & 255, (pixels >> 8) & 255, pixels & 255
    planes = [(r + g + b) // 3, r, g, b]
else:
    planes = [np.minimum(pixels, bins - 1)]
for plane in planes:
    print(" ".join(map(str, np.bincount(plane, minlength=bins))))
)";
    std::ostringstream command;
    command << "/usr/bin/python3 " << dir << "/count.py " << dir << " " << rowBytes << " " << width << " " << height
            << " " << depth << " " << bins;
    // The output is read in full before the folder is removed. A script that fails prints no
    // histograms, and the caller's check on the number of lines then stops the test.
    std::istringstream output(quorvex_test::CommandOutput(command.str()));
    std::filesystem::remove_all(dir);
    std::vector<std::vector<int>> histograms;
    for (std::string line; std::getline(output, line);) {
        std::istringstream numbers(line);
        histograms.emplace_back(std::istream_iterator<int>(numbers), std::istream_iterator<int>());
    }
    return histograms;
}

// One image type to test. A deepBits other than zero asks for a deep grey image with that many
// bits per value; names lists the expected histograms in order, and bins is the length of each.
struct Kind {
    short depth;
    short deepBits;
    std::vector<std::string> names;
    int bins;
};

class HistogramAgainstNumpy : public ::testing::TestWithParam<Kind> { };

TEST_P(HistogramAgainstNumpy, EveryHistogramMatchesBincount)
{
    if (!quorvex_test::HaveTool("/usr/bin/python3"))
        GTEST_SKIP() << "python3 is missing";
    const Kind& kind = GetParam();
    // 23 rows of 37 columns, not starting at the origin. The odd width makes 1-bit and 4-bit rows
    // end partway through a byte.
    const Rect bounds { 5, 7, 28, 44 };
    std::unique_ptr<CGWorld> image;
    if (kind.deepBits) {
        auto deep = std::make_unique<CDeepGrayGWorld>(&bounds, kind.deepBits, nullptr, 0);
        FillDeepRandomly(*deep, 7, kind.deepBits);
        image = std::move(deep);
    } else {
        image = std::make_unique<CGWorld>(&bounds, kind.depth, nullptr, 0);
        FillRandomly(*image, 11);
        if (kind.depth >= 16) {
            // The rows the region crosses: pure red, green and blue.
            CGWLocker locker(*image, false);
            // A pure red pixel counts in the top bin of red and in bin 0 of green and blue. In the
            // first histogram, the average, it lands in bin 255 / 3 = 85, or 31 / 3 = 10 with
            // five-bit channels.
            quorvex_test::LayPureColours(
                image->GetBaseAddress(), image->GetRowBytes(), kind.depth, bounds.right - bounds.left, 3, 6);
        }
    }
    toolbox::OwnedRegion region = CrossRegion(bounds);
    CImageHistogramSample sampler(region.get());
    List list(sampler.Sample(image.get()));

    std::vector<std::vector<int>> expected;
    {
        CGWLocker locker(*image, false);
        // Deep values sit in a buffer of their own with its own row length, and take 16 bits there
        // whatever the depth, so the script is told 16.
        if (kind.deepBits) {
            auto* deep = static_cast<CDeepGrayGWorld*>(image.get());
            expected = NumpyHistograms(reinterpret_cast<const UInt8*>(*deep->GetPixels()), deep->GetDeepRowBytes(),
                bounds, region.get(), 16, kind.bins);
        } else {
            expected = NumpyHistograms(reinterpret_cast<const UInt8*>(image->GetBaseAddress()), image->GetRowBytes(),
                bounds, region.get(), kind.depth, kind.bins);
        }
    }
    // Both sizes are checked with ASSERT because the loop below indexes names and expected by item
    // number.
    ASSERT_EQ(list->GetNumItems(), long(kind.names.size()));
    ASSERT_EQ(expected.size(), kind.names.size());
    int largest = 0;
    for (long i = 1; i <= list->GetNumItems(); ++i) {
        CImageSampleLinear* sample = SampleOf(list, i);
        EXPECT_EQ(std::string(sample->GetName()), kind.names[size_t(i - 1)]);
        EXPECT_EQ(ValuesOf(sample), expected[size_t(i - 1)]) << kind.names[size_t(i - 1)];
        largest = std::max(largest, sample->GetMax());
    }
    // The samples of one image share a top value, the largest count found in any of them, so their
    // heights can be compared.
    for (long i = 1; i <= list->GetNumItems(); ++i)
        EXPECT_EQ(SampleOf(list, i)->GetMaxValue(), largest);
}

// The number of bins is two to the power of the bits per value: 5-bit channels give 32, 9 deep
// bits give 512.
INSTANTIATE_TEST_SUITE_P(ImageTypes, HistogramAgainstNumpy,
    ::testing::Values(Kind { 1, 0, { "I:" }, 2 }, Kind { 4, 0, { "I:" }, 16 }, Kind { 8, 0, { "I:" }, 256 },
        Kind { 16, 0, { "L:", "R:", "G:", "B:" }, 32 }, Kind { 32, 0, { "L:", "R:", "G:", "B:" }, 256 },
        Kind { 16, 9, { "L:" }, 512 }, Kind { 16, 12, { "L:" }, 4096 }, Kind { 16, 14, { "L:" }, 16384 },
        Kind { 16, 16, { "L:" }, 65536 }));

TEST(Histogram, ColoursStatisticsAndSinglePixels)
{
    const Rect bounds { 0, 0, 2, 4 };
    CGWorld bits(&bounds, 1, nullptr, 0);
    {
        CGWLocker locker(bits, false);
        auto* base = reinterpret_cast<UInt8*>(bits.GetBaseAddress());
        // 0xE0 is 1110 0000 in binary and a row is four pixels wide, so one pixel of this row is
        // clear. With the four clear ones below, that makes counts of 5 and 3.
        base[0] = 0xE0; // three set pixels in the first row
        base[bits.GetRowBytes()] = 0x00;
    }
    CImageHistogramSample whole(bounds);
    List list(whole.Sample(&bits));
    ASSERT_EQ(list->GetNumItems(), 1);
    CImageSampleLinear* sample = SampleOf(list, 1);
    EXPECT_EQ(ValuesOf(sample), (std::vector<int> { 5, 3 }));
    // These statistics are taken over the counts and not over the pixel values: the mean of 5 and
    // 3 is 4.
    EXPECT_EQ(sample->GetMax(), 5);
    EXPECT_EQ(sample->GetMin(), 3);
    EXPECT_EQ(sample->GetMean(), 4);
    EXPECT_EQ(sample->GetMaxValue(), 5);
    EXPECT_EQ(sample->GetModal(), 0);
    EXPECT_EQ(sample->GetMedian(), 0);
    RGBColor black { 0, 0, 0 };
    EXPECT_EQ(std::memcmp(sample->GetColour(), &black, sizeof black), 0);

    const Rect one { 0, 0, 1, 1 };
    CGWorld colour(&one, 32, nullptr, 0);
    // Multiplying by 257 repeats a byte in both halves of a 16-bit channel: 10 becomes 0x0A0A, and
    // its high byte is 10 again.
    colour.SetColourValueOfPixel(0, 0, RGBColor { 10 * 257, 20 * 257, 33 * 257 });
    CImageHistogramSample pixel(one);
    List four(pixel.Sample(&colour));
    ASSERT_EQ(four->GetNumItems(), 4);
    // The first bin is the average, (10 + 20 + 33) / 3 = 21; the others are the channels
    // themselves.
    const int bins[] = { 21, 10, 20, 33 };
    const RGBColor colours[] = { { 0, 0, 0 }, { 0xFFFF, 0, 0 }, { 0, 0xFFFF, 0 }, { 0, 0, 0xFFFF } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(SampleOf(four, i + 1)->GetValue(bins[i]), 1) << i;
        EXPECT_EQ(std::memcmp(SampleOf(four, i + 1)->GetColour(), &colours[i], sizeof(RGBColor)), 0) << i;
    }

    // 0x7FFF sets all three five-bit channels to 31, so the average is 31 too and the pixel is in
    // the top bin of each histogram.
    CGWorld high(&one, 16, nullptr, 0);
    {
        CGWLocker locker(high, false);
        *reinterpret_cast<UInt16*>(high.GetBaseAddress()) = 0x7FFF;
    }
    List white(pixel.Sample(&high));
    for (long i = 1; i <= 4; ++i)
        EXPECT_EQ(SampleOf(white, i)->GetValue(31), 1) << i;
}

// A deep value at or above 2^bits (only a damaged file holds one) counts in the top bin instead of past it.
TEST(Histogram, DeepValuesAboveTheDepthCountInTheTopBin)
{
    const Rect bounds { 0, 0, 1, 3 };
    CDeepGrayGWorld deep(&bounds, 10, nullptr, 0);
    {
        CGWLocker locker(deep, false);
        auto* values = reinterpret_cast<UInt16*>(*deep.GetPixels());
        // 1023 is the highest value ten bits can hold, 1024 the first one beyond, and 0xFFFF the
        // highest the storage allows. All three have to end up in bin 1023.
        values[0] = 1023;
        values[1] = 1024;
        values[2] = 0xFFFF;
    }
    List list(CImageHistogramSample(bounds).Sample(&deep));
    ASSERT_EQ(list->GetNumItems(), 1);
    EXPECT_EQ(SampleOf(list, 1)->GetCount(), 1024);
    EXPECT_EQ(SampleOf(list, 1)->GetValue(1023), 3);
}

TEST(Histogram, NoRegionOrATwoBitImageGivesAnEmptyList)
{
    const Rect bounds { 0, 0, 4, 4 };
    CGWorld two(&bounds, 2, nullptr, 0);
    CGWorld eight(&bounds, 8, nullptr, 0);
    // A depth that is not supported gives a list without items, not a null pointer, so the result
    // can be used without a check.
    EXPECT_EQ(List(CImageHistogramSample(bounds).Sample(&two))->GetNumItems(), 0);
    CImageHistogramSample none;
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(List(none.Sample(&eight))->GetNumItems(), 0);
    // Top and bottom are both 3: the rectangle is six columns wide but has no rows, and so counts
    // as empty.
    CImageHistogramSample emptyRect(Rect { 3, 3, 3, 9 });
    EXPECT_TRUE(emptyRect.Empty());
    emptyRect.SampleThis(nullptr);
    EXPECT_TRUE(emptyRect.Empty());
}

TEST(LinearSample, IndicesClampAndInfoAnswersByNumber)
{
    std::unique_ptr<CImageSampleLinear> sample(SampleWith({ 4, 9, 2, 7 }));
    EXPECT_EQ(sample->GetValue(-3), 4);
    EXPECT_EQ(sample->GetValue(14), 7);
    // Index 99 is pulled back to 3, so the values become 4, 9, 2, 1, with a sum of 16 and a mean
    // of 4.
    sample->SetValue(99, 1);
    EXPECT_EQ(sample->GetValue(3), 1);
    sample->CalcStats(CImageSampleLinear::kStatsWithoutModalAndMedian);
    EXPECT_EQ(sample->GetInfo(CImageSample::kInfoMax), 9);
    EXPECT_EQ(sample->GetInfo(CImageSample::kInfoMin), 1);
    EXPECT_EQ(sample->GetInfo(CImageSample::kInfoMean), 4);
    // A number that stands for no statistic answers 0.
    EXPECT_EQ(sample->GetInfo(7), 0);
    EXPECT_EQ(CImageSampleLinear().GetCount(), 255);
}

// Values (3, 1, 3, 5, 3, 1, 0, 7) against a top of 8: 3 occurs most often; below 3 lie 3 of the 8 values (still
// under half) and below 4 lie 6, so the median is 3.
TEST(LinearSample, ModalAndMedianCountValuesBelowTheTop)
{
    std::unique_ptr<CImageSampleLinear> sample(SampleWith({ 3, 1, 3, 5, 3, 1, 0, 7 }, 8));
    sample->CalcStats(0);
    EXPECT_EQ(sample->GetModal(), 3);
    EXPECT_EQ(sample->GetMedian(), 3);
    // The values add up to 23, and 23 / 8 is cut to 2, not rounded.
    EXPECT_EQ(sample->GetMean(), 2);

    // A long row of large values: the mean needs more than 32 bits of sum.
    std::unique_ptr<CImageSampleLinear> large(SampleWith(std::vector<int>(4, 0x7FFFFFF0)));
    large->CalcStats(1);
    EXPECT_EQ(large->GetMean(), 0x7FFFFFF0);
}

TEST(LinearSample, OffsetScaleAndClampMoveAlongTheIndexAxis)
{
    // A factor of 0 means the case tests Offset with shift; any other factor tests Scale about
    // origin. Values that land on the same index are added, and those pushed past an end gather
    // there, so the total stays 10. Halving about 3 sends index 0 to 1.5, cut to 1, and indices 1
    // and 2 both to 2, which gives { 0, 1, 5, 4 }.
    struct Move {
        std::vector<int> values;
        double factor;
        long origin;
        long shift;
        std::vector<int> moved;
    };
    const Move moves[] = {
        { { 1, 2, 3, 4 }, 0, 0, -2, { 6, 4, 0, 0 } },
        { { 1, 2, 3, 4 }, 0, 0, 3, { 0, 0, 0, 10 } },
        { { 1, 2, 3, 4 }, 2.0, 0, 0, { 1, 0, 2, 7 } },
        { { 1, 2, 3, 4 }, 0.5, 3, 0, { 0, 1, 5, 4 } },
    };
    for (const Move& move : moves) {
        std::unique_ptr<CImageSampleLinear> sample(SampleWith(move.values));
        if (move.factor != 0)
            sample->Scale(move.factor, move.origin);
        else
            sample->Offset(move.shift);
        EXPECT_EQ(ValuesOf(sample.get()), move.moved) << move.factor << " " << move.shift;
    }

    std::unique_ptr<CImageSampleLinear> sample(SampleWith({ 2, 0, 1, 5, 1, 3 }));
    long low = 0, high = 0;
    // Finds the first and last index whose value reaches the limit: 5 at index 3 and 3 at index 5.
    sample->FindMinMaxWithClamp(&low, &high, 3);
    EXPECT_EQ(low, 3);
    EXPECT_EQ(high, 5);
    // With a limit of 0 the upper end is the count, 6, and not the last index, 5.
    sample->FindMinMaxWithClamp(&low, &high, 0);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 6);
    // No value reaches 100, so low ends past the last index and high before the first; low above
    // high means nothing was found.
    sample->FindMinMaxWithClamp(&low, &high, 100);
    EXPECT_EQ(low, 6);
    EXPECT_EQ(high, -1);
    sample->EmptyData();
    EXPECT_EQ(quorvex_test::FailureOf([&] { sample->FindMinMaxWithClamp(&low, &high, 1); }), memFullErr);
}

TEST(LinearSample, CopyKeepsValuesColourStatisticsAndName)
{
    // The top value 9 differs from the largest value 8, so a copy that mixed up the two would be
    // noticed.
    std::unique_ptr<CImageSampleLinear> sample(SampleWith({ 5, 1, 8 }, 9));
    RGBColor green { 0, 0xFFFF, 0 };
    sample->SetColour(&green);
    sample->SetName(CBetterString("G:"));
    sample->CalcStats(0);
    std::unique_ptr<CImageSampleLinear> copy(sample->Copy());
    // Changing the original after the copy shows that the two do not share their values.
    sample->SetValue(0, 77);
    EXPECT_EQ(ValuesOf(copy.get()), (std::vector<int> { 5, 1, 8 }));
    EXPECT_EQ(copy->GetMax(), 8);
    EXPECT_EQ(copy->GetMaxValue(), 9);
    EXPECT_EQ(std::string(copy->GetName()), "G:");
    EXPECT_EQ(copy->GetColour()->green, 0xFFFF);
    EXPECT_EQ(copy->GetColour()->red, 0);
}

} // namespace
