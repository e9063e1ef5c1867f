// The standard set-up dialog of a task: its rows, laid out from the top, the variable menus of inputs and outputs,
// the controls, saving what the dialog shows into the parameters, the new-variable command and the modal run.

#include "automation/MAutomatorTask.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "automation/MGetTargetImageDocNameTask.h"
#include "automation/MInvertSelectedLayersAutoTask.h"
#include "automation/MParameterPopupPane.h"
#include "foundation/CFloatVariable.h"

#include "LayerDocumentFixture.h"
#include "MenuItems.h"
#include "controls/CButton.h"
#include "controls/CDialogText.h"
#include "support/AutomationTestRunner.h"
#include "toolbox/events/EventDriver.h"
#include "views/CEmbossedLine.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using quorvex_test::AutomationTestRunner;

namespace {

// The first item a row adds is numbered 5, after the standard dialog's own views, such as the OK
// button 1 and the separator 4. The variable menu of parameter 1 has the separate number 1001.
enum : short { kFieldItem = 5, kPopupItem = 1001 };

// A task whose rows are given by the test.
class RowsTask : public MAutomatorTask {
public:
    using Rows = std::function<void(RowsTask&, MAutomatorTaskSetupDialog*, MAutomatorTaskData*)>;
    // The identifying values handed to the base class are the same for every RowsTask; only the
    // rows and the name differ between tests.
    explicit RowsTask(Rows theRows, const char* name = "Rows")
        : MAutomatorTask(CBetterString(name), 99, 0, 0, 9530, CBetterString("tests"), 'TeSt', 'NONE', CBetterString())
        , rows(std::move(theRows))
    {
    }
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override
    {
        // The task passes itself, so a rows function can call the Add... methods without capturing
        // a task. OneInput and OneOutput can therefore be written before any task exists.
        rows(*this, dialog, data);
    }

    Rows rows;
};

class SetupDialogTest : public LayerDocumentFixture {
protected:
    // The variables' operators, and a menu bar for the application's event loop, which runs the modal dialogs.
    static void SetUpTestSuite()
    {
        // Opened once for the whole suite. The operators from Variables.r fill the lower part of
        // the input menus, where "sin" is looked up, and the menu bar is needed by the tests that
        // call SetupTask.
        OpenResources("setup-dialog",
            FrameworkResourceSource("Variables.r")
                + "resource 'MBAR' (1) { 1 };\n"
                  "resource 'MENU' (1) { 1, textMenuProc, allEnabled, enabled, \"File\", { \"Quit#1\", noIcon, "
                  "\"Q\", noMark, plain } };\n");
    }
    void SetUp() override
    {
        LayerDocumentFixture::SetUp();
        app->MakeHelpers();
    }

    MAutomatorTaskData& Use(RowsTask& task)
    {
        // The task itself holds the running position of the rows, so it has to start from zero for
        // the totals that the tests expect.
        task.layout = { 0, 0 };
        return runner.AddStep(&task);
    }
    // Where the item is in its enclosure.
    static long FrameTop(CView* view)
    {
        // A view that was not found, or is no pane, gives 0. Otherwise the frame is turned from
        // the pane's own coordinates into those of its enclosure, so that tops of different views
        // can be compared.
        auto* pane = dynamic_cast<CPane*>(view);
        LongRect frame {};
        if (pane) {
            pane->GetFrame(&frame);
            pane->FrameToEnclR(&frame);
        }
        return frame.top;
    }
    static short WindowHeight(MAutomatorTaskSetupDialog& dialog)
    {
        Rect bounds;
        dialog.GetWindow()->GetBounds(&bounds);
        return short(bounds.bottom - bounds.top);
    }
    static std::string FieldText(MAutomatorTaskSetupDialog& dialog, short item)
    {
        CBetterString text;
        dialog.GetTextItemText(item, text);
        return std::string(text.View());
    }
    void AddNumber(const char* name)
    {
        // The value 0.0 plays no part: the menus show only the name and the type, as in "Area
        // (number)".
        runner.Globals().Add(new CFloatVariable(CBetterString(name), kVarOwnedByDocument, 0.0));
    }

    AutomationTestRunner runner;
};

RowsTask::Rows OneInput(short kind, const char* defaultText)
{
    // Only the pointer to the default text is captured, not the characters. The text must outlive
    // the returned function, as the string literals passed by the tests do. The parameter ID is
    // fixed at 1, so a further row in the same task needs another ID.
    return [kind, defaultText](RowsTask& task, MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) {
        task.AddInputParameterToDialog(1, CBetterString(), kind, CBetterString(defaultText), dialog->GetEnclosure(),
            dialog, data, 0, 200, 1, 1, kLayoutAbove);
    };
}

RowsTask::Rows OneOutput()
{
    return [](RowsTask& task, MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) {
        task.AddOutputParameterToDialog(1, CBetterString("Into:"), kParamKindNumber, dialog->GetEnclosure(), dialog,
            data, 340, 340, 1, kLayoutAbove);
    };
}

} // namespace

TEST_F(SetupDialogTest, OneInputRowMovesTheButtonsBelowItAndGrowsTheWindow)
{
    RowsTask task(OneInput(kParamKindText, ""));
    MAutomatorTaskData& data = Use(task);
    MAutomatorTaskSetupDialog dialog(&task, &data);
    // The three positions are taken before the build, which moves the views and resizes the
    // window.
    const short before = WindowHeight(dialog);
    const long separatorBefore = FrameTop(dialog.FindViewByID(4));
    const long okBefore = FrameTop(dialog.FindViewByID(1));
    task.BuildStandardSetupDialog(&dialog, &data);

    // The rows start at 20, the input takes 22 and 16 follows each row, which makes 58.
    EXPECT_EQ(task.layout.v, 20 + 22 + 16);
    EXPECT_EQ(task.layout.h, 19);
    // The separator lands exactly where the rows end. The button and the window height must change
    // by the same distance, or the space below the rows would stretch or be cut off.
    const long delta = task.layout.v - separatorBefore;
    EXPECT_EQ(FrameTop(dialog.FindViewByID(4)), task.layout.v);
    EXPECT_EQ(FrameTop(dialog.FindViewByID(1)), okBefore + delta);
    EXPECT_EQ(WindowHeight(dialog), before + delta);

    // A new text input with an empty default shows two quotes, the insertion point between them.
    CParameter* parameter = data.params.FindByParamID(1);
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->typeText, "string");
    // The stored value is the two quote characters, an empty string as an expression, and not an
    // empty text. Its length is 2, so position 1 below lies between them.
    EXPECT_EQ(parameter->valueText, "\"\"");
    EXPECT_EQ(parameter->itemID, kFieldItem);
    EXPECT_EQ(parameter->popupID, kPopupItem);
    CDialogText* field = dialog.FindField(kFieldItem);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(FieldText(dialog, kFieldItem), "\"\"");
    long start = -1, end = -1;
    field->GetSelection(&start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 1);
    // Without variables the input's menu has nothing to offer.
    ASSERT_NE(dialog.FindPopup(kPopupItem), nullptr);
    EXPECT_FALSE(dialog.FindPopup(kPopupItem)->IsViewEnabled());
}

TEST_F(SetupDialogTest, TitlesNameTheTaskCutToThirtyTwoCharacters)
{
    // The middle name has exactly 32 characters and stays whole. The last one is cut to its first
    // 32, ending in "thirt", and the three dots are added to those. The literals are split after
    // \xD2 because a following "A" would be read as another hex digit; \xD2 and \xD3 are the curly
    // quotes of Mac Roman.
    struct Case {
        const char* name;
        const char* title;
    } cases[] = {
        { "Invert", "Setup task \xD2Invert\xD3" },
        { "A name of exactly thirty-two ch.",
            "Setup task \xD2"
            "A name of exactly thirty-two ch.\xD3" },
        { "A name that is longer than thirty-two characters",
            "Setup task \xD2"
            "A name that is longer than thirt...\xD3" },
    };
    for (const Case& c : cases) {
        RowsTask task([](RowsTask&, MAutomatorTaskSetupDialog*, MAutomatorTaskData*) {}, c.name);
        MAutomatorTaskData& data = Use(task);
        MAutomatorTaskSetupDialog dialog(&task, &data);
        task.ChangeSetupDialogTitle(&dialog);
        Str255 title;
        dialog.GetWindow()->GetTitle(title);
        // A Str255 keeps its length in byte 0 and its characters from byte 1, without a
        // terminating zero.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), c.title);
    }
}

TEST_F(SetupDialogTest, AnExistingInputShowsItsTextAndItsMenuInsertsNamesAndOperators)
{
    AddNumber("Area");
    RowsTask task(OneInput(kParamKindNumber, "1"));
    MAutomatorTaskData& data = Use(task);
    // The parameter exists before the dialog is built, so its text "2*" must win over the row's
    // default "1".
    AutomationTestRunner::AddParameter(data, 1, kParamInput, "2*");
    MAutomatorTaskSetupDialog dialog(&task, &data);
    task.BuildStandardSetupDialog(&dialog, &data);
    EXPECT_EQ(FieldText(dialog, kFieldItem), "2*");
    MParameterPopupPane* popup = dialog.FindPopup(kPopupItem);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsViewEnabled());
    const std::vector<std::string> items = MenuItemTexts(popup->GetMacMenu());
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0], "Area (number)");
    EXPECT_EQ(items[1], "-");
    const short sine = short(std::find(items.begin(), items.end(), "sin") - items.begin() + 1);
    // Menu items count from 1, hence the + 1 above. If "sin" were missing, the search would give
    // the end and the number would be one past the last item, which stops the test here.
    ASSERT_LE(sine, short(items.size()));

    CDialogText* field = dialog.FindField(kFieldItem);
    field->SetSelection(2, 2, false);
    // Setting the value only marks the item; the insertion happens when the dialog gets the click
    // command of parameter 1. The value then returns to 0, so the same item can be picked again.
    popup->SetValue(sine);
    dialog.DoCommand(task.GetClickCmdForParameter(1));
    EXPECT_EQ(popup->GetValue(), 0) << "the menu is a command menu";
    long start = -1, end = -1;
    field->GetSelection(&start, &end);
    const std::string text = FieldText(dialog, kFieldItem);
    EXPECT_EQ(text.substr(0, 2), "2*");
    EXPECT_NE(text.find("sin"), std::string::npos) << text;
    EXPECT_EQ(start, end);
    // The search starts at 2 to skip the typed "2*". Were the text "2*sin()", the closing bracket
    // and the insertion point would both be at 6.
    EXPECT_EQ(text.find_first_of(")", 2), size_t(start)) << "the insertion point is inside the brackets: " << text;

    // A variable replaces the selection and the insertion point follows it.
    field->SetSelection(0, long(text.size()), false);
    popup->SetValue(1);
    dialog.DoCommand(task.GetClickCmdForParameter(1));
    EXPECT_EQ(FieldText(dialog, kFieldItem), "Area");
    field->GetSelection(&start, &end);
    EXPECT_EQ(start, 4);
}

TEST_F(SetupDialogTest, OutputMenusFollowTheVariablesOfTheirType)
{
    RowsTask task(OneOutput());
    MAutomatorTaskData& data = Use(task);
    // The saved name comes before any variable of that name. The menu therefore falls back to
    // "None", but the name must stay in the parameter so that it can be chosen once "Area" exists.
    AutomationTestRunner::AddParameter(data, 1, kParamOutput, "Area");
    MAutomatorTaskSetupDialog dialog(&task, &data);
    task.BuildStandardSetupDialog(&dialog, &data);
    MParameterPopupPane* popup = dialog.FindPopup(kPopupItem);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(MenuItemTexts(popup->GetMacMenu()), (std::vector<std::string> { "None", "-", "-", "Custom..." }));
    EXPECT_EQ(popup->GetValue(), 1);
    EXPECT_FALSE(popup->IsViewEnabled());

    // The runner makes the variable the dialog asks for; the saved name is chosen again.
    runner.newVariableName = "Area";
    dialog.DoCommand(kAutoCmdNewVariable);
    EXPECT_EQ(runner.trace.back(), "new variable: Area");
    EXPECT_EQ(MenuItemTexts(popup->GetMacMenu()),
        (std::vector<std::string> { "None", "-", "Area (number)", "-", "Custom..." }));
    EXPECT_EQ(popup->GetValue(), 3);
    EXPECT_TRUE(popup->IsViewEnabled());

    // A name that is no variable of the type shows in the last item.
    data.params.FindByParamID(1)->customName = "Perimeter";
    // With one variable the items are "None" 1, a divider 2, "Area (number)" 3, a divider 4 and
    // "Custom..." 5. Item 5 has to be chosen and customName set before the update for the name to
    // show in the last item.
    popup->SetValue(5);
    task.UpdateParameterPopups(&dialog, data.params);
    EXPECT_EQ(MenuItemTexts(popup->GetMacMenu()).back(), "Custom (Perimeter)...");
    EXPECT_EQ(popup->GetValue(), 5);

    struct Case {
        short value;
        const char* saved;
    } cases[] = { { 3, "Area" }, { 1, "" }, { 5, "Perimeter" } };
    for (const Case& c : cases) {
        data.params.FindByParamID(1)->customName = "Perimeter";
        // The update comes before SetValue, since it may choose an item from what the previous
        // case saved. Item 3 saves the variable's name, item 1 an empty text, and item 5 the
        // customName, not the text of the menu item.
        task.UpdateParameterPopups(&dialog, data.params);
        popup->SetValue(c.value);
        task.SaveParameterItems(&dialog, data.params);
        EXPECT_EQ(data.params.FindByParamID(1)->valueText, c.saved) << c.value;
        EXPECT_EQ(data.params.FindByParamID(1)->GetChoices(), nullptr);
    }
}

TEST_F(SetupDialogTest, ControlsKeepTheirValuesAsDecimalTextAndRadioButtonsOfAGroupExcludeEachOther)
{
    RowsTask task([](RowsTask& self, MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) {
        CView* enclosure = dialog->GetEnclosure();
        self.AddCheckBoxControlToDialog(1, CBetterString("Check"), 1, enclosure, dialog, data, 200, 18);
        self.AddRadioButtonControlToDialog(2, 7, CBetterString("One"), 1, enclosure, dialog, data, 200, 18);
        self.AddRadioButtonControlToDialog(3, 7, CBetterString("Two"), 0, enclosure, dialog, data, 200, 18);
        self.AddPopupControlToDialog(4, 700, 2, enclosure, dialog, data, 340, 0);
    });
    MAutomatorTaskData& data = Use(task);
    {
        // The inner block ends this dialog before a second one is built on the same task and data,
        // so what the second shows can come only from the saved parameters.
        MAutomatorTaskSetupDialog dialog(&task, &data);
        task.BuildStandardSetupDialog(&dialog, &data);
        // Three rows of 18 and a menu of 20, each followed by 16, below a start of 20: 20 + 102 +
        // 36 = 158.
        EXPECT_EQ(task.layout.v, 20 + 3 * (18 + 16) + 20 + 16);
        const char* made[] = { "1", "1", "0", "2" };
        for (short id = 1; id <= 4; ++id) {
            CParameter* parameter = data.params.FindByParamID(id);
            ASSERT_NE(parameter, nullptr);
            EXPECT_EQ(parameter->valueText, made[id - 1]);
            EXPECT_EQ(parameter->typeText, "number");
            EXPECT_EQ(parameter->popupID, 0);
            // Parameters 1 to 4 sit in items 5 to 8: the check box 5, the radio buttons 6 and 7,
            // the menu 8. GetControlValue takes the item number, while FindByParamID takes the
            // parameter's.
            EXPECT_EQ(dialog.GetControlValue(short(4 + id)), short(long(parameter->valueText)));
        }
        // This 7 is the item of "Two", not the group number 7 that both radio buttons were added
        // with. Turning it on must turn off item 6.
        dialog.SetControlValue(7, 1);
        EXPECT_EQ(dialog.GetControlValue(6), 0);
        dialog.SetControlValue(5, 0);
        // DisableParameter takes the parameter's ID, 4, and the check below the item number, 8.
        // Saving writes the disabled state into the parameter along with the values, and the
        // menu's 2 is kept although it is greyed.
        dialog.DisableParameter(4);
        EXPECT_FALSE(dialog.GetControlState(8));
        task.SaveParameterItems(&dialog, data.params);
    }
    const char* saved[] = { "0", "0", "1", "2" };
    for (short id = 1; id <= 4; ++id)
        EXPECT_EQ(data.params.FindByParamID(id)->valueText, saved[id - 1]);
    EXPECT_EQ(data.params.FindByParamID(4)->enabled, 0);

    // Built again, the controls show what was kept.
    MAutomatorTaskSetupDialog again(&task, &data);
    // The rows pass their first values 1, 1, 0 and 2 again, but the parameters already exist, so
    // the kept values and the greying win.
    task.BuildStandardSetupDialog(&again, &data);
    EXPECT_EQ(again.GetControlValue(5), 0);
    EXPECT_EQ(again.GetControlValue(7), 1);
    EXPECT_EQ(again.GetControlValue(6), 0);
    EXPECT_FALSE(again.GetControlState(8));
}

TEST_F(SetupDialogTest, OKKeepsTheRowsAndTokenisesWhileCancelKeepsNothing)
{
    AddNumber("Area");
    RowsTask task([](RowsTask& self, MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) {
        // OneInput returns a function, which is called here at once to add its row as parameter 1.
        // The output then has to take ID 2.
        OneInput(kParamKindAny, "Area")(self, dialog, data);
        self.AddOutputParameterToDialog(2, CBetterString("Into:"), kParamKindNumber, dialog->GetEnclosure(), dialog,
            data, 100, 200, 1, kLayoutBeside);
    });
    MAutomatorTaskData& data = Use(task);

    // SetupTask does not return until the modal dialog ends, so the keys are queued beforehand.
    // Escape cancels: the typed text is dropped, the row's default "Area" remains and no evaluator
    // is made.
    toolbox::PostText("hello");
    toolbox::PostKey(kVKEscape);
    EXPECT_FALSE(task.SetupTask(&data));
    EXPECT_EQ(data.params.FindByParamID(1)->valueText, "Area");
    EXPECT_EQ(data.params.FindByParamID(1)->GetEvaluator(), nullptr);

    toolbox::PostText("hello");
    toolbox::PostKey(kVKReturn);
    EXPECT_TRUE(task.SetupTask(&data));
    // The result is "hello" and not "Areahello", so the typed text must replace the default as a
    // whole. The output was left at "None" and is saved as an empty text.
    EXPECT_EQ(data.params.FindByParamID(1)->valueText, "hello");
    EXPECT_EQ(data.params.FindByParamID(2)->valueText, "");
    EXPECT_NE(data.params.FindByParamID(1)->GetEvaluator(), nullptr);
    // Only "Area" is a variable, so tokenising "hello" reports a problem. It does not hold the
    // dialog back: SetupTask still returns true and the text is kept.
    EXPECT_EQ(runner.trace.back(), "problem 16/2: hello | hello");
}

TEST_F(SetupDialogTest, TheInvertAndTargetNameTasksOfferTheirChoiceAndTheirOutput)
{
    MInvertSelectedLayersAutoTask invert;
    MAutomatorTaskData& inverting = runner.AddStep(&invert);
    {
        MAutomatorTaskSetupDialog dialog(&invert, &inverting);
        invert.BuildStandardSetupDialog(&dialog, &inverting);
        // A choice row has no text field, so its menu itself has the number 5, where an input row
        // has its field.
        MParameterPopupPane* choice = dynamic_cast<MParameterPopupPane*>(dialog.FindViewByID(kFieldItem));
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(MenuItemTexts(choice->GetMacMenu()).size(), 2u);
        EXPECT_EQ(choice->GetValue(), 1);
        dialog.SetControlValue(kFieldItem, 2);
        invert.SaveParameterItems(&dialog, inverting.params);
    }
    EXPECT_EQ(inverting.params.FindByParamID(1)->valueText, "2");
    // The description is made from the saved parameter, so it follows the second choice only after
    // SaveParameterItems has stored "2".
    EXPECT_EQ(invert.GetTaskDescription(&inverting), "Invert the colour tables of 8-bit layers");

    MGetTargetImageDocNameTask name;
    MAutomatorTaskData& naming = runner.AddStep(&name);
    MAutomatorTaskSetupDialog dialog(&name, &naming);
    name.BuildStandardSetupDialog(&dialog, &naming);
    CParameter* output = naming.params.FindByParamID(1);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->direction, kParamOutput);
    EXPECT_EQ(output->typeText, "string");
    ASSERT_NE(dialog.FindPopup(kPopupItem), nullptr);
    EXPECT_FALSE(dialog.FindPopup(kPopupItem)->IsViewEnabled()) << "no text variable to choose";
    // The sum is 86. Its last two terms, 20 and 16, are the same menu height and gap as in the row
    // of the pop-up control.
    EXPECT_EQ(name.layout.v, 20 + 16 + 14 + 20 + 16);
}
