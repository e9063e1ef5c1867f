/*
 * Drives the arrow widgets with simulated clicks and timed holds, then checks the commands the
 * director receives and the messages listeners hear. The two-part icon arrow is tested alone and
 * inside a number field, where it steps a value shown as text; the little arrows come from a
 * control resource compiled by the test. TimedLog is attached to a widget before the mouse moves
 * and stamps each message with its tick, which the hold tests compare with the expected repeat
 * times.
 */
#include "WidgetTestSupport.h"

#include "controls/CArrowButton.h"
#include "controls/CArrowField.h"
#include "controls/CColourTextPane.h"
#include "controls/CNeoArrowButton.h"

namespace {

using namespace widgettest;

constexpr long kUp = 501;
constexpr long kDown = 502;

// Notes each change with the tick it came at, and the field's value then.
class TimedLog : public CCollaborator {
public:
    explicit TimedLog(CArrowField* field = nullptr)
        : field(field)
    {
    }
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        // Only 'ArrF' is read as carrying a double in info. For other reasons the value comes from
        // the field, or is 0 when the log was given none.
        double value = reason == 'ArrF' ? *static_cast<double*>(info) : field ? field->GetValue() : 0;
        entries.push_back({ reason, long(TickCount()), value });
    }
    struct Entry {
        long reason;
        long tick;
        double value;
    };
    std::vector<Entry> Of(long reason) const
    {
        std::vector<Entry> found;
        for (const Entry& e : entries)
            if (e.reason == reason)
                found.push_back(e);
        return found;
    }
    std::vector<long> Reasons() const
    {
        std::vector<long> reasons;
        for (const Entry& e : entries)
            reasons.push_back(e.reason);
        return reasons;
    }
    CArrowField* field;
    std::vector<Entry> entries;
};

using ArrowsTest = HoldFixture;

// A vertical arrow of 16 × 24 at (20, 20): its first half is rows 20-31, its second rows 32-43.
TEST_F(ArrowsTest, AQuickClickSendsOnceOnlyWhenReleasedOnItsHalf)
{
    auto* arrow = new CNeoArrowButton(window, director, 20, 20, kGreyIcon, kRedIcon, kBlueIcon);
    EXPECT_TRUE(arrow->IsVertical());
    arrow->SetClickCmd(kUp, kDown);
    TimedLog log;
    log.DependUpon(arrow);

    // Points are written row first: 25 and 26 both lie in the first half, so the command goes out
    // once, at the release. 'ArrB' marks the first half, 'ArrC' the second, and 'ArrD' the end of
    // the press.
    Drag({ Point { 25, 28 }, Point { 26, 28 }, Point { 26, 28 } });
    EXPECT_EQ(director->commands, std::vector<long> { kUp });
    EXPECT_EQ(log.Reasons(), (std::vector<long> { 'ArrB', 'ArrD' }));

    log.entries.clear();
    director->commands.clear();
    Drag({ Point { 38, 28 }, Point { 38, 28 } });
    EXPECT_EQ(director->commands, std::vector<long> { kDown });
    EXPECT_EQ(log.Reasons(), (std::vector<long> { 'ArrC', 'ArrD' }));

    log.entries.clear();
    director->commands.clear();
    // Pressed at row 25 and released at row 38, the click belongs to neither half: no command is
    // sent, but listeners still hear that the press ended.
    Drag({ Point { 25, 28 }, Point { 38, 28 }, Point { 38, 28 } });
    EXPECT_TRUE(director->commands.empty()) << "released off the first half";
    EXPECT_EQ(log.Reasons(), std::vector<long> { 'ArrD' });
    EXPECT_EQ(arrow->GetPressedPart(), CNeoArrowButton::kNoPart);
}

TEST_F(ArrowsTest, AHeldArrowRepeatsAtTheKeyRateAndPausesOffItsHalf)
{
    auto* arrow = new CNeoArrowButton(window, director, 20, 20, kGreyIcon, kRedIcon, kBlueIcon);
    arrow->SetClickCmd(kUp, kDown);
    TimedLog log;
    log.DependUpon(arrow);
    Redraw();

    Point first { 25, 28 };
    // The release comes 2 ticks after the third repeat is due, which leaves room for the first
    // send and three repeats. The total of 4 commands also shows that the release adds none after
    // a hold.
    Hold(first, { { kThreshold + 3 * kRate + 2, first, true } });
    std::vector<long> ticks;
    for (const auto& e : log.Of('ArrB'))
        ticks.push_back(Since(e.tick));
    EXPECT_EQ(
        ticks, (std::vector<long> { kThreshold, kThreshold + kRate, kThreshold + 2 * kRate, kThreshold + 3 * kRate }));
    EXPECT_EQ(director->commands.size(), 4u);

    // Off the half from before the second repeat until after the third: those two are not sent, and the delay
    // does not start again when the mouse comes back.
    log.entries.clear();
    director->commands.clear();
    Point off { 60, 28 };
    // The mouse leaves 2 ticks after the first send and returns 2 ticks after the third is due.
    // The sends due at one and two rates past the threshold are dropped, and the next one keeps to
    // the original beat.
    Hold(first,
        { { kThreshold + 2, off, false }, { kThreshold + 2 * kRate + 2, first, false },
            { kThreshold + 3 * kRate + 2, first, true } });
    ticks.clear();
    for (const auto& e : log.Of('ArrB'))
        ticks.push_back(Since(e.tick));
    EXPECT_EQ(ticks, (std::vector<long> { kThreshold, kThreshold + 3 * kRate }));
    EXPECT_EQ(log.Reasons().back(), 'ArrD');
}

TEST_F(ArrowsTest, AFieldClampsAndShowsItsDecimalPlaces)
{
    auto* field = new CArrowField(window, director, 80, 24, 20, 60, kGreyIcon, kRedIcon, kBlueIcon, 0, 5, 1);
    EXPECT_EQ(field->GetValue(), 0);
    field->SetValue(4);
    // The first step takes 4 to the maximum of 5, and the second is held there.
    field->ClickUp();
    field->ClickUp();
    EXPECT_EQ(field->GetValue(), 5);
    EXPECT_EQ(field->GetTextPane()->GetText().View(), "5");
    field->ClickReleased();

    field->SetDecPlaces(2);
    field->SetValue(1.5);
    EXPECT_EQ(field->GetTextPane()->GetText().View(), "1.50");
    field->SetMax(1.25);
    EXPECT_EQ(field->GetValue(), 1.25) << "a lower maximum lowers the value at once";
    // The maximum goes up before the minimum does, so that 3 is within the range when it is set;
    // the value of 1.25 is then raised to it.
    field->SetMax(10);
    field->SetMin(3);
    EXPECT_EQ(field->GetValue(), 3);

    // The arrow ends at the field's right edge, the text beside it.
    LongRect arrowFrame, fieldFrame;
    field->GetArrowPane()->GetFrame(&arrowFrame);
    field->GetFrame(&fieldFrame);
    Rect arrowInWindow, fieldInWindow;
    // Each frame is in its own pane's coordinates, so both are converted to the window's before
    // their edges are compared.
    field->GetArrowPane()->FrameToWindR(&arrowFrame, &arrowInWindow);
    field->FrameToWindR(&fieldFrame, &fieldInWindow);
    EXPECT_EQ(arrowInWindow.right, fieldInWindow.right);
    short textWidth, textHeight;
    field->GetTextPane()->GetLengths(&textWidth, &textHeight);
    // The field's 80 less the arrow's 16 and a gap of 8 leaves 56 for the text.
    EXPECT_EQ(textWidth, 80 - 16 - 8);
}

// Held, the step grows tenfold every 120 ticks: 1, 10, 100, then 1000, where it stays. The value is announced at
// most every send period, and its last change at the release.
TEST_F(ArrowsTest, AHeldFieldArrowAcceleratesTenfoldUpToAThousand)
{
    // The maximum of ten million is far above what the hold can reach, so clamping cannot hide the
    // growth of the step.
    auto* field = new CArrowField(window, director, 80, 24, 20, 60, kGreyIcon, kRedIcon, kBlueIcon, 0, 1e7, 1);
    TimedLog steps(field);
    // This log listens to the arrow but reads the field, so each step must already be in the value
    // when the message is heard: the first entry has to be 1, not 0.
    steps.DependUpon(field->GetArrowPane());
    TimedLog announced;
    announced.DependUpon(field);

    // The field spans 60 to 100 across with the arrow in its last 16, so 95 is on the arrow, and
    // row 65 is in its first half.
    Point up { 65, 95 };
    Hold(up, { { 600, up, true } });
    std::vector<TimedLog::Entry> repeats = steps.Of('ArrB');
    ASSERT_GT(repeats.size(), 90u);
    double previous = 0;
    for (const auto& e : repeats) {
        long at = Since(e.tick);
        // The step is the difference between neighbouring values. A repeat at tick 300, for
        // example, falls between 276 and 402 and must add 100.
        double expected = at <= 150 ? 1 : at <= 276 ? 10 : at <= 402 ? 100 : 1000;
        EXPECT_EQ(e.value - previous, expected) << "at tick " << at;
        previous = e.value;
    }
    EXPECT_EQ(field->GetMultiplier(), 1) << "the release starts again from 1";

    std::vector<TimedLog::Entry> sent = announced.Of('ArrF');
    ASSERT_GE(sent.size(), 2u);
    // The last gap is left out, because the release announces the final value without waiting for
    // the send period.
    for (size_t i = 1; i + 1 < sent.size(); ++i)
        EXPECT_GT(sent[i].tick - sent[i - 1].tick, 15) << i;
    EXPECT_EQ(sent.back().value, field->GetValue());
}

TEST_F(ArrowsTest, TheLittleArrowsSendOneCommandEach)
{
    // The fixture's icon file is closed and its variable reused for a file holding just control
    // 600, 13 wide and 22 high.
    CloseResFile(icons);
    icons = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("little-arrows"), "Arrows",
        "resource 'CNTL' (600) { {20, 200, 42, 213}, 0, visible, 10, 0, 96, 0, \"\" };\n");
    ASSERT_NE(icons, kResFileNotOpened);
    auto* arrows = new CArrowButton(600, window, director);
    arrows->SetClickCmd(kUp, kDown);
    Redraw();
    // Click takes the horizontal position first, unlike Point: both clicks are at 205 across, one
    // near the top of the control and one near its bottom.
    Click(205, 22);
    Click(205, 40);
    EXPECT_EQ(director->commands, (std::vector<long> { kUp, kDown }));
    // A command of 0 means that half sends nothing.
    arrows->SetClickCmd(0, kDown);
    director->commands.clear();
    Click(205, 22);
    EXPECT_TRUE(director->commands.empty());
}

} // namespace
