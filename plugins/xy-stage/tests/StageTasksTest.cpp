/*
 * Runs the stage module's two automation tasks, moving the stage and reading its position, through
 * a test runner, and checks the menu of stored points and the move task's set-up panel. A test
 * adds steps to a runner, edits the settings handle behind a step, then calls Run or Describe,
 * with messages reaching the module through DispatchPlugMessage. Every test starts from the same
 * three points, which some then replace. Run returns a failure code, while the fixture's event log
 * and location show whether the stage moved.
 */
#include "StageManagerFixture.h"
#include "XYMoveTaskRec.h"
#include "foundation/CFloatVariable.h"
#include "support/AutomationTestRunner.h"
#include "support/CompiledResources.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"
#include "views/DialogUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using quorvex_test::AutomationTestRunner;
using stage_test::StageManagerTest;

namespace {

constexpr long kMoveTask = 11720;
constexpr long kGetPositionTask = 11721;

class StageTasksTest : public StageManagerTest {
protected:
    void SetUp() override
    {
        StageManagerTest::SetUp();
        StartWithOther();
        // The fractions are there to be dropped: the stage takes whole units, so a move to this
        // point ends at 100, 200.
        module->AddPoint(100.5, 200.9, "First");
        module->AddPoint(-300, 400, "Second");
        module->AddPoint(5000, 6000, "Third");
    }
    AutomationTestRunner::ModuleMessage Dispatch()
    {
        // The closure looks up module at each message through the fixture, so a runner must not
        // outlive the test that made it.
        return [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
    }
    // A move step of that mode (and stored name), with parameter id set to value when given.
    MAutomatorTaskData& MoveStep(AutomationTestRunner& runner, short mode, short id = 0, const char* value = nullptr,
        const char* storedName = "")
    {
        MAutomatorTaskData& step = runner.AddModuleStep(Dispatch(), kMoveTask);
        // The runner finds settings by the step's position, so steps must equal the number of
        // steps already added to this runner. A test that makes a new runner sets it back to 0
        // first, or this would ask for a step that does not exist.
        Handle settings = runner.StepSettings(steps++);
        XYMoveTaskRec task;
        // A new step already holds a valid default record. Reading it before changing the mode and
        // name keeps the fields this helper does not set, such as the list item.
        EXPECT_TRUE(XYMoveTaskRec::Read(settings, &task));
        task.mode = mode;
        // The stored name is a length byte followed by the characters, without a terminator. An
        // empty storedName gives length 0 and copies nothing.
        task.name[0] = UInt8(std::strlen(storedName));
        std::memcpy(task.name + 1, storedName, task.name[0]);
        task.Write(settings);
        // With id 0 the step gets no parameter at all, which is how the cases with a missing input
        // are made.
        if (id)
            AutomationTestRunner::AddParameter(step, id, kParamInput, value);
        return step;
    }
    // Runs one move task: its failure code (0 when it ran).
    long RunMove(short mode, short id = 0, const char* value = nullptr, const char* storedName = "")
    {
        AutomationTestRunner runner;
        steps = 0;
        MoveStep(runner, mode, id, value, storedName);
        return runner.Run();
    }
    size_t steps = 0;
};

} // namespace

TEST_F(StageTasksTest, IndexNameAndPositionModesMoveToTheStoredPointsOrFailClearly)
{
    struct Case {
        short mode;
        short id;
        const char* value;
        const char* storedName;
        long failure;
        XYStagePoint at;
    };
    // The rows run in order on one stage, so a failing row expects the position the row before it
    // left. Index 2.9 is cut to 2, and 65538 must be refused although its low 16 bits are 2. Names
    // match without regard to case, both as a parameter and as the stored name. A missing index,
    // or an X without a Y, gives memFullErr. The unknown mode 7 succeeds and moves nothing.
    const Case cases[] = {
        { 1, 1, "2.9", "", 0, { -300, 400 } },
        { 1, 1, "1", "", 0, { 100, 200 } },
        { 1, 1, "0", "", CXYStageAutoModule::kErrPointOutOfRange, { 100, 200 } },
        { 1, 1, "4", "", CXYStageAutoModule::kErrPointOutOfRange, { 100, 200 } },
        { 1, 1, "65538", "", CXYStageAutoModule::kErrPointOutOfRange, { 100, 200 } },
        { 1, 0, nullptr, "", memFullErr, { 100, 200 } },
        { 3, 2, "\"tHIRD\"", "", 0, { 5000, 6000 } },
        { 3, 2, "\"Fourth\"", "", CXYStageAutoModule::kErrNoPointNamed, { 5000, 6000 } },
        { 2, 0, nullptr, "second", 0, { -300, 400 } },
        { 2, 0, nullptr, "Renamed", CXYStageAutoModule::kErrNoPointNamed, { -300, 400 } },
        { 0, 3, "12.99", "", memFullErr, { -300, 400 } },
        { 7, 0, nullptr, "", 0, { -300, 400 } },
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.mode) + " " + (c.value ? c.value : c.storedName);
        // Without clearing, the check on the last event below could pass on an event from an
        // earlier row.
        events.clear();
        EXPECT_EQ(RunMove(c.mode, c.id, c.value, c.storedName), c.failure) << label;
        EXPECT_EQ(Location().x, c.at.x) << label;
        EXPECT_EQ(Location().y, c.at.y) << label;
        // Mode 7 is left out because it succeeds without a move. A move that ran must have asked
        // the stage to wait until it arrived; the substr needs an event of at least six
        // characters.
        if (c.failure == 0 && c.mode <= 3) {
            ASSERT_FALSE(events.empty()) << label;
            EXPECT_EQ(events.back().substr(events.back().size() - 6), "wait 1") << label;
        }
    }

    // The absolute position in micrometres, and the manager's location read back from the stage afterwards.
    AutomationTestRunner runner;
    steps = 0;
    // Parameter 3 is X and 4 is Y. The fraction is cut toward zero, so -1234.7 becomes -1234 and
    // not -1235.
    MAutomatorTaskData& step = MoveStep(runner, 0, 3, "-1234.7");
    AutomationTestRunner::AddParameter(step, 4, kParamInput, "77");
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(Location().x, -1234);
    EXPECT_EQ(Location().y, 77);

    // No stored points at all.
    module->points.Empty();
    // An empty list has its own failure code, so index 1 is not reported as out of range here.
    EXPECT_EQ(RunMove(1, 1, "1"), CXYStageAutoModule::kErrNoStoredPoints);
    module->withPoints = false;
    EXPECT_EQ(RunMove(1, 1, "1"), CXYStageAutoModule::kErrNoStoredPoints);
}

TEST_F(StageTasksTest, TaskDataOfAnotherKindOrANewerVersionIsRefusedBeforeAnythingMoves)
{
    // The record starts with a four-byte kind, followed by a 16-bit version at offset 4, both
    // big-endian. The third damage makes the handle one byte too short. The bytes pointer is not
    // used after SetHandleSize, since resizing may move the block.
    const auto damage = [](Handle settings, int which) {
        auto* bytes = reinterpret_cast<UInt8*>(*settings);
        if (which == 0)
            toolbox::StoreBE16(bytes + 4, 2);
        else if (which == 1)
            toolbox::StoreBE32(bytes, 'FWnW');
        else
            SetHandleSize(settings, XYMoveTaskRec::kSize - 1);
    };
    for (int which = 0; which < 3; ++which) {
        AutomationTestRunner runner;
        steps = 0;
        MoveStep(runner, 1, 1, "2");
        damage(runner.StepSettings(0), which);
        events.clear();
        EXPECT_EQ(runner.Run(), CXYStageAutoModule::kErrNotStageTask) << which;
        // The failure code alone would not show this: the record has to be checked before anything
        // is sent to the stage.
        EXPECT_TRUE(events.empty()) << which;
    }

    // A stored name whose length byte is beyond 31 is read as its first 31 characters.
    module->AddPoint(1, 1, "abcdefghijklmnopqrstuvwxyzABCDE");
    AutomationTestRunner runner;
    steps = 0;
    MoveStep(runner, 2);
    auto* bytes = reinterpret_cast<UInt8*>(*runner.StepSettings(0));
    // The name's length byte is at offset 26 and its characters are at 27 to 57. A length of 255
    // must be cut to 31, which still matches the 31-letter point added above, so the stage goes to
    // x 1.
    bytes[26] = 255;
    std::memcpy(bytes + 27, "abcdefghijklmnopqrstuvwxyzABCDE", 31);
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(Location().x, 1);
}

TEST_F(StageTasksTest, GetPositionGivesTheLastKnownPositionInMicrometres)
{
    // The stage unit is 1 µm here, so the variables must receive the same figures as this target.
    XYStagePoint to = { -250, 4000 };
    module->SetAbsoluteLocation(&to, 0);
    AutomationTestRunner runner;
    auto* x = new CFloatVariable(CBetterString("x"), &runner.Globals(), kVarOwnedByDocument, 0);
    auto* y = new CFloatVariable(CBetterString("y"), &runner.Globals(), kVarOwnedByDocument, 0);
    // The step is added directly and not through MoveStep, because this task has no settings
    // handle to read and fill in.
    MAutomatorTaskData& step = runner.AddModuleStep(Dispatch(), kGetPositionTask);
    AutomationTestRunner::AddParameter(step, 1, kParamOutput, "x");
    AutomationTestRunner::AddParameter(step, 2, kParamOutput, "y");
    EXPECT_EQ(runner.StepSettings(0), nullptr) << "the task keeps no data";
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_DOUBLE_EQ(x->GetAsDouble(), -250);
    EXPECT_DOUBLE_EQ(y->GetAsDouble(), 4000);
    EXPECT_EQ(runner.Describe(0),
        "Get the current position of the X-Y stage. Put the X position into \"x\" and put the Y position into \"y\".");
}

TEST_F(StageTasksTest, DescriptionsNameWhatEachModeMovesTo)
{
    AutomationTestRunner runner;
    steps = 0;
    // Nothing is run in this test. Describe shows a parameter's expression as typed, so "n + 1"
    // needs no variable n, and the Y that was not given reads 0.0.
    MoveStep(runner, 0, 3, "12.5");
    MoveStep(runner, 1, 1, "n + 1");
    MoveStep(runner, 2, 0, nullptr, "third");
    // Describing and running differ here: the description falls back to the point at the stored
    // list item, while running a step whose stored name is gone fails with kErrNoPointNamed.
    MoveStep(runner, 2, 0, nullptr, "Gone");
    MoveStep(runner, 3, 2, "\"Second\"");
    MoveStep(runner, 9);
    // Mode 2 with a name no point has: the name of the point at the stored list item (1 by default).
    EXPECT_EQ(runner.Describe(0), "Move the X-Y Stage to the absolute position X = 12.5, Y = 0.0");
    EXPECT_EQ(runner.Describe(1), "Move the X-Y Stage to the index position \"n + 1\"");
    EXPECT_EQ(runner.Describe(2), "Move the X-Y Stage to the position \"third\"");
    EXPECT_EQ(runner.Describe(3), "Move the X-Y Stage to the position \"First\"");
    EXPECT_EQ(runner.Describe(4), "Move the X-Y Stage to the position named \"Second\"");
    // An unknown mode has no target to name, so the text stops after the common beginning,
    // trailing space included.
    EXPECT_EQ(runner.Describe(5), "Move the X-Y Stage to ");
}

TEST_F(StageTasksTest, TheMenuOfStoredPointsMarksWhereTheStageIsAndWhatItCannotReach)
{
    module->points.Empty();
    XYStagePoint at = { 1000, 1000 };
    module->SetAbsoluteLocation(&at, 0);
    // The working area is (0, 0)-(10000, 10000), the travel (-5000, -5000)-(20000, 20000), 1 um a unit.
    module->AddPoint(1000, 1000, "Here");
    // Near means at most 100 units on each axis, not in a straight line: this point is 100 off
    // both ways, about 141 in all, and still counts. The next one is 101 off in x and does not.
    module->AddPoint(1100, 900, "Near");
    module->AddPoint(1101, 1000, "Not near");
    module->AddPoint(-100, 50, "Outside the area");
    module->AddPoint(25000, 50, "Beyond the travel");
    // Cut to whole units this is 1000, 1000, exactly where the stage stands, so it gets the same
    // mark and underline as the first point.
    module->AddPoint(1000.7, 1000.2, "Here again");
    const unsigned char title[] = { 6, 'P', 'o', 'i', 'n', 't', 's' };
    MenuRef menu = NewMenu(300, title);
    // An item left from earlier use has to go when the menu is built, so six items are expected
    // below and not seven.
    const unsigned char stale[] = { 5, 's', 't', 'a', 'l', 'e' };
    AppendMenu(menu, stale);
    module->BuildMenuOfAvailablePositions(menu, true);
    ASSERT_EQ(CountMenuItems(menu), 6);
    struct Expected {
        const char* name;
        CharParameter mark;
        Style style;
        bool enabled;
    };
    const Expected expected[] = { { "Here", CharParameter(0xC3), underline, true }, { "Near", '-', 0, true },
        { "Not near", 0, 0, true }, { "Outside the area", 0, italic, true }, { "Beyond the travel", 0, 0, false },
        { "Here again", CharParameter(0xC3), underline, true } };
    for (short n = 1; n <= 6; ++n) {
        const Expected& e = expected[n - 1];
        Str255 text;
        GetMenuItemText(menu, n, text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), e.name);
        CharParameter mark = 0;
        GetItemMark(menu, n, &mark);
        EXPECT_EQ(mark, e.mark) << e.name;
        Style style = 0;
        GetItemStyle(menu, n, &style);
        EXPECT_EQ(style, e.style) << e.name;
        EXPECT_EQ(bool(IsMenuItemEnabled(menu, MenuItemIndex(n))), e.enabled) << e.name;
    }

    // Names are never read as menu commands; without marks nothing is marked.
    module->points.Empty();
    // AppendMenu would read "(" as disabled, ";" as the start of another item and "/" as a key
    // equivalent. The name has to arrive as one item with its text unchanged.
    module->AddPoint(1000, 1000, "(A;B/C");
    module->BuildMenuOfAvailablePositions(menu, false);
    ASSERT_EQ(CountMenuItems(menu), 1);
    Str255 text;
    GetMenuItemText(menu, 1, text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "(A;B/C");
    CharParameter mark = 0;
    GetItemMark(menu, 1, &mark);
    EXPECT_EQ(mark, 0);
    EXPECT_EQ(quorvex_test::FailureOf([&] { module->BuildMenuOfAvailablePositions(nullptr, false); }), memFullErr);

    // A list too long for a menu ends in a disabled "...".
    module->points.Empty();
    // One point more than 32000. The menu stops at 32000 items, of which the last is the "...", so
    // the first 31999 points can be chosen and the last two are not listed.
    for (int n = 0; n < 32001; ++n)
        module->AddPoint(n, 0, "p");
    module->BuildMenuOfAvailablePositions(menu, false);
    ASSERT_EQ(CountMenuItems(menu), 32000);
    GetMenuItemText(menu, 32000, text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "...");
    EXPECT_FALSE(IsMenuItemEnabled(menu, 32000));
    EXPECT_TRUE(IsMenuItemEnabled(menu, 31999));
    DisposeMenu(menu);
}

TEST_F(StageTasksTest, TheSetUpPanelShowsTheModeAndKeepsThePointChosenByName)
{
    // The tests below address dialog items by their position in the DITL, counted from 1: radio
    // buttons 2, 7, 9 and 11 choose the mode, and 10 is the pop-up menu of stored points. Moving
    // an entry in the list changes these numbers.
    const char* const panel = R"(
resource 'DLOG' (710) { {0, 0, 200, 400}, movableDBoxProc, invisible, noGoAway, 0, 710, "Move", noAutoCenter };
resource 'MENU' (712) { 712, textMenuProc, allEnabled, enabled, "", { "x", noIcon, noKey, noMark, plain; } };
resource 'CNTL' (711) { {0, 0, 20, 190}, 1, visible, 0, 712, popupMenuProc, 0, "" };
resource 'DITL' (710) { {
    {160, 310, 180, 380}, button { enabled, "OK" };
    {10, 10, 26, 150}, radioButton { enabled, "Position" };
    {10, 160, 26, 260}, editText { enabled, "" };
    {10, 270, 26, 300}, staticText { disabled, "" };
    {10, 310, 26, 340}, staticText { disabled, "" };
    {10, 350, 26, 380}, staticText { disabled, "" };
    {40, 10, 56, 150}, radioButton { enabled, "Index" };
    {40, 160, 56, 260}, staticText { disabled, "" };
    {70, 10, 86, 150}, radioButton { enabled, "Stored point" };
    {70, 160, 90, 350}, control { enabled, 711 };
    {100, 10, 116, 150}, radioButton { enabled, "Named point" };
} };
)";
    const ResFileRefNum file
        = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("stage-panel"), "stage-panel", std::string(panel));
    ASSERT_NE(file, 0);
    DialogRef dialog = GetNewDialog(710, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    taskSetupRec setup {};
    setup.header[0] = kMoveTask;
    setup.dialog = dialog;
    // This creates setup.settings, which is then changed as a saved document would hold it and is
    // disposed at the end of the test.
    module->AutoSetupDefaultState(&setup);
    XYMoveTaskRec task;
    ASSERT_TRUE(XYMoveTaskRec::Read(setup.settings, &task));
    task.mode = XYMoveTaskRec::kChosen;
    // Item 1 is "First" while the name says "Second". The disagreement is deliberate, so that the
    // panel has to show which of the two it follows. The copy takes the length byte and six
    // letters.
    task.listItem = 1;
    std::memcpy(task.name, "\x06Second", 7);
    task.Write(setup.settings);

    const auto value = [&](short item) {
        ControlRef control = nullptr;
        GetDialogItemAsControl(dialog, item, &control);
        return control ? GetControlValue(control) : -1;
    };
    const auto usable = [&](short item) {
        ControlRef control = nullptr;
        GetDialogItemAsControl(dialog, item, &control);
        // A highlight of kControlNoPart is the normal, active state, so any other value counts as
        // not usable.
        return control && GetControlHilite(control) == kControlNoPart;
    };
    module->AutoEnterSetupPanel(&setup);
    MenuRef menu = GetDialogPopUpMenu(dialog, 10);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CountMenuItems(menu), 3);
    EXPECT_EQ(value(10), 2) << "the stored name wins over the stored list item";
    EXPECT_EQ(std::vector<int>({ value(2), value(7), value(9), value(11) }), std::vector<int>({ 0, 0, 1, 0 }));
    EXPECT_TRUE(usable(10));

    setup.itemHit = 2;
    module->AutoClickSetupPanel(&setup);
    EXPECT_EQ(std::vector<int>({ value(2), value(7), value(9), value(11) }), std::vector<int>({ 1, 0, 0, 0 }));
    EXPECT_FALSE(usable(10));
    // The mode must be back on the stored point before accepting, because in another mode the
    // pop-up's choice is not stored.
    setup.itemHit = 9;
    module->AutoClickSetupPanel(&setup);
    ControlRef popup = nullptr;
    GetDialogItemAsControl(dialog, 10, &popup);
    // Setting the value stands for the user's choice in the menu. Accepting must then store both
    // the item number, 3, and the name at that item.
    SetControlValue(popup, 3);
    module->AutoAcceptSetupPanel(&setup);
    ASSERT_TRUE(XYMoveTaskRec::Read(setup.settings, &task));
    EXPECT_EQ(task.mode, XYMoveTaskRec::kChosen);
    EXPECT_EQ(task.listItem, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(task.name + 1), task.name[0]), "Third");

    // Another mode keeps the mode in the list-item field, and the stored name stays.
    module->AutoEnterSetupPanel(&setup);
    setup.itemHit = 11;
    module->AutoClickSetupPanel(&setup);
    module->AutoAcceptSetupPanel(&setup);
    ASSERT_TRUE(XYMoveTaskRec::Read(setup.settings, &task));
    EXPECT_EQ(task.mode, XYMoveTaskRec::kNamed);
    EXPECT_EQ(task.listItem, XYMoveTaskRec::kNamed);
    // The name is still "Third", five letters, from the earlier accept.
    EXPECT_EQ(task.name[0], 5);

    // The resource file is closed last, after the dialog that was built from its resources.
    DisposeHandle(setup.settings);
    DisposeDialog(dialog);
    CloseResFile(file);
}
