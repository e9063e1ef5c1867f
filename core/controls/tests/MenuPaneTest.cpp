// The panes that show a pop-up menu: where each opens its menu, the 'POP0' they pass on, the labelled box's
// layout from its text, its command keys, templates and streams.

#include "WidgetTestSupport.h"

#include "controls/CArrowPopupPane.h"
#include "controls/CPopupMenu.h"
#include "controls/CStdPopupPane.h"
#include "foundation/TCL_CClassInfo.h"
#include "views/CBartender.h"
#include "views/CPaneBorder.h"

#include <optional>

namespace {

using namespace widgettest;

// The item height turns an item number into the window row at which ChooseAt lets go, so it has to
// match the height at which the menus are laid out.
enum : short { kColoursMenu = 620, kUntitledMenu = 621, kItemHeight = 18 };
enum : UInt16 { kKeyB = 11, kKeyG = 5 };

class MenuPaneTest : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        menus = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("popup-pane"), "Menus",
            "resource 'MENU' (620) { 620, textMenuProc, allEnabled, enabled, \"Colour\", {\n"
            "  \"Red\", noIcon, \"R\", noMark, plain;\n"
            "  \"Green#700\", noIcon, \"G\", noMark, plain;\n"
            "  \"Blue\", noIcon, noKey, noMark, plain;\n"
            "} };\n"
            "resource 'MENU' (621) { 621, textMenuProc, allEnabled, enabled, \"\", {\n"
            "  \"One\", noIcon, noKey, noMark, plain;\n"
            "  \"Two\", noIcon, noKey, noMark, plain;\n"
            "} };\n");
        // Failing here skips the bartender and the test body. TearDown still runs, and can, since
        // it copes with a null pane and an unopened file.
        ASSERT_NE(menus, kResFileNotOpened);
        bartender.emplace();
    }
    void TearDown() override
    {
        // The pane goes first, then the bartender, then the file that holds the menus: the reverse
        // of the order in which they were made. Deleting a null pane does nothing.
        delete pane;
        bartender.reset();
        if (menus != kResFileNotOpened)
            CloseResFile(menus);
        Fixture::TearDown();
    }
    template <class Pane> Pane* Keep(Pane* made)
    {
        // The fixture remembers the latest pane and deletes it in TearDown, so a test that makes a
        // second one has to delete the first itself. The pane's own type is handed back for calls
        // that CPopupPane lacks.
        pane = made;
        pane->AddDependent(&log);
        return made;
    }
    // Presses at a window point and lets go over an item (0: outside every menu) of a menu whose item `opensOn`
    // opened at window row `menuTop`.
    void ChooseAt(Point press, short menuTop, short opensOn, short item)
    {
        // A menu that opened on item 1 at row 60 has item 3 two items lower, so the release is at
        // 60 + 2 * 18 + 5 = 101, five pixels into the item. Points are given with v first.
        Point release = item ? Point { short(menuTop + (item - opensOn) * kItemHeight + 5), short(press.h + 20) }
                             : Point { 290, 390 };
        Drag({ press, release });
    }
    // The frame of a subview in its enclosure's coordinates.
    static LongRect FrameInEnclosure(CPane* view)
    {
        LongRect r;
        view->GetFrame(&r);
        // GetFrame answers in the view's own coordinates; this converts the rectangle in place.
        view->FrameToEnclR(&r);
        return r;
    }

    ResFileRefNum menus = kResFileNotOpened;
    // Being optional, it can be made after the menu file is open and destroyed before the file is
    // closed.
    std::optional<TestBartender> bartender;
    CPopupPane* pane = nullptr;
    ChangeLog log;
};

TEST_F(MenuPaneTest, APlainPaneOpensWhereClickedAndPassesTheChoiceOn)
{
    auto* plain = Keep(
        new CPopupPane(kColoursMenu, true, false, false, window, director, 60, 40, 100, 50, sizFIXEDLEFT, sizFIXEDTOP));
    ChooseAt(Point { 60, 110 }, 60, 1, 3); // opens on item 1, auto select
    EXPECT_EQ(plain->GetMenu()->GetHighlightSelection(), 3);
    EXPECT_EQ(log.Values('POP0'), std::vector<double> { 3 });
    // Item 3 has no command number of its own, so the command is the negative of the menu ID in
    // the high word and the item in the low word: -(620 * 65536 + 3) = -40632323.
    EXPECT_EQ(director->commands, std::vector<long> { -(long(kColoursMenu) * 65536 + 3) });
    // Item 3 was chosen above, so the menu now opens on that item; the release is outside the
    // menu.
    ChooseAt(Point { 60, 110 }, 60, 3, 0);
    EXPECT_EQ(log.Values('POP0').size(), 1u) << "released outside: nothing";
    plain->SetMenu(new CPopupMenu(kUntitledMenu, plain, false, false, false));
    EXPECT_EQ(plain->GetMenu()->GetMenuID(), kUntitledMenu);
}

TEST_F(MenuPaneTest, AnArrowPaneOpensAtItsCornerOnTheCurrentItem)
{
    auto* arrow = Keep(new CArrowPopupPane(kColoursMenu, true, false, window, director, 100, 50, false));
    short width, height;
    arrow->GetLengths(&width, &height);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 16);
    ASSERT_NE(arrow->GetBorder(), nullptr);
    short hOffset, vOffset, hSize, vSize;
    arrow->GetBorder()->GetShadow(&hOffset, &vOffset, &hSize, &vSize);
    EXPECT_EQ((std::vector<short> { hOffset, vOffset, hSize, vSize }), (std::vector<short> { 2, 2, 1, 1 }));
    arrow->GetMenu()->SelectItem(2, kPMToggleItem);
    // Choosing item 2 in code may be reported as well, so the log is emptied to leave the coming
    // drag on its own.
    log.changes.clear();
    // The press is low in the pane, but the menu opens with item 2 at the pane's top.
    ChooseAt(Point { 60, 110 }, 50, 2, 3);
    // The release is at 50 + 18 + 5 = 73. Had the menu opened at the press on row 60, item 2 would
    // reach from 60 to 77 and be chosen in place of item 3.
    EXPECT_EQ(log.Values('POP0'), std::vector<double> { 3 });
}

TEST_F(MenuPaneTest, TheLabelledBoxSizesItselfFromItsText)
{
    // A width and a height of 0 ask the pane to work out its size from the title and the menu.
    auto* titled = Keep(new CStdPopupPane(kColoursMenu, window, director, 0, 0, 20, 20, true, false, false));
    short width, height;
    titled->GetLengths(&width, &height);
    LongRect box = FrameInEnclosure(titled->GetBox());
    EXPECT_EQ(box.left, 6 + titled->GetTitleWidth()) << "a title leaves a gap of 6";
    EXPECT_GT(titled->GetTitleWidth(), 0);
    EXPECT_EQ(box.top, 1);
    // The box ends two pixels short of the pane at the right and the bottom, but starts just one
    // below its top.
    EXPECT_EQ(box.right, width - 2);
    EXPECT_EQ(box.bottom, height - 2);
    EXPECT_GT(height, 12);
    // Keep is about to overwrite the fixture's pointer, so the first pane is deleted here;
    // TearDown will delete just the second.
    delete pane;

    auto* untitled = Keep(new CStdPopupPane(kUntitledMenu, window, director, 80, 20, 20, 20, true, false, false));
    untitled->GetLengths(&width, &height);
    EXPECT_EQ(width, 80) << "a given size is kept";
    EXPECT_EQ(FrameInEnclosure(untitled->GetBox()).left, 1) << "an empty title leaves a gap of 1";
    // The height of 20 was given and kept until now. A 24-point font needs more room, and the pane
    // has to grow by itself.
    untitled->SetTextFont(kFontIDMonaco, 24);
    short bigHeight;
    untitled->GetLengths(&width, &bigHeight);
    EXPECT_GT(bigHeight, height) << "a new font sizes the pane anew";
}

TEST_F(MenuPaneTest, TheLabelledBoxOpensOnlyFromTheBoxAtItsCorner)
{
    auto* titled = Keep(new CStdPopupPane(kColoursMenu, window, director, 0, 0, 20, 20, true, false, false));
    LongRect box = FrameInEnclosure(titled->GetBox());
    // The pane is at 20, 20, so the press is 8 pixels in from its left edge. The box begins at
    // least 6 pixels plus the title's width in, which leaves this point on the title.
    ChooseAt(Point { 22, 28 }, 21, 1, 3); // on the title
    EXPECT_TRUE(log.changes.empty());
    // Pressed low in the box; the menu opens with the current item at the box's top.
    ChooseAt(Point { short(20 + box.bottom - 2), short(20 + box.left + 10) }, short(20 + box.top), 1, 2);
    EXPECT_EQ(log.Values('POP0'), std::vector<double> { 2 });
    // "Green#700" carries its own command number, so 700 is sent and not a negative code made from
    // the menu and the item.
    EXPECT_EQ(director->commands, std::vector<long> { 700 });
}

TEST_F(MenuPaneTest, CommandKeysChooseTheirItemAndOtherKeysAreSwallowed)
{
    auto* titled = Keep(new CStdPopupPane(kColoursMenu, window, director, 0, 0, 20, 20, true, false, false));
    EventRecord event {};
    event.modifiers = cmdKey;
    // The menu gives the key as a capital G and the event brings a small g; the two have to match.
    titled->DoKeyDown('g', kKeyG, &event);
    EXPECT_EQ(titled->GetMenu()->GetHighlightSelection(), 2);
    EXPECT_EQ(director->commands, std::vector<long> { 700 });
    EXPECT_EQ(log.Values('POP0'), std::vector<double> { 2 });
    titled->DoKeyDown('b', kKeyB, &event); // Blue has no key
    // Red does have the key R, but without the command modifier the letter must not choose it.
    event.modifiers = 0;
    titled->DoKeyDown('r', 15, &event);
    // The count still stands at the one command from Green, and the selection has not moved.
    EXPECT_EQ(director->commands.size(), 1u);
    EXPECT_EQ(titled->GetMenu()->GetHighlightSelection(), 2);
}

TEST_F(MenuPaneTest, TemplatesAndStreamsKeepTheMenuAndItsSettings)
{
    // The template is filled in by hand; bytes that are not set below stay zero.
    std::vector<char> bytes(32, 0);
    auto word = [&bytes](size_t offset, short value) {
        // Template words are big-endian, high byte first, whatever the machine: 620 is 0x026C and
        // is stored as 02 6C.
        bytes[offset] = char(value >> 8);
        bytes[offset + 1] = char(value);
    };
    word(0, 1); // visible
    word(4, 1); // wants clicks
    word(6, 90);
    word(8, 30);
    word(10, 30);
    word(12, 40);
    word(14, sizFIXEDSTICKY);
    word(16, sizFIXEDSTICKY);
    word(22, kColoursMenu);
    word(24, 0);
    // This flag is a single byte, so it is written directly and not through word.
    bytes[26] = 1; // multiple select
    word(30, 1); // compute the height
    auto* made = Keep(new CStdPopupPane);
    made->IViewTemp(window, director, bytes.data());
    short width, height;
    made->GetLengths(&width, &height);
    EXPECT_EQ(width, 90);
    // The template asks for a height of 30, but its last word has the height computed, and the
    // computed one is smaller. The width of 90 is kept.
    EXPECT_LT(height, 30);
    // A pane read from a stream has both sizes computed. Doing the same here first lets the two
    // panes be compared byte for byte at the end.
    made->CalcPopupBox(); // both computed from now on, as a read pane is
    short computedWidth;
    made->GetLengths(&computedWidth, &height);
    EXPECT_NE(computedWidth, 90);
    CPopupMenu* menu = made->GetMenu();
    // The argument repeats the state that is expected, so asking leaves the menu as it was before
    // it is written.
    EXPECT_TRUE(menu->SetMultiSelect(true));
    EXPECT_FALSE(menu->SetRadioStyle(false));
    menu->SelectItem(3, kPMMarkItem);

    ReferenceStdClasses();
    _TCLForceReferenceCStdPopupPane();
    std::string written = StreamBytes(made);
    // The fixture already holds the first pane, so this one has an owner of its own and is gone
    // before the window is torn down.
    std::unique_ptr<CStdPopupPane> read(ReadBack<CStdPopupPane>(written, window, director));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetMenu()->GetMenuID(), kColoursMenu);
    EXPECT_EQ(read->GetMenu()->GetHighlightSelection(), 3);
    EXPECT_TRUE(read->GetMenu()->SetMultiSelect(true));
    EXPECT_EQ(FrameInEnclosure(read->GetBox()).left, FrameInEnclosure(made->GetBox()).left);
    // Writing the pane that was read must give the same bytes again, which also covers stored
    // fields that the checks above do not name.
    EXPECT_EQ(StreamBytes(read.get()), written);
}

} // namespace
