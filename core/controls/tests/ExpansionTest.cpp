/*
 * Checks controls that hide part of a window: an expansion that changes the window's height, and a
 * list of panes opened and closed by triangles. The expansion tests compare window heights, the
 * changes broadcast, and which text fields may hold the keyboard focus. The list tests build on
 * the same fixture, which opens the disclosure resources before a control is made, and send clicks
 * at positions worked out afresh from the panes' current frames.
 */
#include "TableFixture.h"

#include "controls/CDialogText.h"
#include "controls/CExpansion.h"
#include "controls/CStaticText.h"
#include "controls/CTurnDownButton.h"
#include "controls/CTurnDownPane.h"
#include "controls/CTurnDownPanorama.h"
#include "foundation/CBureaucrat.h"
#include "support/CoreResources.h"

namespace {

constexpr short kIconBase = 170;
constexpr UInt16 kOption = 0x0800;

class ExpansionTest : public tabletest::TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        resources = std::make_unique<CoreResources>("Disclosure");
        ASSERT_TRUE(resources->IsOpen());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the resources opened after the base fixture was set up are
        // released before it is taken down.
        resources.reset();
        TableFixture::TearDown();
    }
    short WindowHeight() const
    {
        LongRect interior;
        window->GetInterior(&interior);
        return short(interior.bottom - interior.top);
    }
    std::unique_ptr<CoreResources> resources;
};

TEST_F(ExpansionTest, ContractingCutsTheWindowBackToJustPastThePane)
{
    // Measured first, because making the expansion already contracts the window.
    const short designed = WindowHeight();
    auto* expansion = new CExpansion(window, director, kIconBase, 1, 2, 300, 40, 0, 200, sizFIXEDLEFT, sizFIXEDTOP);
    tabletest::ChangeRecorder recorder;
    expansion->AddDependent(&recorder);
    EXPECT_FALSE(expansion->Expanded());
    // The pane starts at 200 and is 40 high, so it ends at 240; the contracted window keeps 8
    // pixels more.
    EXPECT_EQ(WindowHeight(), 248);

    // The keys of a height-changing expansion 300 pixels wide sit near its end.
    auto* key = dynamic_cast<CPane*>(expansion->GetNthSubview(2));
    ASSERT_NE(key, nullptr);
    LongRect keyFrame;
    key->GetFrame(&keyFrame);
    Rect inWindow;
    key->FrameToWindR(&keyFrame, &inWindow);
    EXPECT_EQ(inWindow.left, 284);

    expansion->DoCommand(CExpansion::kToggleCommand);
    EXPECT_TRUE(expansion->Expanded());
    EXPECT_EQ(WindowHeight(), designed);
    // Already expanded, so this must broadcast nothing: the list still holds the one 'WinX' from
    // the toggle. The Contract below repeats the check for 'WinK'.
    expansion->Expand();
    EXPECT_EQ(recorder.reasons, (std::vector<long> { 'WinX' }));
    expansion->DoCommand(CExpansion::kToggleCommand);
    expansion->Contract();
    EXPECT_EQ(recorder.reasons, (std::vector<long> { 'WinX', 'WinK' }));
    EXPECT_EQ(WindowHeight(), 248);
    // The recorder is a local and goes away with the test body, while the expansion is still
    // there.
    expansion->RemoveDependent(&recorder);
}

// Fields wholly below a contracted window cannot take the focus, and get it back on expanding; one partly
// shown keeps it.
TEST_F(ExpansionTest, HiddenFieldsLeaveTheKeyboardFocus)
{
    // Against a contracted height of 248, this field starts at 260 and is wholly out of sight. The
    // next one runs from 240 to 260, so its top 8 pixels stay in view.
    auto* hidden
        = new CDialogText(window, window, 100, 20, 10, 260, sizFIXEDLEFT, sizFIXEDTOP, -1, false, false, 50, false);
    auto* partly
        = new CDialogText(window, window, 100, 20, 150, 240, sizFIXEDLEFT, sizFIXEDTOP, -1, false, false, 50, false);
    // The field takes the focus before the expansion exists, so it is the contraction during
    // construction that must move the focus away.
    hidden->BecomeGopher(true);
    ASSERT_EQ(gGopher, hidden);
    auto* expansion = new CExpansion(window, director, kIconBase, 1, 0, 300, 40, 0, 200, sizFIXEDLEFT, sizFIXEDTOP);
    EXPECT_FALSE(hidden->CanBeGopher());
    EXPECT_TRUE(partly->CanBeGopher());
    EXPECT_NE(gGopher, hidden);
    expansion->Expand();
    EXPECT_TRUE(hidden->CanBeGopher());
    EXPECT_TRUE(partly->CanBeGopher());
}

class TurnDownTest : public ExpansionTest {
protected:
    void SetUp() override
    {
        ExpansionTest::SetUp();
        list = new CTurnDownPanorama(window, director, 300, 280, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
        for (int i = 0; i < 3; ++i)
            panes.push_back(new CTurnDownPane(list, list, 280, 60, 0, 0, sizFIXEDLEFT, sizFIXEDTOP));
        // The panes are all made at 0, 0; this call lays them out one under another.
        list->CalcList();
        Redraw();
    }
    // The triangle of pane i, in window coordinates.
    Point Triangle(int i) const
    {
        // The frame is read at each call because opening or closing a pane moves those below it; a
        // stored point would go stale. Point takes v before h, while Click takes h first.
        LongRect frame;
        panes[size_t(i)]->GetFrame(&frame);
        Rect inWindow;
        panes[size_t(i)]->FrameToWindR(&frame, &inWindow);
        return Point { short(inWindow.top + 8), short(inWindow.left + 8) };
    }
    CTurnDownPanorama* list = nullptr;
    std::vector<CTurnDownPane*> panes;
};

TEST_F(TurnDownTest, TrianglesOpenTheirPaneOrAllWithOption)
{
    // Three panes at their full 60 pixels each, although their buttons are still off.
    EXPECT_EQ(list->GetTotalHeight(), 180);
    Point triangle = Triangle(1);
    // The mouse comes up 40 down and 100 across from the triangle, so the press must not count.
    Drag({ triangle, Point { short(triangle.v + 40), short(triangle.h + 100) } });
    EXPECT_FALSE(panes[1]->GetButton()->GetState());

    Click(Triangle(0).h, Triangle(0).v);
    EXPECT_TRUE(panes[0]->GetButton()->GetState());

    tabletest::ChangeRecorder first;
    panes[0]->GetButton()->AddDependent(&first);
    // Pane 2 is closed and pane 0 open, so this opens all three. Pane 0 does not change, hence no
    // 'TDBs' from its button.
    Click(Triangle(2).h, Triangle(2).v, kOption);
    for (CTurnDownPane* pane : panes)
        EXPECT_TRUE(pane->GetButton()->GetState());
    EXPECT_EQ(first.Count('TDBs'), 0);
    panes[0]->GetButton()->RemoveDependent(&first);

    // Closed panes shrink to their titles and the list closes up under them.
    Click(Triangle(2).h, Triangle(2).v, kOption);
    short titleWidth, titleHeight;
    panes[0]->GetTitle()->GetLengths(&titleWidth, &titleHeight);
    EXPECT_EQ(list->GetTotalHeight(), 3 * titleHeight);
}

} // namespace
