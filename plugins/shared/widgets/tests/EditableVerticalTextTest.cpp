// The editable vertical text pane in a window: its default text, the edit box that a click shows over it, the end
// of an edit by Return or by a click elsewhere, and the panes that may not be edited.

#include "shared/widgets/CEditableVerticalTextPane.h"

#include "app/CDoranthSwitchboard.h"
#include "controls/CPopupEditText.h"
#include "controls/tests/TableFixture.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

using tabletest::ChangeRecorder;

namespace {

constexpr UInt16 kReturnKey = 0x24;
constexpr short kLeft = 20;
constexpr short kTop = 30;
constexpr short kWidth = 20;
constexpr short kHeight = 120;

// The plain pane template: visible, wants clicks, its size and place.
std::vector<char> PaneTemplate()
{
    std::vector<char> bytes(38, 0);
    auto word = [&bytes](size_t offset, short value) {
        bytes[offset] = char(value >> 8);
        bytes[offset + 1] = char(value);
    };
    word(0, 1);
    word(4, 1);
    word(6, kWidth);
    word(8, kHeight);
    word(10, kLeft);
    word(12, kTop);
    word(30, 1);
    word(32, 1);
    return bytes;
}

// The application whose switchboard shows events to the event hooks, which the edit box is one of.
class HookedApplication : public CApplication {
public:
    HookedApplication()
        : CApplication(0, 1000, 500, 200)
    {
    }
    CSwitchboard* GetSwitchboard() const override { return &hooks; }
    mutable CDoranthSwitchboard hooks;
};

class EditableVerticalTextTest : public tabletest::TableFixture {
protected:
    std::unique_ptr<CApplication> MakeApplication() override { return std::make_unique<HookedApplication>(); }
    void SetUp() override
    {
        TableFixture::SetUp();
        pane = new CEditableVerticalTextPane();
        ASSERT_EQ(quorvex_test::FailureOf([&] { pane->IViewTemp(window, director, PaneTemplate().data()); }), 0);
        const CBetterString units("Calibrated units");
        pane->SetDefaultText(&units);
        pane->SetText(CBetterString(""), kNoTruncation, true);
        recorder.DependUpon(pane);
        Redraw();
    }
    void TearDown() override
    {
        recorder.CancelDependency(pane);
        gGopher = nullptr;
        TableFixture::TearDown();
    }
    std::string Text() const { return std::string(pane->GetText().View()); }

    CEditableVerticalTextPane* pane = nullptr;
    ChangeRecorder recorder;
};

TEST_F(EditableVerticalTextTest, AnEmptyTextShowsTheDefaultText)
{
    EXPECT_EQ(Text(), "Calibrated units");
    pane->SetText(CBetterString("OD"), kNoTruncation, true);
    EXPECT_EQ(Text(), "OD");
    const CBetterString none("");
    pane->SetDefaultText(&none);
    pane->SetText(CBetterString(""), kNoTruncation, true);
    EXPECT_EQ(Text(), "");
}

TEST_F(EditableVerticalTextTest, TheBoxLiesAcrossThePaneOnItsVerticalCentre)
{
    CPopupEditText* box = pane->GetBoxAddr();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsVisible());
    LongRect frame;
    box->GetFrame(&frame);
    box->FrameToEnclR(&frame);
    EXPECT_EQ(frame.right - frame.left, kHeight);
    EXPECT_EQ(frame.left, kLeft);
    EXPECT_EQ(frame.top, kTop + (kHeight - kWidth) / 2);
}

TEST_F(EditableVerticalTextTest, AClickEditsInPlaceAndReturnPutsTheTextBack)
{
    Click(kLeft + 5, kTop + 60);
    CPopupEditText* box = pane->GetBoxAddr();
    EXPECT_TRUE(box->IsVisible());
    EXPECT_FALSE(pane->IsVisible());
    EXPECT_EQ(gGopher, box);
    ASSERT_TRUE(toolbox::PostText("OD"));
    Pump();
    Key(kReturnKey);
    EXPECT_EQ(Text(), "OD");
    EXPECT_TRUE(pane->IsVisible());
    EXPECT_FALSE(box->IsVisible());
    EXPECT_EQ(recorder.Count(kVerticalTextEdited), 1);
    // Unchanged text, and an emptied one: both end an edit, the empty one showing the default text.
    Click(kLeft + 5, kTop + 60);
    Key(kReturnKey);
    EXPECT_EQ(recorder.Count(kVerticalTextEdited), 2);
    Click(kLeft + 5, kTop + 60);
    box->SetTextPtr("", 0);
    Key(kReturnKey);
    EXPECT_EQ(Text(), "Calibrated units");
}

TEST_F(EditableVerticalTextTest, AClickElsewhereInTheDialogEndsTheEdit)
{
    Click(kLeft + 5, kTop + 60);
    ASSERT_EQ(gGopher, pane->GetBoxAddr());
    Point elsewhere { 250, 300 };
    pane->ProviderChanged(window, kDialogClicked, &elsewhere);
    EXPECT_TRUE(pane->IsVisible());
    EXPECT_FALSE(pane->GetBoxAddr()->IsVisible());
    EXPECT_EQ(recorder.Count(kVerticalTextEdited), 1);
    // A resignation without a point changes nothing.
    pane->ProviderChanged(pane->GetBoxAddr(), kResignedGopher, nullptr);
    EXPECT_EQ(recorder.Count(kVerticalTextEdited), 1);
}

TEST_F(EditableVerticalTextTest, APaneThatMayNotBeEditedOrIsHiddenIgnoresClicks)
{
    pane->SetEditable(false);
    Click(kLeft + 5, kTop + 60);
    EXPECT_FALSE(pane->GetBoxAddr()->IsVisible());
    pane->SetEditable(true);
    pane->Hide();
    pane->DoClick(Point { 60, 5 }, 0, 0);
    EXPECT_FALSE(pane->GetBoxAddr()->IsVisible());
    // Made in code, without a box: a click does nothing.
    auto* bare = new CEditableVerticalTextPane();
    EXPECT_EQ(bare->GetBoxAddr(), nullptr);
    bare->DoClick(Point { 1, 1 }, 0, 0);
    delete bare;
}

} // namespace
