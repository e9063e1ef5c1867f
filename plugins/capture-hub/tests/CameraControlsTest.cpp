// The camera's control panes in the acquisition manager's palette, and the camera's saved states.
#include "CCaptureHub.h"
#include "CGrabberRegistry.h"
#include "CTestFrameGrabber.h"
#include "CVideoSliderPalette.h"
#include "HubFixture.h"
#include "MVideoStateStrategy.h"
#include "controls/CButton.h"
#include "controls/CColourTextPane.h"
#include "controls/CDialog.h"
#include "controls/CDialogDirector.h"
#include "controls/CQuorvexDLOGDirector.h"
#include "controls/CSlider.h"
#include "controls/CViewArrayPane.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CVideoBitshiftPane.h"
#include "plugin-host/CVideoExposurePane.h"
#include "plugin-host/CVideoPowerFieldPane.h"
#include "plugin-host/CVideoSliderPane.h"
#include "plugin-host/MState.h"
#include "plugin-host/MStateSaver.h"
#include "views/CWindow.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/MStateStrategy.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Windows.h"
#include "views/CDesktop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The test grabber, noting what it is sent; it also keeps the binning in x and y.
class CountingGrabber : public CTestFrameGrabber {
public:
    // Notes the call before passing it on, so sent keeps the order in which values arrive, repeats
    // included. Ids 18 and 19 are also kept in binning, at index 0 and 1, and still go to the base
    // class like the rest.
    void SetControlValue(long id, double value) override
    {
        sent.push_back({ id, value });
        if (id == 18 || id == 19)
            binning[id - 18] = value;
        CTestFrameGrabber::SetControlValue(id, value);
    }
    // Answers 18 and 19 from binning, which starts at 0 for both axes; other ids are the base
    // class's business.
    double GetControlValue(long id) override
    {
        return id == 18 || id == 19 ? binning[id - 18] : CTestFrameGrabber::GetControlValue(id);
    }
    std::vector<std::pair<long, double>> sent;
    double binning[2] = { 0, 0 };
};

// Has to be the dialog that the exposure pane opens itself, since TimeDialogButton measures the
// buttons on a probe made from this number.
enum : short { kExposureTimeDialog = 546 };

// Tests that hand Use a grabber of their own end with SetCurrentGrabber(nullptr), because that
// grabber is a local and would otherwise be destroyed while the hub still has it as current.
class CameraControlsTest : public HubFixture {
protected:
    // Makes the grabber current; the module hears it as it hears the grabbers it registered.
    void Use(CFrameGrabber& grabber)
    {
        hub->DependUpon(&grabber);
        hub->SetCurrentGrabber(&grabber);
    }
    CVideoSliderPalette* Palette() const { return hub->GetControlPalette(); }
    // Lists control ids in the order of the subviews, which are numbered from 1. It relies on the
    // array holding nothing but CVideoControlPane objects.
    std::vector<long> PaneIDs() const
    {
        std::vector<long> ids;
        CViewArrayPane* array = Palette()->GetControlArray();
        for (long n = 1; n <= array->CountSubviews(); ++n)
            ids.push_back(dynamic_cast<CVideoControlPane*>(array->GetNthSubview(n))->GetControlType());
        return ids;
    }
    bool ControlExists(long id)
    {
        // The answer starts at 7, which is neither yes nor no, so a result of false shows that the
        // module really wrote 0 and did not just leave the question alone.
        TControlExists question = { SInt32(id), 7 };
        hub->DispatchPlugMessage(kCaptureMsgControlExists, &question);
        return question.exists != 0;
    }
};

TEST_F(CameraControlsTest, ThePaletteShowsTheCurrentGrabbersPanes)
{
    EXPECT_TRUE(PaneIDs().empty());
    EXPECT_EQ(Palette()->GetStatusText()->GetText(), "No frame grabber");
    EXPECT_FALSE(ControlExists(7));

    hub->SetCurrentGrabber(Grabber(1));
    // The order is that of the panes in the array, not of their ids: 17 stands between 8 and 9.
    EXPECT_EQ(PaneIDs(), (std::vector<long> { 6, 7, 8, 17, 9, 10 }));
    EXPECT_EQ(Palette()->GetStatusText()->GetText(), "Test Grabber");
    EXPECT_NE(dynamic_cast<CVideoExposurePane*>(Palette()->GetControlPaneByID(6)), nullptr);
    EXPECT_NE(dynamic_cast<CVideoPowerFieldPane*>(Palette()->GetControlPaneByID(17)), nullptr);
    EXPECT_NE(dynamic_cast<CVideoBitshiftPane*>(Palette()->GetControlPaneByID(9)), nullptr);
    EXPECT_EQ(Palette()->GetControlPaneByID(7)->GetMin(), -100);
    EXPECT_EQ(Palette()->GetControlPaneByID(6)->GetMax(), 60000);
    EXPECT_TRUE(ControlExists(7));
    EXPECT_FALSE(ControlExists(11));
    // By name: the first pane whose name begins with the text, in any case.
    EXPECT_EQ(Palette()->GetControlPaneByName(CBetterString("gAIN"))->GetControlType(), 7);
    // The name of pane 9 is matched from its start. That is also why the search for "gAIN" above
    // gives 7: a name with the word further in does not count.
    EXPECT_EQ(Palette()->GetControlPaneByName(CBetterString("digital"))->GetControlType(), 9);
    EXPECT_EQ(Palette()->GetControlPaneByName(CBetterString(""))->GetControlType(), 6);
    EXPECT_EQ(Palette()->GetControlPaneByName(CBetterString("Zoom")), nullptr);

    // A change of format waits for the next idle, however often it comes.
    Grabber(1)->BroadcastChange(kGrabberFormatChanged, nullptr);
    EXPECT_TRUE(Palette()->RebuildPending());
    hub->Idle();
    EXPECT_FALSE(Palette()->RebuildPending());
    // The rebuild replaces the old panes; adding to them would give 12.
    EXPECT_EQ(PaneIDs().size(), 6u);

    hub->SetCurrentGrabber(nullptr);
    EXPECT_TRUE(PaneIDs().empty());
}

// A grabber chosen while the palette is iconised: its panes are there at once for tasks, and are made again once
// the palette shows, where they can take their places.
TEST_F(CameraControlsTest, PanesMadeOutOfSightAreMadeAgainOnceThePaletteShows)
{
    // Counts how often the panes are made, which tells a rebuild from panes that were simply left
    // in place; the ids would look the same in both cases.
    struct MakingGrabber : CTestFrameGrabber {
        void MakeControls(CPane* enclosure) override
        {
            ++made;
            CTestFrameGrabber::MakeControls(enclosure);
        }
        int made = 0;
    } grabber;
    CWindow* window = Palette()->GetControlArray()->GetWindow();
    ASSERT_NE(window, nullptr);
    // Hidden before the grabber is chosen, so that the first making happens out of sight.
    window->Hide();
    Use(grabber);
    EXPECT_EQ(grabber.made, 1);
    EXPECT_TRUE(ControlExists(7)) << "out of sight, the controls are still there";
    hub->Idle();
    EXPECT_EQ(grabber.made, 1) << "nothing is made again while the palette is out of sight";
    window->Show();
    // The second making depends on the array being really visible. Where the window cannot show,
    // the counts below would say nothing about the palette.
    if (!Palette()->GetControlArray()->ReallyVisible())
        GTEST_SKIP() << "the palette does not show here";
    hub->Idle();
    EXPECT_EQ(grabber.made, 2);
    EXPECT_EQ(PaneIDs().size(), 6u);
    // A further idle with the palette in view must find nothing left to do, or the panes would be
    // made anew at every idle.
    hub->Idle();
    EXPECT_EQ(grabber.made, 2) << "once";
    hub->SetCurrentGrabber(nullptr);
}

TEST_F(CameraControlsTest, AMovedSliderSetsTheGrabberOnceAndFollowsIt)
{
    CountingGrabber grabber;
    Use(grabber);
    auto* offset = dynamic_cast<CVideoSliderPane*>(Palette()->GetControlPaneByID(8));
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->GetSlider()->GetValue(), 500) << "0 of -50 .. 50";

    // The slider runs from 0 to 1000 over -50 .. 50, so its end position stands for 50.
    offset->GetSlider()->SetValue(1000);
    offset->GetSlider()->BroadcastValueMessage();
    ASSERT_EQ(grabber.sent.size(), 1u);
    EXPECT_EQ(grabber.sent[0], (std::pair<long, double> { 8, 50 }));
    EXPECT_EQ(offset->GetValue(), 50);
    // The grabber's new value comes back to the pane and must leave the slider at its end, without
    // causing a second send.
    EXPECT_EQ(offset->GetSlider()->GetValue(), 1000);
    // The same position again sends nothing.
    offset->GetSlider()->BroadcastValueMessage();
    EXPECT_EQ(grabber.sent.size(), 1u);

    // The grabber's own change moves the slider; another control's change leaves it.
    grabber.SetControlValue(8, -25);
    EXPECT_EQ(offset->GetValue(), -25);
    // -25 lies 25 above the minimum in a range of 100, a quarter of the way, which is position 250
    // of 1000.
    EXPECT_EQ(offset->GetSlider()->GetValue(), 250);
    grabber.SetControlValue(7, 40);
    EXPECT_EQ(offset->GetValue(), -25);
    hub->SetCurrentGrabber(nullptr);
}

TEST_F(CameraControlsTest, ValuesMapOntoSliderPositionsAndSteps)
{
    CountingGrabber grabber;
    Use(grabber);
    // A bare pane with no slider, owned by the test, so that the arithmetic can be checked with
    // any range. Type 8 makes ControlToGrabber address that control of the grabber, whatever range
    // the pane is given here.
    auto pane = std::make_unique<CVideoControlPane>(Palette()->GetMainPane(), Palette(), 100, 41);
    pane->SetControlType(8);
    pane->SetMin(0);
    pane->SetMax(100);
    EXPECT_EQ(pane->MapControlToValue(1000, 1000, false), 100);
    EXPECT_EQ(pane->MapValueToControl(100, 1000, false), 1001) << "the slider pins it to its maximum";
    // Both expected positions fit a scale of 1001 rather than 1000: 100 gives 1001, and 50 gives
    // 500.5, cut to 500.
    EXPECT_EQ(pane->MapValueToControl(50, 1000, false), 500);
    const double zero = pane->Quantize(-0.3);
    EXPECT_EQ(zero, 0);
    // The comparison with 0 also passes for negative zero, so the sign has to be tested by itself.
    EXPECT_FALSE(std::signbit(zero));
    EXPECT_EQ(pane->Quantize(2.5), 3) << "halves away from zero";
    EXPECT_EQ(pane->Quantize(-2.5), -3);

    // A range of one value: position 0 and the minimum, never a division by zero.
    pane->SetMin(7);
    pane->SetMax(7);
    EXPECT_EQ(pane->MapValueToControl(7, 1000, false), 0);
    EXPECT_EQ(pane->MapControlToValue(400, 1000, true), 7);

    // Clamped, then quantized: step 3 in 0 .. 10 sends 9 for 12.
    pane->SetMin(0);
    pane->SetMax(10);
    pane->SetStep(3);
    // SetValue takes 12 although the maximum is 10; the limits are applied on the way to the
    // grabber. 12 is clamped to 10, and 10 / 3 rounds to 3 steps, giving 9. Quantizing first would
    // leave 12, a whole number of steps, and clamping would then send 10, which is not on a step.
    pane->SetValue(12);
    pane->ControlToGrabber();
    ASSERT_EQ(grabber.sent.size(), 1u);
    EXPECT_EQ(grabber.sent[0].second, 9);
    pane->ControlToGrabber();
    EXPECT_EQ(grabber.sent.size(), 1u) << "the grabber has the value already";
    // The pane sits inside the palette's main pane but belongs to the test, so it is destroyed
    // here, while the palette and the grabber are still in place.
    pane.reset();
    hub->SetCurrentGrabber(nullptr);
}

TEST_F(CameraControlsTest, ExposureIsShownInWords)
{
    hub->SetCurrentGrabber(Grabber(1));
    auto* exposure = dynamic_cast<CVideoExposurePane*>(Palette()->GetControlPaneByID(6));
    ASSERT_NE(exposure, nullptr);
    // One case for each form: whole milliseconds below a second, cut and not rounded (12.7 gives
    // 12), seconds with three decimals, and from a minute on hours, minutes, seconds and
    // milliseconds. 3723456 is 3600000 + 120000 + 3000 + 456. It also lies above the pane's
    // maximum of 60000, so the text follows the value as set, unclamped.
    const std::pair<double, const char*> cases[] = { { 12.7, "12 ms" }, { 999, "999 ms" }, { 1500, "1.500 s" },
        { 60000, "000:01:00.000" }, { 3723456, "001:02:03.456" } };
    for (auto [value, words] : cases) {
        exposure->SetValue(value);
        CBetterString text;
        exposure->BuildString(text);
        EXPECT_EQ(text, words) << value;
    }
    EXPECT_EQ(CVideoExposurePane::AddZeros(CBetterString("7"), 3), "007");
    // Zeros are added up to the width asked for, but a longer number is never cut.
    EXPECT_EQ(CVideoExposurePane::AddZeros(CBetterString("1234"), 3), "1234");
}

// The middle of the exposure time dialog's button for command, where the pane's own dialog opens it: a probe of
// the same dialog is placed the same way.
Point TimeDialogButton(long command)
{
    // The probe is a local, so it is gone again before the pane opens its own dialog.
    CQuorvexDLOGDirector probe(kExposureTimeDialog, gApplication, nullptr, nullptr);
    auto* dialog = dynamic_cast<CDialog*>(probe.GetWindow());
    CButton* button = dialog ? dialog->FindButton(command) : nullptr;
    // A negative point stands for a missing dialog or button; the caller checks for it before
    // posting clicks.
    if (!button)
        return Point { -1, -1 };
    LongRect frame;
    Rect box, content;
    button->GetFrame(&frame);
    // The button's box is relative to the window, so the content area's corner is added to reach
    // the screen. With the content's top at 100 and a box from 20 to 40, the vertical middle is
    // 100 + 30 = 130. A Point takes the vertical part first.
    button->FrameToWindR(&frame, &box);
    GetWindowBounds(dialog->GetMacWindow(), kWindowContentRgn, &content);
    return Point { short(content.top + (box.top + box.bottom) / 2), short(content.left + (box.left + box.right) / 2) };
}

TEST_F(CameraControlsTest, TheExposureTimeDialogEndsWithItsButtonsAndKeys)
{
    app->TakeEvents();
    UseDesktop();
    // Clears the queue also when an ASSERT leaves the test early, so that no posted key or click
    // reaches a later test.
    ScopeGuard noEvents([] { toolbox::ResetEvents(); });
    hub->SetCurrentGrabber(Grabber(1));
    auto* exposure = dynamic_cast<CVideoExposurePane*>(Palette()->GetControlPaneByID(6));
    ASSERT_NE(exposure, nullptr);
    const Point ok = TimeDialogButton(kOKCommand), cancel = TimeDialogButton(kCancelCommand);
    ASSERT_GE(ok.h, 0) << "an OK button that ends the dialog";
    ASSERT_GE(cancel.h, 0) << "a Cancel button that ends the dialog";
    // Hours, minutes, seconds and milliseconds typed into the four fields, from the first.
    const auto type = [](const char* hours, const char* minutes, const char* seconds, const char* milliseconds) {
        // Tab moves on from each of the first three fields; the fourth gets none, so the typing
        // ends in the milliseconds.
        for (const char* field : { hours, minutes, seconds }) {
            toolbox::PostText(field);
            toolbox::PostKey(kVKTab);
        }
        toolbox::PostText(milliseconds);
    };
    // The cases build on one another: each starts from the exposure the one before it left. Typed
    // 2 s and 500 ms become 2500, then 1 s and 250 ms become 1250, and Cancel has to leave that
    // 1250 and not the 9000 typed.
    const struct {
        const char* what;
        std::function<void()> user;
        double exposure;
    } cases[] = {
        { "Escape keeps the time", [&] { type("000", "00", "07", "000"); toolbox::PostKey(kVKEscape); }, 60000 },
        { "Return takes the typed time", [&] { type("000", "00", "02", "500"); toolbox::PostKey(kVKReturn); }, 2500 },
        { "OK takes it", [&] { type("000", "00", "01", "250"); toolbox::PostClick(ok); }, 1250 },
        { "Cancel keeps it", [&] { type("000", "00", "09", "000"); toolbox::PostClick(cancel); }, 1250 },
    };
    // Takes the grabber's exposure into the pane, the 60000 that the first case must find
    // unchanged.
    exposure->GrabberToControl();
    for (const auto& c : cases) {
        toolbox::ResetEvents();
        // The user's input is queued first, because DoCommand returns only when the dialog has
        // ended and the events must be waiting for it by then.
        c.user();
        exposure->DoCommand(CVideoExposurePane::kTimeDialogCommand);
        EXPECT_EQ(exposure->GetValue(), c.exposure) << c.what;
    }
}

TEST_F(CameraControlsTest, CameraStatesComeBackFromTheirStream)
{
    CountingGrabber grabber;
    Use(grabber);
    MStateSaverManager* strategies = MStateSaverManager::sStateSaver;
    ASSERT_NE(strategies, nullptr);
    ASSERT_GE(strategies->GetNumItems(), 10);
    // The acquisition manager's strategies are the last ten registered.
    const long first = strategies->GetNumItems() - 9;
    std::vector<std::string> names;
    for (long n = first; n <= strategies->GetNumItems(); ++n)
        names.emplace_back(strategies->NthItem(n)->GetName().View());
    EXPECT_EQ(names,
        (std::vector<std::string> { "Exposure", "Binning", "Gain", "Offset", "Digital gain", "Gamma", "Black level",
            "White level", "Video colour table", "Video contrast" }));
    EXPECT_TRUE(strategies->NthItem(first + 2)->IsStateValidInContext()) << "the palette shows the gain";
    EXPECT_FALSE(strategies->NthItem(first + 6)->IsStateValidInContext()) << "no black level pane";
    EXPECT_TRUE(strategies->NthItem(first + 1)->IsStateValidInContext()) << "binning is shown";

    grabber.SetControlValue(6, 250);
    // The digital gain is an exponent of two: -3 is described below as x1/8.
    grabber.SetControlValue(9, -3);
    grabber.SetControlValue(17, 2);
    MStateSaver saver(CBetterString("Dapi"), char(1));
    for (long n = first; n <= strategies->GetNumItems(); ++n)
        saver.AddState(*strategies->NthItem(n), document.get());
    Handle stream = saver.SaveToHandle();
    EXPECT_EQ(saver.GetDescription().View().find("digital gain x1/8") != std::string_view::npos, true)
        << saver.GetDescription().View();

    // Other values are set and the record is emptied, so that what follows can only come from the
    // restored states.
    grabber.SetControlValue(6, 1);
    grabber.SetControlValue(9, 0);
    grabber.SetControlValue(17, 1);
    grabber.sent.clear();
    MStateSaver again;
    again.RestoreFromHandle(stream);
    // The stream goes before the states are restored, so the reading saver must have taken over
    // all it needs by now.
    DisposeHandle(stream);
    ASSERT_TRUE(again.IsValid());
    ASSERT_EQ(again.CountStates(), 10);
    again.RestoreStates(false, document.get());
    EXPECT_EQ(grabber.GetControlValue(6), 250);
    EXPECT_EQ(grabber.GetControlValue(9), -3);
    EXPECT_EQ(grabber.GetControlValue(17), 2);
    // The states are restored in the order they were added. The first send is the exposure; the
    // next three belong to the binning, which sets the common value 17 and then both axes to the
    // same 2.
    const std::vector<std::pair<long, double>> binning(grabber.sent.begin() + 1, grabber.sent.begin() + 4);
    EXPECT_EQ(binning, (std::vector<std::pair<long, double>> { { 17, 2 }, { 18, 2 }, { 19, 2 } }));

    // Binning 0: the two axes are kept apart.
    grabber.SetControlValue(17, 0);
    grabber.SetControlValue(18, 1);
    grabber.SetControlValue(19, 4);
    // MakeState hands over a new state that the caller must delete.
    std::unique_ptr<MState> bin(strategies->NthItem(first + 1)->MakeState());
    bin->SaveState(nullptr);
    EXPECT_EQ(bin->GetStateDescription(), "binning 1 x 4");
    grabber.sent.clear();
    bin->RestoreState(false, nullptr);
    // The common value goes out as 1, not as the 0 that was saved, and before the axes, which then
    // get their own 1 and 4.
    EXPECT_EQ(grabber.sent, (std::vector<std::pair<long, double>> { { 17, 1 }, { 18, 1 }, { 19, 4 } }));
    hub->SetCurrentGrabber(nullptr);
}

} // namespace
