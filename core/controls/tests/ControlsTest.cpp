// Controls on the headless desktop: values and their broadcasts, clicks that end inside or outside, buttons from
// 'CNTL' templates, check boxes and radio controls in station groups and in radio group panes, and streams.

#include "WidgetTestSupport.h"

#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CRadioControl.h"
#include "controls/CRadioGroupPane.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <memory>

using namespace widgettest;

namespace {

// These ids are repeated as plain numbers in the resource text below, so the two must change
// together.
enum : short { kHiddenButtonID = 500, kVisibleButtonID = 501, kLiveSliderID = 502 };

// A push button 80 × 20 at (20, 20) whose visible word is 0, another whose visible word is 0x0100, and a live
// slider 200 × 20 at (20, 60), range 0 ... 100.
const char* kControlSource = R"(
resource 'CNTL' (500) $"0014 0014 0028 0064 0000 0000 0001 0000 0000 0000 0000 0448 6964 65";
resource 'CNTL' (501) $"0014 0078 0028 00C8 0000 0100 0001 0000 0000 0000 0000 0453 686F 77";
resource 'CNTL' (502) $"003C 0014 0050 00DC 0000 0100 0064 0000 0031 0000 0000 00";
)";

// The supervisor of the controls: notes the commands they send and what each control's value was at the time.
class CommandLog : public CBureaucrat {
public:
    // With no supervisor of its own this object ends the chain, and commands that reach it stop
    // here.
    CommandLog()
        : CBureaucrat(nullptr)
    {
    }
    // The value is read while the command is being handled, which lets a test tell whether a
    // control changed before or after the command went out. Reading it after the click could not
    // show that order.
    void DoCommand(long command) override
    {
        commands.push_back(command);
        if (watched)
            watchedValues.push_back(watched->GetValue());
    }
    std::vector<long> commands;
    // Not owned. While it is null only the commands are recorded, so the two lists need not have
    // the same length.
    CControl* watched = nullptr;
    std::vector<short> watchedValues;
};

// The base fixture is set up first and torn down last, with the resource file opened and closed in
// between. The two logs are members, so they outlive the body of TearDown.
class ControlsTest : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        _TCLForceReferenceCButton();
        _TCLForceReferenceCCheckBox();
        _TCLForceReferenceCRadioControl();
        _TCLForceReferenceCRadioGroupPane();
        resources = OpenCompiledResources(
            quorvex_test::TestHome().MakeFolder("control-resources"), "Controls", kControlSource);
    }
    void TearDown() override
    {
        // The test body may have stopped because the file never opened, and then there is nothing
        // to close.
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        Fixture::TearDown();
    }

    // Station 0 means that the box belongs to no station. Boxes made here send their commands to
    // log and broadcast to changes.
    CCheckBox* CheckBox(short h, short v, short station, long command)
    {
        auto* box = new CCheckBox();
        box->INewCheckBox(100, 16, h, v, PStr("Box"), true, window, &log);
        box->SetGroupID(station);
        box->SetClickCmd(command);
        changes.DependUpon(box);
        return box;
    }
    // Without an enclosure the control goes into the window, and without a supervisor it reports
    // to log. The radio group tests pass the group pane for both, and h and v then count from the
    // pane's corner.
    CRadioControl* Radio(
        short h, short v, short station, long command, CView* enclosure = nullptr, CBureaucrat* supervisor = nullptr)
    {
        auto* radio = new CRadioControl();
        radio->INewRadioControl(100, 16, h, v, PStr("Radio"), true, enclosure ? enclosure : window,
            supervisor ? supervisor : static_cast<CBureaucrat*>(&log));
        radio->SetGroupID(station);
        radio->SetClickCmd(command);
        changes.DependUpon(radio);
        return radio;
    }
    // Clicks the middle of a control.
    void ClickOn(CControl* control, UInt16 modifiers = 0)
    {
        // The bounds are asked of the Mac control and not of the pane, so the click goes where the
        // control is drawn. A button 80 × 20 at (20, 20) is clicked at 60 across and 30 down.
        Rect r;
        GetControlBounds(control->GetMacControl(), &r);
        Click(short((r.left + r.right) / 2), short((r.top + r.bottom) / 2), modifiers);
    }

    ResFileRefNum resources = kResFileNotOpened;
    CommandLog log;
    ChangeLog changes;
};

TEST_F(ControlsTest, ValuesBroadcastEvenWhenUnchangedAndRangesMoveThemSilently)
{
    auto* button = new CButton(80, 20, 20, 20, PStr("Push"), true, pushButProc, window, &log);
    changes.DependUpon(button);
    button->SetMaxValue(10);
    button->SetValueMessage('SLni');
    button->SetValue(4);
    button->SetValue(4);
    // 50 is above the maximum of 10 and is broadcast as 10. The second 4 changes nothing and is
    // broadcast all the same, which makes three broadcasts.
    button->SetValue(50); // kept within the range
    EXPECT_EQ(changes.Values('CON0'), (std::vector<double> { 4, 4, 10 }));
    EXPECT_EQ(changes.Values('SLni').size(), 3u) << "the value message after each";
    // The first change is 'CON0' and the second the value message, so the two alternate in that
    // order.
    EXPECT_EQ(changes.changes[1].reason, 'SLni');
    changes.changes.clear();
    // 12 lies above the old value and even above the maximum of 10. The value follows the new
    // minimum, and no broadcast is sent.
    button->SetMinValue(12);
    EXPECT_EQ(button->GetValue(), 12);
    EXPECT_TRUE(changes.changes.empty());

    Str255 title;
    button->SetTitle(PStr("Again"));
    button->GetTitle(title);
    EXPECT_EQ(Text(title), "Again");
    EXPECT_EQ(button->GetProcID(), pushButProc);
}

TEST_F(ControlsTest, AClickSendsTheCommandOnlyWhenReleasedOnTheButton)
{
    auto* button = new CButton(80, 20, 20, 20, PStr("Push"), true, pushButProc, window, &log);
    button->SetClickCmd(700);
    Redraw();
    // The press at 60 across is on the button. The release at 200 is past its right edge at 100,
    // so the command must not be sent.
    Drag({ Point { 30, 60 }, Point { 30, 200 } });
    EXPECT_TRUE(log.commands.empty());
    // The tracking pointer has to be cleared after a missed click as well as after a good one.
    EXPECT_EQ(CControl::sTrackingControl, nullptr);
    ClickOn(button);
    EXPECT_EQ(log.commands, (std::vector<long> { 700 }));
    EXPECT_EQ(CControl::sTrackingControl, nullptr);
    // A simulated click sends the same command without any mouse event.
    button->SimulateClick();
    EXPECT_EQ(log.commands, (std::vector<long> { 700, 700 }));
}

TEST_F(ControlsTest, ButtonsFromTemplatesAreHiddenUntilTheirVisibleWordShowsThem)
{
    ASSERT_NE(resources, kResFileNotOpened);
    auto* hidden = new CButton(kHiddenButtonID, window, &log);
    auto* shown = new CButton(kVisibleButtonID, window, &log);
    // The visible word of template 500 is 0 and that of 501 is 0x0100. The Mac control and the
    // pane must agree on the result.
    EXPECT_FALSE(IsControlVisible(hidden->GetMacControl()));
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_TRUE(IsControlVisible(shown->GetMacControl()));
    hidden->Show();
    EXPECT_TRUE(IsControlVisible(hidden->GetMacControl()));
    // The loaded templates hold their own visible words again.
    for (auto [id, word] : { std::pair { kHiddenButtonID, 0 }, std::pair { kVisibleButtonID, 0x0100 } }) {
        Handle resource = GetResource('CNTL', id);
        ASSERT_NE(resource, nullptr);
        // The visible word is at offset 10, after the 8-byte rectangle and the 2-byte value.
        EXPECT_EQ(toolbox::LoadSignedBE16(*resource + 10), word) << id;
    }
    EXPECT_EQ(shown->GetProcID(), pushButProc);
    Rect bounds;
    GetControlBounds(shown->GetMacControl(), &bounds);
    // The template's left and right are 0x0078 and 0x00C8, which is 120 and 200.
    EXPECT_EQ(bounds.left, 120);
    EXPECT_EQ(bounds.right - bounds.left, 80);

    EXPECT_EQ(FailureOf([&] { new CButton(599, window, &log); }), resNotFound);
}

TEST_F(ControlsTest, DraggingTheIndicatorBroadcastsLiveOnlyForTemplateControls)
{
    ASSERT_NE(resources, kResFileNotOpened);
    auto* live = new CButton(kLiveSliderID, window, &log);
    changes.DependUpon(live);
    Redraw();
    Rect bounds;
    GetControlBounds(live->GetMacControl(), &bounds);
    short v = short((bounds.top + bounds.bottom) / 2);
    // The path starts 6 pixels from the left, on the indicator of a slider whose value is 0, and
    // moves right in steps. It is kept because the second slider is built at the same place and
    // size.
    std::vector<Point> path { Point { v, short(bounds.left + 6) }, Point { v, short(bounds.left + 60) },
        Point { v, short(bounds.left + 100) }, Point { v, short(bounds.left + 140) } };
    Drag(path);
    std::vector<double> values = changes.Values('CON0');
    ASSERT_GE(values.size(), 2u) << "a broadcast for every move";
    EXPECT_EQ(values.back(), live->GetValue());
    EXPECT_GT(live->GetValue(), 0);

    changes.changes.clear();
    // The first slider has to go before the next is put on the same spot, or both would lie under
    // the drag.
    delete live;
    auto* plain
        = new CButton(200, 20, 20, 60, PStr(""), true, kControlSliderProc + kControlSliderLiveFeedback, window, &log);
    // The maximum is raised to 100 like the template's, and before the log is attached, so nothing
    // from the setup can be logged.
    plain->SetMaxValue(100);
    changes.DependUpon(plain);
    Redraw();
    Drag(path);
    // The value still moves. Only the broadcasts are missing, so the empty log is not the result
    // of a drag that missed.
    EXPECT_GT(plain->GetValue(), 0);
    EXPECT_TRUE(changes.changes.empty()) << "no action routine: only SetValue broadcasts";
}

TEST_F(ControlsTest, StationsTurnOtherMembersOffBeforeTheCommandIsSent)
{
    auto* red = Radio(20, 20, 1, 801);
    auto* green = Radio(20, 40, 1, 802);
    auto* boxOne = CheckBox(20, 60, 1, 803);
    auto* boxTwo = CheckBox(20, 80, 1, 804);
    auto* loose = CheckBox(20, 100, 0, 805);
    auto* otherStation = Radio(20, 120, 2, 806);
    Redraw();
    // The count includes the loose box, although its station is 0.
    EXPECT_EQ(window->CountGroupButtons(), 6);

    log.watched = red;
    ClickOn(red);
    ClickOn(otherStation);
    ClickOn(loose);
    EXPECT_EQ(red->GetValue(), 1);
    EXPECT_EQ(otherStation->GetValue(), 1) << "another station";

    // Two check boxes of a station leave each other alone; a check box and a radio control exclude each other.
    ClickOn(boxOne);
    ClickOn(boxTwo);
    // Clicking the first check box turned the radio control of the same station off.
    EXPECT_EQ(red->GetValue(), 0);
    EXPECT_EQ(boxOne->GetValue(), 1);
    EXPECT_EQ(boxTwo->GetValue(), 1);
    // boxOne is on at this point. Watching it shows whether green's click turns it off before the
    // command arrives.
    log.watched = boxOne;
    log.watchedValues.clear();
    ClickOn(green);
    EXPECT_EQ(log.watchedValues, (std::vector<short> { 0 })) << "off before the command";
    EXPECT_EQ(boxTwo->GetValue(), 0);
    EXPECT_EQ(loose->GetValue(), 1);
    EXPECT_EQ(otherStation->GetValue(), 1);

    // Clicking the radio control that is on does nothing at all; turning a check box off still sends its command.
    changes.changes.clear();
    log.commands.clear();
    ClickOn(green);
    EXPECT_TRUE(log.commands.empty());
    EXPECT_TRUE(changes.changes.empty());
    // The box was turned on earlier, so this second click turns it off.
    ClickOn(loose);
    EXPECT_EQ(loose->GetValue(), 0);
    EXPECT_EQ(log.commands, (std::vector<long> { 805 }));

    // Leaving: a destroyed member is no longer told.
    delete boxTwo;
    EXPECT_EQ(window->CountGroupButtons(), 5);
    // A value set by code excludes the others just as a click does. It also goes round the station
    // after a member was deleted, so a pointer left behind would be used here.
    boxOne->SetValue(1);
    EXPECT_EQ(green->GetValue(), 0);
}

TEST_F(ControlsTest, ARadioGroupPaneKeepsTheControlThatIsOn)
{
    auto* group = new CRadioGroupPane(window, &log, 200, 100, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
    CRadioControl* radios[3];
    for (short n = 0; n < 3; ++n) {
        // The station is 0 because the pane does the excluding itself.
        radios[n] = Radio(5, short(5 + 20 * n), 0, 900 + n, group, group);
        // GetStationID reports the view id of the control that is on, so the ids 10, 11 and 12
        // must be set for the checks below.
        radios[n]->SetID(10 + n);
    }
    Redraw();
    EXPECT_EQ(group->GetStationID(), 0);
    ClickOn(radios[0]);
    ClickOn(radios[2]);
    EXPECT_EQ(radios[0]->GetValue(), 0);
    EXPECT_EQ(group->GetStationID(), 12);
    EXPECT_EQ(log.commands, (std::vector<long> { 900, 902 })) << "the pane passes its controls' commands on";

    changes.changes.clear();
    // Choosing the control that is already on broadcasts nothing.
    group->SetStationID(12);
    EXPECT_TRUE(changes.changes.empty());
    group->SetStationID(11);
    EXPECT_EQ(radios[2]->GetValue(), 0);
    EXPECT_EQ(radios[1]->GetValue(), 1);
    // radios[0] was off already, so setting it to 0 must not clear a station held by another
    // control.
    radios[0]->SetValue(0);
    EXPECT_EQ(group->GetStationID(), 11) << "a value of 0 leaves the station";
    // No control has id 99, so the one that was on is turned off and the station becomes 0.
    group->SetStationID(99);
    EXPECT_EQ(group->GetStationID(), 0);
    EXPECT_EQ(radios[1]->GetValue(), 0);

    radios[2]->SetValue(1);
    EXPECT_EQ(group->GetStationID(), 12);
    // Deleting the control that is on must make the pane forget it, or the pane would keep a
    // dangling pointer.
    delete radios[2];
    EXPECT_EQ(group->GetStationID(), 0);
}

TEST_F(ControlsTest, ControlsStreamBackIdentically)
{
    auto* button = new CButton(80, 20, 20, 20, PStr("Push"), true, pushButProc, window, &log);
    button->SetClickCmd(123456);
    auto* box = CheckBox(20, 60, 3, 77);
    box->SetValue(1);
    auto* group = new CRadioGroupPane(window, &log, 200, 100, 10, 150, sizFIXEDLEFT, sizFIXEDTOP);
    auto* radio = Radio(5, 5, 0, 5, group, group);
    radio->SetValue(1);
    // The second radio control stays off, so the group's stream holds one of either state. The
    // pane is its enclosure and no pointer to it is needed here.
    Radio(5, 25, 0, 6, group, group);
    for (CView* view : std::initializer_list<CView*> { button, box, group }) {
        std::string bytes = StreamBytes(view);
        CView* read = ReadBack<CView>(bytes, window, &log);
        ASSERT_NE(read, nullptr);
        // Writing the copy again and comparing bytes covers all streamed fields at once, without
        // naming them.
        EXPECT_EQ(StreamBytes(read), bytes);
        if (auto* readGroup = dynamic_cast<CRadioGroupPane*>(read)) {
            ASSERT_NE(readGroup->GetStation(), nullptr);
            // The station must be the copy's own child. A pointer to the original's control would
            // not show up in the byte comparison.
            EXPECT_EQ(readGroup->GetStation()->GetEnclosure(), readGroup);
        }
        if (auto* readBox = dynamic_cast<CCheckBox*>(read)) {
            EXPECT_EQ(readBox->GetGroupID(), 3);
            EXPECT_EQ(readBox->GetGroupEnclosure(), window);
        }
        delete read;
    }
}

} // namespace
