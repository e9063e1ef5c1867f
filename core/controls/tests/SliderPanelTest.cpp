/*
 * Tests the panel that ties a floating-point value to a slider with whole-number positions. A move
 * of the slider is converted to the panel's range, snapped to the step, clamped and broadcast,
 * while a value set by the program moves the slider without a broadcast. ValueRecorder depends on
 * the panel and keeps the values it sends. The last test checks the square-root curve and its
 * inverse against Python.
 */
#include "TableFixture.h"
#include "controls/CSlider.h"
#include "controls/CSliderPanel.h"
#include "foundation/CException.h"
#include "support/ExternalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

constexpr long kValueChanged = 'SPVl';

// The base class notes the reason of each broadcast; this adds the value for those that carry one.
class ValueRecorder : public tabletest::ChangeRecorder {
public:
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        ChangeRecorder::ProviderChanged(provider, reason, info);
        // The info pointer is read as a double for this reason alone, since other reasons may pass
        // something else or nothing.
        if (reason == kValueChanged)
            values.push_back(*static_cast<double*>(info));
    }
    std::vector<double> values;
};

class SliderPanelTest : public tabletest::TableFixture {
protected:
    // A panel 200 wide at (10, 10) in the window.
    CSliderPanel* Make(double minimum, double maximum, double step, const char* units = "")
    {
        auto* panel = new CSliderPanel(window, window, 200, 60, 10, 10, minimum, maximum, step, nullptr,
            CBetterString(units), CBetterString("Gain"), sizFIXEDSTICKY, sizFIXEDSTICKY);
        // The recorder joins after construction, so it hears nothing from the panel's own set-up.
        panel->AddDependent(&recorder);
        return panel;
    }

    ValueRecorder recorder;
};

// The value is minimum + range * position / 201, rounded to a multiple of the step and then
// clamped. Multiples count from 0, not from the minimum, so steps of 4 from -10 do not give -6 and
// -2.
TEST_F(SliderPanelTest, SliderPositionsSnapToTheStepWithinTheRange)
{
    struct Case {
        double minimum, maximum, step;
        short position;
        double value;
    };
    for (Case c : std::vector<Case> {
             { 0, 100, 1, 100, 50 }, // 100 / 201 of the range: 49.75
             { 0, 100, 1, 200, 100 }, // 99.5, rounded up
             { 0, 100, 1, 1, 0 }, // 0.497, rounded down
             { 0, 10, 4, 200, 8 },
             { 0, 10, 6, 200, 10 }, // 9.95 snaps to 12, past the maximum
             { -10, 10, 4, 0, -10 }, // -10 snaps to -12, below the minimum
             { -10, 10, 4, 100, 0 },
         }) {
        CSliderPanel* panel = Make(c.minimum, c.maximum, c.step);
        recorder.values.clear();
        // Set on the slider and not on the panel, so the value takes the same way as in a drag:
        // the slider broadcasts and the panel converts.
        panel->GetSlider()->SetValue(c.position);
        EXPECT_EQ(panel->GetValue(), c.value)
            << c.minimum << " ... " << c.maximum << " step " << c.step << " at " << c.position;
        // A case that ends at the minimum checks the value alone. The others must send exactly one
        // broadcast, already snapped and clamped.
        if (c.value != c.minimum) {
            EXPECT_EQ(recorder.values, std::vector<double> { c.value });
        }
        delete panel;
    }
}

TEST_F(SliderPanelTest, DraggingTheSliderSendsTheNewValue)
{
    CSliderPanel* panel = Make(0, 100, 1);
    // The panel is drawn before the mouse goes to its control.
    Redraw();
    CSlider* slider = panel->GetSlider();
    ControlRef control = slider->GetMacControl();
    Rect bounds;
    GetControlBounds(control, &bounds);
    // From the thumb at the left end to the middle of the track.
    short v = short((bounds.top + bounds.bottom) / 2);
    Drag({ Point { v, short(bounds.left + 16) }, Point { v, short(bounds.left + 60) },
        Point { v, short(bounds.left + 100) } });
    // At 0 the expected value would be 0 too, and the comparison below would pass without any
    // movement.
    ASSERT_GT(slider->GetValue(), 0);
    // With a step of 1 snapping is plain rounding: position 100 gives 49.75 and so 50.
    double expected = std::round(100.0 * slider->GetValue() / 201);
    EXPECT_EQ(panel->GetValue(), expected);
    // Stops the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(recorder.values.empty());
    EXPECT_EQ(recorder.values.back(), expected);
}

TEST_F(SliderPanelTest, ProgramValuesAreClampedAndMoveTheSliderSilently)
{
    CSliderPanel* panel = Make(0, 100, 1);
    panel->SetValue(150);
    EXPECT_EQ(panel->GetValue(), 100);
    // The maximum lies at position 200, although positions are divided by 201 on the way back.
    EXPECT_EQ(panel->GetSlider()->GetValue(), 200);
    panel->SetValue(50);
    EXPECT_EQ(panel->GetSlider()->GetValue(), 100);
    // Setting the slider makes it broadcast as a drag does. The panel has to ignore that notice,
    // or a program value would come back converted from a whole position.
    EXPECT_EQ(panel->GetValue(), 50) << "the slider's notice is not taken back";
    // Looks at reasons and not at values, so a broadcast of any kind would fail.
    EXPECT_TRUE(recorder.reasons.empty());

    panel->SetMax(40);
    EXPECT_EQ(panel->GetValue(), 40);
    // The minimum now lies above the maximum of 40, and the value follows the minimum.
    panel->SetMin(45);
    EXPECT_EQ(panel->GetValue(), 45);
}

TEST_F(SliderPanelTest, NudgesStepTheValueAndAlwaysTell)
{
    CSliderPanel* panel = Make(0, 10, 2);
    panel->NudgeUp();
    EXPECT_EQ(panel->GetValue(), 2);
    // Sent silently, so it leaves no entry between the two nudges in the recorder.
    panel->SetValue(10);
    panel->NudgeUp();
    EXPECT_EQ(recorder.values, (std::vector<double> { 2, 10 })) << "the unchanged value is told too";
    panel->NudgeDown();
    EXPECT_EQ(panel->GetValue(), 8);
}

TEST_F(SliderPanelTest, ClickBesideTheThumbNudges)
{
    CSliderPanel* panel = Make(0, 10, 2);
    // Puts the thumb at position 80 of 200, clear of the points clicked at either end.
    panel->SetValue(4);
    Redraw();
    Rect bounds;
    GetControlBounds(panel->GetSlider()->GetMacControl(), &bounds);
    short v = short((bounds.top + bounds.bottom) / 2);
    Click(short(bounds.right - 20), v);
    EXPECT_EQ(panel->GetValue(), 6);
    // A click in the left half goes down one step: 6 to 4, then 4 to 2.
    Click(short(bounds.left + 3), v);
    Click(short(bounds.left + 3), v);
    EXPECT_EQ(panel->GetValue(), 2);
    EXPECT_EQ(recorder.values, (std::vector<double> { 6, 4, 2 }));
}

TEST_F(SliderPanelTest, StepChangesLeaveTheValueUntilTheSliderMoves)
{
    CSliderPanel* panel = Make(0, 10, 0.1);
    panel->SetValue(1.1);
    // 1.1 is no multiple of 0.25, so snapping at this point would show as 1.0.
    panel->SetStep(0.25);
    EXPECT_DOUBLE_EQ(panel->GetValue(), 1.1);
}

TEST_F(SliderPanelTest, StepOfZeroIsRefused)
{
    // The pointer is dropped because the constructor is expected to throw. The language then
    // destroys the base parts already built and frees the memory, so the test has nothing to
    // delete.
    auto make = [this] {
        new CSliderPanel(window, window, 200, 60, 10, 10, 0, 10, 0, nullptr, CBetterString(""), CBetterString("Gain"),
            sizFIXEDSTICKY, sizFIXEDSTICKY);
    };
    // Counted beforehand to show that a failed construction also takes the half-made panel out of
    // the window.
    long before = window->CountSubviews();
    try {
        make();
        ADD_FAILURE() << "made";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, paramErr);
    }
    EXPECT_EQ(window->CountSubviews(), before) << "nothing left in the window";

    CSliderPanel* panel = Make(0, 10, 2);
    // The step is refused before it is stored: the old one of 2 stays in force.
    EXPECT_THROW(panel->SetStep(0), CException);
    EXPECT_EQ(panel->GetStep(), 2);
}

TEST_F(SliderPanelTest, NumbersShowWithGeneralFormatAndUnits)
{
    CSliderPanel* panel = Make(0, 10, 0.5, "mm");
    CBetterString text;
    panel->SetValue(2.5);
    panel->MakeValueString(text);
    EXPECT_EQ(text, "2.5mm");
    panel->MakeMaxString(text);
    EXPECT_EQ(text, "10mm");
    // Without units the text is the bare number. A value this small switches to the exponent form,
    // with a capital E.
    panel->SetUnits(CBetterString(""));
    panel->SetMin(0.00001);
    panel->MakeMinString(text);
    EXPECT_EQ(text, "1E-05");
}

TEST_F(SliderPanelTest, PanelDrawsTitleAndTexts)
{
    Make(0, 100, 1, "%")->Refresh();
    Redraw();
    // Something dark in the title line and in the band of numbers under the slider.
    auto darkIn = [this](short top, short bottom) {
        // Searches the panel's full width, 10 to 210. A pixel counts as dark when its low byte is
        // under 0x80.
        for (short v = top; v < bottom; ++v)
            for (short h = 10; h < 210; ++h)
                if ((Pixel(h, v) & 0xFF) < 0x80)
                    return true;
        return false;
    };
    // The panel covers 10 to 70 from top to bottom, so these bands are its first 16 and its last
    // 15 rows.
    EXPECT_TRUE(darkIn(10, 26));
    EXPECT_TRUE(darkIn(55, 70));
}

// The square-root curve against the same formulas evaluated by Python.
TEST_F(SliderPanelTest, SquareRootCurveMatchesPython)
{
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // The script is handed to the shell between single quotes and must not contain one itself. It
    // prints numbers with repr, which gives enough digits to read the same double back.
    std::string script = R"(
import math
def lin_to_log(x, lo, hi):
    m = hi + 1
    if lo < 0 < hi:
        z = -lo * m / (hi - lo)
        return (x - z) ** 2 / (m - z) ** 2 * hi if x >= z else (z - x) ** 2 / z ** 2 * lo
    if lo >= 0:
        return x ** 2 / m ** 2 * (hi - lo) + lo
    return hi - (m - x) ** 2 / m ** 2 * (hi - lo)
for lo, hi in ((0, 100), (5, 50), (-20, 80), (-90, -10)):
    for x in (0, 1, 17.5, 40, hi + 1):
        print(lo, hi, x, repr(lin_to_log(x, lo, hi)))
)";
    std::string output = quorvex_test::CommandOutput("python3 -c '" + script + "'");
    std::istringstream lines(output);
    double lo, hi, x, expected;
    int count = 0;
    // Reading stops at the first line that does not parse, such as an error text; the count after
    // the loop catches that.
    while (lines >> lo >> hi >> x >> expected) {
        double v = CSliderPanel::LinToLog(x, lo, hi);
        // The tolerance is relative for results above 1 and absolute for smaller ones, where a
        // relative one would become too strict near 0.
        EXPECT_NEAR(v, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << lo << " " << hi << " " << x;
        // Below zero the inverse holds only on the curve's own side of max + 1.
        if (hi > 0) {
            EXPECT_NEAR(CSliderPanel::LogToLin(v, lo, hi), x, 1e-6) << lo << " " << hi << " " << x;
        }
        ++count;
    }
    // Four ranges with five positions each.
    EXPECT_EQ(count, 20) << output;
    EXPECT_DOUBLE_EQ(CSliderPanel::LinToLog(0, -20, 80), -20);
    // When the range spans 0, the curve passes through 0 at -min * (max + 1) / (max - min), here
    // 20 * 81 / 100 = 16.2.
    EXPECT_NEAR(CSliderPanel::LinToLog(20 * 81 / 100.0, -20, 80), 0, 1e-12);
}

} // namespace
