/*
 * Tests a time edit by setting and stepping its value, by posted clicks, by drawn pixels and by
 * its stream. The time is one count of microseconds, shown as hours, minutes, seconds and
 * milliseconds, and steps act on the picked part. The fixture puts the edit in a window with a
 * command taker as supervisor, so double-click commands end up in the taker's lists. Part
 * rectangles are relative to the edit, so the tests add its place in the window, 20 across and 30
 * down, before clicking or reading pixels.
 */
#include "TableFixture.h"
#include "controls/CTimeEdit.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

namespace {

// Notes each command with the zoom rectangle it found.
class CommandTaker : public CBureaucrat {
public:
    explicit CommandTaker(CBureaucrat* supervisor)
        : CBureaucrat(supervisor)
    {
    }
    void DoCommand(long command) override
    {
        commands.push_back(command);
        // Copied while the command is being handled, since the edit puts the old rectangle back
        // afterwards. Entry n here belongs to entry n of commands.
        zooms.push_back(gDialogZoomRect);
    }
    std::vector<long> commands;
    std::vector<Rect> zooms;
};

class TimeEditTest : public tabletest::TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        taker = std::make_unique<CommandTaker>(director);
        edit = new CTimeEdit(window, taker.get(), 140, 20, 20, 30);
    }
    void TearDown() override
    {
        // The edit goes before the taker, which it has as its supervisor.
        delete edit;
        taker.reset();
        // The rectangle is a global, so one test's value would otherwise reach the next.
        gDialogZoomRect = Rect {};
        TableFixture::TearDown();
    }

    std::string Text()
    {
        CBetterString text;
        edit->GetTString(text);
        return std::string(static_cast<const char*>(text));
    }
    void Set(long long value) { edit->SetTimeValue(&value); }
    long long Get()
    {
        long long value;
        edit->GetTimeValue(&value);
        return value;
    }
    // The middle of a part in window coordinates.
    Point PartCentre(long part)
    {
        Rect r;
        edit->GetPartRect(part, &r);
        return Point { short(30 + (r.top + r.bottom) / 2), short(20 + (r.left + r.right) / 2) };
    }

    std::unique_ptr<CommandTaker> taker;
    CTimeEdit* edit = nullptr;
};

TEST_F(TimeEditTest, TextShowsHoursMinutesSecondsAndMilliseconds)
{
    EXPECT_EQ(Text(), "000:00:00.000");
    Set(5400250000LL);
    EXPECT_EQ(Text(), "001:30:00.250");
    // One microsecond short of 1000 hours: the last 999 microseconds are cut off, not rounded up
    // into the next millisecond.
    Set(3599999999999LL);
    EXPECT_EQ(Text(), "999:59:59.999");
}

TEST_F(TimeEditTest, StepsCutToTheResolutionAndStayWithinTheLimits)
{
    struct Case {
        long part;
        bool up;
        long long before, after;
    };
    // Milliseconds up cuts 1234567 to 1234000 and adds 1000; down takes 1000 from the same cut
    // value. A minute off 30 seconds stops at 0, a second on 59 carries into the minutes, and an
    // hour on 999 hours stops at the upper limit.
    for (Case c : std::vector<Case> {
             { CTimeEdit::kMillisecondsPart, true, 1234567, 1235000 },
             { CTimeEdit::kMillisecondsPart, false, 1234567, 1233000 },
             { CTimeEdit::kMinutesPart, false, 30000000, 0 },
             { CTimeEdit::kSecondsPart, true, 59000000, 60000000 },
             { CTimeEdit::kHoursPart, true, 999 * 3600000000LL, 3599999999999LL },
         }) {
        edit->SelectEditPart(c.part);
        Set(c.before);
        edit->IncDecCurEdit(c.up);
        EXPECT_EQ(Get(), c.after) << "part " << c.part << (c.up ? " up from " : " down from ") << c.before;
    }
    EXPECT_EQ(Text(), "999:59:59.999");
    edit->SelectEditPart(CTimeEdit::kNoPart);
    Set(1234567);
    edit->IncDecCurEdit(true);
    EXPECT_EQ(Get(), 1234567) << "nothing picked, nothing changes";
}

TEST_F(TimeEditTest, ClicksPickPartsAndColonsPickNothing)
{
    EXPECT_EQ(edit->GetEditPart(), CTimeEdit::kMillisecondsPart);
    Point hours = PartCentre(CTimeEdit::kHoursPart);
    Click(hours.h, hours.v);
    EXPECT_EQ(edit->GetEditPart(), CTimeEdit::kHoursPart);
    Point seconds = PartCentre(CTimeEdit::kSecondsPart);
    Click(seconds.h, seconds.v);
    EXPECT_EQ(edit->GetEditPart(), CTimeEdit::kSecondsPart);

    // The colon between hours and minutes lies between the two parts' boxes.
    Rect h, m;
    edit->GetPartRect(CTimeEdit::kHoursPart, &h);
    edit->GetPartRect(CTimeEdit::kMinutesPart, &m);
    ASSERT_LT(h.right, m.left);
    // A Rect leaves out its right edge, so h.right is the first pixel past the hours, and the
    // assertion above keeps it left of the minutes. The seconds picked earlier must stay picked.
    Click(short(20 + h.right), short(30 + 5));
    EXPECT_EQ(edit->GetEditPart(), CTimeEdit::kSecondsPart);
    EXPECT_TRUE(taker->commands.empty());
}

TEST_F(TimeEditTest, DoubleClickIssuesTheCommandWithThePartAsZoomOrigin)
{
    Point minutes = PartCentre(CTimeEdit::kMinutesPart);
    toolbox::PostDoubleClick(Global(minutes.h, minutes.v));
    Pump();
    EXPECT_EQ(edit->GetEditPart(), CTimeEdit::kMinutesPart);
    EXPECT_TRUE(taker->commands.empty()) << "no command set";

    edit->SetDoubleClickCmd(1234);
    // Marker values in the order top, left, bottom, right; the 4 is looked for again once the
    // command is done.
    gDialogZoomRect = Rect { 1, 2, 3, 4 };
    Point hours = PartCentre(CTimeEdit::kHoursPart);
    gLastViewHit = nullptr;
    toolbox::PostDoubleClick(Global(hours.h, hours.v));
    Pump();
    ASSERT_EQ(taker->commands, std::vector<long> { 1234 });
    Rect part;
    edit->GetPartRect(CTimeEdit::kHoursPart, &part);
    Point topLeft = Global(short(20 + part.left), short(30 + part.top));
    EXPECT_EQ(taker->zooms[0].left, topLeft.h);
    EXPECT_EQ(taker->zooms[0].top, topLeft.v);
    EXPECT_EQ(taker->zooms[0].right - taker->zooms[0].left, part.right - part.left);
    EXPECT_EQ(gDialogZoomRect.right, 4) << "the zoom rectangle is put back";
}

TEST_F(TimeEditTest, PickedPartIsHighlightedAndFramed)
{
    edit->SelectEditPart(CTimeEdit::kSecondsPart);
    Redraw();
    Rect part;
    edit->GetPartRect(CTimeEdit::kSecondsPart, &part);
    // The frame's top edge is drawn; the inside of an unpicked part is not framed.
    EXPECT_EQ(Pixel(short(20 + part.left + 1), short(30 + part.top)), 0u);
    Rect hours;
    edit->GetPartRect(CTimeEdit::kHoursPart, &hours);
    EXPECT_NE(Pixel(short(20 + hours.left + 1), short(30 + hours.top)), 0u);
}

TEST_F(TimeEditTest, StreamsBackByteForByte)
{
    _TCLForceReferenceCTimeEdit();
    Set(5400250000LL);
    edit->SelectEditPart(CTimeEdit::kMinutesPart);
    edit->SetDoubleClickCmd(77);
    std::string bytes = tabletest::StreamBytes(edit);
    auto* read = tabletest::ReadBack<CTimeEdit>(bytes, window, window);
    ASSERT_NE(read, nullptr);
    long long value;
    read->GetTimeValue(&value);
    EXPECT_EQ(value, 5400250000LL);
    EXPECT_EQ(read->GetEditPart(), CTimeEdit::kMinutesPart);
    // Writing the copy out again also covers streamed state that the two getters above don't show.
    EXPECT_EQ(tabletest::StreamBytes(read), bytes);
}

} // namespace
