/*
 * Drives the points window as a user would, with commands, keys, selections and scripted dialog
 * answers, and checks the point list, the stage, the menus and the stored records.
 * WindowedStageManager creates a ScriptedDirector as its window, and the director owns up to the
 * list that the manager reads through GetPointsList. The stage works in units of 0.5 µm while
 * points are stored in micrometres, so expected figures differ by a factor of two. Tests of stored
 * data close the module, delete it and start again, in that order. The sorting, numbering and
 * settings functions are also tested without a window.
 */
#include "CDummyXYStage.h"
#include "CXYMapPane.h"
#include "CXYPointArrayPane.h"
#include "CXYStageAutoModule.h"
#include "CXYStageWindowDirector.h"
#include "XYPointListRecord.h"
#include "XYPointNumbering.h"
#include "XYPointSorting.h"
#include "XYStageSettings.h"
#include "XYWindowSettings.h"
#include "controls/CMiniMBarPane.h"
#include "foundation/CArray.h"
#include "foundation/ScopeGuard.h"
#include "shared/devices/tests/DeviceManagerHarness.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"
#include "views/CDecorator.h"
#include "views/CWindow.h"
#include "views/ColourPopUp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Name(const XYPointInfoRec& point)
{
    return std::string(reinterpret_cast<const char*>(point.name + 1), point.name[0]);
}

// Builds a record with a length byte and no terminator, leaving the fields it does not set at
// their defaults. The name is not checked against the size of the record's name field, so it has
// to be short.
XYPointInfoRec Stored(const char* name, double x = 0, double y = 0)
{
    XYPointInfoRec point;
    point.x = x;
    point.y = y;
    point.name[0] = UInt8(std::strlen(name));
    std::memcpy(point.name + 1, name, point.name[0]);
    return point;
}

// A points window whose dialogs answer as the test says: OK after edit changes the record, or cancel.
class ScriptedDirector : public CXYStageWindowDirector {
public:
    using CXYStageWindowDirector::CXYStageWindowDirector;
    bool DoAddPointDialog(short dialogID, XYPointInfoRec* record) override
    {
        // The dialog is logged before the answer is looked at, so a cancelled one is in the list
        // too. On cancel the record is left alone.
        dialogs.push_back(dialogID);
        if (!answer)
            return false;
        edit(*record);
        return true;
    }
    bool DoAutoPlaceDialog(short dialogID, XYAutoPlaceRec* settings) override
    {
        dialogs.push_back(dialogID);
        if (answer)
            place(*settings);
        return answer;
    }
    bool answer = true;
    std::function<void(XYPointInfoRec&)> edit = [](XYPointInfoRec&) { };
    std::function<void(XYAutoPlaceRec&)> place = [](XYAutoPlaceRec&) { };
    std::vector<short> dialogs;
};

class WindowedStageManager : public CXYStageAutoModule {
public:
    using CXYStageAutoModule::CXYStageAutoModule;
    void MakeXYStageWindow() override
    {
        // The check keeps a repeated request from making a second window while the first director
        // is still there.
        if (!director)
            AdoptWindowDirector(director = new ScriptedDirector(gApplication));
    }
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        if (reason == CXYStageWindowDirector::kPointsChanged)
            ++pointsChanged;
        // The pointer must be cleared when the director announces its end, or tests would reach a
        // dead object; it also lets a later request make a new window. The base class is still
        // told afterwards, whatever the reason was.
        if (reason == CXYStageWindowDirector::kDirectorGoing)
            director = nullptr;
        CXYStageAutoModule::ProviderChanged(provider, reason, info);
    }
    ScriptedDirector* director = nullptr;
    int pointsChanged = 0;
};

// Counts what a list tells its dependents.
class ListWatcher : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void*) override { reasons.push_back(reason); }
    std::vector<long> reasons;
};

} // namespace

class StageWindowTest : public manager_test::ManagerFixture<WindowedStageManager> {
protected:
    StageWindowTest()
        : ManagerFixture(kXYStageManager, 11700,
            { XYStageSettings::kRecordType, XYPointListRecord::kRecordType, XYWindowSettings::kRecordType,
                CDummyHardware::kSettingsType })
    {
    }
    static void SetUpTestSuite()
    {
        // The resources are opened once for the whole suite and closed after its last test, while
        // host, module and window are made anew for each test.
        resources.Open("stage-window-resources", QUORVEX_XY_STAGE_RESOURCES, QUORVEX_SIMULATED_DEVICES_RESOURCES);
    }
    static void TearDownTestSuite() { resources.Close(); }
    void SetUp() override
    {
        StartHost(resources);
        // The simulated devices have to run before Start, and the window must exist before a test
        // body uses Director or List.
        host->StartSimulatedDevices();
        Start();
        ASSERT_NE(Director(), nullptr);
    }
    void TearDown() override
    {
        // A test may have deleted the module itself, in which case there is nothing left to close.
        // Otherwise the window is closed before the base class takes the rest down.
        if (module)
            module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);
        ManagerFixture::TearDown();
    }
    // Quits as the application does, leaving the stored records for the next Start.
    void Quit()
    {
        // The closing message goes first, because the module stores its records while handling it.
        // The pointer is cleared so that TearDown does not close a deleted module if the next
        // Start never comes.
        module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);
        delete module;
        module = nullptr;
        host->hardware->DispatchPlugMessage(kStageMsgDeleteAll, nullptr);
    }
    ScriptedDirector* Director() const { return module->director; }
    CArray& List() const { return *Director()->GetPointList(); }
    void Fill(const std::vector<XYPointInfoRec>& points)
    {
        // Points go straight into the array, past the director. This uses up no point numbers,
        // ends no sort order and does not count in pointsChanged.
        for (XYPointInfoRec point : points)
            List().Add(&point);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Array items count from 1, while the rows given to Select count from 0: row 1 is item 2.
        for (long n = 1; n <= List().GetNumItems(); ++n) {
            XYPointInfoRec point;
            List().GetArrayItem(&point, n);
            names.push_back(Name(point));
        }
        return names;
    }
    XYPointInfoRec At(long n) const
    {
        // The result is a copy, so a test that changes it has to write it back with SetArrayItem.
        XYPointInfoRec point;
        List().GetArrayItem(&point, n);
        return point;
    }
    void Select(std::initializer_list<short> rows)
    {
        // The first row replaces the earlier selection and the others extend it. A Point holds the
        // vertical part first, so the row goes before the column.
        bool extend = false;
        for (short row : rows) {
            Director()->GetListPane()->SelectCell(Point { row, 0 }, extend, false);
            extend = true;
        }
    }
    void MoveStage(SInt32 x, SInt32 y)
    {
        // The target is in stage units, not micrometres: 2000 here is 1000 µm on the simulated
        // stage.
        XYStagePoint target = { x, y };
        module->SetAbsoluteLocation(&target, 1);
    }
    XYStagePoint Location() const
    {
        XYStagePoint point;
        module->GetAbsoluteLocation(&point);
        return point;
    }
    LongRect WorkingArea() const
    {
        XYStagePoint topLeft, bottomRight;
        module->GetWorkingArea(&topLeft, &bottomRight);
        // LongRect takes top, left, bottom, right, so each corner's y goes before its x.
        return { topLeft.y, topLeft.x, bottomRight.y, bottomRight.x };
    }
    // The window's menus as a click in its menu bar brings them up to date.
    void UpdateWindowMenus() const
    {
        CMiniMBarPane* bar = Director()->GetMenuBar();
        CBureaucrat* gopher = gGopher;
        CBartender* bartender = gBartender;
        // Updating asks the objects reached from gGopher and sets items through gBartender. Both
        // point at this window's menu bar for the length of the call and are then put back, so
        // later steps see the values they had before.
        gGopher = bar;
        gBartender = bar;
        bar->UpdateAllMenus();
        gGopher = gopher;
        gBartender = bartender;
    }
    // Whether the window's menu bar shows the command enabled, and with a check mark.
    bool Enabled(long command) const
    {
        short menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        Director()->GetMenuBar()->FindMenuItem(command, &menuID, &menu, &item);
        // A command that is not in the bar leaves menu null and counts as disabled. The state is
        // the one from the last UpdateWindowMenus, so that has to be called after a change.
        return menu && IsMenuItemEnabled(menu, MenuItemIndex(item));
    }
    bool Checked(long command) const
    {
        short menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        Director()->GetMenuBar()->FindMenuItem(command, &menuID, &menu, &item);
        CharParameter mark = 0;
        // With no such item the mark stays 0, which reads as not checked.
        if (menu)
            GetItemMark(menu, item, &mark);
        return mark != 0;
    }

    static inline manager_test::SuiteResources resources;
};

TEST_F(StageWindowTest, TheManagerReadsAndStoresTheWindowsPointList)
{
    EXPECT_EQ(module->GetPointsList(), &List());
    MoveStage(2000, 3000);
    Director()->AddPoint(false);
    ASSERT_EQ(List().GetNumItems(), 1);
    EXPECT_DOUBLE_EQ(At(1).x, 1000.0) << "micrometres at 0.5 µm a unit";
    EXPECT_DOUBLE_EQ(At(1).y, 1500.0);
    EXPECT_EQ(module->pointsChanged, 1);

    // Closing the window only hides it.
    CWindow* window = Director()->GetWindow();
    window->Select();
    Director()->CloseWind(window);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(module->GetPointsList(), &List());
    module->ShowXYWindow();
    EXPECT_TRUE(window->IsVisible());

    // The list was stored with the change: the next start finds it in the new window.
    module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);
    EXPECT_EQ(module->GetPointsList(), nullptr) << "the director is gone";
    delete module;
    module = nullptr;
    host->hardware->DispatchPlugMessage(kStageMsgDeleteAll, nullptr);
    Start();
    EXPECT_EQ(Names(), std::vector<std::string>({ "Point 1" }));
}

TEST_F(StageWindowTest, OnAFirstRunNewPointsAreBlackNotThePickersPaleGrey)
{
    Quit();
    // The record can be removed only after Quit, which writes it, and before Start, which reads
    // it. The pale grey is put in the picker's global in between, so that a window taking its
    // first colour from there would fail the test.
    RemovePrefResources(XYWindowSettings::kRecordType, [](SInt16) { return true; }, kUserPrefLevel);
    gCurrentPopUpColour = { 0xDDDD, 0xDDDD, 0xDDDD };
    Start();
    Director()->AddPoint(false);
    const RGBColor colour = At(1).colour;
    EXPECT_EQ(std::vector<UInt16>({ colour.red, colour.green, colour.blue }), std::vector<UInt16>({ 0, 0, 0 }));
    EXPECT_EQ(Director()->GetAutoPlace().point.colour.red, 0);
}

// The window keeps its stored place; without one it is placed clear of the palettes the first time it shows.
TEST_F(StageWindowTest, AWindowWithoutAStoredPlaceIsPlacedOnceWhenFirstShown)
{
    struct PlacingDecorator : CDecorator {
        std::vector<CWindow*> placed;
        // Only records the request and moves nothing, so the test counts how often placing was
        // asked for.
        void PlaceDocumentWindow(CWindow* window) override { placed.push_back(window); }
    };
    CDecorator* before = gDecorator;
    PlacingDecorator decorator;
    gDecorator = &decorator;
    // The guard is declared after the decorator and so runs before the decorator is destroyed. It
    // also runs when the test ends early, and gDecorator is never left pointing at a dead local.
    ScopeGuard restore([&] { gDecorator = before; });
    auto restart = [this](bool forgetPlace) {
        Quit();
        // The place is stored at quit, so removing it earlier would be undone by Quit itself.
        if (forgetPlace)
            RemovePrefResources('wPoz', [](SInt16) { return true; }, kUserPrefLevel);
        Start();
    };
    restart(true);
    CWindow* window = Director()->GetWindow();
    module->ShowXYWindow();
    EXPECT_TRUE(window->IsVisible());
    Director()->CloseWind(window);
    module->ShowXYWindow();
    EXPECT_EQ(decorator.placed, std::vector<CWindow*>({ window })) << "placed once, then left where it is";

    restart(false);
    module->ShowXYWindow();
    EXPECT_EQ(decorator.placed.size(), 1u) << "the place stored at quit holds";
}

TEST_F(StageWindowTest, NewPointsAreNumberedAndACancelledDialogUsesUpNothing)
{
    for (int n = 0; n < 3; ++n)
        Director()->AddPoint(false);
    EXPECT_EQ(Names(), std::vector<std::string>({ "Point 1", "Point 2", "Point 3" }));
    EXPECT_TRUE(Director()->dialogs.empty()) << "no dialog when none is asked for";

    Director()->SetPointSorting(kSortByName);
    Director()->answer = false;
    Director()->AddPoint(true);
    EXPECT_EQ(List().GetNumItems(), 3);
    // A cancelled dialog must leave the number, the order and the notification count as they were:
    // 4 is still next and the three changes are those of the first three points.
    EXPECT_EQ(Director()->GetNextPointNumber(), 4);
    EXPECT_EQ(Director()->GetSortOrder(), kSortByName);
    EXPECT_EQ(module->pointsChanged, 3);

    // The dialog's answer is what is added; deleting every point starts the numbers again.
    Director()->answer = true;
    // The whole record is replaced, so the list must take what the dialog left and not the name
    // and position proposed to it.
    Director()->edit = [](XYPointInfoRec& record) { record = Stored("Typed", 5, 6); };
    Director()->AddPoint(true);
    EXPECT_EQ(Director()->dialogs, std::vector<short>({ CXYStageWindowDirector::kAddDialog,
                                       CXYStageWindowDirector::kAddDialog }));
    EXPECT_EQ(Names().back(), "Typed");
    EXPECT_EQ(Director()->GetSortOrder(), kSortNone);
    Select({ 0, 1, 2, 3 });
    // The answer has to be waiting before the command, since the alert is asked for inside
    // DeleteSelectedPoints.
    toolbox::AnswerNextAlert(1);
    Director()->DeleteSelectedPoints();
    EXPECT_EQ(List().GetNumItems(), 0);
    Director()->AddPoint(false);
    EXPECT_EQ(Names(), std::vector<std::string>({ "Point 1" }));
}

// A user who adds and deletes points for a long time reaches the last number the stored settings hold.
TEST_F(StageWindowTest, NumbersPastTheLastStoredOneBeginAgainAtTheLowestFree)
{
    Quit();
    std::vector<UInt8> settings(XYWindowSettings::kRecordSize, 0);
    // Offset 2 holds the next point number. The record is written after Quit, because the closing
    // module would write its own over it.
    toolbox::StoreBE16(settings.data() + 2, 32766);
    StoreRecord(XYWindowSettings::kRecordType, settings);
    Start();
    Fill({ Stored("Point 1"), Stored("Point 2"), Stored("Point 4"), Stored("Point 32766") });
    Director()->AddPoint(false);
    EXPECT_EQ(Names().back(), "Point 32767") << "a number in use is skipped";

    // The settings keep a 16-bit number: past the last one they keep 1, and the next start looks for a free one.
    Quit();
    // The format skips the two flag bytes, reads one 16-bit number and skips the other 18 bytes,
    // 22 in all. After 32767 the next number would not fit a signed 16-bit field.
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "XYMG 11700 2xh18x"), "1\n");
    Start();
    Director()->AddPoint(false);
    Director()->AddPoint(false);
    // The search starts at 1 again: 1 and 2 are taken, so 3 comes first, then 4 is taken and 5
    // follows.
    EXPECT_EQ(Names(), std::vector<std::string>({ "Point 1", "Point 2", "Point 4", "Point 32766", "Point 32767",
                           "Point 3", "Point 5" }));
}

TEST(FreePointNumber, SkipsNumbersInUseAndNeverPassesTheLastStoredOneWhileOneIsFree)
{
    struct Case {
        std::vector<const char*> names;
        SInt32 next;
        SInt32 expected;
    };
    // The search goes up from next and, past 32767, starts again at 1. With 32767 next and taken,
    // and 1 taken too, the answer is 2. A next outside 1 to 32767 starts at 1 as well.
    const std::vector<Case> cases = {
        { {}, 1, 1 },
        { { "Point 1", "Point 2", "Point 4" }, 1, 3 },
        { { "Point 1", "Point 2", "Point 4" }, 4, 5 },
        { { "Point 1", "Point 3" }, 32767, 32767 },
        { { "Point 1", "Point 3", "Point 32767" }, 32767, 2 },
        { { "Point 1" }, 32768, 2 },
        { { "Point 1" }, -32768, 2 },
        { { "Point 2" }, 0, 1 },
        // Names that carry no number under the prefix.
        { { "Point 01", "Point 1x", "Point -1", "Point", "Point1", "point 1", "Point  1", "Point 99999999999" }, 1,
            1 },
    };
    const unsigned char prefix[] = "\006Point ";
    for (const Case& c : cases) {
        CArray points(sizeof(XYPointInfoRec));
        for (const char* name : c.names) {
            XYPointInfoRec point = Stored(name);
            points.Add(&point);
        }
        EXPECT_EQ(FreePointNumber(points, prefix, c.next), c.expected) << c.next << " " << c.names.size();
    }

    // Only with every number up to the last stored one taken do numbers go beyond it.
    CArray full(sizeof(XYPointInfoRec));
    // With 1 to 32767 all taken, the number goes on to 32768 instead of repeating a name.
    // StoredPointNumber turns that into 1, since the settings field cannot hold it.
    for (SInt32 n = 1; n <= kLastStoredPointNumber; ++n) {
        XYPointInfoRec point = Stored(("Point " + std::to_string(n)).c_str());
        full.Add(&point);
    }
    EXPECT_EQ(FreePointNumber(full, prefix, 5), 32768);
    EXPECT_EQ(StoredPointNumber(32768), 1);
    EXPECT_EQ(StoredPointNumber(32767), 32767);
}

TEST_F(StageWindowTest, DeletingRowsTwoAndFourOfFiveRemovesExactlyThose)
{
    Fill({ Stored("a"), Stored("b"), Stored("c"), Stored("d"), Stored("e") });
    // Rows 1 and 3 are "b" and "d". Removing "b" first moves "d" up by one, so the deletion has to
    // allow for the shift or "e" would go instead.
    Select({ 1, 3 });
    toolbox::AnswerNextAlert(2);
    Director()->DeleteSelectedPoints();
    EXPECT_EQ(List().GetNumItems(), 5) << "only button 1 deletes";

    // Clears the record of the cancelled alert, so the alert number checked below comes from the
    // second attempt. The rows are still selected from before.
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(1);
    Director()->DoCommand(CXYStageWindowDirector::kDeletePoints);
    EXPECT_EQ(toolbox::LastAlert().alertID, CXYStageWindowDirector::kDeleteAlert);
    EXPECT_EQ(Names(), std::vector<std::string>({ "a", "c", "e" }));
    EXPECT_EQ(Director()->GetNextPointNumber(), 1) << "points are left, the number is not reset";
}

TEST_F(StageWindowTest, HidingAndShowingChangeOnlyTheSelectedPointsHiddenFlag)
{
    Fill({ Stored("a"), Stored("b"), Stored("c") });
    Select({ 0, 2 });
    Director()->DoCommand(CXYStageWindowDirector::kHidePoints);
    EXPECT_EQ(At(1).flags, XYPointInfoRec::kHiddenFlag);
    EXPECT_EQ(At(2).flags, 0);
    EXPECT_EQ(At(3).flags, XYPointInfoRec::kHiddenFlag);
    // Selecting row 2 alone drops row 0 from the selection, so showing affects the third point
    // while the first stays hidden.
    Select({ 2 });
    Director()->DoCommand(CXYStageWindowDirector::kShowPoints);
    EXPECT_EQ(At(1).flags, XYPointInfoRec::kHiddenFlag);
    EXPECT_EQ(At(3).flags, 0);
    // One notification for each command, though the first changed two points.
    EXPECT_EQ(module->pointsChanged, 2);
}

TEST_F(StageWindowTest, EditingRewritesTheFirstSelectedPointInPlace)
{
    Fill({ Stored("a"), Stored("b"), Stored("c") });
    Director()->EditPoint();
    // Without a selection the edit must end before the dialog, as there is no record to hand to
    // it.
    EXPECT_TRUE(Director()->dialogs.empty()) << "nothing selected, no dialog";
    Select({ 1 });
    Director()->edit = [](XYPointInfoRec& record) { record.x = 42; };
    Director()->DoCommand(CXYStageWindowDirector::kEditPoint);
    EXPECT_EQ(Director()->dialogs, std::vector<short>({ CXYStageWindowDirector::kEditDialog }));
    EXPECT_EQ(Names(), std::vector<std::string>({ "a", "b", "c" }));
    EXPECT_DOUBLE_EQ(At(2).x, 42);
}

TEST(PointSortCompFunc, ComparesEachOrdersKeyAndNothingForOtherOrders)
{
    // The values are picked to expose a wrong comparison. By character code "Banana" comes before
    // "apple", but names ignore case. Style 200 would be negative as a signed byte, and path order
    // -1 would be large as an unsigned number. The smaller red wins although green and blue are
    // larger.
    XYPointInfoRec a = Stored("apple", 1, 9);
    XYPointInfoRec b = Stored("Banana", 2, 3);
    a.style = 200;
    b.style = 7;
    a.colour = { 1, 9, 9 };
    b.colour = { 2, 0, 0 };
    a.pathOrder = -1;
    b.pathOrder = 5;
    struct Case {
        long order;
        short expected;
    };
    for (Case c : std::vector<Case> { { kSortByName, -1 }, { kSortByX, -1 }, { kSortByY, 1 }, { kSortByStyle, 1 },
             { kSortByColour, -1 }, { kSortByRoute, -1 }, { 0, 0 }, { 1, 0 }, { 8, 0 } }) {
        EXPECT_EQ(PointSortCompFunc(&a, &b, c.order), c.expected) << "order " << c.order;
        // Swapping the arguments must turn the sign round, and a record compared with itself must
        // give 0, or a sort could not rely on the function.
        EXPECT_EQ(PointSortCompFunc(&b, &a, c.order), short(-c.expected)) << "order " << c.order;
        EXPECT_EQ(PointSortCompFunc(&a, &a, c.order), 0);
    }
    // Colours: red decides first, then green, then blue.
    a.colour = { 1, 2, 3 };
    b.colour = { 1, 2, 4 };
    EXPECT_EQ(PointSortCompFunc(&a, &b, kSortByColour), -1);
}

TEST_F(StageWindowTest, EachSortOrderSortsAndChoosingTheOrderInForceDoesNothing)
{
    auto point = [](const char* name, double x, double y, UInt8 style, RGBColor colour, SInt16 order) {
        XYPointInfoRec p = Stored(name, x, y);
        p.style = style;
        p.colour = colour;
        p.pathOrder = order;
        return p;
    };
    // "Alpha" and "bravo" share red 1, so in the colour order green decides between them: 2 comes
    // before 9. The last figure is the path order, used by the route sort below.
    Fill({ point("delta", 3, 1, 2, { 9, 0, 0 }, 2), point("Alpha", 1, 4, 0, { 1, 9, 9 }, 3),
        point("charlie", 4, 2, 7, { 2, 0, 0 }, 0), point("bravo", 2, 3, 5, { 1, 2, 3 }, 1) });
    struct Case {
        long command;
        XYSortOrder order;
        std::vector<std::string> names;
    };
    for (const Case& c : std::vector<Case> {
             { 11746, kSortByName, { "Alpha", "bravo", "charlie", "delta" } },
             { 11747, kSortByX, { "Alpha", "bravo", "delta", "charlie" } },
             { 11748, kSortByY, { "delta", "charlie", "bravo", "Alpha" } },
             { 11749, kSortByStyle, { "Alpha", "delta", "bravo", "charlie" } },
             { 11750, kSortByColour, { "bravo", "Alpha", "charlie", "delta" } } }) {
        Director()->DoCommand(c.command);
        EXPECT_EQ(Director()->GetSortOrder(), c.order);
        EXPECT_EQ(Names(), c.names) << "command " << c.command;
    }
    Director()->SetPointSorting(kSortByRoute);
    EXPECT_EQ(Names(), std::vector<std::string>({ "charlie", "bravo", "delta", "Alpha" }));

    // The order in force again: the list is left as it stands, even out of order.
    XYPointInfoRec first = At(1);
    // Moves "charlie" from the front to the end behind the director's back. The director still
    // counts the route order as in force, so asking for it again leaves "bravo" at the front.
    List().DeleteItem(1);
    List().Add(&first);
    Director()->SetPointSorting(kSortByRoute);
    EXPECT_EQ(Names().front(), "bravo");

    // Adding a point ends the order: the same command sorts anew and its check mark went.
    Director()->SetPointSorting(kSortByName);
    UpdateWindowMenus();
    EXPECT_TRUE(Checked(11746));
    // The new point goes at the end without regard to the order, so the order can no longer be in
    // force. If it stayed set, the next request for a sort by name would be ignored.
    Director()->AddPoint(false);
    UpdateWindowMenus();
    EXPECT_FALSE(Checked(11746));
    Director()->SetPointSorting(kSortByName);
    EXPECT_EQ(Names().front(), "Alpha");
    EXPECT_EQ(Names().back(), "Point 1");
}

TEST_F(StageWindowTest, ASortTellsTheListPaneOnceHoweverManyRecordsMove)
{
    std::vector<XYPointInfoRec> points;
    // 7919 and 200 share no factor, so n * 7919 % 200 gives each number from 0 to 199 once, in
    // scattered order: 0, 119, 38 and so on. After sorting, item n must therefore have x = n - 1.
    for (int n = 0; n < 200; ++n)
        points.push_back(Stored(("p" + std::to_string((n * 7919) % 200)).c_str(), double((n * 7919) % 200), 0));
    Fill(points);
    ListWatcher watcher;
    // The watcher is attached after filling, so the 200 additions are not among the reasons it
    // collects.
    watcher.DependUpon(&List());
    Director()->SetPointSorting(kSortByX);
    EXPECT_EQ(watcher.reasons, std::vector<long>({ kArrayItemMoved }));
    for (long n = 1; n <= 200; ++n)
        ASSERT_DOUBLE_EQ(At(n).x, double(n - 1));
    watcher.reasons.clear();
    Director()->SetPointSorting(kSortByY);
    EXPECT_TRUE(watcher.reasons.empty()) << "every y equal: nothing moves, nothing told";
}

TEST_F(StageWindowTest, WorkingAreaCommandsAndTwoUndos)
{
    ASSERT_EQ(Director()->GetListPane() != nullptr, true);
    UpdateWindowMenus();
    EXPECT_FALSE(Enabled(CXYStageWindowDirector::kUndoWorkArea)) << "nothing to undo yet";
    const LongRect start = WorkingArea();
    ASSERT_EQ(start.right, 10000);

    // Minimum corner here, right of the maximum x: a zero-size area at the stage.
    MoveStage(12000, 500);
    Director()->DoCommand(CXYStageWindowDirector::kMinimumCornerHere);
    LongRect area = WorkingArea();
    EXPECT_EQ(area.left, 12000);
    EXPECT_EQ(area.right, 12000);
    EXPECT_EQ(area.top, 500);
    EXPECT_EQ(area.bottom, 500);

    UpdateWindowMenus();
    EXPECT_TRUE(Enabled(CXYStageWindowDirector::kUndoWorkArea));
    Director()->DoCommand(CXYStageWindowDirector::kUndoWorkArea);
    area = WorkingArea();
    EXPECT_TRUE(area.left == start.left && area.top == start.top && area.right == start.right
        && area.bottom == start.bottom);
    // Undo exchanges the current area with the remembered one, so the second undo works as a redo.
    Director()->DoCommand(CXYStageWindowDirector::kUndoWorkArea);
    EXPECT_EQ(WorkingArea().left, 12000) << "a second undo brings the change back";

    // Maximum corner here left of the minimum: both corners at the stage; whole range: the travel, which the map
    // shows at once.
    Director()->DoCommand(CXYStageWindowDirector::kWholeRange);
    area = WorkingArea();
    EXPECT_EQ(area.right, CDummyXYStage::kReach);
    // The map pane keeps its own area, so it is checked apart from the module's: both have to
    // follow the command.
    EXPECT_EQ(Director()->GetMapPane()->GetWorkArea().right, CDummyXYStage::kReach);
    EXPECT_EQ(Director()->GetMapPane()->GetMapRectangle().bottom, CDummyXYStage::kReach);
    MoveStage(3000, 4000);
    Director()->DoCommand(CXYStageWindowDirector::kMinimumCornerHere);
    // The stage is now at x 1000, left of the minimum 3000, while its y 8000 is below the minimum
    // 4000. One axis in the wrong order is enough to collapse both.
    MoveStage(1000, 8000);
    Director()->DoCommand(CXYStageWindowDirector::kMaximumCornerHere);
    area = WorkingArea();
    EXPECT_EQ(area.left, 1000);
    EXPECT_EQ(area.top, 8000);
    EXPECT_EQ(area.right, 1000);
    EXPECT_EQ(area.bottom, 8000);
}

TEST_F(StageWindowTest, TheRouteNeedsFourPointsAndStartsAtTheNearest)
{
    // Three points are too few for a route, so the command must leave the order, the path numbers
    // and the sort setting untouched.
    Fill({ Stored("a", 0, 0), Stored("b", 5000, 0), Stored("c", 0, 5000) });
    Director()->DoCommand(CXYStageWindowDirector::kRoute);
    EXPECT_EQ(Names(), std::vector<std::string>({ "a", "b", "c" }));
    EXPECT_EQ(Director()->GetSortOrder(), kSortNone);
    for (long n = 1; n <= 3; ++n)
        EXPECT_EQ(At(n).pathOrder, 0);

    // Fill adds to the three points already there, which makes five. The route begins at "d"
    // because the stage stands on it.
    Fill({ Stored("d", 5000, 5000), Stored("e", 2500, 9000) });
    MoveStage(10000, 10000); // 5000 µm, 5000 µm: on d
    Director()->DoCommand(CXYStageWindowDirector::kRoute);
    EXPECT_EQ(Names().front(), "d");
    for (long n = 1; n <= 5; ++n)
        EXPECT_EQ(At(n).pathOrder, n - 1);
    EXPECT_EQ(Director()->GetSortOrder(), kSortByRoute);
    UpdateWindowMenus();
    EXPECT_TRUE(Checked(CXYStageWindowDirector::kRoute));
}

TEST_F(StageWindowTest, TheNearestPointIsTheFirstOfTheClosest)
{
    XYStagePoint here = { 200, 0 }; // 100 µm
    // The result is an item number counted from 1, so 0 is free to mean that there is no point.
    EXPECT_EQ(Director()->FindNearestPoint(&here), 0) << "empty list";
    // From 100 µm the distances are 800, 50, 50 and 0.5 µm. "left" and "right" tie, which shows
    // which of two equals is kept once the fourth point is gone.
    Fill({ Stored("far", 900, 0), Stored("left", 50, 0), Stored("right", 150, 0), Stored("hidden", 100.5, 0) });
    XYPointInfoRec hidden = At(4);
    hidden.flags = XYPointInfoRec::kHiddenFlag;
    List().SetArrayItem(&hidden, 4);
    EXPECT_EQ(Director()->FindNearestPoint(&here), 4) << "0.5 µm truncates to 0; hidden points count";
    List().DeleteItem(4);
    EXPECT_EQ(Director()->FindNearestPoint(&here), 2) << "a tie keeps the first";
}

TEST_F(StageWindowTest, ArrowKeysMoveTheStageOneUnitWithinTheWorkingAreaWhenRestricted)
{
    MoveStage(5000, 5000);
    struct Case {
        char key;
        SInt32 x, y;
    };
    // The characters 30, 31, 28 and 29 are the up, down, left and right arrow keys. Up lowers y.
    // Each row starts where the one before ended, so the four steps come back to 5000, 5000.
    for (Case c : std::vector<Case> { { 30, 5000, 4999 }, { 31, 5000, 5000 }, { 28, 4999, 5000 }, { 29, 5000, 5000 } }) {
        Director()->DoKeyDown(c.key, 0, nullptr);
        EXPECT_EQ(Location().x, c.x) << int(c.key);
        EXPECT_EQ(Location().y, c.y) << int(c.key);
    }
    // A held arrow key goes on moving the stage, but a held space bar must not fill the list with
    // points; only its first press adds one.
    Director()->DoAutoKey(30, 0, nullptr);
    EXPECT_EQ(Location().y, 4999);
    Director()->DoAutoKey(' ', 0, nullptr);
    EXPECT_EQ(List().GetNumItems(), 0) << "auto-repeat adds no points";
    Director()->DoKeyDown(' ', 0, nullptr);
    EXPECT_EQ(List().GetNumItems(), 1);

    module->SetRestrict(true);
    // This is the top right corner of the working area, so a step right to 10001 or up to -1 would
    // leave it. Both keys must have no effect.
    MoveStage(10000, 0);
    Director()->DoKeyDown(29, 0, nullptr);
    Director()->DoKeyDown(30, 0, nullptr);
    EXPECT_EQ(Location().x, 10000);
    EXPECT_EQ(Location().y, 0);
}

TEST_F(StageWindowTest, EditIsEnabledForOneSelectedRowOnly)
{
    UpdateWindowMenus();
    EXPECT_FALSE(Enabled(CXYStageWindowDirector::kGoToPosition)) << "no stored positions to go to";
    Fill({ Stored("a"), Stored("b", 1000, 500), Stored("c") });
    UpdateWindowMenus();
    EXPECT_FALSE(Enabled(CXYStageWindowDirector::kDeletePoints));
    EXPECT_TRUE(Enabled(CXYStageWindowDirector::kGoToPosition));
    EXPECT_EQ(CountMenuItems(Director()->GetMenuBar()->GetRealMenu(CXYStageWindowDirector::kPositionsMenu)), 3);

    // Choosing a stored position moves the stage there (0.5 µm a unit).
    Director()->DoCommand(-(long(CXYStageWindowDirector::kPositionsMenu) * 65536 + 2));
    EXPECT_EQ(Location().x, 2000);
    EXPECT_EQ(Location().y, 1000);
    Select({ 1 });
    UpdateWindowMenus();
    EXPECT_TRUE(Enabled(CXYStageWindowDirector::kEditPoint));
    EXPECT_TRUE(Enabled(CXYStageWindowDirector::kDeletePoints));
    // Two rows rule out editing, which works on one point, but not hiding, which takes the whole
    // selection.
    Select({ 0, 2 });
    UpdateWindowMenus();
    EXPECT_FALSE(Enabled(CXYStageWindowDirector::kEditPoint));
    EXPECT_TRUE(Enabled(CXYStageWindowDirector::kHidePoints));
}

TEST_F(StageWindowTest, TheWindowSettingsRecordIsWrittenAtQuitAndReadAtTheNextStart)
{
    Director()->AddPoint(false);
    Director()->SetPointSorting(kSortByColour);
    Director()->place = [](XYAutoPlaceRec& settings) {
        // A count of 0 places no points, so the dialog's choices are stored without changing the
        // list.
        settings.count = 0;
        settings.random = false;
        settings.inWorkingArea = false;
        settings.point.style = 6;
        settings.point.colour = { 0x1234, 0x5678, 0x9ABC };
    };
    Director()->AutoPlacePoints();
    // Sorting again after the placing makes sure this order is in force at quit, whether or not
    // placing ended it.
    Director()->SetPointSorting(kSortByColour);
    Director()->DoCommand(CXYStageWindowDirector::kToggleGrid);
    Director()->DoCommand(CXYStageWindowDirector::kToggleRoute);
    Director()->DoCommand(CXYStageWindowDirector::kFollowStage);
    module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);

    // flags, next number, sort order, count, style, red, green, blue, four zero bytes: read from outside.
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "XYMG 11700 Hhihh3H4x"),
        std::to_string(0x1000) + " 2 6 0 6 4660 22136 39612\n");

    delete module;
    module = nullptr;
    host->hardware->DispatchPlugMessage(kStageMsgDeleteAll, nullptr);
    Start();
    const XYAutoPlaceRec& place = Director()->GetAutoPlace();
    EXPECT_EQ(Director()->GetNextPointNumber(), 2);
    EXPECT_EQ(Director()->GetSortOrder(), kSortByColour);
    EXPECT_EQ(place.count, 0);
    EXPECT_FALSE(place.random);
    EXPECT_FALSE(place.inWorkingArea);
    EXPECT_EQ(place.point.style, 6);
    EXPECT_EQ(place.point.colour.blue, 0x9ABC);
    EXPECT_FALSE(Director()->GetMapPane()->GetGridVisible());
    EXPECT_TRUE(Director()->GetMapPane()->GetShowPath());
    EXPECT_FALSE(Director()->GetMapPane()->GetFollowStage());
}

TEST(XYWindowSettings, ADamagedRecordKeepsTheDefaults)
{
    // The caller disposes of the handle. An empty vector gives a handle of size 0, which is the
    // first case below.
    auto record = [](std::vector<UInt8> bytes) {
        Handle handle = NewHandle(Size(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*handle));
        return handle;
    };
    const XYWindowSettings defaults;
    // A whole record is 22 bytes, so these are empty, one short, one over and far too long. The
    // bytes are all 0xFF, so a field read in spite of the wrong size would differ from its
    // default.
    for (size_t size : { size_t(0), size_t(21), size_t(23), size_t(58) }) {
        XYWindowSettings settings;
        Handle h = record(std::vector<UInt8>(size, 0xFF));
        EXPECT_FALSE(settings.Decode(h)) << size;
        DisposeHandle(h);
        EXPECT_EQ(settings.count, defaults.count);
        EXPECT_EQ(settings.sortOrder, defaults.sortOrder);
    }
    EXPECT_FALSE(XYWindowSettings().Decode(nullptr));

    // Fields out of range keep their defaults; the others are read.
    std::vector<UInt8> bytes(XYWindowSettings::kRecordSize, 0);
    // The number -5, the sort order 99 and the count 10000 are out of range. The style 0x0103 has
    // to be checked as 16 bits, since cut to a byte it would pass as 3. The flags and the red
    // value 7 are good and must be read even so.
    toolbox::StoreBE16(bytes.data(), 0x8000);
    toolbox::StoreBE16(bytes.data() + 2, UInt16(-5));
    toolbox::StoreBE32(bytes.data() + 4, 99);
    toolbox::StoreBE16(bytes.data() + 8, 10000);
    toolbox::StoreBE16(bytes.data() + 10, 0x0103);
    toolbox::StoreBE16(bytes.data() + 12, 7);
    XYWindowSettings settings;
    Handle h = record(bytes);
    EXPECT_TRUE(settings.Decode(h));
    DisposeHandle(h);
    EXPECT_TRUE(settings.gridVisible);
    EXPECT_FALSE(settings.random);
    EXPECT_EQ(settings.nextPointNumber, 1);
    EXPECT_EQ(settings.sortOrder, kSortNone);
    EXPECT_EQ(settings.count, 12);
    EXPECT_EQ(settings.style, 0);
    EXPECT_EQ(settings.colour.red, 7);
}

// The list's own Shell sort, swap by swap through the array, as the result every sort must match, ties included.
void ReferenceShellSort(CArray& points, long order)
{
    const long n = points.GetNumItems();
    // The gap is halved with the fraction dropped, so 7 points are sorted with gaps 3 and 1. Fewer
    // than two points give gap 0 and no pass at all.
    for (long gap = n / 2; gap > 0; gap /= 2) {
        for (long i = 1; i <= n - gap; ++i) {
            // Carries a record back by one gap at a time until the pair is in order. Equal records
            // are not swapped, but the longer gaps can still carry one past its equal, so a stable
            // sort would give another result.
            for (long j = i; j > 0; j -= gap) {
                XYPointInfoRec a, b;
                points.GetArrayItem(&a, j);
                points.GetArrayItem(&b, j + gap);
                if (PointSortCompFunc(&a, &b, order) <= 0)
                    break;
                points.Swap(j, j + gap);
            }
        }
    }
}

TEST(SortPointList, LeavesTiesWhereTheShellSortLeavesThem)
{
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random { 7 };
    const char* names[] = { "Alpha", "alpha", "ALPHA", "Álpha", "beta", "Beta", "b", "", "Alphabet", "alph" };
    for (long order : { long(kSortByName), long(kSortByX), long(kSortByY), long(kSortByStyle), long(kSortByColour),
             long(kSortByRoute), 0L }) {
        for (int size : { 0, 1, 2, 7, 64, 301 }) {
            CArray ours(sizeof(XYPointInfoRec));
            CArray reference(sizeof(XYPointInfoRec));
            for (int n = 0; n < size; ++n) {
                // Few distinct values make many ties. The names differ in case, an accent and
                // length, one is empty, and about a third of the y values are NaN, which is
                // neither less nor greater than any number.
                XYPointInfoRec point = Stored(names[random() % 10], double(random() % 5), random() % 3 ? 1.5 : NAN);
                point.style = UInt8(random() % 8);
                point.colour = { UInt16(random() % 2), UInt16(random() % 2), UInt16(random() % 2) };
                point.pathOrder = SInt16(random() % 6) - 3;
                // From record 256 on the numbers start again at 0, so in the lists of 301 the last
                // 45 share theirs with the first 45.
                point.flags = UInt8(n & 0xFF); // tells equal records apart
                ours.Add(&point);
                reference.Add(&point);
            }
            SortPointList(ours, order);
            ReferenceShellSort(reference, order);
            for (long n = 1; n <= size; ++n) {
                XYPointInfoRec a, b;
                ours.GetArrayItem(&a, n);
                reference.GetArrayItem(&b, n);
                // Only the flags are compared: they play no part in the sorting, so they show
                // where each record came from even when its sort key equals its neighbour's.
                ASSERT_EQ(a.flags, b.flags) << "order " << order << ", " << size << " points, record " << n;
            }
        }
    }
}
