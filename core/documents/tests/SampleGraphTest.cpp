#include "../../controls/tests/TableFixture.h"

#include "documents/CImageSampleGraphPane.h"
#include "documents/CImageSampleLinear.h"
#include "documents/CImageSampleList.h"
#include "toolbox/base/BigEndian.h"

namespace {

constexpr short kLeft = 10, kTop = 10, kWidth = 50, kHeight = 40;
constexpr UInt32 kWhitePixel = 0xFFFFFF, kRedPixel = 0xFF0000;

class SampleGraphTest : public tabletest::TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        graph = new CImageSampleGraphPane(window, director, kWidth, kHeight, kLeft, kTop, sizFIXEDLEFT, sizFIXEDTOP);
    }
    // A red sample of the values with that top, alone in a new list the graph shows.
    void Show(const std::vector<int>& values, int top)
    {
        auto* sample = new CImageSampleLinear;
        sample->SetResolution(int(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            sample->SetValue(int(i), values[i]);
        sample->SetMaxValue(top);
        RGBColor red { 0xFFFF, 0, 0 };
        sample->SetColour(&red);
        auto* list = new CImageSampleList;
        list->Add(sample);
        graph->UseThisList(list);
        graph->Refresh();
        Redraw();
    }
    UInt32 GraphPixel(short h, short v) const { return Pixel(short(kLeft + h), short(kTop + v)) & 0xFFFFFF; }
    // The first row from the top where column h is red; kHeight when none is.
    short TopmostRed(short h) const
    {
        short v = 0;
        while (v < kHeight && GraphPixel(h, v) != kRedPixel)
            ++v;
        return v;
    }
    long CountOf(UInt32 pixel) const
    {
        long n = 0;
        for (short v = 0; v < kHeight; ++v)
            for (short h = 0; h < kWidth; ++h)
                n += GraphPixel(h, v) == pixel;
        return n;
    }
    CImageSampleGraphPane* graph = nullptr;
};

// A curve from value 0 to the top value runs from the bottom-left corner to the top-right one.
TEST_F(SampleGraphTest, APolylineSpansThePaneFromBottomToTop)
{
    Show({ 0, 100 }, 100);
    EXPECT_EQ(GraphPixel(0, kHeight - 1), kRedPixel);
    EXPECT_LE(TopmostRed(kWidth - 1), 1);
    EXPECT_EQ(GraphPixel(0, 0), kWhitePixel);

    // Log scaling leaves a value of 0 on the bottom row and brings the top value one row below the top.
    graph->SetLogscaling(true);
    Redraw();
    EXPECT_EQ(GraphPixel(0, kHeight - 1), kRedPixel);
    EXPECT_EQ(TopmostRed(kWidth - 1), 2);
    for (short h = 0; h < kWidth; ++h)
        EXPECT_NE(GraphPixel(h, 0), kRedPixel) << h;

    // A mask without the sample's bit draws nothing but the background.
    graph->SetLineMask(0);
    graph->Refresh();
    Redraw();
    EXPECT_EQ(CountOf(kWhitePixel), long(kWidth) * kHeight);
}

// Solid bars fill from each value down to the bottom; step lines with more values than columns keep each
// column's peak.
TEST_F(SampleGraphTest, BarsAndDecimatedStepsShowTheValues)
{
    graph->SetLineMode(CImageSampleGraphPane::kSolidBars);
    Show({ 0, 50, 100 }, 100);
    EXPECT_EQ(GraphPixel(kWidth - 2, kHeight / 2 + 2), kRedPixel);
    EXPECT_EQ(GraphPixel(2, kHeight / 2), kWhitePixel);

    std::vector<int> spiky(400, 0);
    spiky[201] = 100;
    graph->SetLineMode(CImageSampleGraphPane::kStepLine);
    Show(spiky, 100);
    bool peakShown = false;
    for (short h = 0; h < kWidth; ++h)
        peakShown = peakShown || GraphPixel(h, 0) == kRedPixel;
    EXPECT_TRUE(peakShown);
}

// Samples that cannot be drawn (one value, or a top of 0) leave only the background.
TEST_F(SampleGraphTest, UndrawableSamplesLeaveTheBackground)
{
    for (int mode : { 0, 1, 2 }) {
        graph->SetLineMode(mode);
        Show({ 7 }, 100);
        EXPECT_EQ(CountOf(kWhitePixel), long(kWidth) * kHeight) << mode;
        Show({ 0, 3, 9 }, 0);
        EXPECT_EQ(CountOf(kWhitePixel), long(kWidth) * kHeight) << mode;
    }
}

TEST_F(SampleGraphTest, BackColourIsBroadcastAndTheListGoesWhenHidden)
{
    tabletest::ChangeRecorder recorder;
    graph->AddDependent(&recorder);
    RGBColor blue { 0, 0, 0xFFFF };
    graph->SetBackColour(&blue);
    EXPECT_EQ(recorder.Count('GPNC'), 1);
    graph->RemoveDependent(&recorder);
    Show({ 0, 0 }, 100);
    EXPECT_EQ(GraphPixel(kWidth / 2, 5), 0x0000FFu);

    EXPECT_EQ(graph->CountLines(), 1);
    EXPECT_EQ(graph->GetMaxValue(), 100);
    graph->SetAutoDisposeData(true);
    graph->Hide();
    EXPECT_EQ(graph->List(), nullptr);
    EXPECT_EQ(graph->CountLines(), 0);
    EXPECT_EQ(graph->GetMaxValue(), 0);
}

TEST_F(SampleGraphTest, TheTemplateGivesModeMaskColourAndFlags)
{
    char bytes[34] = {};
    toolbox::StoreBE16(bytes + 6, kWidth);
    toolbox::StoreBE16(bytes + 8, kHeight);
    toolbox::StoreBE16(bytes + 22, 2);
    toolbox::StoreBE16(bytes + 24, 5);
    toolbox::StoreBE16(bytes + 26, 0x1234);
    toolbox::StoreBE16(bytes + 28, 0x5678);
    toolbox::StoreBE16(bytes + 30, 0x9ABC);
    bytes[32] = 1;
    bytes[33] = 1;
    auto* fromTemplate = new CImageSampleGraphPane;
    fromTemplate->IViewTemp(window, director, bytes);
    EXPECT_EQ(fromTemplate->GetLineMode(), 2);
    EXPECT_EQ(fromTemplate->GetLineMask(), 5);
    EXPECT_EQ(fromTemplate->GetBackColour().red, 0x1234);
    EXPECT_EQ(fromTemplate->GetBackColour().blue, 0x9ABC);
    EXPECT_TRUE(fromTemplate->GetLogscaling());
    EXPECT_TRUE(fromTemplate->GetAutoDisposeData());
}

} // namespace
