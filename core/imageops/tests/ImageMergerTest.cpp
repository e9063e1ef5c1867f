/*
 * Merges layers of a small document and checks the destination's pixels and time stamp. Sources
 * keeps a document and its merger together: a test adds source layers, names a destination, calls
 * Merge with a mode number and reads the destination back. Noise from three sources is compared
 * with the numpy reference, and that test is skipped where numpy is missing; the other tests use
 * inputs whose result is known beforehand. The last test covers the calls that have to fail with
 * paramErr.
 */
#include "ImageOpsTestSupport.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/CImageMerger.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

using namespace imageops_test;
using quorvex_test::FailureOf;

namespace {

constexpr short kWidth = 23, kHeight = 5;
constexpr short kDeepGrey = 16 | kGreyDepthFlag;
const Str255 kNoName = { 0 };

// The merger is declared after the document and so is destroyed first, while the layers it was
// given still exist.
struct Sources {
    layer_test::Document document { nullptr, kWidth, kHeight };
    CImageMerger merger;

    // Value has to fit the depth, because SetValues copies rows of that type: UInt8 for 8 bits,
    // UInt16 for deep grey, UInt32 for 32 bits. The list must hold 23 x 5 = 115 values.
    template <typename Value> CLayer* Add(short depth, const std::vector<Value>& values, SInt64 microseconds = 0)
    {
        CLayer* layer = document.Manager()->AddNewLayer(kImageLayer, depth, kNoName, true);
        SetValues<Value>(*layer->GetImage(), values);
        layer->GetTimeStamp()->SetMicroseconds(microseconds);
        merger.AddSrcLayer(layer);
        return layer;
    }
    CLayer* Destination(short depth)
    {
        CLayer* layer = document.Manager()->AddNewLayer(kImageLayer, depth, kNoName, true);
        merger.SetDestinationLayer(layer);
        return layer;
    }
};

SInt64 MicrosecondsOf(const CLayer& layer)
{
    SInt64 value = 0;
    layer.GetTimeStamp()->GetMicroseconds(&value);
    return value;
}

// Each case merges three noisy sources and compares with the reference; the destination starts bright, so
// that a merge that let it take part would show.
TEST(ImageMerger, MergesLikeNumpyWithTheSourcesMeanTime)
{
    SKIP_WITHOUT_NUMPY();
    const size_t count = size_t(kWidth) * kHeight;
    struct Case {
        const char* what;
        short mode;
        short depth;
        const char* argument;
    } cases[] = {
        { "average", 0, 32, "average" },
        { "colour maximum", 2, 32, "maximum" },
        { "deep projection", 1, kDeepGrey, "maximum" },
    };
    for (const Case& c : cases) {
        Sources sources;
        bool deep = c.depth == kDeepGrey;
        // A case fills just one of these lists: deep grey values are 16-bit words and colour
        // pixels 32-bit ones, and the reference is given the planes in their own type.
        std::vector<std::vector<UInt32>> words;
        std::vector<std::vector<UInt16>> values;
        for (unsigned seed = 1; seed <= 3; ++seed) {
            if (deep) {
                values.push_back(Noise<UInt16>(count, seed, 0xFFFF));
                sources.Add<UInt16>(kDeepGrey, values.back(), SInt64(seed) * 1000000);
            } else {
                // Of the 115 pixels, numbers 38 to 75 are pure red, green or blue and the rest is
                // plain noise. The seed makes the three sources differ.
                words.push_back(NoiseWithPureColours<UInt32>(count, seed, 0x00FFFFFF));
                sources.Add<UInt32>(32, words.back(), SInt64(seed) * 1000000);
            }
        }
        CLayer* destination = sources.Destination(c.depth);
        if (deep)
            SetValues<UInt16>(*destination->GetImage(), std::vector<UInt16>(count, 0xFFFF));
        else
            SetValues<UInt32>(*destination->GetImage(), std::vector<UInt32>(count, 0x00FFFFFF));
        ASSERT_EQ(sources.merger.Merge(c.mode), noErr) << c.what;
        if (deep)
            EXPECT_EQ(ValuesOf<UInt16>(*destination->GetImage()),
                (Reference<UInt16, UInt16>("merge", values, "uint16", kWidth, kHeight, c.argument)))
                << c.what;
        else
            EXPECT_EQ(ValuesOf<UInt32>(*destination->GetImage()),
                (Reference<UInt32, UInt32>("merge", words, "uint32", kWidth, kHeight, c.argument)))
                << c.what;
        // The sources are stamped 1, 2 and 3 seconds, so their mean is 2 seconds, or 2000000
        // microseconds.
        EXPECT_EQ(MicrosecondsOf(*destination), 2000000) << c.what;
    }
}

TEST(ImageMerger, OneSourceAverageIsTheSourceInAnyDestinationDepth)
{
    Sources sources;
    const size_t count = size_t(kWidth) * kHeight;
    std::vector<UInt32> words = NoiseWithPureColours<UInt32>(count, 7, 0x00FFFFFF);
    sources.Add<UInt32>(32, words, 5);
    CLayer* destination = sources.Destination(32);
    ASSERT_EQ(sources.merger.Merge(0), noErr);
    // The mean of a single value is that value, so the pixels must come back bit for bit, with the
    // source's stamp of 5 microseconds.
    EXPECT_EQ(ValuesOf<UInt32>(*destination->GetImage()), words);
    EXPECT_EQ(MicrosecondsOf(*destination), 5);

    // An 8-bit grey source into a deep grey destination goes through the colour merge and the copy.
    Sources grey;
    grey.Add<UInt8>(8 | kGreyDepthFlag, std::vector<UInt8>(count, 0));
    CLayer* deep = grey.Destination(kDeepGrey);
    ASSERT_EQ(grey.merger.Merge(1), noErr);
    // Index 0 of the grey table is white: the brightest deep value everywhere.
    std::vector<UInt16> values = ValuesOf<UInt16>(*deep->GetImage());
    // Comparing with the first value shows that the image is flat without fixing its exact level;
    // the next check only asks that the level lies above 0xFF00.
    EXPECT_EQ(values, std::vector<UInt16>(count, values.front()));
    EXPECT_GT(values.front(), 0xFF00);
}

TEST(ImageMerger, RedGreenAndBlueSeparationsMakeOneColourImage)
{
    Sources sources;
    const size_t count = size_t(kWidth) * kHeight;
    for (short type : { 4, 5, 6 }) {
        // Index 0 of a grey table is white: full intensity in each separation's own colour.
        CLayer* layer = sources.Add<UInt8>(8 | kGreyDepthFlag, std::vector<UInt8>(count, 0));
        // The type is set after Add has already handed the layer to the merger, so the merge has
        // to read it when it runs.
        layer->SetLayerType(type);
    }
    CLayer* destination = sources.Destination(32);
    ASSERT_EQ(sources.merger.Merge(2), noErr);
    EXPECT_EQ(ValuesOf<UInt32>(*destination->GetImage()), std::vector<UInt32>(count, 0x00FFFFFF));
}

TEST(ImageMerger, RefusesWhatItCannotMergeAndLeavesTheDestination)
{
    Sources empty;
    // With neither source nor destination, and then with a destination alone, Merge returns
    // paramErr. A null source is not counted.
    EXPECT_EQ(empty.merger.Merge(0), paramErr);
    empty.Destination(32);
    EXPECT_EQ(empty.merger.Merge(0), paramErr);
    empty.merger.AddSrcLayer(nullptr);
    EXPECT_EQ(empty.merger.GetNumSrcLayers(), 0);

    // A deep source of another size than the destination would be read past its end.
    Sources sizes;
    CLayer* destinationDeep = sizes.Destination(kDeepGrey);
    SetValues<UInt16>(*destinationDeep->GetImage(), std::vector<UInt16>(size_t(kWidth) * kHeight, 77));
    layer_test::Document small(nullptr, 4, 2);
    CLayer* other = small.Manager()->AddNewLayer(kImageLayer, kDeepGrey, kNoName, true);
    sizes.merger.AddSrcLayer(other);
    // The lambda drops Merge's result, so here paramErr has to arrive as an exception, unlike the
    // returned code for an empty list. The source has 4 x 2 = 8 values where the destination has
    // 115.
    EXPECT_EQ(FailureOf([&] { sizes.merger.Merge(1); }), paramErr);
    EXPECT_EQ(ValuesOf<UInt16>(*destinationDeep->GetImage()), std::vector<UInt16>(size_t(kWidth) * kHeight, 77));

    // The small document is destroyed before the merger, so its layer leaves the merger's list
    // while it still exists.
    sizes.merger.FreeLayers();
    EXPECT_EQ(sizes.merger.GetNumSrcLayers(), 0);
    EXPECT_EQ(sizes.merger.Merge(1), paramErr);
}

} // namespace
