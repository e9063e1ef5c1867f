// The manager's docked palettes with their list panes, driven as a user drives them: clicks, drags, menus and the
// renaming dialog through posted events, and the filter-set editor through its commands.
#include "CApertureArrayPane.h"
#include "CFilterPickerDirector.h"
#include "CFilterwheelArrayPane.h"
#include "CFilterwheelPalette.h"
#include "CIrisGraphic.h"
#include "CShutterArrayPane.h"
#include "CShutterGraphic.h"
#include "FilterManagerFixture.h"
#include "controls/CMiniMBarPane.h"
#include "controls/CPaletteDock.h"
#include "foundation/ScopeGuard.h"
#include "shared/devices/FilterPositionInfo.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Menus.h"
#include "views/CClipboard.h"
#include "views/CDesktop.h"
#include "views/CSwitchboard.h"
#include "views/CWindow.h"

#include <string>

namespace {

// The right arrow key: the cursor to the end of the selected name.
constexpr UInt16 kRightArrowKey = 124;

// A device that records instead of acting: each requested opening is kept with its mode in the
// order asked, and taken as the current opening at once. The limits are fixed by the constructor,
// and all instances carry the same ID.
class Aperture : public CFilterwheel {
public:
    Aperture(const char* name, short opening, short minimum, short maximum)
        : CFilterwheel(kApertureDevice)
        , opening(opening)
        , minimum(minimum)
        , maximum(maximum)
    {
        Str255 text;
        CBetterString(name).GetPStr(text);
        SetName(text);
        SetID('AP01');
    }
    // Adopts the value without telling dependents. A test that wants the views to follow has to
    // call BroadcastChange itself.
    void SetAperture(short value, long mode) override
    {
        sets.emplace_back(value, mode);
        opening = value;
    }
    short GetAperture() override { return opening; }
    short GetMinAperture() override { return minimum; }
    short GetMaxAperture() override { return maximum; }
    short opening, minimum, maximum;
    std::vector<std::pair<short, long>> sets;
};

// Turns a Pascal string into a std::string: the first byte is the length, the characters follow
// with no terminator. { 3, 'G', 'F', 'P' } gives "GFP". The length byte is unsigned, so a full
// name of 255 characters is read whole.
std::string Text(const unsigned char* text)
{
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Gives each test its own desktop, clipboard and event queue. Input is posted first and then
// pumped through the switchboard, so everything a click or key causes has happened when Pump
// returns.
class FilterPaletteTest : public FilterManagerTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the desktop is built on the application it makes.
        FilterManagerTest::SetUp();
        toolbox::ResetEvents();
        gDesktop = new CDesktop(app.get());
        gClipboard = new CClipboard(false);
    }
    void TearDown() override
    {
        // The application's exit takes the desktop and the clipboard when it has them.
        FilterManagerTest::TearDown();
        // Deleting null does nothing, so this frees only what the exit left in the globals. They
        // are cleared afterwards so the next test does not find dead objects.
        delete gClipboard;
        gClipboard = nullptr;
        delete gDesktop;
        gDesktop = nullptr;
        // The view hit last belonged to this test's windows. The pointer must not outlive them.
        gLastViewHit = nullptr;
        toolbox::ResetEvents();
    }
    // The palette's dock on screen with the palette in front.
    void Show(CFilterwheelPalette* palette)
    {
        CPaletteDock* dock = palette->GetDock();
        // The flag is set before the restore function gets the dock, and the palette is selected
        // only after that. The pump then handles the events this has caused.
        dock->showAtStartUp = true;
        StartUpRestoreFunc(dock);
        dock->SelectPalette(palette, true);
        Pump();
    }
    // Runs until the queue is empty. A failure raised while an event is handled passes out to the
    // caller, which lets a test wrap a click in FailureOf; events still queued at that moment stay
    // there.
    void Pump()
    {
        EventRecord event;
        while (GetNextEvent(everyEvent, &event))
            switchboard.DispatchEvent(&event);
    }
    // A point of a row, offset from the row's top-left (from its right and bottom when negative), in global
    // coordinates.
    static Point RowPoint(CTable* pane, short row, short h, short v)
    {
        LongRect cell;
        // A Point is written vertical first, so the row goes in front and the column, 0 here,
        // after it.
        pane->GetCellRect(Point { row, 0 }, &cell);
        Rect global;
        // The pane is made ready before the conversion, so that the coordinates are worked out in
        // its own drawing environment and not in that of the view used before.
        pane->Prepare(true);
        pane->FrameToGlobalR(&cell, &global);
        // For a cell whose bottom is at 140, v of -10 gives 130. Zero counts from the top or left,
        // so the bottom and right edges themselves cannot be asked for.
        return Point { short(v < 0 ? global.bottom + v : global.top + v), short(h < 0 ? global.right + h : global.left + h) };
    }
    void Click(Point where, UInt16 modifiers = 0)
    {
        // Forgets the view hit last, so that two clicks in a row on the same pane are not taken
        // for a double click.
        gLastViewHit = nullptr;
        toolbox::PostClick(where, modifiers);
        Pump();
    }
    // Whether the palette's menu bar enables the item of its menu.
    static bool Enabled(CFilterwheelPalette* palette, short menuID, short item)
    {
        CMiniMBarPane* bar = palette->GetMenuBar();
        CBureaucrat* gopher = gGopher;
        CBartender* bartender = gBartender;
        // The guard puts both globals back even when updating the menus fails, so later commands
        // do not go to this bar by mistake.
        ScopeGuard back([&] {
            gGopher = gopher;
            gBartender = bartender;
        });
        gGopher = bar;
        gBartender = bar;
        // Items get their state only during an update. Without this call the next line would read
        // whatever an earlier update had left.
        bar->UpdateAllMenus();
        return IsMenuItemEnabled(bar->GetRealMenu(menuID), item);
    }
    static std::string Clipboard()
    {
        Handle text = nullptr;
        if (!gClipboard->GetData('TEXT', &text))
            return "(none)";
        // The data has no terminator, so its length comes from the size of the handle.
        std::string result(*text, size_t(GetHandleSize(text)));
        DisposeHandle(text);
        return result;
    }

    CSwitchboard switchboard;
};

} // namespace

// With limits 0 and 100 the iris shows 100 less the opening, and the callback turns its value back
// the same way: 30 shows as 70, and an iris moved to 25 asks for 75.
TEST_F(FilterPaletteTest, TheIrisRunsAgainstTheOpeningBothWays)
{
    Aperture aperture("Field", 30, 0, 100);
    Start({ &aperture });
    CFilterwheelPalette* palette = module->GetAperturePalette();
    ASSERT_NE(palette, nullptr);
    CIrisGraphic* iris = CApertureArrayPane::IrisOf(&aperture);
    ASSERT_NE(iris, nullptr);
    EXPECT_EQ(iris->GetValue(), 70) << "opening 30 of 0 to 100";
    // The callback gets its device as a long, which is why the pointer is cast.
    IrisActionCallback(iris, 25, reinterpret_cast<long>(&aperture));
    ASSERT_FALSE(aperture.sets.empty());
    EXPECT_EQ(aperture.sets.back(), (std::pair<short, long>(75, 0))) << "queued, not waited for";

    // The device reports a new opening: the iris follows.
    aperture.opening = 40;
    aperture.BroadcastChange(kApertureChanged, nullptr);
    EXPECT_EQ(iris->GetValue(), 60);

    // Only apertures are moved by an iris.
    Wheel wheel("Emission", 1);
    // The reference names a wheel here and nothing at all on the next line. Both calls must return
    // without moving anything.
    IrisActionCallback(iris, 10, reinterpret_cast<long>(&wheel));
    IrisActionCallback(iris, 10, 0);
    // Still the single request for 75: following the device's report did not send the opening back
    // to it as a new request.
    EXPECT_EQ(aperture.sets.size(), 1u);
    EXPECT_TRUE(wheel.moves.empty());
}

// Asks the panes directly which part lies under a point, without posting events. The part numbers
// decide what a click does, so a change in the row layout shows here first.
TEST_F(FilterPaletteTest, RowsAreDividedIntoTheirHitParts)
{
    Wheel wheel("Emission", 1);
    Shutter shutter("Lamp");
    Aperture aperture("Field", 30, 0, 100);
    Start({ &wheel, &shutter, &aperture });
    CFilterwheelArrayPane* filters = module->FindPalette('RW01')->GetFilterPane();
    CShutterArrayPane* shutters = module->GetShutterPalette()->GetShutterPane();
    CApertureArrayPane* apertures = module->GetAperturePalette()->GetAperturePane();
    struct Case {
        const char* what;
        std::function<short(LongRect*, LongPt*)> find;
        long h, v;
        short part;
    };
    auto filter = [filters](bool compact) {
        // Captures by value, because the function is called after the outer lambda has returned
        // and its parameter is gone. Compact mode is switched off again after each question, so
        // the cases do not depend on their order.
        return [filters, compact](LongRect* r, LongPt* p) {
            filters->SetCompact(compact);
            const short part = filters->FindHitPartInCell(r, p);
            filters->SetCompact(false);
            return part;
        };
    };
    auto inShutterRow = [shutters](LongRect* r, LongPt* p) { return shutters->FindHitPartInCell(r, p); };
    auto inApertureRow = [apertures](LongRect* r, LongPt* p) { return apertures->FindHitPartInCell(r, p); };
    // Filter rows 27 pixels high, device rows 40, all 200 wide.
    const Case filterCases[] = {
        { "number", filter(false), 5, 10, 3 },
        { "element", filter(false), 30, 20, 1 },
        { "name", filter(false), 60, 5, 2 },
        { "below the name", filter(false), 60, 16, 0 },
        { "pop-up icon", filter(false), 190, 20, 4 },
        { "compact: the element from the left", filter(true), 5, 10, 1 },
        { "compact: no name", filter(true), 60, 5, 0 },
        { "compact: no icon", filter(true), 190, 20, 0 },
    };
    // Shutter parts begin at 16 and aperture parts at 32, apart from the filter parts 1 to 4. In
    // all three kinds of row, 0 means that no part was hit.
    const Case deviceCases[] = {
        { "shutter", inShutterRow, 20, 20, 16 },
        { "shutter name", inShutterRow, 60, 10, 17 },
        { "shutter pop-up", inShutterRow, 190, 35, 18 },
        { "shutter elsewhere", inShutterRow, 60, 30, 0 },
        { "iris", inApertureRow, 20, 20, 32 },
        { "aperture name", inApertureRow, 60, 10, 33 },
        { "aperture value", inApertureRow, 100, 32, 0 },
    };
    auto check = [](const auto& cases, SInt32 height) {
        for (const Case& c : cases) {
            LongRect row { 0, 0, height, 200 };
            // The cases list horizontal before vertical, while LongPt takes vertical first, so the
            // two are swapped here.
            LongPt point { SInt32(c.v), SInt32(c.h) };
            EXPECT_EQ(c.find(&row, &point), c.part) << c.what;
        }
    };
    check(filterCases, 27);
    check(deviceCases, 40);
}

// Rows count from 0 and wheel positions from 1, so a click in row 2 asks for position 3. The press
// and the release have to fall on the same part of the row for the wheel to move.
TEST_F(FilterPaletteTest, AWheelPaletteMovesTheWheelToTheClickedPositionWhenReleasedOnIt)
{
    Wheel wheel("Emission", 1);
    Start({ &wheel });
    CFilterwheelPalette* palette = module->FindPalette('RW01');
    Show(palette);
    CFilterwheelArrayPane* pane = palette->GetFilterPane();
    ASSERT_EQ(pane->GetRowCount(), 6);
    Click(RowPoint(pane, 2, 35, 12));
    ASSERT_EQ(wheel.moves.size(), 1u);
    EXPECT_EQ(wheel.moves.back(), (std::pair<short, long>(3, 1))) << "row 3, waiting for the wheel";
    EXPECT_EQ(palette->GetIndicatedPosition(), 3);
    EXPECT_FALSE(pane->IsSelected(Point { 2, 0 })) << "the palette's rows are not selected by clicks";

    // Pressed on row 5 and released on the name: nothing.
    gLastViewHit = nullptr;
    // Both points are in the same row, but 35 across is on the element and 120 across is on the
    // name. Staying in the row is not enough.
    toolbox::PostDrag({ RowPoint(pane, 4, 35, 12), RowPoint(pane, 4, 120, 12) });
    Pump();
    EXPECT_EQ(wheel.moves.size(), 1u);
    EXPECT_EQ(palette->GetIndicatedPosition(), 3);

    // The number moves the wheel too.
    Click(RowPoint(pane, 5, 5, 12));
    EXPECT_EQ(wheel.moves.back(), (std::pair<short, long>(6, 1)));

    // A wheel that does not move: the palette goes on showing where it is.
    wheel.failure = 12501;
    // The failure raised by the wheel travels through the event dispatch and out of Click with its
    // own number, 12501.
    EXPECT_EQ(FailureOf([&] { Click(RowPoint(pane, 1, 35, 12)); }), 12501);
    // The two moves are those to 3 and to 6; the failed one was not recorded. The palette must
    // show 6, not the position 2 that was clicked.
    EXPECT_EQ(wheel.moves.size(), 2u);
    EXPECT_EQ(palette->GetIndicatedPosition(), 6);
}

// Covers the two ways a shutter row is used: a click on the graphic toggles the shutter, and the
// pop-up menu changes only the capture flag.
TEST_F(FilterPaletteTest, ShuttersOpenAndCloseByClicksAndFollowCaptureByTheirMenu)
{
    Shutter shutter("Lamp", false);
    shutter.SetID('SH01');
    Start({ &shutter });
    CFilterwheelPalette* palette = module->GetShutterPalette();
    Show(palette);
    CShutterArrayPane* pane = palette->GetShutterPane();
    Point row;
    // The row is looked up by device, so the test does not rely on where the palette lists it.
    ASSERT_TRUE(pane->FindCellForDevice(&shutter, &row));
    CShutterGraphic* graphic = CShutterArrayPane::GraphicOf(&shutter);
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->GetState(), kShutterClosed);

    Click(RowPoint(pane, row.v, 20, 20));
    ASSERT_EQ(shutter.states.size(), 1u);
    // The 0 is the mode passed along with the state, in contrast to the 1 that a clicked wheel
    // gets.
    EXPECT_EQ(shutter.states.back(), (std::pair<ShutterState, long>(kShutterOpen, 0)));
    EXPECT_EQ(graphic->GetState(), kShutterOpen);
    EXPECT_FALSE(graphic->ShutterStatePending()) << "a click runs its animation to the end";
    Click(RowPoint(pane, row.v, 20, 20));
    EXPECT_EQ(shutter.states.back(), (std::pair<ShutterState, long>(kShutterClosed, 0)));

    // The pop-up menu's item flips the capture flag; a release off the menu leaves it.
    for (bool expected : { true, false }) {
        // Press and release are both queued before the pump, because the menu follows the mouse
        // from the press until it finds the release. The release 12 down and 10 right of the press
        // falls on the item. The first pass sets the flag and the second clears it.
        gLastViewHit = nullptr;
        const Point icon = RowPoint(pane, row.v, -10, -10);
        toolbox::PostMouseDown(icon);
        toolbox::PostMouseUp(Point { short(icon.v + 12), short(icon.h + 10) });
        Pump();
        EXPECT_EQ(bool(shutter.itsSyncWithCapture), expected);
    }
    gLastViewHit = nullptr;
    const Point icon = RowPoint(pane, row.v, -10, -10);
    toolbox::PostMouseDown(icon);
    // 30 pixels above the press is off the menu, so nothing is chosen and the flag keeps the false
    // left by the second pass.
    toolbox::PostMouseUp(Point { short(icon.v - 30), icon.h });
    Pump();
    EXPECT_FALSE(shutter.itsSyncWithCapture);
}

// Each renaming is queued whole before the pump: the double click opens the dialog, and the dialog
// needs the keys that follow, the last of which closes it.
TEST_F(FilterPaletteTest, RenamingOffersTheNameKeepsItOnCancelAndCutsALongOne)
{
    Shutter shutter("Lamp", false);
    shutter.SetID('SH01');
    Wheel wheel("Emission", 1);
    Start({ &shutter, &wheel });
    CFilterwheelPalette* palette = module->GetShutterPalette();
    Show(palette);
    CShutterArrayPane* pane = palette->GetShutterPane();
    Point row;
    ASSERT_TRUE(pane->FindCellForDevice(&shutter, &row));
    const Point name = RowPoint(pane, row.v, 70, 10);

    // Cancelled: the user name stays empty (the dialog offered the device's name).
    gLastViewHit = nullptr;
    toolbox::PostDoubleClick(name);
    toolbox::PostText("Main");
    // Escape comes after the typing, so this shows that text already entered is thrown away, not
    // just that an untouched dialog changes nothing.
    toolbox::PostKey(kVKEscape);
    Pump();
    EXPECT_EQ(UserName(shutter), "");

    gLastViewHit = nullptr;
    toolbox::PostDoubleClick(name);
    // The offered name comes up selected and typing would replace it. The arrow key moves the
    // cursor to its end, so " B" is added to "Lamp".
    toolbox::PostKey(kRightArrowKey);
    toolbox::PostText(" B");
    toolbox::PostKey(kVKReturn);
    Pump();
    EXPECT_EQ(UserName(shutter), "Lamp B") << "the device's name was offered";
    Str255 own;
    shutter.GetName(own);
    EXPECT_EQ(Text(own), "Lamp") << "the device's own name never changes";

    // A filter's name pasted longer than a name holds is cut to it.
    CFilterwheelPalette* wheelPalette = module->FindPalette('RW01');
    Show(wheelPalette);
    gLastViewHit = nullptr;
    toolbox::PostDoubleClick(RowPoint(wheelPalette->GetFilterPane(), 1, 70, 6));
    // No arrow key this time, so the text replaces the offered name. The length byte of a Pascal
    // string can count no further than 255, and the 300 characters are cut there.
    toolbox::PostText(std::string(300, 'x'));
    toolbox::PostKey(kVKReturn);
    Pump();
    // The clicked row 1 is item 2 of the list, which counts from 1.
    EXPECT_EQ(FilterName(wheelPalette->GetFilterList()->NthItem(2)), std::string(255, 'x'));
}

// The command writes one block of lines for each selected filter, in row order. It is tried
// without a selection and then with two rows that are not neighbours.
TEST_F(FilterPaletteTest, CopyPutsTheSelectedFiltersOnTheClipboardAsText)
{
    Wheel wheel("Emission", 1);
    Start({ &wheel });
    CFilterwheelPalette* palette = module->FindPalette('RW01');
    CFilterwheelArrayPane* pane = palette->GetFilterPane();
    CPtrArray<COpticalFilter>* filters = palette->GetFilterList();
    const unsigned char gfp[] = { 3, 'G', 'F', 'P' }, nd[] = { 5, 'N', 'D', ' ', '5', '0' };
    filters->NthItem(2)->SetType(kWavelengthFilter);
    filters->NthItem(2)->SetName(gfp);
    filters->NthItem(2)->SetWavelength(510.5f, 0);
    filters->NthItem(4)->SetType(kNeutralDensityFilter);
    filters->NthItem(4)->SetName(nd);
    filters->NthItem(4)->SetWavelength(50.0f, 0);

    // Nothing selected: the command is off and the clipboard keeps what it held.
    const char* held = "held";
    // The clipboard is filled beforehand so that a copy of nothing can be told from a copy that
    // emptied it.
    Handle before = NewHandle(4);
    std::memcpy(*before, held, 4);
    gClipboard->PutData('TEXT', before);
    DisposeHandle(before);
    EXPECT_FALSE(Enabled(palette, 12710, 3));
    // Sent directly, past the disabled menu item, so the command itself must cope with an empty
    // selection.
    palette->DoCommand(CFilterwheelPalette::kCopyFilterInfoCommand);
    EXPECT_EQ(Clipboard(), "held");

    pane->SelectCell(Point { 1, 0 }, false, false);
    // The true keeps the row selected before; with false, as in the first call, the selection
    // starts afresh. Rows 1 and 3 are positions 2 and 4.
    pane->SelectCell(Point { 3, 0 }, true, false);
    EXPECT_TRUE(Enabled(palette, 12710, 3));
    palette->DoCommand(CFilterwheelPalette::kCopyFilterInfoCommand);
    // The third line depends on the kind: a wavelength in nm or a transmission in per cent. 50.0
    // is written without decimals and 510.5 with one. Lines end in a carriage return, and an empty
    // line closes each block.
    EXPECT_EQ(Clipboard(),
        "Filter: GFP\rKind: wavelength filter\rWavelength: 510.5 nm\rPosition: 2\rDevice: Emission\r\r"
        "Filter: ND 50\rKind: neutral density filter\rTransmission: 50 %\rPosition: 4\rDevice: Emission\r\r");
}

// The palette remembers the order it last sorted by and skips a command for that same order.
// Adding a device resets the memory, because the list may then no longer be in order.
TEST_F(FilterPaletteTest, DevicesSortOnceByAnOrderUntilADeviceIsAdded)
{
    Shutter b("Bravo"), a("Alpha"), c("Charlie");
    b.SetID('SH02');
    a.SetID('SH03');
    // The top bit is set, so as a signed 32-bit number this ID is negative and comes before 'SH02'
    // and 'SH03'. Compared as unsigned it would come last.
    c.SetID(0x80000001);
    Start({ &b, &a, &c });
    CFilterwheelPalette* palette = module->GetShutterPalette();
    CPtrArray<CFilterwheel>* list = palette->GetDeviceList();
    auto order = [&] {
        std::string names;
        for (long n = 1; n <= list->GetNumItems(); ++n) {
            Str255 name;
            list->NthItem(n)->GetName(name);
            names += Text(name).substr(0, 1);
        }
        return names;
    };
    EXPECT_EQ(order(), "BAC");
    palette->DoCommand(CFilterwheelPalette::kSortByNameCommand);
    EXPECT_EQ(order(), "ABC");
    EXPECT_EQ(palette->GetSortOrder(), CFilterwheelPalette::kSortByName);
    // Disturbs the list without the palette knowing. If the next command sorted again, the result
    // would be "ABC".
    list->Swap(1, 2);
    palette->DoCommand(CFilterwheelPalette::kSortByNameCommand);
    EXPECT_EQ(order(), "BAC") << "the same order again does nothing";
    palette->DoCommand(CFilterwheelPalette::kSortByIDCommand);
    EXPECT_EQ(order(), "CBA") << "ids compare as signed numbers";

    Shutter d("Delta");
    palette->AddShutter(&d);
    EXPECT_EQ(palette->GetSortOrder(), CFilterwheelPalette::kUnsorted);
    palette->DoCommand(CFilterwheelPalette::kSortByNameCommand);
    EXPECT_EQ(order(), "ABCD");
    palette->AddShutter(&d);
    EXPECT_EQ(list->GetNumItems(), 4) << "a device is listed once";
    // A shutter offered as an aperture is refused, and so is a null device, both with failure
    // 12706.
    EXPECT_EQ(FailureOf([&] { palette->AddAperture(&d); }), 12706);
    EXPECT_EQ(FailureOf([&] { palette->AddShutter(nullptr); }), 12706);
}

// The editor changes a working list and hands it over only on OK. Each editor lives in its own
// block, so the checks after the block also cover what its destruction does to the module's set.
TEST_F(FilterPaletteTest, TheEditorCommitsItsCopyOnOKAndDropsItOnCancel)
{
    Start({});
    module->InitGlobalFilterset(1);
    CPtrArray<COpticalFilter>* original = module->GetGlobalFilters();
    // Kept to compare by address: the same pointer after cancelling shows that the filter was not
    // replaced by an equal one.
    COpticalFilter* kept = original->NthItem(1);
    {
        // Cancelled: the set and its filter are untouched.
        CFilterPickerDirector editor(12700, app.get(), record.get(), gClassRegistry);
        ASSERT_NE(editor.GetFilterTable(), nullptr);
        EXPECT_TRUE(editor.GetFilterTable()->IsCompact());
        editor.AddNewFilter();
        EXPECT_EQ(editor.GetWorkingList()->GetNumItems(), 2);
    }
    EXPECT_EQ(module->GetGlobalFilters(), original);
    ASSERT_EQ(module->GetGlobalFilters()->GetNumItems(), 1);
    EXPECT_EQ(module->GetGlobalFilters()->NthItem(1), kept);

    {
        CFilterPickerDirector editor(12700, app.get(), record.get(), gClassRegistry);
        editor.AddNewFilter();
        COpticalFilter* added = editor.GetWorkingList()->LastItem();
        EXPECT_EQ(FilterName(added), "untitled");
        EXPECT_EQ(added->GetType(), kFilterKind0);
        EXPECT_FLOAT_EQ(added->GetWavelength(0), 500.0f);
        editor.SetTextItemText(CFilterPickerDirector::kNameItem, CBetterString(std::string(300, 'n').c_str()));
        // The test puts the text in by program and then makes the call that typing would cause. It
        // is this call that carries the text to the filter.
        editor.UserTypedInField(CFilterPickerDirector::kNameItem);
        EXPECT_EQ(FilterName(added), std::string(255, 'n')) << "cut to what a name holds";
        editor.DoCommand(CFilterPickerDirector::kWavelengthCommand);
        EXPECT_EQ(added->GetType(), kWavelengthFilter);
        EXPECT_FLOAT_EQ(added->GetWavelength(0), 500.0f);
        // The number at the start is taken and the unit after it ignored, so "540 nm" gives 540.
        editor.SetTextItemText(CFilterPickerDirector::kWavelengthItem, CBetterString("540 nm"));
        editor.UserTypedInField(CFilterPickerDirector::kWavelengthItem);
        EXPECT_FLOAT_EQ(added->GetWavelength(0), 540.0f);
        editor.SetTextItemText(CFilterPickerDirector::kWavelengthItem, CBetterString("green"));
        editor.UserTypedInField(CFilterPickerDirector::kWavelengthItem);
        EXPECT_FLOAT_EQ(added->GetWavelength(0), 0.0f) << "not a number: what the conversion gives";
        editor.DoCommand(CFilterPickerDirector::kNeutralDensityCommand);
        // Changing to neutral density gives the filter a transmission of 50, whatever the value
        // was; here it was 0.
        EXPECT_FLOAT_EQ(added->GetWavelength(0), 50.0f);
        editor.DoCommand(CFilterPickerDirector::kOKCommand);
        EXPECT_EQ(module->GetGlobalFilters()->GetNumItems(), 2);
        // The same object, not a copy: the working list itself has become the module's set.
        EXPECT_EQ(module->GetGlobalFilters()->LastItem(), added);
        // The two lists have changed places. The old set goes with the editor at the end of this
        // block, so neither original nor kept may be used after it.
        EXPECT_EQ(editor.GetWorkingList(), original) << "the editor holds the old set, to delete it";
    }
    EXPECT_EQ(module->GetGlobalFilters()->GetNumItems(), 2);
}

// Without InitGlobalFilterset the set starts empty, so the editor opens with nothing to select and
// Delete is off.
TEST_F(FilterPaletteTest, TheEditorOnAnEmptySetAndDeletingTheLastFilter)
{
    Start({});
    CFilterPickerDirector editor(12700, app.get(), record.get(), gClassRegistry);
    EXPECT_EQ(editor.GetFilterTable()->GetRowCount(), 0);
    EXPECT_FALSE(editor.GetControlState(CFilterPickerDirector::kDeleteItem));
    editor.AddNewFilter();
    EXPECT_TRUE(editor.GetControlState(CFilterPickerDirector::kDeleteItem));
    // The filter just added is the selected one, so this removes the only filter. The name field
    // must then be empty and not go on showing the deleted name.
    editor.DeleteSelectedFilters();
    EXPECT_EQ(editor.GetWorkingList()->GetNumItems(), 0);
    CBetterString name;
    editor.GetTextItemText(CFilterPickerDirector::kNameItem, name);
    EXPECT_EQ(name, "");
}

// The editor drawn on the screen as a user sees it: every item where its dialog resource puts it, the list inside
// its scroll pane, and clicks reaching the list, the kind buttons, the fields and the buttons.
TEST_F(FilterPaletteTest, TheEditorShowsItsItemsWhereItsDialogPutsThemAndClicksReachThem)
{
    Start({});
    module->InitGlobalFilterset(2);
    COpticalFilter* gfp = module->GetGlobalFilters()->NthItem(2);
    const unsigned char gfpName[] = { 3, 'G', 'F', 'P' };
    gfp->SetName(gfpName);
    gfp->SetType(kWavelengthFilter);
    gfp->SetWavelength(510.0f, 0);
    CFilterPickerDirector editor(12700, app.get(), record.get(), gClassRegistry);
    // The editor works on its copy of the set.
    COpticalFilter* edited = editor.GetWorkingList()->NthItem(2);
    CWindow* window = editor.GetWindow();
    window->Select();
    window->Show();
    window->Update();
    Pump();
    Rect bounds;
    window->GetBounds(&bounds);
    // Gives an item's frame relative to the window's top-left corner, so it can be compared with
    // the dialog's numbers wherever the window is. A missing item is reported and yields an empty
    // rectangle, which lets the remaining items still be checked.
    auto global = [&](short item) {
        CView* view = editor.FindViewByID(item);
        EXPECT_NE(view, nullptr) << item;
        Rect r {};
        if (!view)
            return r;
        LongRect frame;
        view->GetFrame(&frame);
        view->Prepare(true);
        view->FrameToGlobalR(&frame, &r);
        return Rect { short(r.top - bounds.top), short(r.left - bounds.left), short(r.bottom - bounds.top),
            short(r.right - bounds.left) };
    };
    struct Placed {
        short item;
        Rect where;
    };
    const Placed placed[] = { { 1, { 295, 380, 315, 455 } }, { 2, { 295, 295, 315, 370 } },
        { 3, { 30, 15, 280, 240 } }, { 5, { 295, 100, 315, 180 } }, { 6, { 40, 320, 56, 455 } },
        { 7, { 100, 255, 118, 455 } }, { 8, { 122, 255, 140, 455 } }, { 9, { 144, 255, 162, 455 } },
        { 10, { 185, 375, 201, 455 } }, { 11, { 215, 375, 231, 455 } }, { 12, { 295, 15, 315, 95 } } };
    for (const Placed& p : placed) {
        const Rect r = global(p.item);
        // Top, left and right must match exactly, but the bottom may be up to 3 pixels short: item
        // 6 with its bottom at 53 passes for 56.
        EXPECT_TRUE(r.top == p.where.top && r.left == p.where.left && r.bottom >= p.where.bottom - 3
            && r.right == p.where.right)
            << "item " << p.item << " at " << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right;
    }
    CFilterwheelArrayPane* table = editor.GetFilterTable();
    ASSERT_EQ(table->GetEnclosure(), editor.FindViewByID(CFilterPickerDirector::kScrollItem))
        << "the list scrolls in its scroll pane";
    const Rect list = global(CFilterPickerDirector::kTableItem);
    EXPECT_TRUE(list.top >= 30 && list.left >= 15 && list.bottom <= 280 && list.right <= 240) << "inside the frame";

    // The first filter is selected on opening, its controls enabled.
    EXPECT_TRUE(editor.GetControlState(CFilterPickerDirector::kDeleteItem));
    EXPECT_TRUE(editor.GetControlState(CFilterPickerDirector::kOtherKindButton));
    EXPECT_EQ(editor.GetControlValue(CFilterPickerDirector::kOtherKindButton), 1);
    // The second row shows its filter's colour.
    const Point row2 = RowPoint(table, 1, 14, 13);
    RGBColor colour;
    gfp->GetColour(&colour);
    // Each colour component has 16 bits, of which the screen pixel keeps the upper 8, packed as
    // red, green, blue. A component of 0xFFFF becomes 0xFF.
    EXPECT_EQ(toolbox::ScreenPixel(row2.h, row2.v),
        (UInt32(colour.red >> 8) << 16) | (UInt32(colour.green >> 8) << 8) | UInt32(colour.blue >> 8));

    // Halfway down the item but only 8 pixels in from its left edge, returned in global
    // coordinates for Click.
    auto centre = [&](short item) {
        const Rect r = global(item);
        return Point { short(bounds.top + (r.top + r.bottom) / 2), short(bounds.left + r.left + 8) };
    };
    auto text = [&](short item) {
        CBetterString value;
        editor.GetTextItemText(item, value);
        return std::string(value.View());
    };
    // A click on the second row selects it and shows its filter.
    Click(RowPoint(table, 1, 60, 10));
    EXPECT_EQ(text(CFilterPickerDirector::kNameItem), "GFP");
    EXPECT_EQ(text(CFilterPickerDirector::kWavelengthItem), "510");
    EXPECT_EQ(editor.GetControlValue(CFilterPickerDirector::kWavelengthButton), 1);
    // The neutral-density button makes it a 50 % filter.
    Click(centre(CFilterPickerDirector::kNeutralDensityButton));
    EXPECT_EQ(edited->GetType(), kNeutralDensityFilter);
    EXPECT_FLOAT_EQ(edited->GetWavelength(0), 50.0f);
    // Typed into the name field after its text, the name reaches the filter.
    const Rect name = global(CFilterPickerDirector::kNameItem);
    // 4 pixels inside the right edge is past the end of the short text, so the cursor lands after
    // "GFP" and the typing is added there.
    Click(Point { short(bounds.top + (name.top + name.bottom) / 2), short(bounds.left + name.right - 4) });
    toolbox::PostText(" ND");
    Pump();
    EXPECT_EQ(FilterName(edited), "GFP ND");
    // A click in the transmission field takes the keys there: the name and the value typed apart stay apart.
    const Rect percent = global(CFilterPickerDirector::kTransmissionItem);
    Click(Point { short(bounds.top + (percent.top + percent.bottom) / 2), short(bounds.left + percent.right - 4) });
    // The field holds "50", so two of the four backspaces empty it and the others find nothing to
    // delete. If the keys still went to the name field, the name check below would fail.
    toolbox::PostText("\b\b\b\b25");
    Pump();
    EXPECT_FLOAT_EQ(edited->GetWavelength(0), 25.0f);
    EXPECT_EQ(FilterName(edited), "GFP ND");
    EXPECT_EQ(text(CFilterPickerDirector::kTransmissionItem), "25");
    // The selected row shows its filter's colour too, not its opposite.
    edited->SetType(kWavelengthFilter);
    edited->SetWavelength(510.0f, 0);
    // The filter was changed directly, without the editor's fields, so the row has to be redrawn
    // by hand before its pixel is read.
    table->RedrawCellNow(Point { 1, 0 });
    Pump();
    edited->GetColour(&colour);
    EXPECT_EQ(toolbox::ScreenPixel(row2.h, row2.v),
        (UInt32(colour.red >> 8) << 16) | (UInt32(colour.green >> 8) << 8) | UInt32(colour.blue >> 8));
    // Add and Delete.
    Click(centre(CFilterPickerDirector::kAddButton));
    ASSERT_EQ(editor.GetWorkingList()->GetNumItems(), 3);
    // Adding selects the new filter, as the field shows, so the Delete click that follows removes
    // that one and leaves the first two.
    EXPECT_EQ(text(CFilterPickerDirector::kNameItem), "untitled");
    Click(centre(CFilterPickerDirector::kDeleteItem));
    EXPECT_EQ(editor.GetWorkingList()->GetNumItems(), 2);
    window->Hide();
}

// Asks through the plug-in message, as other modules would. Positions count from 1, and the reply
// is written into the record that was passed.
TEST_F(FilterPaletteTest, TheManagerTellsWhichFilterAWheelPositionHolds)
{
    Wheel wheel("Emission", 1);
    Start({ &wheel });
    CPtrArray<COpticalFilter>* filters = module->FindPalette('RW01')->GetFilterList();
    const unsigned char dapi[] = { 4, 'D', 'A', 'P', 'I' };
    filters->NthItem(2)->SetType(kWavelengthFilter);
    filters->NthItem(2)->SetName(dapi);
    filters->NthItem(2)->SetWavelength(460.0f, 0);
    auto ask = [&](CFilterwheel* asked, short position) {
        TFilterPositionInfo info;
        info.wheel = asked;
        info.position = position;
        // The message returns 0 even when no filter was found, so only the answered field tells
        // whether the rest of the record means anything.
        EXPECT_EQ(module->DispatchPlugMessage(kFilterMsgGetPositionFilter, &info), 0);
        return info;
    };
    const TFilterPositionInfo second = ask(&wheel, 2);
    ASSERT_TRUE(second.answered);
    EXPECT_EQ(Text(second.name), "DAPI");
    EXPECT_EQ(second.type, kWavelengthFilter);
    EXPECT_FLOAT_EQ(second.value, 460.0f);
    const TFilterPositionInfo first = ask(&wheel, 1);
    EXPECT_TRUE(first.answered);
    EXPECT_EQ(Text(first.name), "") << "the filter the palette began with";
    EXPECT_FALSE(ask(&wheel, 0).answered);
    // The wheel has six positions, so 0 and 7 lie just outside each end.
    EXPECT_FALSE(ask(&wheel, 7).answered);
    MGenericFilterwheel* generic = module->GetGenericDevices()[2];
    EXPECT_FALSE(ask(generic, 2).answered) << "a slot that stands for no wheel";
    // Once a wheel is assigned, a question about the generic slot is answered from that wheel's
    // palette.
    generic->SetAssignedFW(&wheel);
    EXPECT_EQ(Text(ask(generic, 2).name), "DAPI");
    // The wheel is local to this test, so the slot must let go of it before it is destroyed.
    generic->SetAssignedFW(nullptr);
    EXPECT_EQ(FailureOf([&] { module->DispatchPlugMessage(kFilterMsgGetPositionFilter, nullptr); }), memFullErr);
}
