/*
 * Builds CRangeSliderPane in a test window, moves its thumbs through setters and simulated drags,
 * and compares the resulting values and broadcasts with figures worked out in pixels. Make
 * assembles a slider from the widget icons that SetUp opens and attaches the recorder, so a test
 * sets starting values, drags, and then reads the getters and the recorder's two lists. The pane
 * starts at h 20, so a window position is the pane position plus 20. Two tests do without Make:
 * one fills the pane from template bytes, the other needs an icon that cannot be loaded.
 */
#include "TableFixture.h"
#include "WidgetResources.h"
#include "controls/CRangeSliderPane.h"
#include "foundation/CException.h"
#include "toolbox/base/BigEndian.h"

#include <gtest/gtest.h>

namespace {

using namespace widgettest;

// The first code comes with each move that changes a value, the second once at the end of the
// drag.
constexpr long kTracking = 'RNGt';
constexpr long kTracked = 'RNG0';

// Notes every value broadcast with the codes.
class EndsRecorder : public tabletest::ChangeRecorder {
public:
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        ChangeRecorder::ProviderChanged(provider, reason, info);
        values.push_back(*static_cast<long*>(info));
    }
    std::vector<long> values;
};

class RangeSliderTest : public tabletest::TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        resources = OpenWidgetResources();
    }
    void TearDown() override
    {
        CloseResFile(resources);
        TableFixture::TearDown();
    }

    // A horizontal slider in the window at (20, 40), 20 pixels high.
    CRangeSliderPane* Make(short width, bool range, short thumb = kThumbIcon)
    {
        auto* slider = new CRangeSliderPane(window, window, width, 20, 20, 40);
        slider->SetIsVertical(false);
        slider->SetHasRangeThumbs(range);
        slider->SetBarResources(kBarMiddleIcon, kBarStartIcon, kBarEndIcon);
        if (range) {
            slider->SetCenterThumbResources(kCentreIcon);
            slider->SetMinThumbResources(thumb);
            slider->SetMaxThumbResources(thumb);
        } else {
            slider->SetCenterThumbResources(thumb);
        }
        // Called after orientation, mode and icons are set, because the track and the value range
        // depend on them. The recorder is attached last, so nothing broadcast during the set-up
        // gets into its lists.
        slider->SetupInternals();
        slider->AddDependent(&recorder);
        return slider;
    }

    // Packs both ends the way the pane broadcasts them, the maximum in the upper 16 bits and the
    // minimum in the lower. Ends(40, 50) is 50 * 65536 + 40 = 3276840.
    static long Ends(long minimum, long maximum) { return maximum * 65536 + minimum; }

    ResFileRefNum resources = kResFileNotOpened;
    EndsRecorder recorder;
};

TEST_F(RangeSliderTest, TrackAndRangeFollowTheFrameAndTheThumbs)
{
    CRangeSliderPane* slider = Make(206, true);
    EXPECT_EQ(slider->GetTrackLength(), 204);
    // 204 - 182 = 22: the two end thumbs of 8 pixels each, and the same 6 that the single thumb
    // slider loses from its track.
    EXPECT_EQ(slider->GetValueRange(), 182);
    slider->SetMinMaxValue(-10, 500);
    EXPECT_EQ(slider->GetMinValue(), 0);
    EXPECT_EQ(slider->GetMaxValue(), 182);
    slider->SetMinValue(190, false);
    EXPECT_EQ(slider->GetMinValue(), 182);
    slider->SetMinMaxValue(50, 20);
    EXPECT_EQ(slider->GetMinValue(), 50);
    EXPECT_EQ(slider->GetMaxValue(), 50) << "the maximum never falls below the minimum";
}

TEST_F(RangeSliderTest, SingleThumbKeepsItsSizeWithinTheRange)
{
    // 108 wide: track 106, range 106 - 6 = 100.
    CRangeSliderPane* slider = Make(108, false, kWideThumbIcon);
    ASSERT_EQ(slider->GetValueRange(), 100);
    EXPECT_EQ(slider->GetMaxValue(), 12);
    slider->SetValue(95, false);
    // The thumb is 12 wide and has to end within the range, so the highest value is 100 - 12 = 88.
    // In this mode the minimum equals the value and the maximum is the value plus 12.
    EXPECT_EQ(slider->GetValue(), 88);
    EXPECT_EQ(slider->GetMinValue(), 88);
    EXPECT_EQ(slider->GetMaxValue(), 100);
    slider->SetValue(-5, false);
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_EQ(slider->GetMaxValue(), 12);

    slider->SetMinValue(30, false);
    slider->SetMaxValue(40, false);
    slider->SetMinMaxValue(30, 40);
    EXPECT_EQ(slider->GetMinValue(), 0) << "range setters do nothing in single mode";
    EXPECT_EQ(slider->GetMaxValue(), 12);
}

TEST_F(RangeSliderTest, DraggingTheMinimumPastTheMaximumPushesItAlong)
{
    CRangeSliderPane* slider = Make(206, true);
    slider->SetMinMaxValue(10, 50);
    // The minimum thumb starts at 10 + 4 in the pane, at window h 34.
    Drag({ Point { 50, 36 }, Point { 50, 66 }, Point { 50, 96 } });
    // Points are given as v, h. The moves go 30 and then 60 to the right of the press, so the
    // minimum becomes 10 + 30 = 40 and then 10 + 60 = 70. The second passes the maximum of 50,
    // which is carried along to 70.
    EXPECT_EQ(slider->GetMinValue(), 70);
    EXPECT_EQ(slider->GetMaxValue(), 70);
    EXPECT_EQ(recorder.reasons, (std::vector<long> { kTracking, kTracking, kTracked }));
    EXPECT_EQ(recorder.values, (std::vector<long> { Ends(40, 50), Ends(70, 70), Ends(70, 70) }));
}

TEST_F(RangeSliderTest, DragsOfEachThumbStopAtTheLimits)
{
    CRangeSliderPane* slider = Make(206, true);
    slider->SetMinMaxValue(10, 50);
    // The centre piece spans 10 + 4 + 8 ... 50 + 4 + 8 in the pane (window h 42 ... 82); it keeps its width
    // until an end reaches the limit.
    Drag({ Point { 50, 60 }, Point { 50, 20 } });
    // The drag goes 40 to the left, which would put the minimum at -30. It stops at 0, and the
    // maximum stops at 40 so that the distance of 40 between the ends is kept.
    EXPECT_EQ(slider->GetMinValue(), 0);
    EXPECT_EQ(slider->GetMaxValue(), 40);
    // The maximum thumb is at 40 + 12, window h 72 ... 80; dragged far right it stops at 182.
    Drag({ Point { 50, 74 }, Point { 50, 390 } });
    EXPECT_EQ(slider->GetMaxValue(), 182);
    // Dragged below the minimum it takes the minimum with it.
    slider->SetMinMaxValue(100, 120);
    // Pressed one pixel inside the maximum thumb and moved 120 to the left, which takes the
    // maximum from 120 to 0.
    Drag({ Point { 50, 20 + 120 + 12 + 1 }, Point { 50, 20 + 12 + 1 } });
    EXPECT_EQ(slider->GetMinValue(), 0);
    EXPECT_EQ(slider->GetMaxValue(), 0);
}

TEST_F(RangeSliderTest, SingleThumbDragReportsTheValueTwiceWhenReleased)
{
    CRangeSliderPane* slider = Make(108, false, kWideThumbIcon);
    // The thumb spans 0 + 4 ... 16 in the pane.
    Drag({ Point { 50, 30 }, Point { 50, 55 } });
    EXPECT_EQ(slider->GetValue(), 25);
    EXPECT_EQ(slider->GetMaxValue(), 37);
    ASSERT_EQ(recorder.reasons.back(), kTracked);
    // A single thumb broadcasts its value in both halves; the thumb's far end, 37, is not sent.
    EXPECT_EQ(recorder.values.back(), Ends(25, 25));
}

TEST_F(RangeSliderTest, ClicksThatMoveNothingOrMissBroadcastNothing)
{
    CRangeSliderPane* slider = Make(206, true);
    slider->SetMinMaxValue(10, 50);
    Click(36, 50);
    // The maximum thumb ends at window h 20 + 50 + 12 + 8 = 90, so 150 hits only the bar. The
    // click before it is on the minimum thumb but does not move it.
    Click(150, 50);
    Drag({ Point { 50, 36 }, Point { 50, 36 } });
    EXPECT_TRUE(recorder.reasons.empty());
    EXPECT_EQ(slider->GetMinValue(), 10);
}

TEST_F(RangeSliderTest, InactivePaneDrawsDimmedAndIgnoresClicks)
{
    CRangeSliderPane* slider = Make(206, true);
    slider->SetMinMaxValue(10, 50);
    Redraw();
    // Minimum thumb at window h 34 ... 42, the bar's middle piece elsewhere.
    EXPECT_EQ(Pixel(37, 50), 0xFF0000u);
    EXPECT_EQ(Pixel(150, 50), 0x00FF00u);
    window->Deactivate();
    Redraw();
    UInt32 dimmed = Pixel(37, 50);
    EXPECT_NE(dimmed, 0xFF0000u);
    // The upper byte is red. Blending towards white leaves it at 0xFF, while blending towards
    // black would lower it.
    EXPECT_EQ(dimmed >> 16, 0xFFu) << "lightened, not darkened";
    Drag({ Point { 50, 36 }, Point { 50, 66 } });
    EXPECT_EQ(slider->GetMinValue(), 10);
    EXPECT_TRUE(recorder.reasons.empty());
}

TEST_F(RangeSliderTest, TemplateNamesModeAndIcons)
{
    char bytes[42] = {};
    auto word = [&bytes](int offset, short v) { toolbox::StoreBE16(bytes + offset, UInt16(v)); };
    // The template holds big-endian words at fixed offsets, and those not set here stay zero.
    word(6, 206); // width
    word(8, 20); // height
    word(22, 0);
    word(24, 1);
    word(26, kBarStartIcon);
    word(28, kBarEndIcon);
    word(30, kBarMiddleIcon);
    word(32, kCentreIcon);
    word(36, kThumbIcon);
    word(40, kThumbIcon);
    auto* slider = new CRangeSliderPane;
    slider->IViewTemp(window, window, bytes);
    // The same range as Make(206, true) gives, reached without a call to SetupInternals from here.
    EXPECT_EQ(slider->GetValueRange(), 182);
    slider->SetMinMaxValue(5, 6);
    EXPECT_EQ(slider->GetMaxValue(), 6);
}

TEST_F(RangeSliderTest, MissingIconFailsWithTheResourceError)
{
    auto* slider = new CRangeSliderPane(window, window, 100, 20, 0, 0);
    try {
        // The setter itself has to fail. Make is not used because the exception would leave it
        // before the pane could be looked at again.
        slider->SetCenterThumbResources(kMissingIcon);
        FAIL() << "no failure";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, resNotFound);
    }
    slider->SetupInternals();
    EXPECT_EQ(slider->GetMaxValue(), 0) << "the thumb is gone";
}

TEST_F(RangeSliderTest, StreamsBackByteForByte)
{
    _TCLForceReferenceCRangeSliderPane();
    CRangeSliderPane* slider = Make(206, true);
    slider->SetMinMaxValue(12, 99);
    std::string bytes = tabletest::StreamBytes(slider);
    auto* read = tabletest::ReadBack<CRangeSliderPane>(bytes, window, window);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetMinValue(), 12);
    EXPECT_EQ(read->GetMaxValue(), 99);
    // Streaming the copy again also compares whatever is written besides the two ends checked
    // above.
    EXPECT_EQ(tabletest::StreamBytes(read), bytes);
}

} // namespace
