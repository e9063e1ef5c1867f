// The video set-up dialog: choosing the grabber and setting it up, every choice at once.
#include "CVideoSetupDlg.h"
#include "HubFixture.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CViewSwitcherPane.h"
#include "foundation/CStringTable.h"
#include "plugin-host/CVideoControlPane.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A grabber with a set-up panel of its own, two inputs (the second not offered) and two standards, sub-sampling
// by 2 only; it notes the dialog's calls.
class PanelGrabber : public CTestFrameGrabber {
public:
    PanelGrabber()
    {
        // Makes the dialog enable item 2 of the sub-sampling pop-up and leave item 3 disabled.
        SetFlags(kSubSampleBy2);
        CBetterString name("Panel Grabber");
        SetName(name);
    }
    void GetInputList(CStringTable* inputs, unsigned long* mask) override
    {
        // Table positions count from 1, so inserting at the number of items plus one appends.
        for (const char* text : { "Camera A", "Camera B" })
            inputs->InsertAtIndex(new CBetterString(text), inputs->GetNumItems() + 1);
        *mask = 1;
    }
    short GetInput() override { return input; }
    void SetInput(short n) override
    {
        // The input is stored before the change is broadcast, so a dependant that asks for it at
        // once gets the new one.
        input = n;
        BroadcastChange('GRBW', this);
    }
    void GetInputStandardList(CStringTable* standards, unsigned long* mask) override
    {
        for (const char* text : { "PAL", "NTSC" })
            standards->InsertAtIndex(new CBetterString(text), standards->GetNumItems() + 1);
        *mask = ~0UL;
    }
    // Counts from 1, so this is NTSC, and the dialog's standard pop-up must show item 2.
    short GetInputStandard() override { return 2; }
    // Two rows, as the cameras' panels stack their buttons: the lower one sets the panel's height.
    void SetupDialogPane(CPane* pane) override
    {
        new CPane(pane, pane, panelWidth, kRowHeight, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY);
        // Half as wide as the first row and placed at 60 - 20 = 40, so it ends at 60. A panel
        // measured by its first or widest row alone would come out only 20 high.
        new CPane(pane, pane, short(panelWidth / 2), kRowHeight, 0, short(panelHeight - kRowHeight), sizFIXEDSTICKY,
            sizFIXEDSTICKY);
        ++setUps;
    }
    // Counted against setUps: each panel that was set up must be torn down once, when the input or
    // grabber changes or when the dialog closes.
    void TearDownDialogPane() override { ++tearDowns; }
    // A camera that tells its frame only once it runs, as a board's camera before it is initialised.
    void GetFrameRect(Rect* rect) override
    {
        // The empty rectangle is what the dialog has to show as a frame not known yet, as distinct
        // from having no grabber at all.
        if (frameKnown)
            CTestFrameGrabber::GetFrameRect(rect);
        else
            *rect = Rect { 0, 0, 0, 0 };
    }

    static constexpr short kRowHeight = 20;
    // Together with panelHeight this must exceed the dialog's own panel area, or the window would
    // have no reason to grow; the test asserts that first.
    short panelWidth = 336;
    short panelHeight = 60;
    short input = 1;
    bool frameKnown = true;
    int setUps = 0;
    int tearDowns = 0;
};

class VideoSetupDialogTest : public HubFixture {
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        // Makes the hub's resource file the current one before a test builds the dialog. It
        // follows the base SetUp, which has to run first.
        UseResFile(hubResources);
    }
    // Registered like the grabbers of plug-ins; the registry deletes it.
    PanelGrabber* RegisterPanelGrabber()
    {
        auto* grabber = new PanelGrabber;
        hub->GetRegistry()->InsertAtIndex(grabber, hub->GetRegistry()->GetNumItems() + 1);
        // Makes the hub a dependant of the grabber, so that it hears the changes the grabber
        // broadcasts.
        hub->DependUpon(grabber);
        return grabber;
    }
    // Turns a grabber into its item in the grabber pop-up, where the grabbers follow the fixed
    // entries in registry order. Gives 0, which is no menu item, for a grabber that is not
    // registered.
    short ItemOf(CFrameGrabber* grabber) const
    {
        for (long n = 1; n <= hub->GetRegistry()->GetNumItems(); ++n) {
            if (hub->GetRegistry()->NthItem(n) == grabber)
                return short(CVideoSetupDlg::kFirstGrabberItem + n - 1);
        }
        return 0;
    }
    // Selects through the pop-up itself, so the dialog has to react as it does to a user's choice.
    // Items disabled in the menu can be selected this way too.
    static void Choose(CVideoSetupDlg& dialog, short popup, short item)
    {
        dialog.GetPopup(popup)->SetSelectedItem(item, false);
    }
    static std::vector<std::string> Items(CVideoSetupDlg& dialog, short popup)
    {
        std::vector<std::string> items;
        CBetterPopupPane* pane = dialog.GetPopup(popup);
        // Pop-up items count from 1 but the vector from 0, so item 3 is found at index 2.
        for (short n = 1; n <= pane->GetItemCount(); ++n) {
            Str255 text;
            pane->GetItemString(n, text);
            // Pascal strings carry their length in byte 0 and their text from byte 1, with no
            // terminator to rely on.
            items.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
        }
        return items;
    }
    static bool Enabled(CVideoSetupDlg& dialog, short popup) { return dialog.GetPopup(popup)->IsViewEnabled(); }
    static std::string FrameSize(CVideoSetupDlg& dialog)
    {
        CBetterString text;
        dialog.GetTextItemText(CVideoSetupDlg::kFrameSizeItem, text);
        return std::string(text.View());
    }
    // The type of the control pane now in the holder, or 0 if the view there is not a control
    // pane.
    static long ShownControl(CVideoSetupDlg& dialog)
    {
        auto* pane = dynamic_cast<CVideoControlPane*>(dialog.GetControlHolder()->GetCurrentView());
        return pane ? pane->GetControlType() : 0;
    }
    // The item's top-left in window coordinates.
    static Point Where(CVideoSetupDlg& dialog, short item)
    {
        auto* pane = dynamic_cast<CPane*>(dialog.FindViewByID(item));
        LongRect frame;
        pane->GetFrame(&frame);
        Rect inWindow;
        // Panes lie in different enclosing views, so only window coordinates let their positions
        // be compared before and after the window grows.
        pane->FrameToWindR(&frame, &inWindow);
        return Point { inWindow.top, inWindow.left };
    }
    // Height in v and width in h, to match the points that Where returns.
    static Point Size(CVideoSetupDlg& dialog)
    {
        Rect bounds;
        dialog.GetWindow()->GetBounds(&bounds);
        return Point { short(bounds.bottom - bounds.top), short(bounds.right - bounds.left) };
    }
};

TEST_F(VideoSetupDialogTest, ChoicesTakeEffectAtOnceAndCancelBringsTheOpeningGrabberBack)
{
    // No grabber is current when the dialog opens. That is the state Cancel must bring back at the
    // end, after several grabbers have been chosen.
    CVideoSetupDlg dialog(gRB, app.get(), hub->GetRegistry());
    EXPECT_EQ(dialog.GetPopup(CVideoSetupDlg::kGrabberItem)->GetValue(), CVideoSetupDlg::kNoGrabberItem);
    EXPECT_EQ(Items(dialog, CVideoSetupDlg::kGrabberItem).size(), size_t(2 + hub->GetRegistry()->GetNumItems()));
    EXPECT_EQ(Items(dialog, CVideoSetupDlg::kGrabberItem)[2], "Test Grabber");
    // Without a grabber every pop-up of its settings is a disabled placeholder.
    EXPECT_EQ(FrameSize(dialog), "No frame grabber");
    EXPECT_EQ(Items(dialog, CVideoSetupDlg::kInputItem), (std::vector<std::string> { "None" }));
    EXPECT_FALSE(Enabled(dialog, CVideoSetupDlg::kInputItem));
    EXPECT_FALSE(Enabled(dialog, CVideoSetupDlg::kStandardItem));
    EXPECT_FALSE(Enabled(dialog, CVideoSetupDlg::kSubSampleItem));
    EXPECT_EQ(Items(dialog, CVideoSetupDlg::kControlItem), (std::vector<std::string> { "No controls" }));
    EXPECT_FALSE(Enabled(dialog, CVideoSetupDlg::kControlItem));

    // The hub's current grabber changes with the choice itself; OK is never pressed in this test.
    Choose(dialog, CVideoSetupDlg::kGrabberItem, ItemOf(Grabber(1)));
    EXPECT_EQ(hub->GetCurrentGrabber(), Grabber(1));
    EXPECT_EQ(FrameSize(dialog), "768 x 512");
    EXPECT_TRUE(Enabled(dialog, CVideoSetupDlg::kSubSampleItem)) << "the test grabber offers sub-sampling";
    EXPECT_EQ(Items(dialog, CVideoSetupDlg::kControlItem),
        (std::vector<std::string> { "Exposure", "Gain", "Offset", "Binning", "Digital gain", "Levels" }));
    EXPECT_TRUE(Enabled(dialog, CVideoSetupDlg::kControlItem));
    EXPECT_EQ(ShownControl(dialog), 6);
    Choose(dialog, CVideoSetupDlg::kControlItem, 2);
    EXPECT_EQ(ShownControl(dialog), 7);

    // Items 1, 2 and 3 stand for factors, not numbers: item 2 sets 2 and item 3 sets 4.
    Choose(dialog, CVideoSetupDlg::kSubSampleItem, 2);
    EXPECT_EQ(Grabber(1)->GetSubSample(), 2);
    Choose(dialog, CVideoSetupDlg::kSubSampleItem, 3);
    EXPECT_EQ(Grabber(1)->GetSubSample(), 4);
    Choose(dialog, CVideoSetupDlg::kDepthItem, 12);
    EXPECT_EQ(hub->GetNewLayerDepth(), 15);
    // The depth choice is kept by the hub, not by the grabber, so the test puts it back itself.
    hub->SetNewLayerDepthChoice(4);

    Choose(dialog, CVideoSetupDlg::kGrabberItem, CVideoSetupDlg::kNoGrabberItem);
    EXPECT_EQ(hub->GetCurrentGrabber(), nullptr);
    EXPECT_FALSE(Enabled(dialog, CVideoSetupDlg::kSubSampleItem));
    EXPECT_EQ(FrameSize(dialog), "No frame grabber");
    // The grabber still has the factor 4 set earlier. Choosing it again must show that as item 3
    // and not reset it to the first item.
    Choose(dialog, CVideoSetupDlg::kGrabberItem, ItemOf(Grabber(1)));
    EXPECT_EQ(Items(dialog, CVideoSetupDlg::kSubSampleItem).size(), 3u);
    EXPECT_EQ(dialog.GetPopup(CVideoSetupDlg::kSubSampleItem)->GetValue(), 3) << "the grabber's own sub-sampling";
    dialog.DoCommand(kCancelCommand);
    EXPECT_EQ(hub->GetCurrentGrabber(), nullptr) << "the grabber of the opening comes back";
}

TEST_F(VideoSetupDialogTest, TheGrabbersPanelAndInputsAreShownAndTheWindowGrowsAroundThePanel)
{
    PanelGrabber* grabber = RegisterPanelGrabber();
    // The starting sizes are taken with a grabber that has no panel of its own, so that returning
    // to it later can be checked against them.
    hub->SetCurrentGrabber(Grabber(1));
    {
        // The inner block closes the dialog before the last check, which counts the panel torn
        // down by closing.
        CVideoSetupDlg dialog(gRB, app.get(), hub->GetRegistry());
        const Point size = Size(dialog), ok = Where(dialog, CVideoSetupDlg::kOKItem),
                    cancel = Where(dialog, CVideoSetupDlg::kCancelItem),
                    frameSize = Where(dialog, CVideoSetupDlg::kFrameSizeItem),
                    depth = Where(dialog, CVideoSetupDlg::kDepthItem);
        short panelWidth, panelHeight;
        dialog.GetCustomPanel()->GetLengths(&panelWidth, &panelHeight);

        Choose(dialog, CVideoSetupDlg::kGrabberItem, ItemOf(grabber));
        EXPECT_EQ(grabber->setUps, 1);
        EXPECT_TRUE(dialog.GetCustomPanel()->IsVisible());
        // How far the window must grow. The panel area is made 2 higher than the 60 of the
        // grabber's panel but exactly as wide, so only dh carries the extra 2.
        const short dw = short(grabber->panelWidth - panelWidth), dh = short(grabber->panelHeight + 2 - panelHeight);
        ASSERT_GT(dw, 0);
        ASSERT_GT(dh, 0);
        EXPECT_EQ(Size(dialog).h, size.h + dw);
        EXPECT_EQ(Size(dialog).v, size.v + dh);
        // Items move according to where they lie: OK, at the lower right, goes right and down, the
        // frame size at the right goes only right, and the depth below the panel goes only down.
        EXPECT_EQ(Where(dialog, CVideoSetupDlg::kOKItem).h, ok.h + dw);
        EXPECT_EQ(Where(dialog, CVideoSetupDlg::kOKItem).v, ok.v + dh);
        EXPECT_EQ(Where(dialog, CVideoSetupDlg::kCancelItem).v, cancel.v + dh);
        EXPECT_EQ(Where(dialog, CVideoSetupDlg::kFrameSizeItem).h, frameSize.h + dw);
        EXPECT_EQ(Where(dialog, CVideoSetupDlg::kFrameSizeItem).v, frameSize.v);
        EXPECT_EQ(Where(dialog, CVideoSetupDlg::kDepthItem).v, depth.v + dh);
        EXPECT_EQ(Where(dialog, CVideoSetupDlg::kDepthItem).h, depth.h);

        EXPECT_EQ(Items(dialog, CVideoSetupDlg::kInputItem), (std::vector<std::string> { "Camera A", "Camera B" }));
        EXPECT_TRUE(Enabled(dialog, CVideoSetupDlg::kInputItem));
        // The mask 1 covers only the first input. The second is listed but disabled, while the
        // pop-up as a whole stays enabled.
        EXPECT_FALSE(IsMenuItemEnabled(dialog.GetPopup(CVideoSetupDlg::kInputItem)->GetMacMenu(), 2));
        EXPECT_EQ(dialog.GetPopup(CVideoSetupDlg::kStandardItem)->GetValue(), 2);
        CBetterPopupPane* subSample = dialog.GetPopup(CVideoSetupDlg::kSubSampleItem);
        EXPECT_TRUE(subSample->IsViewEnabled());
        EXPECT_TRUE(IsMenuItemEnabled(subSample->GetMacMenu(), 2));
        EXPECT_FALSE(IsMenuItemEnabled(subSample->GetMacMenu(), 3)) << "no sub-sampling by 4";

        // A new input makes the grabber's panel again.
        Choose(dialog, CVideoSetupDlg::kInputItem, 2);
        EXPECT_EQ(grabber->input, 2);
        // The old panel is torn down once before the second is set up; without that, the grabber's
        // rows would be in the dialog twice.
        EXPECT_EQ(grabber->tearDowns, 1);
        EXPECT_EQ(grabber->setUps, 2);
        EXPECT_EQ(Size(dialog).h, size.h + dw) << "the same panel keeps the same size";

        // Back to a grabber without a panel: everything goes back.
        Choose(dialog, CVideoSetupDlg::kGrabberItem, ItemOf(Grabber(1)));
        // The new grabber has no panel, so there is a second teardown without a matching set-up,
        // and the window shrinks by what it had grown.
        EXPECT_EQ(grabber->tearDowns, 2);
        EXPECT_EQ(Size(dialog).h, size.h);
        EXPECT_EQ(Size(dialog).v, size.v);
        EXPECT_EQ(Where(dialog, CVideoSetupDlg::kOKItem).h, ok.h);
        EXPECT_EQ(Where(dialog, CVideoSetupDlg::kOKItem).v, ok.v);

        // Leaves a panel up, so that closing the dialog has something to tear down.
        Choose(dialog, CVideoSetupDlg::kGrabberItem, ItemOf(grabber));
        EXPECT_EQ(grabber->setUps, 3);
    }
    // The registry still owns the grabber here, so its counters can be read after the dialog has
    // gone. Three set-ups must have met three teardowns.
    EXPECT_EQ(grabber->tearDowns, 3) << "closing the dialog tears the panel down";
}

TEST_F(VideoSetupDialogTest, AChangedFormatRebuildsTheControlsOnceKeepingTheChosenOne)
{
    hub->SetCurrentGrabber(Grabber(1));
    CVideoSetupDlg dialog(gRB, app.get(), hub->GetRegistry());
    Choose(dialog, CVideoSetupDlg::kControlItem, 3);
    ASSERT_EQ(ShownControl(dialog), 8);
    // Two broadcasts in a row only mark a rebuild as pending. The controls are made again in
    // Dawdle, at idle time, so one pass deals with both.
    Grabber(1)->BroadcastChange(kGrabberFormatChanged, Grabber(1));
    Grabber(1)->BroadcastChange(kGrabberFormatChanged, Grabber(1));
    EXPECT_TRUE(dialog.RebuildPending());
    SInt32 sleep = 60;
    dialog.Dawdle(&sleep);
    EXPECT_FALSE(dialog.RebuildPending());
    // The rebuilt pop-up must not fall back to its first item: item 3 and its control, type 8,
    // have to be there as before.
    EXPECT_EQ(dialog.GetPopup(CVideoSetupDlg::kControlItem)->GetValue(), 3);
    EXPECT_EQ(ShownControl(dialog), 8) << "the control of the same name is shown again";
}

TEST_F(VideoSetupDialogTest, AGrabberWhoseFrameIsNotKnownYetSaysSoAndNotThatThereIsNone)
{
    PanelGrabber* grabber = RegisterPanelGrabber();
    // Set before the grabber is chosen, since the dialog reads the frame when it shows the
    // grabber.
    grabber->frameKnown = false;
    CVideoSetupDlg dialog(gRB, app.get(), hub->GetRegistry());
    Choose(dialog, CVideoSetupDlg::kGrabberItem, ItemOf(grabber));
    EXPECT_EQ(FrameSize(dialog), "Not known yet");
    // Checks that the two messages are told apart: taking the grabber away must replace the text
    // for an unknown frame.
    Choose(dialog, CVideoSetupDlg::kGrabberItem, CVideoSetupDlg::kNoGrabberItem);
    EXPECT_EQ(FrameSize(dialog), "No frame grabber");
    dialog.DoCommand(kCancelCommand);
}

} // namespace
