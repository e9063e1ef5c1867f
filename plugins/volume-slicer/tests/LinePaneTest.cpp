// The line pane in the dialog: drags scripted through the event queue stay inside its area, the second line is
// pushed back and announced, its search for room ends on a line that has none, and the ends it reports are
// exchanged when the second line lies on the negative side.

#include "SlicerFixture.h"

#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace slicer_test;

namespace {

class LinePaneTest : public SlicerFixture {
protected:
    void SetUp() override
    {
        SlicerFixture::SetUp();
        AddStack(3);
        Open();
        pane = &Pane();
        listener.DependUpon(pane);
    }

    LongPt FramePoint(Point p) const
    {
        LongRect frame;
        pane->GetFrame(&frame);
        return LongPt { frame.top + p.v, frame.left + p.h };
    }
    // A pane point in the port's coordinates and on the screen.
    Point Local(Point p) const
    {
        const LongPt at = FramePoint(p);
        Point qd;
        pane->FrameToQD(&at, &qd);
        return qd;
    }
    Point Global(Point p) const
    {
        const LongPt at = FramePoint(p);
        Point inWindow;
        pane->FrameToWind(&at, &inWindow);
        Rect content;
        pane->GetWindow()->GetBounds(&content);
        return Point { short(content.top + inWindow.v), short(content.left + inWindow.h) };
    }
    // Presses at from, moves through the path (pane coordinates, which may lie outside the pane) and lets go.
    void Drag(Point from, const std::vector<Point>& path)
    {
        std::vector<Point> global { Global(from) };
        for (Point p : path)
            global.push_back(Global(p));
        toolbox::PostDrag(global);
        EventRecord press;
        ASSERT_TRUE(GetNextEvent(mDownMask, &press));
        pane->Prepare(false);
        pane->DoClick(Local(from), 0, 0);
        EventRecord rest;
        while (GetNextEvent(everyEvent, &rest)) { }
    }
    static bool Inside(Point p)
    {
        return p.h >= 0 && p.h <= CVolumeSlicerControlPane::kAreaWidth && p.v >= 0
            && p.v <= CVolumeSlicerControlPane::kAreaHeight;
    }
    void ExpectAllInside(const char* what) const
    {
        for (Point p : { pane->GetStart(), pane->GetEnd(), pane->GetSecondStart(), pane->GetSecondEnd() })
            EXPECT_TRUE(Inside(p)) << what << ": (" << p.h << ", " << p.v << ")";
    }
    long Heard(long reason) const { return long(std::count(listener.heard.begin(), listener.heard.end(), reason)); }

    struct Listener : CCollaborator {
        std::vector<long> heard;
        void ProviderChanged(CCollaborator*, long reason, void*) override { heard.push_back(reason); }
    } listener;
    CVolumeSlicerControlPane* pane = nullptr;
};

const RGBColor kWhite { 0xFFFF, 0xFFFF, 0xFFFF };

Point P(short h, short v)
{
    return Point { v, h };
}

TEST_F(LinePaneTest, DraggedEndsAndLinesStayInsideTheArea)
{
    pane->UseTheseSettings(P(100, 60), P(100, 200), 0, 0, kWhite);
    // The start handle far out to the top left.
    Drag(P(100, 60), { P(50, 20), P(-400, -300), P(-900, -800) });
    EXPECT_EQ(pane->GetStart().h, 0);
    EXPECT_EQ(pane->GetStart().v, 0);
    EXPECT_GT(Heard(CVolumeSlicerControlPane::kLineMoved), 0);
    ExpectAllInside("the start");

    // The middle of a single slanting line pulls out the second line, which stops where its end would leave the
    // area.
    pane->UseTheseSettings(P(60, 100), P(200, 150), 0, 0, kWhite);
    listener.heard.clear();
    Drag(P(130, 125), { P(130, 135), P(150, 160), P(130, 900) });
    EXPECT_GT(pane->GetSideLength(), 0);
    EXPECT_EQ(pane->GetSecondEnd().v, CVolumeSlicerControlPane::kAreaHeight);
    EXPECT_GT(Heard(CVolumeSlicerControlPane::kSecondLineMoved), 0);
    ExpectAllInside("the second line");

    // The whole line keeps its length and direction and stops at the edge.
    Drag(P(130, 125), { P(200, 125), P(2000, 125) });
    EXPECT_EQ(pane->GetStart().h, 180);
    EXPECT_EQ(pane->GetStart().v, 100);
    EXPECT_EQ(pane->GetEnd().h, CVolumeSlicerControlPane::kAreaWidth);
    EXPECT_EQ(pane->GetEnd().v, 150);
    ExpectAllInside("the whole line");
}

TEST_F(LinePaneTest, TheSecondLineFollowsAMovedEndAtTheSameSignedDistance)
{
    pane->UseTheseSettings(P(100, 60), P(200, 60), 30, 0, kWhite);
    EXPECT_EQ(pane->GetSecondStart().v, 90);
    pane->LineEndChanged(CVolumeSlicerControlPane::kEndHandle, P(100, 160));
    // The line now points down: its positive side is to the left.
    EXPECT_EQ(pane->GetSecondStart().h, 70);
    EXPECT_EQ(pane->GetSecondEnd().h, 70);
    EXPECT_DOUBLE_EQ(pane->GetSideLength(), 30);
    EXPECT_DOUBLE_EQ(pane->GetBaseLength(), 100);
}

TEST_F(LinePaneTest, ALineWithoutRoomForItsSecondLineEndsTheSearchAtZero)
{
    struct Case {
        const char* what;
        Point start, end;
        double side;
        double left; // the side length the search leaves
    };
    const Case cases[] = {
        { "a line outside the area", P(400, 330), P(500, 330), 12, 0 },
        { "a fractional distance across the edge", P(0, 284), P(100, 284), 1.5, 0.5 },
        { "a negative fraction from outside", P(-20, -30), P(-20, 60), -7.25, 0 },
        { "not a number", P(10, 10), P(100, 10), std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const Case& c : cases) {
        pane->UseTheseSettings(c.start, c.end, c.side, 0, kWhite);
        pane->UpdateSecondLineEnds();
        EXPECT_EQ(pane->GetSideLength(), c.left) << c.what;
    }
}

TEST_F(LinePaneTest, HandlesAndTheEndsOfANegativeSide)
{
    pane->UseTheseSettings(P(100, 60), P(200, 60), 0, 0, kWhite);
    EXPECT_EQ(pane->WhereOnLine(P(104, 64)), CVolumeSlicerControlPane::kStartHandle);
    EXPECT_EQ(pane->WhereOnLine(P(105, 60)), CVolumeSlicerControlPane::kNothing);
    EXPECT_EQ(pane->WhereOnLine(P(196, 56)), CVolumeSlicerControlPane::kEndHandle);
    EXPECT_EQ(pane->WhereOnLine(P(150, 60)), CVolumeSlicerControlPane::kSecondMiddle);
    pane->UseTheseSettings(P(100, 60), P(200, 60), -20, 0, kWhite);
    EXPECT_EQ(pane->WhereOnLine(P(150, 60)), CVolumeSlicerControlPane::kLineMiddle);
    EXPECT_EQ(pane->WhereOnLine(P(150, 40)), CVolumeSlicerControlPane::kSecondMiddle);
    EXPECT_EQ(pane->GetLineStartPoint().h, 200);
    EXPECT_EQ(pane->GetLineEndPoint().h, 100);
    // From the exchanged ends the second line lies on the positive side.
    const X2Vector<double> u = pane->GetLineEnd() - pane->GetLineStart();
    const X2Vector<double> side(-u.Y(), u.X());
    EXPECT_GT(side.Dot(X2Vector<double>(pane->GetSecondStart()) - pane->GetLineStart()), 0);
}

} // namespace
