// The tool bar pane in a window on the headless desktop: posted clicks become commands and change broadcasts,
// keys select through key equivalents, buttons go in at run time, a control-click drags a button out; and the
// floating tool bar under the menu bar.

#include "ToolBarFixture.h"
#include "app/PreferencePanelItems.h"
#include "app/PreferencePanels.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "controls/CToolBarPane.h"
#include "controls/CToolbar.h"
#include "foundation/CException.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Drag.h"
#include "views/CView.h"
#include "views/CWindow.h"

#include <utility>
#include <vector>

namespace {

using namespace toolbartest;

// Gives the signed 32-bit reading of the bits, whatever the width of long. 0x8002000C becomes
// -2147352564; converted straight to a 64-bit long it would stay positive and not equal the code
// the pane reports.
constexpr long Code(UInt32 bits)
{
    return long(SInt32(bits));
}

// Notes what its provider broadcasts; for 'mupq' the menu ID of the request.
class Listener : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        // Only a menu request passes a real pointer, and its menu ID is read during the call. The
        // other reasons carry a number in the pointer itself, which must not be dereferenced.
        long value = reason == kToolMenuRequest ? static_cast<ToolMenuRequest*>(info)->menuID
                                                : long(reinterpret_cast<intptr_t>(info));
        heard.emplace_back(reason, value);
    }
    std::vector<std::pair<long, long>> heard;
};

// Puts a pane made from the kTools resource at 10 across and 20 down in the director's window,
// with a listener depending on it. Commands can then be checked in the director and broadcasts in
// the listener. Button bounds are relative to the pane, hence the 10 and 20 added wherever a
// window point is worked out.
class ToolBarPaneTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        pane = new CToolBarPane(window, director, kTools);
        pane->Place(10, 20, false);
        listener.DependUpon(pane);
        // The click count is a global, and a test that expects exact counts needs it to start from
        // zero.
        gClicks = 0;
    }
    void TearDown() override
    {
        // Done while the pane still exists: the base TearDown takes the application down, and the
        // pane pointer must not be used after that.
        listener.CancelDependency(pane);
        WindowFixture::TearDown();
    }

    // The window point inside the n-th button.
    Point InWindow(short n)
    {
        // Buttons are numbered from 1, and the point is 5 pixels in from the button's top left
        // corner.
        const Rect& r = (**GetButton(n, ListOf())).bounds;
        return Point { short(20 + r.top + 5), short(10 + r.left + 5) };
    }
    Point GlobalOf(Point inWindow) { return Global(window->GetMacWindow(), inWindow.h, inWindow.v); }
    button** ListOf() { return (**pane->GetToolSet()).buttons; }
    void ClickButton(short n, UInt16 modifiers = 0)
    {
        // Posting only queues the press and release; the pane sees them when Pump dispatches the
        // queue.
        toolbox::PostClick(GlobalOf(InWindow(n)), modifiers);
        Pump();
    }

    CToolBarPane* pane = nullptr;
    Listener listener;
};

TEST_F(ToolBarPaneTest, TakesTheSizeOfItsGrid)
{
    short w, h;
    pane->GetLengths(&w, &h);
    // Four columns and two rows of 22 pixels, plus 2 over: 90 by 46.
    EXPECT_EQ(w, 4 * 22 + 2);
    EXPECT_EQ(h, 2 * 22 + 2);
    short row, column;
    pane->GetToolPosition(50, &row, &column);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 2);
    // Rows and columns count from 1, so 0 and 0 mean that no button has the command.
    pane->GetToolPosition(999, &row, &column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    EXPECT_NE(pane->GetButtonMenu(40), nullptr);
    EXPECT_EQ(pane->GetButtonMenu(10), nullptr);
    EXPECT_EQ(pane->GetToolType(53), kToolButton) << "a tool of a pop-out menu";
    pane->SetToolIcon(20, 7);
    EXPECT_EQ(pane->GetToolIcon(20), 7);
}

TEST_F(ToolBarPaneTest, AToolClickSendsItsCommandAndBroadcastsTheResult)
{
    ClickButton(2);
    EXPECT_EQ(director->commands, (std::vector<long> { 12 }));
    ASSERT_EQ(listener.heard.size(), 1u);
    // The director gets the bare command 12, while the broadcast and GetCurrentToolCmd carry it in
    // the low word with flags above it. Clicking the tool that is already selected turns 0x8002 in
    // the high word into 0x8003, as the second click shows.
    EXPECT_EQ(listener.heard[0], std::make_pair(long(kToolChange), Code(0x80020000 | 12)));
    EXPECT_EQ(pane->GetCurrentToolID(), 2);
    EXPECT_EQ(pane->GetCurrentToolCmd(), Code(0x80020000 | 12));
    EXPECT_EQ(gClicks, 1);

    ClickButton(2);
    EXPECT_EQ(gClicks, 2);
    EXPECT_EQ(pane->GetCurrentToolCmd(), Code(0x80030000 | 12));

    // With option held: the modifiers of the command.
    ClickButton(1, optionKey);
    // The pane reports modifiers in its own form: optionKey is 0x0800 in the event but 0x002 here.
    EXPECT_EQ(pane->GetCmdModifiers(), 0x002);
    EXPECT_EQ(director->commands.back(), 10);
    // Where a dialog opened by the command zooms from.
    Point corner = GlobalOf(Point { 20 + 2, 10 + 2 });
    EXPECT_EQ(gDialogZoomRect.top, corner.v);
    EXPECT_EQ(gDialogZoomRect.left, corner.h);
}

TEST_F(ToolBarPaneTest, AMenuChoiceSendsTheUnnumberedItemAndAsksForAMenuUpdateFirst)
{
    button** sizes = GetButton(5, ListOf());
    // Read from the button at run time, so the expected values below hold whatever ID the menu was
    // given.
    short menuID = (**sizes).menuID;
    Rect r = (**sizes).bounds;
    Point top = GlobalOf(Point { short(20 + r.bottom - 16), short(10 + r.right - 2) });
    // Rows are taken as 15 pixels high: two rows and 7 pixels, 37 in all, land inside the third
    // item.
    Point third { short(top.v + 2 * 15 + 7), short(top.h + 20) };
    toolbox::PostMouseDown(GlobalOf(InWindow(5)));
    toolbox::PostMouseMove(third);
    toolbox::PostMouseUp(third);
    Pump();
    // An item without a command number is sent as the negative of menu ID and item packed
    // together. With menu ID 200 and item 3 that would be -(200 * 65536 + 3), or -13107203. The
    // broadcast below carries the same packing as a positive number.
    EXPECT_EQ(director->commands, (std::vector<long> { -(long(menuID) * 65536 + 3) }));
    ASSERT_EQ(listener.heard.size(), 2u);
    // The request is heard before the choice, which gives a listener the chance to bring the menu
    // up to date first.
    EXPECT_EQ(listener.heard[0], std::make_pair(long(kToolMenuRequest), long(menuID)));
    EXPECT_EQ(listener.heard[1], std::make_pair(long(kToolMenuChange), (long(menuID) << 16) | 3));
    EXPECT_EQ(pane->GetCmdModifiers(), 0);
}

TEST_F(ToolBarPaneTest, KeysSelectThroughKeyEquivalentsRunTimeOnesFirst)
{
    struct Case {
        const char* name;
        char key;
        short modifiers;
        long command; // 0: nothing sent
    };
    // Letter case and caps lock make no difference to a match, but a missing command key does.
    const Case cases[] = {
        { "command-b", 'b', cmdKey, 20 },
        { "command-B with caps lock", 'B', short(cmdKey | alphaLock), 20 },
        { "b alone", 'b', 0, 0 },
        { "option-t", 't', optionKey, 30 },
    };
    for (const Case& c : cases) {
        director->commands.clear();
        pane->KeySelect(c.key, c.modifiers);
        EXPECT_EQ(director->commands, c.command ? std::vector<long> { c.command } : std::vector<long> {}) << c.name;
    }
    // The modifiers go in as the high byte of the event's, so cmdKey, 0x0100, is passed as 1.
    // KeySelect below still takes the event form. Command-b sent 20 in the table above and must
    // now send 12.
    pane->AddKeyEquivalent(12, 'B', cmdKey >> 8);
    director->commands.clear();
    pane->KeySelect('b', cmdKey);
    EXPECT_EQ(director->commands, (std::vector<long> { 12 }));
    EXPECT_EQ(pane->GetCurrentToolID(), 2);

    // A provider's key-down ('KKEY': the character in the low byte, the modifiers in the high word).
    director->commands.clear();
    // With option and 't' the packed value is 0x08000074.
    pane->ProviderChanged(nullptr, kToolKeyChange, reinterpret_cast<void*>(intptr_t((long(optionKey) << 16) | 't')));
    EXPECT_EQ(director->commands, (std::vector<long> { 30 }));
}

TEST_F(ToolBarPaneTest, SelectionByCommand)
{
    // The request carries the bare command; the pane adds the flags itself, and also sends the
    // command on to the director.
    pane->ProviderChanged(nullptr, kToolChange, reinterpret_cast<void*>(intptr_t(10)));
    EXPECT_EQ(pane->GetCurrentToolID(), 1);
    EXPECT_EQ(pane->GetCurrentToolCmd(), Code(0x80020000 | 10));
    EXPECT_EQ(director->commands, (std::vector<long> { 10 }));

    // A menu button is only sent, never selected.
    listener.heard.clear();
    // Command 40 belongs to a menu button: the director hears it, but nothing is broadcast and
    // tool 10 stays current.
    pane->SimulateToolClick(40);
    EXPECT_EQ(director->commands.back(), 40);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(pane->GetCurrentToolCmd(), Code(0x80020000 | 10));

    // Disabling a button takes it out of hit testing.
    pane->EnableToolCmd(12, false);
    director->commands.clear();
    ClickButton(2);
    EXPECT_TRUE(director->commands.empty());
    pane->SimulateToolClick(999);
    EXPECT_TRUE(director->commands.empty());
}

TEST_F(ToolBarPaneTest, InsertedButtonsGrowThePaneAndKeepTheSelectedTool)
{
    pane->SelectToolCmd(12);
    // Goes in after the button of command 10, the first one, and so becomes button 2. The 200 is
    // the ID of the sizes menu, which is why the new button has a menu.
    pane->InsertCmdButton(70, 10, 0, kToolButton, 200, 0);
    toolSet** ts = pane->GetToolSet();
    EXPECT_EQ((**ts).rows, 3);
    short w, h;
    pane->GetLengths(&w, &h);
    // The added row takes the height from 46 to 68.
    EXPECT_EQ(h, 3 * 22 + 2);
    EXPECT_EQ(GetButton(2, ListOf()), pane->GetCmdButton(70));
    EXPECT_NE(pane->GetButtonMenu(70), nullptr);
    // Tool IDs are places in the list, so the ID moves from 2 to 3 while the selection stays on
    // command 12.
    EXPECT_EQ(pane->GetCurrentToolID(), 3) << "tool 12 moved one place on";
    // Without the button to follow: at the end.
    pane->InsertCmdButton(80, 999, 0, kPushButton, 0, 0);
    EXPECT_EQ(GetButton(9, ListOf()), pane->GetCmdButton(80));
}

// Accepts a drag only if its first item has the button flavour marked as sender-only, then copies
// the data into the vector passed as refCon. The vector is sized first because GetFlavorData
// writes straight into it.
OSErr ReceiveButton(WindowRef, void* refCon, DragRef drag)
{
    auto* received = static_cast<std::vector<UInt8>*>(refCon);
    Size size = 0;
    FlavorFlags flags = 0;
    if (GetFlavorDataSize(drag, 1, kButtonDragFlavor, &size) != noErr
        || GetFlavorFlags(drag, 1, kButtonDragFlavor, &flags) != noErr || !(flags & flavorSenderOnly))
        return dragNotAcceptedErr;
    received->resize(size_t(size));
    return GetFlavorData(drag, 1, kButtonDragFlavor, received->data(), &size, 0);
}

TEST_F(ToolBarPaneTest, AControlClickDragsTheButtonOutInsteadOfSendingItsCommand)
{
    std::vector<UInt8> received;
    DragReceiveHandlerUPP handler = NewDragReceiveHandlerUPP(ReceiveButton);
    ASSERT_EQ(InstallReceiveHandler(handler, window->GetMacWindow(), &received), noErr);
    Point from = GlobalOf(InWindow(2));
    // 150 down and 250 across lies inside the window but well outside the pane, which ends at 66
    // down and 100 across.
    Point to = GlobalOf(Point { 150, 250 });
    toolbox::PostDrag(
        { from, Point { short(from.v + 5), short(from.h + 5) }, Point { short(from.v + 30), from.h }, to }, controlKey);
    Pump();
    // The handler holds the address of a local vector, so it must not stay installed beyond this
    // test.
    RemoveReceiveHandler(handler, window->GetMacWindow());
    EXPECT_TRUE(director->commands.empty());
    ASSERT_EQ(received.size(), 12u);
    // The fields are big-endian whatever the host's byte order, so they are loaded byte by byte
    // and not through a struct.
    EXPECT_EQ(toolbox::LoadBE16(&received[0]), 12);
    EXPECT_EQ(toolbox::LoadBE16(&received[4]), 0);
    EXPECT_EQ(toolbox::LoadBE16(&received[6]), kToolButton);
    EXPECT_EQ(toolbox::LoadBE32(&received[8]), 0u);

    // Not allowed: the control-click is a command like any other.
    pane->allowDragging = false;
    ClickButton(2, controlKey);
    EXPECT_EQ(director->commands, (std::vector<long> { 12 }));
}

// The colour panel makes and writes the general record; the tool bar reads its colour from it.
TEST_F(ToolBarPaneTest, TheToolBarColourComesFromTheRecordTheColourPanelWrites)
{
    // The panel's default, then a colour whose bytes differ in either order.
    for (bool own : { false, true }) {
        Handle prefs = nullptr;
        ASSERT_EQ(ColourPrefsHandler(nullptr, 0, kPrefActionInit, nullptr, &prefs), 0);
        RGBColor expected { 0x6666, 0xFFFF, 0xCCCC };
        if (own) {
            expected = { 0x1234, 0x5678, 0x9ABC };
            // Red, green and blue are 16-bit fields at offsets 6, 8 and 10. The cast to SInt16
            // keeps the bits, even for 0x9ABC, which turns negative.
            SetRecordField(prefs, 6, SInt16(expected.red));
            SetRecordField(prefs, 8, SInt16(expected.green));
            SetRecordField(prefs, 10, SInt16(expected.blue));
        }
        ASSERT_EQ(UpdateOrAddPrefResource('KVPP', 128, prefs, 0), 0); // the record belongs to the preferences
        // A new pane is made each time round, as the fixture's own was built before the record was
        // stored.
        auto* coloured = new CToolBarPane(window, director, kTools);
        const RGBColor& read = (**coloured->GetToolSet()).secondColour;
        EXPECT_EQ(read.red, expected.red) << own;
        EXPECT_EQ(read.green, expected.green) << own;
        EXPECT_EQ(read.blue, expected.blue) << own;
    }

    try {
        // No tool set has the ID 999, so the constructor must throw; reaching the next line is a
        // failure.
        new CToolBarPane(window, director, 999);
        ADD_FAILURE() << "made without its tool set";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, -108);
    }
}

TEST_F(ToolBarPaneTest, AFloatingToolBarSitsUnderTheMenuBar)
{
    auto* toolbar = new CToolbar(application.get(), kTools);
    CWindow* floating = toolbar->GetWindow();
    ASSERT_NE(toolbar->GetToolBarPane(), nullptr);
    Rect bounds;
    floating->GetBounds(&bounds);
    EXPECT_EQ(bounds.top, GetMBarHeight());
    EXPECT_EQ(bounds.left, 0);
    // Two rows of 22 and 2 over, as for the pane in a window. Once the window is hidden the height
    // counts as 0, so it tells the room taken on screen and not the size of the pane.
    EXPECT_EQ(toolbar->GetToolbarHeight(), 46);
    floating->Hide();
    EXPECT_EQ(toolbar->GetToolbarHeight(), 0);
}

} // namespace
