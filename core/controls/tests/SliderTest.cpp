/*
 * Tests the slider pane and the Mac control inside it: where the control lies, which range it
 * gets, and what the pane broadcasts. A changed position is told twice, first by the control's
 * general reason and then by the slider's own with the new value. A click beside the thumb asks
 * for a nudge if the slider allows it, and leaves the move to whoever listens. ValueRecorder notes
 * all reasons, so tests clear it before the step they measure.
 */
#include "TableFixture.h"
#include "controls/CSlider.h"

#include <gtest/gtest.h>

namespace {

enum : short { kLiveSlider = 49 };

class ValueRecorder : public tabletest::ChangeRecorder {
public:
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        ChangeRecorder::ProviderChanged(provider, reason, info);
        // With this reason info points to a short, unlike the panel's broadcast, which carries a
        // double.
        if (reason == 'SLni')
            values.push_back(*static_cast<short*>(info));
    }
    std::vector<short> values;
};

class SliderTest : public tabletest::TableFixture {
protected:
    // 120 wide at (10, 20) in the window.
    CSlider* Make()
    {
        auto* slider = new CSlider(window, window, 120, 20, 10, 20, sizFIXEDSTICKY, sizFIXEDSTICKY, kLiveSlider);
        slider->AddDependent(&recorder);
        return slider;
    }
    // Asks the control itself, so the result shows where it really lies and not merely the pane's
    // frame.
    static Rect Bounds(CSlider* slider)
    {
        Rect bounds;
        GetControlBounds(slider->GetMacControl(), &bounds);
        return bounds;
    }
    ValueRecorder recorder;
};

TEST_F(SliderTest, ControlLiesTwoPixelsInFromEitherSideAndRangesOverThatWidth)
{
    CSlider* slider = Make();
    EXPECT_EQ(slider->GetMinValue(), 0);
    // 120 less 2 at either side gives 116, one position for each pixel.
    EXPECT_EQ(slider->GetMaxValue(), 116);
    Rect bounds = Bounds(slider);
    EXPECT_EQ(bounds.left, 12);
    EXPECT_EQ(bounds.right, 128);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.bottom, 40);
    EXPECT_FALSE(slider->IsNudgeable());

    // The rectangle holds a change for each edge, and only the right one moves, by 30.
    Rect grow { 0, 0, 0, 30 };
    slider->ChangeSize(&grow, true);
    bounds = Bounds(slider);
    EXPECT_EQ(bounds.left, 12);
    // 10 + 120 + 30 - 2.
    EXPECT_EQ(bounds.right, 158) << "still inset after a resize";
    EXPECT_EQ(slider->GetMaxValue(), 116) << "the range is fixed at construction";
}

TEST_F(SliderTest, NudgeGoesUpFromTheMiddleRightward)
{
    CSlider* slider = Make();
    // The frame runs from 10 to 130 in the window: the middle is 70.
    for (auto [h, reason] :
        std::vector<std::pair<short, long>> { { 10, 'SLnh' }, { 69, 'SLnh' }, { 70, 'SLng' }, { 129, 'SLng' } }) {
        recorder.reasons.clear();
        // Nudge is called directly and broadcasts although the slider was not made nudgeable; that
        // setting governs clicks.
        slider->Nudge(Point { 25, h });
        EXPECT_EQ(recorder.reasons, std::vector<long> { reason }) << h;
    }
}

TEST_F(SliderTest, ValuesAreToldAsControlValueThenSliderValue)
{
    CSlider* slider = Make();
    slider->SetValue(40);
    EXPECT_EQ(recorder.reasons, (std::vector<long> { 'CON0', 'SLni' }));
    EXPECT_EQ(recorder.values, std::vector<short> { 40 });

    recorder.reasons.clear();
    recorder.values.clear();
    // A part code other than the indicator's must not be taken for a new position.
    slider->ControlChanged(kControlPageUpPart);
    EXPECT_TRUE(recorder.reasons.empty()) << "only the indicator tells";
}

TEST_F(SliderTest, DraggingTheThumbTellsEveryMoveAndClicksBesideItNudgeOnlyWhenAllowed)
{
    CSlider* slider = Make();
    Redraw();
    Rect bounds = Bounds(slider);
    short v = short((bounds.top + bounds.bottom) / 2);
    // The press at 6 pixels from the left end lands on the thumb, which stands at 0.
    Drag({ Point { v, short(bounds.left + 6) }, Point { v, short(bounds.left + 30) },
        Point { v, short(bounds.left + 50) } });
    // A control that told its value on release alone would give a single entry.
    ASSERT_GE(recorder.values.size(), 2u) << "live moves";
    EXPECT_EQ(recorder.values.back(), slider->GetValue());
    EXPECT_GT(slider->GetValue(), 0);

    // Brings the thumb back to the left, so that the click near the right end falls beside it.
    // This broadcasts too, hence the clear that follows.
    slider->SetValue(0);
    recorder.reasons.clear();
    Click(short(bounds.right - 5), v);
    EXPECT_EQ(recorder.Count('SLng'), 0) << "not nudgeable";
    slider->SetNudgeable(true);
    slider->SetValue(0);
    recorder.reasons.clear();
    Click(short(bounds.right - 5), v);
    // The nudge is the sole broadcast: no change of value goes with it.
    EXPECT_EQ(recorder.reasons, std::vector<long> { 'SLng' });
    EXPECT_EQ(slider->GetValue(), 0) << "a nudge moves nothing itself";
}

} // namespace
