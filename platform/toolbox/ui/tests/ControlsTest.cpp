/*
 * Exercises controls and the theme drawing calls in a real document window, mostly by posting
 * mouse events and checking the part codes, values and screen pixels that result. The fixture
 * makes one window at a known place, sets its port as the current one and empties the event queue,
 * so a posted press is the next event a test takes. The Click helper then plays the event loop's
 * role: it takes the press, converts it to local coordinates, finds the control and tracks it.
 * Action procedures leave what they saw in global vectors, which the tests compare with values
 * worked out from the control's geometry. A virtual clock runs throughout, so repeat timing can be
 * checked to the tick.
 */
#include "toolbox/ui/Controls.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The window's content lies at global (100, 100): local point (h, v) is global (h + 100, v + 100).
constexpr short kOrigin = 100;
// One row of an open menu, used to work out where a pop-up's item lies on the screen.
constexpr short kMenuItemHeight = 18;

// Takes the horizontal coordinate first, while Point stores the vertical one first; the swap
// happens here so that the tests can write (h, v).
Point At(int h, int v)
{
    return Point { SInt16(v), SInt16(h) };
}

// For posted mouse events, which are global; calls such as FindControl and TestControl take the
// plain local point from At.
Point Global(int h, int v)
{
    return At(h + kOrigin, v + kOrigin);
}

// Takes left, top, right, bottom, while Rect stores top, left, bottom, right. Box(10, 0, 26, 200)
// is 16 wide and 200 high.
Rect Box(int left, int top, int right, int bottom)
{
    return Rect { SInt16(top), SInt16(left), SInt16(bottom), SInt16(right) };
}

// A length byte followed by the characters, with no terminator. The text must be at most 255
// characters, as the length has one byte and the buffer 255 places after it. The conversion
// returns a pointer into the object itself, so a temporary PString serves for the call it is
// written in but its pointer must not be kept.
struct PString {
    explicit PString(const std::string& text)
    {
        bytes[0] = UInt8(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
    operator ConstStr255Param() const { return bytes; }
    Str255 bytes {};
};

// What the action procedures saw.
std::vector<std::pair<ControlPartCode, SInt32>> gActions;

// Notes the control's value at the moment of the call, which shows whether a live control had
// already moved when its action ran.
void Record(ControlRef control, ControlPartCode part)
{
    gActions.emplace_back(part, GetControl32BitValue(control));
}

// The application's arrow action: one step per call, as a scrolling view does.
void StepBack(ControlRef control, ControlPartCode part)
{
    // Recorded before the step, so the entry holds the value the control had on entry, one more
    // than it has afterwards.
    Record(control, part);
    SetControlValue(control, SInt16(GetControlValue(control) - 1));
}

// Gives every test a fresh 300 by 200 window with no events pending and no actions recorded.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before anything posts or waits for events, so that all of a test's ticks come from
        // the same clock.
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::ResetMenus();
        Rect content = Box(kOrigin, kOrigin, kOrigin + 300, kOrigin + 200);
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window), noErr);
        ShowWindow(window);
        // GlobalToLocal works on the current port; Click relies on this being the window's port.
        SetPortWindowPort(window);
        // Showing the window queues activate and update events. They are taken here, since Click
        // expects the very next event to be its mouse press.
        Drain();
        gActions.clear();
    }

    void TearDown() override
    {
        // The controls go while their window still exists. A test that has already killed them
        // leaves nothing for this call to do.
        KillControls(window);
        toolbox::DisposeAllWindows();
        toolbox::ResetMenus();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // Takes events until none is left. An update event is reported as long as the window's update
    // region has something in it, so merely reading it would bring it back and the loop would not
    // end.
    static void Drain()
    {
        EventRecord event;
        while (WaitNextEvent(everyEvent, &event, 0, nullptr)) {
            if (event.what == updateEvt) {
                // BeginUpdate empties the update region, which is what stops the event from
                // recurring; EndUpdate gives the port its full visible region back.
                BeginUpdate(reinterpret_cast<WindowRef>(event.message));
                EndUpdate(reinterpret_cast<WindowRef>(event.message));
            }
        }
    }

    // Makes a visible control in the fixture's window. The bounds are local, and the defaults suit
    // an on/off control that is off: value 0 in a range of 0 to 1.
    ControlRef Make(const Rect& bounds, SInt16 procID, SInt16 value = 0, SInt16 minimum = 0, SInt16 maximum = 1,
        const std::string& title = "")
    {
        return NewControl(window, &bounds, PString(title), true, value, minimum, maximum, procID, 0);
    }

    // Posts the drag, takes its press as the event loop would and tracks the control found there.
    ControlPartCode Click(const std::vector<Point>& path, ControlActionUPP action, ControlRef* found = nullptr)
    {
        toolbox::PostDrag(path);
        EventRecord event;
        // Only the press is taken here. The moves and the release stay queued for TrackControl,
        // which follows them until the mouse is up.
        EXPECT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
        EXPECT_EQ(event.what, mouseDown);
        Point local = event.where;
        GlobalToLocal(&local);
        ControlRef control = nullptr;
        FindControl(local, window, &control);
        if (found)
            *found = control;
        // Without a control under the press nothing is tracked, and the result is the same no-part
        // code that a release outside gives. A test that must tell the two apart passes found.
        return control ? TrackControl(control, local, action) : ControlPartCode(kControlNoPart);
    }

    WindowRef window = nullptr;
};

// Each case makes one change from the same start, value 5 in 0 to 10, and gives the value and both
// limits expected after it. A limit moved past the value takes the value along; a maximum of -2,
// below the minimum of 0, stops at the minimum and leaves the range 0 to 0.
TEST_F(ControlsTest, ValuesStayWithinTheRange)
{
    ControlRef bar = Make(Box(10, 10, 26, 150), kControlScrollBarProc, 5, 0, 10);
    ASSERT_NE(bar, nullptr);
    struct Case {
        const char* what;
        void (*change)(ControlRef);
        SInt16 value, minimum, maximum;
    } cases[] = {
        { "above the maximum", [](ControlRef c) { SetControlValue(c, 50); }, 10, 0, 10 },
        { "below the minimum", [](ControlRef c) { SetControlValue(c, -3); }, 0, 0, 10 },
        { "maximum below the value", [](ControlRef c) { SetControlMaximum(c, 4); }, 4, 0, 4 },
        { "minimum above the value", [](ControlRef c) { SetControlMinimum(c, 7); }, 7, 7, 10 },
        { "maximum below the minimum", [](ControlRef c) { SetControlMaximum(c, -2); }, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        // The value is set last because it is held to the range in force. After the case that
        // leaves the maximum at 4, setting 5 before the maximum is back at 10 would give 4.
        SetControlMinimum(bar, 0);
        SetControlMaximum(bar, 10);
        SetControlValue(bar, 5);
        c.change(bar);
        EXPECT_EQ(GetControlValue(bar), c.value) << c.what;
        EXPECT_EQ(GetControlMinimum(bar), c.minimum) << c.what;
        EXPECT_EQ(GetControlMaximum(bar), c.maximum) << c.what;
    }
    // The range must grow first, or 70000 would be held to the old maximum of 10.
    SetControl32BitMaximum(bar, 100000);
    SetControl32BitValue(bar, 70000);
    EXPECT_EQ(GetControl32BitValue(bar), 70000);
    EXPECT_EQ(GetControlValue(bar), 32767) << "the 16-bit view saturates";
    SetControlViewSize(bar, 40);
    SetControlReference(bar, 0x12345678);
    EXPECT_EQ(GetControlViewSize(bar), 40);
    EXPECT_EQ(GetControlReference(bar), 0x12345678);
    EXPECT_EQ(GetControlOwner(bar), window);

    // A bevel button's minimum and maximum hold its behaviour and content, not a range.
    ControlRef bevel = Make(Box(50, 10, 90, 40), 41, 0, 0x0100, 0);
    ASSERT_NE(bevel, nullptr);
    // Taken as a range, 0x0100 to 0 would not admit 1. The value has to come back unchanged, and
    // so do the two packed fields.
    SetControlValue(bevel, 1);
    EXPECT_EQ(GetControlValue(bevel), 1);
    EXPECT_EQ(GetControlMinimum(bevel), 0x0100);
    EXPECT_EQ(GetControlMaximum(bevel), 0);
}

TEST_F(ControlsTest, NewControlRefusesUnknownDefinitionsAndNoWindow)
{
    Rect r = Box(0, 0, 10, 10);
    // The first two calls differ from a valid one only in the definition id, the last two only in
    // the window or the bounds, so each null result has a single cause.
    EXPECT_EQ(NewControl(window, &r, PString(""), true, 0, 0, 1, 4000, 0), nullptr);
    EXPECT_EQ(NewControl(window, &r, PString(""), true, 0, 0, 1, 3, 0), nullptr);
    EXPECT_EQ(NewControl(nullptr, &r, PString(""), true, 0, 0, 1, pushButProc, 0), nullptr);
    EXPECT_EQ(NewControl(window, nullptr, PString(""), true, 0, 0, 1, pushButProc, 0), nullptr);
}

// Each path starts on one control and the part is judged by where it ends. The first stays within
// the button's 10 to 90 by 10 to 30; the second ends at (200, 150), outside every control.
TEST_F(ControlsTest, ButtonsReportTheirPartOnlyWhenReleasedInside)
{
    ControlRef button = Make(Box(10, 10, 90, 30), pushButProc, 0, 0, 1, "OK");
    ControlRef check = Make(Box(10, 40, 120, 56), checkBoxProc, 0, 0, 1, "Dark");
    // The variant is added to the definition id; it must not change the part the button reports.
    ControlRef radio = Make(Box(10, 60, 120, 76), radioButProc + useWFont, 0, 0, 1, "One");

    ControlRef found = nullptr;
    EXPECT_EQ(Click({ Global(20, 20), Global(30, 22) }, Record, &found), kControlButtonPart);
    EXPECT_EQ(found, button);
    ASSERT_FALSE(gActions.empty());
    EXPECT_EQ(gActions.front().first, kControlButtonPart);
    EXPECT_EQ(GetControlHilite(button), 0) << "unhilited after the release";

    EXPECT_EQ(Click({ Global(20, 20), Global(200, 150) }, nullptr), kControlNoPart) << "released outside";
    EXPECT_EQ(Click({ Global(15, 48), Global(16, 49) }, nullptr, &found), kControlCheckBoxPart);
    EXPECT_EQ(found, check);
    EXPECT_EQ(GetControlValue(check), 0) << "the application turns the box on, not the tracking";
    EXPECT_EQ(Click({ Global(15, 68), Global(15, 68) }, nullptr, &found), kControlRadioButtonPart);
    EXPECT_EQ(found, radio);
}

TEST_F(ControlsTest, OnlyVisibleActiveControlsAnswerTheMouse)
{
    ControlRef button = Make(Box(10, 10, 90, 30), pushButProc);
    ControlRef found = nullptr;
    EXPECT_EQ(FindControl(At(20, 20), window, &found), kControlButtonPart);
    // found still holds the button from the call before, so the null expected next shows that a
    // miss clears it.
    EXPECT_EQ(FindControl(At(200, 150), window, &found), kControlNoPart);
    EXPECT_EQ(found, nullptr);

    HiliteControl(button, kControlInactivePart);
    EXPECT_EQ(TestControl(button, At(20, 20)), kControlNoPart);
    EXPECT_FALSE(IsControlActive(button));
    // Undoes the inactive hilite before DeactivateControl is tried, so that each way of turning a
    // control off is tested by itself.
    HiliteControl(button, 0);
    DeactivateControl(button);
    EXPECT_EQ(FindControl(At(20, 20), window, &found), kControlNoPart);
    ActivateControl(button);
    HideControl(button);
    EXPECT_FALSE(IsControlVisible(button));
    EXPECT_EQ(FindControl(At(20, 20), window, &found), kControlNoPart);
    ShowControl(button);
    // Moving keeps the size: the 80 by 20 button now covers 100 to 180 by 100 to 120, so its old
    // place is empty and (110, 110) is inside it.
    MoveControl(button, 100, 100);
    EXPECT_EQ(FindControl(At(20, 20), window, &found), kControlNoPart);
    EXPECT_EQ(FindControl(At(110, 110), window, &found), kControlButtonPart);
    // Sizing keeps the top-left at (100, 100), which puts both the right and the bottom edge at
    // 110.
    SizeControl(button, 10, 10);
    Rect bounds;
    GetControlBounds(button, &bounds);
    EXPECT_EQ(bounds.left, 100);
    EXPECT_EQ(bounds.bottom, 110);
    EXPECT_EQ(bounds.right, 110);
}

// A vertical bar 16 wide and 200 high: arrows of 16 at each end, a thumb of 16, 152 pixels of travel.
TEST_F(ControlsTest, ScrollBarPartsFollowTheThumb)
{
    // The range equals the travel, so one unit is one pixel. At value 0 the thumb covers 16 to 32:
    // 5 is in the upper arrow, 20 on the thumb, 40 below it and 195 in the lower arrow, which
    // starts at 184.
    ControlRef bar = Make(Box(10, 0, 26, 200), scrollBarProc, 0, 0, 152);
    struct Case {
        int v;
        ControlPartCode part;
    } cases[] = { { 5, kControlUpButtonPart }, { 20, kControlIndicatorPart }, { 40, kControlPageDownPart },
        { 195, kControlDownButtonPart } };
    for (const Case& c : cases)
        EXPECT_EQ(TestControl(bar, At(15, c.v)), c.part) << c.v;
    // The thumb now covers 92 to 108. The point at 30 lies between the upper arrow and the thumb,
    // and the one at 16 + 76 + 8 = 100 is the thumb's middle.
    SetControlValue(bar, 76);
    EXPECT_EQ(TestControl(bar, At(15, 30)), kControlPageUpPart);
    EXPECT_EQ(TestControl(bar, At(15, 16 + 76 + 8)), kControlIndicatorPart);
    // With maximum and minimum both 0, even the arrow that answered at 5 before has no part.
    SetControlMaximum(bar, 0);
    EXPECT_EQ(TestControl(bar, At(15, 5)), kControlNoPart) << "nothing to scroll: no parts";
}

TEST_F(ControlsTest, LiveScrollBarReportsValuesWhileDragged)
{
    // Travel is 152 pixels for a range of 152: one unit per pixel.
    ControlRef bar = Make(Box(10, 0, 26, 200), kControlScrollBarLiveProc, 0, 0, 152);
    // The press at 20 is on the thumb, and the value follows the distance from there: 30, 60 and
    // 100 give 10, 40 and 80.
    EXPECT_EQ(
        Click({ Global(18, 20), Global(18, 30), Global(18, 60), Global(18, 100) }, Record), kControlIndicatorPart);
    EXPECT_EQ(GetControlValue(bar), 80);
    std::vector<SInt32> seen;
    // The action may run more than once while the thumb rests, so runs of equal values are folded
    // into one. The first value left has to be 10, so a call that still saw the starting 0 would
    // fail the test.
    for (auto& [part, value] : gActions) {
        EXPECT_EQ(part, kControlIndicatorPart);
        if (seen.empty() || seen.back() != value)
            seen.push_back(value);
    }
    EXPECT_EQ(seen, (std::vector<SInt32> { 10, 40, 80 }));

    // Dragged far past the end, the value stops at the maximum.
    gActions.clear();
    // At value 80 the thumb covers 96 to 112, so the press at 100 catches it. The 300 pixels of
    // movement would lead to 380, far above the maximum.
    Click({ Global(18, 100), Global(18, 400) }, Record);
    EXPECT_EQ(GetControlValue(bar), 152);
}

TEST_F(ControlsTest, PlainScrollBarTakesTheValueOnRelease)
{
    ControlRef bar = Make(Box(10, 0, 26, 200), scrollBarProc, 0, 0, 152);
    // Released 50 pixels below the press, hence the value 50. The stop at 60 on the way must leave
    // no trace, either in the value or in the recorded actions.
    EXPECT_EQ(Click({ Global(18, 20), Global(18, 60), Global(18, 70) }, Record), kControlIndicatorPart);
    EXPECT_TRUE(gActions.empty()) << "no live feedback";
    EXPECT_EQ(GetControlValue(bar), 50);
}

// Steps back at each call, noting the tick, and lets go of the mouse at the fourth call.
std::vector<UInt32> gStepTicks;

// Serves as the action and as the user's hand at once: TrackControl keeps calling it while the
// button is down, so the release that ends the tracking has to come from inside one of these
// calls.
void StepBackFourTimes(ControlRef control, ControlPartCode part)
{
    StepBack(control, part);
    gStepTicks.push_back(TickCount());
    // Tested for equality, so the release is posted only once. The point is on the upper arrow,
    // which makes the tracking end with that arrow's part.
    if (gStepTicks.size() == 4)
        toolbox::PostMouseUp(Global(18, 5));
}

TEST_F(ControlsTest, ArrowActionStepsOnceAClickAndRepeatsAsAHeldKey)
{
    ControlRef bar = Make(Box(10, 0, 26, 200), kControlScrollBarLiveProc, 20, 0, 152);
    // All three points lie in the upper arrow, 0 to 16. One step takes the value from 20 to 19.
    EXPECT_EQ(Click({ Global(18, 5), Global(18, 6), Global(18, 7) }, StepBack), kControlUpButtonPart);
    EXPECT_EQ(gActions.size(), 1u) << "a click, however the mouse moves on the arrow";
    EXPECT_EQ(GetControlValue(bar), 19);

    // Held: the first repeat after the key-repeat threshold, the next ones at the key-repeat rate.
    gActions.clear();
    gStepTicks.clear();
    // Only a press is posted. Click would queue a release with it and end the tracking before any
    // repeat.
    toolbox::PostMouseDown(Global(18, 5));
    EventRecord press;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &press, 0, nullptr));
    Point local = press.where;
    GlobalToLocal(&local);
    EXPECT_EQ(TrackControl(bar, local, StepBackFourTimes), kControlUpButtonPart);
    ASSERT_EQ(gStepTicks.size(), 4u);
    // Four calls give three gaps. The first is the longer wait before repeating starts, the others
    // the steady rate; exact equality is possible because the clock is virtual.
    EXPECT_EQ(gStepTicks[1] - gStepTicks[0], UInt32(LMGetKeyThresh()));
    EXPECT_EQ(gStepTicks[2] - gStepTicks[1], UInt32(LMGetKeyRepThresh()));
    EXPECT_EQ(gStepTicks[3] - gStepTicks[2], UInt32(LMGetKeyRepThresh()));
    for (auto& [part, value] : gActions)
        EXPECT_EQ(part, kControlUpButtonPart);
    // Four steps from 19.
    EXPECT_EQ(GetControlValue(bar), 15);

    // Leaving the arrow stops the action and ends with no part.
    gActions.clear();
    // The arrow acts at the press, before the mouse leaves it, so one action is recorded although
    // the click as a whole ends with no part.
    EXPECT_EQ(Click({ Global(18, 5), Global(100, 150), Global(100, 151) }, StepBack), kControlNoPart);
    EXPECT_EQ(gActions.size(), 1u);
}

TEST_F(ControlsTest, SliderAndLittleArrows)
{
    // A horizontal live slider 116 wide: a thumb as tall as the slider (16), 100 pixels of travel.
    ControlRef slider = Make(Box(10, 10, 126, 26), kControlSliderProc + kControlSliderLiveFeedback, 0, 0, 200);
    // The thumb starts at 10 to 26 and is caught at 15. Moving 50 of the 100 pixels of travel
    // covers half of the range of 200, so the value is 100.
    EXPECT_EQ(Click({ Global(15, 18), Global(40, 18), Global(65, 18) }, Record), kControlIndicatorPart);
    EXPECT_EQ(GetControlValue(slider), 100);
    EXPECT_FALSE(gActions.empty());

    ControlRef arrows = Make(Box(200, 10, 213, 32), kControlLittleArrowsProc, 5, 0, 10);
    // The arrows share a box from 10 to 32, one above the other: 12 falls in the upper one and 30
    // in the lower.
    EXPECT_EQ(TestControl(arrows, At(205, 12)), kControlUpButtonPart);
    EXPECT_EQ(TestControl(arrows, At(205, 30)), kControlDownButtonPart);
}

// For a pop-up button the minimum passed at creation is the menu's ID, here 200. Once made, the
// control reports item numbers instead: 1 to 3 for the three items, with the first chosen although
// the value passed was 0.
TEST_F(ControlsTest, PopUpButtonReturnsTheChosenItem)
{
    MenuRef menu = NewMenu(200, PString(""));
    AppendMenu(menu, PString("Red;Green;Blue"));
    // The menu has to be in the menu list before the control is made, because the control is given
    // only its ID and must find the menu by it.
    InsertMenu(menu, hierMenu);
    ControlRef popup = Make(Box(10, 10, 150, 30), kControlPopupButtonProc, 0, 200, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetControlValue(popup), 1);
    EXPECT_EQ(GetControlMinimum(popup), 1);
    EXPECT_EQ(GetControlMaximum(popup), 3);
    EXPECT_EQ(GetControlPopupMenuHandle(popup), menu);

    // Item 1 pops up over the button's top: item 3 lies two rows lower.
    Point third = Global(40, 10 + 1 + 2 * kMenuItemHeight + kMenuItemHeight / 2);
    // The release is at 10 + 1 + 36 + 9 = 56. With the rows starting at 11 and 18 high, that is
    // the middle of the third row.
    EXPECT_EQ(Click({ Global(40, 20), third }, nullptr), kControlMenuPart);
    EXPECT_EQ(GetControlValue(popup), 3);
    EXPECT_EQ(Click({ Global(40, 20), Global(280, 190) }, nullptr), kControlNoPart) << "released off the menu";
    EXPECT_EQ(GetControlValue(popup), 3);

    MenuRef data = nullptr;
    Size size = 0;
    EXPECT_EQ(GetControlData(popup, 0, kControlPopupButtonMenuHandleTag, sizeof data, &data, &size), noErr);
    EXPECT_EQ(data, menu);
    EXPECT_EQ(size, Size(sizeof data));
    // The control refers to the menu, so it goes first; then the menu leaves the menu list, and
    // only then is it disposed of.
    KillControls(window);
    DeleteMenu(200);
    DisposeMenu(menu);
}

TEST_F(ControlsTest, ControlDataByTag)
{
    ControlRef text = Make(Box(10, 10, 150, 30), kControlStaticTextProc);
    ControlRef button = Make(Box(10, 40, 90, 60), pushButProc, 0, 0, 1, "Go");
    const char hello[] = "Hello";
    // The size is 5, the letters alone: the terminating zero of the array is not part of the text.
    EXPECT_EQ(SetControlData(text, 0, kControlStaticTextTextTag, 5, hello), noErr);
    Size size = 0;
    EXPECT_EQ(GetControlDataSize(text, 0, kControlStaticTextTextTag, &size), noErr);
    EXPECT_EQ(size, 5);
    char buffer[3] {};
    // The buffer takes 3 of the 5 bytes and gets no terminator, so the string below is built with
    // an explicit length. The size returned is still the full 5, which is how a caller can tell
    // that the text was cut.
    EXPECT_EQ(GetControlData(text, 0, kControlStaticTextTextTag, sizeof buffer, buffer, &size), noErr);
    EXPECT_EQ(std::string(buffer, 3), "Hel") << "cut to the buffer";
    EXPECT_EQ(size, 5);

    MenuRef menu = nullptr;
    // A tag that a pop-up button answers is refused by a push button: support depends on the kind
    // of control as well as on the tag.
    EXPECT_EQ(
        GetControlData(button, 0, kControlPopupButtonMenuHandleTag, sizeof menu, &menu, &size), errDataNotSupported);
    EXPECT_EQ(GetControlData(button, 0, 'zzzz', 0, nullptr, &size), errDataNotSupported);
    Boolean on = true;
    ControlRef progress = Make(Box(10, 70, 150, 80), kControlProgressBarProc, 0, 0, 100);
    // The tag's value is a one-byte Boolean, so a size of 4 is refused outright, not cut down to
    // fit.
    EXPECT_EQ(SetControlData(progress, 0, kControlProgressBarIndeterminateTag, 4, &on), errDataSizeMismatch);
    EXPECT_EQ(SetControlData(progress, 0, kControlProgressBarIndeterminateTag, sizeof on, &on), noErr);
    EXPECT_EQ(SetControlData(nullptr, 0, kControlStaticTextTextTag, 1, hello), errUnknownControl);

    SetControlTitle(button, PString("Stop"));
    Str255 title;
    GetControlTitle(button, title);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "Stop");
}

TEST_F(ControlsTest, EmbeddedControlsFollowTheirContainer)
{
    ControlRef root = nullptr;
    // A new window has no root control. Once the three controls below are made there is one,
    // though nothing here has called CreateRootControl, and a second is then refused.
    ASSERT_EQ(GetRootControl(window, &root), errNoRootControl);
    ControlRef group = Make(Box(10, 10, 200, 150), kControlGroupBoxTextTitleProc, 0, 0, 0, "Options");
    ControlRef inner = Make(Box(20, 30, 120, 46), checkBoxProc, 0, 0, 1, "On");
    ControlRef button = Make(Box(220, 10, 280, 30), pushButProc);
    ASSERT_EQ(GetRootControl(window, &root), noErr);
    ControlRef second = nullptr;
    EXPECT_EQ(CreateRootControl(window, &second), errRootAlreadyExists);

    EXPECT_EQ(EmbedControl(inner, group), noErr);
    // The group already holds the check box, so putting it into the check box would close a loop.
    EXPECT_EQ(EmbedControl(group, inner), errCantEmbedIntoSelf);
    EXPECT_EQ(EmbedControl(inner, button), errControlIsNotEmbedder);
    ControlRef parent = nullptr;
    EXPECT_EQ(GetSuperControl(inner, &parent), noErr);
    EXPECT_EQ(parent, group);
    ControlRef found = nullptr;
    // The point lies in both the group and the check box; the innermost control has to win.
    EXPECT_EQ(FindControl(At(25, 38), window, &found), kControlCheckBoxPart);
    EXPECT_EQ(found, inner) << "the embedded control, not its container";

    HideControl(group);
    // The check box was never hidden itself: it reports its container's state along with its own,
    // which is why showing the group alone brings it back. Activation works the same way.
    EXPECT_FALSE(IsControlVisible(inner));
    ShowControl(group);
    EXPECT_TRUE(IsControlVisible(inner));
    DeactivateControl(group);
    EXPECT_FALSE(IsControlActive(inner));
    ActivateControl(group);

    UInt16 count = 0;
    DisposeControl(group);
    // The root held the group and the push button directly; the check box counted under the group.
    // Only the push button is left.
    CountSubControls(root, &count);
    EXPECT_EQ(count, 1) << "the group went with what it held";
}

TEST_F(ControlsTest, EmbeddingInAnotherWindowMovesTheControlThere)
{
    ControlRef group = Make(Box(10, 10, 200, 150), kControlGroupBoxTextTitleProc, 0, 0, 0, "Options");
    ControlRef inner = Make(Box(20, 30, 120, 46), checkBoxProc, 0, 0, 1, "On");
    ASSERT_EQ(EmbedControl(inner, group), noErr);
    WindowRef other = nullptr;
    Rect content = Box(400, 100, 700, 300);
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &other), noErr);
    ControlRef otherRoot = nullptr;
    // No control has been made in this window yet, so its root is made explicitly to have
    // something to embed into.
    ASSERT_EQ(CreateRootControl(other, &otherRoot), noErr);
    EXPECT_EQ(EmbedControl(group, otherRoot), noErr);
    EXPECT_EQ(GetControlOwner(group), other);
    EXPECT_EQ(GetControlOwner(inner), other) << "with what it embeds";
    ControlRef root = nullptr;
    GetRootControl(window, &root);
    // Starts at 9 so that the 0 expected below must have been written by the call.
    UInt16 count = 9;
    CountSubControls(root, &count);
    EXPECT_EQ(count, 0);
    // TearDown kills only the controls of the fixture's own window, so the ones moved here are
    // removed by the test.
    KillControls(other);
}

TEST_F(ControlsTest, CheckMarkAndProgressAreDrawn)
{
    // The box covers 10 to 22 both ways, so its centre is local (16, 16); ScreenPixel takes global
    // coordinates, hence the added origin.
    ControlRef check = Make(Box(10, 10, 120, 22), checkBoxProc);
    // The box is 12 pixels square at the control's left; its centre is marked when the box is on.
    UInt32 off = toolbox::ScreenPixel(kOrigin + 16, kOrigin + 16);
    SetControlValue(check, 1);
    UInt32 on = toolbox::ScreenPixel(kOrigin + 16, kOrigin + 16);
    EXPECT_NE(off, on);
    SetControlValue(check, 0);
    EXPECT_EQ(toolbox::ScreenPixel(kOrigin + 16, kOrigin + 16), off);

    ControlRef progress = Make(Box(10, 40, 110, 50), kControlProgressBarProc, 0, 0, 100);
    // Half of the 100-pixel bar is done, up to local 60. The probe at 30 is in the filled half and
    // the one at 90 in the rest.
    SetControlValue(progress, 50);
    EXPECT_EQ(toolbox::ScreenPixel(kOrigin + 30, kOrigin + 45), 0u) << "the done half is filled";
    EXPECT_NE(toolbox::ScreenPixel(kOrigin + 90, kOrigin + 45), 0u);
    HideControl(progress);
    EXPECT_NE(toolbox::ScreenPixel(kOrigin + 30, kOrigin + 45), 0u) << "erased when hidden";
}

// 'CNTL': bounds, value, visible, fill, maximum, minimum, procID, reference, title; big-endian.
Handle ControlTemplate(const Rect& bounds, int value, bool visible, int maximum, int minimum, int procID,
    SInt32 reference, const std::string& title)
{
    std::string bytes;
    // Writes the high byte first whatever the machine's own order, and keeps only the low 16 bits.
    auto word = [&](int v) {
        bytes.push_back(char((v >> 8) & 0xFF));
        bytes.push_back(char(v & 0xFF));
    };
    for (int v : { int(bounds.top), int(bounds.left), int(bounds.bottom), int(bounds.right), value })
        word(v);
    bytes.push_back(char(visible));
    bytes.push_back(0);
    // The reference goes out as two words, high half first: 0x01020304 becomes 0x0102 and 0x0304.
    for (int v : { maximum, minimum, procID, int(reference >> 16), int(reference & 0xFFFF) })
        word(v);
    // The fixed fields take 22 bytes: five words, two single bytes, five words. The title's length
    // byte is therefore at offset 22 and its text starts at 23.
    bytes.push_back(char(title.size()));
    bytes += title;
    // The caller gets the handle and has to pass it on or dispose of it; the tests hand it to
    // AddResource, after which it belongs to the resource file.
    Handle handle = NewHandle(Size(bytes.size()));
    std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

// Samples one pixel of each control's frame. A control can be off through its hilite or through
// DeactivateControl; each is applied and undone in turn, and the frame has to return to black in
// between.
TEST_F(ControlsTest, InactiveAndDeactivatedControlsAreDrawnDimmed)
{
    constexpr UInt32 kBlackPixel = 0x000000;
    constexpr UInt32 kDimmedPixel = 0x888888;
    MenuRef menu = NewMenu(201, PString(""));
    AppendMenu(menu, PString("Red;Green"));
    InsertMenu(menu, hierMenu);
    struct Case {
        const char* what;
        SInt16 procID;
        short maximum;
        Point framePixel; // local: a pixel of the control's frame
    };
    const Case cases[] = {
        { "push button", pushButProc, 1, At(60, 10) },
        { "check box", checkBoxProc, 1, At(10, 14) },
        { "pop-up button", kControlPopupButtonProc, 0, At(60, 10) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A pop-up button needs the menu's ID in the minimum, while the others take an ordinary 0.
        SInt16 minimum = c.procID == kControlPopupButtonProc ? 201 : 0;
        ControlRef control = Make(Box(10, 10, 150, 30), c.procID, 0, minimum, c.maximum, "Keep");
        ASSERT_NE(control, nullptr);
        auto pixel
            = [&] { return toolbox::ScreenPixel(SInt16(kOrigin + c.framePixel.h), SInt16(kOrigin + c.framePixel.v)); };
        EXPECT_EQ(pixel(), kBlackPixel);
        HiliteControl(control, kControlInactivePart);
        EXPECT_EQ(pixel(), kDimmedPixel) << "hilited inactive";
        HiliteControl(control, kControlNoPart);
        EXPECT_EQ(pixel(), kBlackPixel);
        DeactivateControl(control);
        EXPECT_EQ(pixel(), kDimmedPixel) << "deactivated";
        ActivateControl(control);
        EXPECT_EQ(pixel(), kBlackPixel);
        // Every case uses the same rectangle, so the control must be gone before the next one is
        // drawn there. It also means that no pop-up still refers to the menu when that is disposed
        // of below.
        DisposeControl(control);
    }
    DeleteMenu(201);
    DisposeMenu(menu);
}

TEST_F(ControlsTest, GetNewControlReadsItsTemplate)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("cntl");
    FSRef folderRef;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &folderRef, nullptr), noErr);
    const UniChar name[] = { 'c', '.', 'r', 's', 'r', 'c' };
    FSRef fileRef;
    ASSERT_EQ(FSCreateResourceFile(&folderRef, 6, name, kFSCatInfoNone, nullptr, 0, nullptr, &fileRef, nullptr), noErr);
    ResFileRefNum refNum = kResFileNotOpened;
    // Opening the file makes it the current resource file: AddResource adds to it and
    // GetNewControl finds the templates in it.
    ASSERT_EQ(FSOpenResourceFile(&fileRef, 0, nullptr, fsRdWrPerm, &refNum), noErr);
    AddResource(
        ControlTemplate(Box(10, 20, 90, 40), 1, true, 1, 0, checkBoxProc, 0x01020304, "Grid"), 'CNTL', 128, nullptr);
    Handle truncated = ControlTemplate(Box(10, 20, 90, 40), 0, true, 1, 0, pushButProc, 0, "Long title");
    // The whole template is 22 + 1 + 10 = 33 bytes. Cut to 24, it keeps a length byte of 10 but
    // only one letter of the title.
    SetHandleSize(truncated, 24);
    AddResource(truncated, 'CNTL', 129, nullptr);
    // Well formed apart from its definition id, so the failure can only come from NewControl's own
    // refusal.
    AddResource(ControlTemplate(Box(10, 20, 90, 40), 0, true, 1, 0, 999, 0, "x"), 'CNTL', 130, nullptr);

    ControlRef control = GetNewControl(128, window);
    ASSERT_NE(control, nullptr);
    Rect bounds;
    GetControlBounds(control, &bounds);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.right, 90);
    EXPECT_EQ(bounds.bottom, 40);
    EXPECT_EQ(GetControlValue(control), 1);
    EXPECT_EQ(GetControlReference(control), 0x01020304);
    EXPECT_TRUE(IsControlVisible(control));
    EXPECT_EQ(TestControl(control, At(15, 30)), kControlCheckBoxPart);
    Str255 title;
    GetControlTitle(control, title);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "Grid");

    EXPECT_EQ(GetNewControl(129, window), nullptr) << "a title running past the end";
    EXPECT_EQ(GetNewControl(130, window), nullptr) << "an unknown definition";
    EXPECT_EQ(GetNewControl(131, window), nullptr) << "missing";
    // Closing the file releases the template handles it owns. The control made from the first
    // template stays until TearDown.
    CloseResFile(refNum);
}

// ---- Appearance --------------------------------------------------------------------------------------

std::string Utf8(CFStringRef text)
{
    return toolbox::CFStringGetUtf8(text);
}

// The slider menu's track: 133 pixels high, right-to-left (the maximum at the top), 100 pixels of travel.
TEST_F(ControlsTest, TrackLiveValueFollowsTheThumb)
{
    // 200 units over 100 pixels make two units a pixel, counted down from the maximum: offset 1
    // gives 198 and offset 50 gives 100. Offsets beyond either end, 150 and -5, stop at 0 and 200.
    ThemeTrackDrawInfo info {};
    info.kind = kThemeMediumSlider;
    info.bounds = Box(0, 0, 35, 133);
    info.min = 0;
    info.max = 200;
    info.attributes = kThemeTrackShowThumb | kThemeTrackRightToLeft;
    struct Case {
        SInt32 offset, value;
    } cases[] = { { 0, 200 }, { 50, 100 }, { 100, 0 }, { 150, 0 }, { -5, 200 }, { 1, 198 } };
    for (const Case& c : cases) {
        SInt32 value = -1;
        EXPECT_EQ(GetThemeTrackLiveValue(&info, c.offset, &value), noErr);
        EXPECT_EQ(value, c.value) << c.offset;
    }
    info.attributes = kThemeTrackShowThumb | kThemeTrackHorizontal;
    info.bounds = Box(0, 0, 133, 20);
    SInt32 value = -1;
    // Without the right-to-left attribute the same scale counts up from the minimum: 25 pixels
    // give 50.
    GetThemeTrackLiveValue(&info, 25, &value);
    EXPECT_EQ(value, 50) << "left to right";
    // Both limits are now 0. The result has to be the minimum, and drawing such a track must
    // succeed too.
    info.max = info.min;
    GetThemeTrackLiveValue(&info, 25, &value);
    EXPECT_EQ(value, 0) << "an empty range";
    EXPECT_EQ(GetThemeTrackLiveValue(nullptr, 0, &value), paramErr);
    EXPECT_EQ(DrawThemeTrack(&info, nullptr, nullptr, 0), noErr);
}

TEST_F(ControlsTest, ThemeMetricsColoursAndIdentifier)
{
    SInt32 metric = 0;
    EXPECT_EQ(GetThemeMetric(kThemeMetricFocusRectOutset, &metric), noErr);
    EXPECT_EQ(metric, 4);
    EXPECT_EQ(GetThemeMetric(kThemeMetricScrollBarWidth, &metric), noErr);
    EXPECT_EQ(metric, 16);
    EXPECT_EQ(GetThemeMetric(5000, &metric), paramErr);

    RGBColor color {};
    EXPECT_EQ(GetThemeBrushAsColor(kThemeBrushDocumentWindowBackground, 32, true, &color), noErr);
    EXPECT_EQ(color.red, 0xFFFF);
    // Brush 0 and brush 500 lie outside the accepted numbers on either side; text colours refuse 0
    // with an error code of their own.
    EXPECT_EQ(SetThemeBackground(0, 32, true), appearanceBadBrushIndexErr);
    EXPECT_EQ(SetThemeBackground(500, 32, true), appearanceBadBrushIndexErr);
    EXPECT_EQ(SetThemeTextColor(0, 32, true), appearanceBadTextColorIndexErr);
    EXPECT_EQ(SetThemePen(45, 32, true), noErr);
    EXPECT_EQ(SetThemeWindowBackground(window, kThemeBrushUtilityWindowBackgroundActive, false), noErr);
    EXPECT_EQ(SetThemeWindowBackground(nullptr, 15, false), errInvalidWindowRef);

    CFStringRef identifier = nullptr;
    ASSERT_EQ(CopyThemeIdentifier(&identifier), noErr);
    EXPECT_FALSE(Utf8(identifier).empty());
    // A Copy function hands its result to the caller, who has to release it.
    CFRelease(identifier);
    Rect r = Box(10, 10, 17, 17);
    // 7 is not one of the arrow directions, so the call fails and draws nothing that the pixel
    // check below could mistake for the arrow.
    EXPECT_EQ(DrawThemePopupArrow(&r, 7, kThemeArrow7pt, kThemeStateActive, nullptr, 0), paramErr);
    EXPECT_EQ(DrawThemePopupArrow(&r, kThemeArrowDown, kThemeArrow7pt, kThemeStateActive, nullptr, 0), noErr);
    EXPECT_EQ(toolbox::ScreenPixel(kOrigin + 10, kOrigin + 10), 0u) << "the arrow's top row spans the box";
}

TEST_F(ControlsTest, ThemeTextIsMeasuredWrappedAndTruncated)
{
    CFStringRef text = CFStringCreateWithCString(nullptr, "alpha beta gamma delta", kCFStringEncodingMacRoman);
    Point one { 0, 0 };
    // Starts at 1 so that the check for a baseline of 0 or less shows that it was written.
    SInt16 baseline = 1;
    ASSERT_EQ(GetThemeTextDimensions(text, kThemeSystemFont, kThemeStateActive, false, &one, &baseline), noErr);
    EXPECT_GT(one.h, 0);
    EXPECT_LE(baseline, 0);
    // With wrapping on, the width in the point is the limit to wrap at, and both fields come back
    // as the measured size. Half the one-line width forces at least one break.
    Point wrapped { 0, SInt16(one.h / 2) };
    GetThemeTextDimensions(text, kThemeSystemFont, kThemeStateActive, true, &wrapped, &baseline);
    EXPECT_LE(wrapped.h, one.h / 2);
    EXPECT_GE(wrapped.v, 2 * one.v) << "at least two lines";
    Rect box = Box(0, 0, 200, 100);
    EXPECT_EQ(DrawThemeTextBox(text, kThemeSystemFont, kThemeStateActive, true, &box, 0, nullptr), noErr);

    struct Case {
        TruncCode where;
        const char* starts;
        const char* ends;
    } cases[] = { { truncEnd, "alpha", "\u2026" }, { truncMiddle, "alpha", "delta" } };
    for (const Case& c : cases) {
        // A fresh copy of the full text for each case, since truncation changes the string in
        // place. A maximum length of 0 means no limit.
        CFMutableStringRef shortened = CFStringCreateMutableCopy(nullptr, 0, text);
        Boolean truncated = false;
        // Two thirds of the measured width is less than the text needs, so it has to be cut
        // whatever the font's exact metrics are.
        ASSERT_EQ(TruncateThemeText(
                      shortened, kThemeSystemFont, kThemeStateActive, SInt16(one.h * 2 / 3), c.where, &truncated),
            noErr);
        EXPECT_TRUE(truncated);
        std::string result = Utf8(shortened);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(result.rfind(c.starts, 0), 0u) << result;
        EXPECT_NE(result.find("\u2026"), std::string::npos) << result;
        // The length is tested first because the subtraction is unsigned and would wrap round for
        // a result shorter than the ending.
        EXPECT_TRUE(result.size() >= std::strlen(c.ends)
            && result.compare(result.size() - std::strlen(c.ends), std::string::npos, c.ends) == 0)
            << result;
        Point size { 0, 0 };
        // Measures the shortened text again, ellipsis included, against the width that was asked
        // for. The baseline is optional.
        GetThemeTextDimensions(shortened, kThemeSystemFont, kThemeStateActive, false, &size, nullptr);
        EXPECT_LE(size.h, one.h * 2 / 3);
        CFRelease(shortened);
    }
    CFMutableStringRef fits = CFStringCreateMutableCopy(nullptr, 0, text);
    // Starts as true so that the false expected below must come from the call; 2000 pixels are
    // more than this text needs.
    Boolean truncated = true;
    TruncateThemeText(fits, kThemeSystemFont, kThemeStateActive, 2000, truncEnd, &truncated);
    EXPECT_FALSE(truncated);
    EXPECT_EQ(Utf8(fits), "alpha beta gamma delta");
    CFRelease(fits);
    CFRelease(text);
}

} // namespace
