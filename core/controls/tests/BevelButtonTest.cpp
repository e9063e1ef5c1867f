/*
 * Puts bevel buttons in the fixture's window and checks the link between the object and its
 * Control Manager control. Settings written through the setters are read back, a control is made
 * anew under a living object, a click is turned into a command, and a button is built by class
 * name from template bytes. Four of the tests get their button from Make; the last goes through
 * NewByName and IViewTemp instead.
 */
#include "TableFixture.h"
#include "controls/CBevelButton.h"
#include "foundation/CException.h"

#include <gtest/gtest.h>

namespace {

enum : short { kToggles = 0x0100, kIconContent = 2 };

class BevelButtonTest : public tabletest::TableFixture {
protected:
    CBevelButton* Make(short behaviour = 0) { return new CBevelButton(behaviour, window, window, 60, 40, 20, 20); }
};

TEST_F(BevelButtonTest, SettingsRoundTripThroughTheControl)
{
    CBevelButton* button = Make();
    button->SetTransform(1);
    button->SetTextAlignment(-2);
    button->SetTextOffset(4);
    button->SetGraphicAlignment(5);
    // Point lists v before h, so this is 3 down and 7 to the left, as the two checks on offset.v
    // and offset.h expect.
    button->SetGraphicOffset(Point { 3, -7 });
    button->SetTextPlacement(2);
    button->SetCenterPopupGlyph(true);
    ControlButtonContentInfo content {};
    content.contentType = kControlContentCIconRes;
    content.u.resID = 128;
    button->SetContentInfo(content);

    EXPECT_EQ(button->GetTransform(), 1);
    EXPECT_EQ(button->GetTextAlignment(), -2);
    EXPECT_EQ(button->GetTextOffset(), 4);
    EXPECT_EQ(button->GetGraphicAlignment(), 5);
    Point offset {};
    button->GetGraphicOffset(offset);
    EXPECT_EQ(offset.v, 3);
    EXPECT_EQ(offset.h, -7);
    EXPECT_EQ(button->GetTextPlacement(), 2);
    EXPECT_TRUE(button->GetCenterPopupGlyph());
    ControlButtonContentInfo read {};
    button->GetContentInfo(read);
    EXPECT_EQ(read.contentType, kControlContentCIconRes);
    EXPECT_EQ(read.u.resID, 128);

    button->SetCurrentMenuItem(3);
    EXPECT_EQ(button->GetCurrentMenuItem(), 3);
}

TEST_F(BevelButtonTest, RemadeControlKeepsItsValueAndBehaviour)
{
    // The behaviour word is 0x0100 | 2 = 0x0102, and the control carries it as its minimum value.
    CBevelButton* button = Make(kToggles | kIconContent);
    EXPECT_EQ(button->GetMinValue(), kToggles | kIconContent);
    button->SetValue(1);
    // A second MakeControl replaces the control under the same object. Value and minimum have to
    // be carried over, and the new control must lead back to this button, or FromMacControl would
    // find the wrong object.
    button->MakeControl();
    EXPECT_NE(button->GetMacControl(), nullptr);
    EXPECT_EQ(button->GetValue(), 1);
    EXPECT_EQ(button->GetMinValue(), kToggles | kIconContent);
    EXPECT_EQ(CControl::FromMacControl(button->GetMacControl()), button);
}

TEST_F(BevelButtonTest, MenuValueOfAControlThatIsNotABevelButtonFails)
{
    CBevelButton* button = Make();
    // A null control and a real control of another kind fail with different codes:
    // errUnknownControl here, errDataNotSupported for the push button below.
    EXPECT_EQ(SetBevelButtonMenuValue(nullptr, 1), errUnknownControl);
    Rect box { 0, 0, 20, 60 };
    ControlRef push = NewControl(window->GetMacWindow(), &box, nullptr, false, 0, 0, 1, kControlPushButtonProc, 0);
    SInt16 value = 0;
    EXPECT_EQ(GetBevelButtonMenuValue(push, &value), errDataNotSupported);
    // This control was made directly with NewControl, with no pane around it, so the test disposes
    // of it itself.
    DisposeControl(push);
    EXPECT_EQ(button->GetCurrentMenuItem(), 0) << "nothing chosen yet";
}

TEST_F(BevelButtonTest, ClickSendsTheControlCommand)
{
    CBevelButton* button = Make();
    button->SetControlCmd(1234);
    Redraw();
    // The button covers 20 to 80 across and 20 to 60 down, so (40, 30) falls inside it.
    Click(40, 30);
    EXPECT_EQ(director->commands, std::vector<long> { 1234 });
}

TEST_F(BevelButtonTest, MadeByNameFromAPaneTemplate)
{
    _TCLForceReferenceCBevelButton();
    auto* button = static_cast<CBevelButton*>(TCL_CClassInfo::NewByName("CBevelButton"));
    ASSERT_NE(button, nullptr);
    // The pane template: visible, active, wants clicks, 80 × 24 at (30, 50).
    std::vector<char> bytes(22, 0);
    // Writes a big-endian 16-bit value at a byte offset: 80 becomes 00 50 at bytes 6 and 7. Bytes
    // not written stay zero.
    auto word = [&bytes](size_t at, short value) {
        bytes[at] = char(value >> 8);
        bytes[at + 1] = char(value);
    };
    word(0, 1);
    word(4, 1);
    word(6, 80);
    word(8, 24);
    word(10, 30);
    word(12, 50);
    word(14, sizFIXEDSTICKY);
    word(16, sizFIXEDSTICKY);
    button->IViewTemp(window, window, bytes.data());
    ASSERT_NE(button->GetMacControl(), nullptr);
    Rect bounds;
    GetControlBounds(button->GetMacControl(), &bounds);
    EXPECT_EQ(bounds.left, 30);
    // The left edge 30 plus the width 80 from the template.
    EXPECT_EQ(bounds.right, 110);
    EXPECT_EQ(button->GetMinValue(), 0);
}

} // namespace
