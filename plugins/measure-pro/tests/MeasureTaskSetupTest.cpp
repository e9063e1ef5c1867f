// The set-up dialogs of the measurement tasks as a user fills them in the runner's window, and the descriptions
// the runner lists: the export task's table, name and folder or asking for the name, and the field tasks' choice
// of the top layer or all selected layers.

#include "DirectorFixture.h"
#include "MExportMeasurementsAutoTask.h"
#include "MMeasureFieldAutoTask.h"
#include "MMeasureFieldUsingMaskAutoTask.h"

#include "automation/CParameter.h"
#include "automation/MAutomatorTaskData.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "shared/entry/ExportFolder.h"
#include "support/AutomationTestRunner.h"
#include "views/CPane.h"

#include <filesystem>
#include <memory>
#include <string>

using namespace measure_test;
using quorvex_test::AutomationTestRunner;

namespace {

namespace fs = std::filesystem;

// Fills in the set-up dialogs of the export task and the two field tasks and checks what they
// leave in the task's data. The runner makes a data record for each task, Open builds a dialog on
// the pair and restores its items, and the OK command writes the items back into the parameters.
// The description is then made from the same data, and for the export task a run shows that the
// stored choices really lead to a file.
class MeasureTaskSetupTest : public DirectorFixture {
protected:
    // A parameter's item is kBase plus its ID, so parameter 1 is item 5; item 4 is the separator.
    static constexpr short kBase = 4, kSeparator = 4;

    std::unique_ptr<MAutomatorTaskSetupDialog> Open(MAutomatorTask& task, MAutomatorTaskData& data)
    {
        auto dialog = std::make_unique<MAutomatorTaskSetupDialog>(&task, &data);
        // The items must exist before the stored settings can be put into them, so building comes
        // before restoring. The dialog is given the addresses of task and data, and both have to
        // outlive it.
        task.BuildStandardSetupDialog(dialog.get(), &data);
        task.RestoreSetupDialogSettings(dialog.get(), &data);
        return dialog;
    }
    static std::string ItemText(MAutomatorTaskSetupDialog& dialog, short item)
    {
        CBetterString text;
        dialog.GetTextItemText(item, text);
        return std::string(text.View());
    }
    static bool Enabled(MAutomatorTaskSetupDialog& dialog, short item)
    {
        CView* view = dialog.FindViewByID(item);
        // An item that is not found counts as disabled, so a true result also proves that it
        // exists.
        return view && view->IsViewEnabled();
    }
    static long Top(MAutomatorTaskSetupDialog& dialog, short item)
    {
        auto* pane = dynamic_cast<CPane*>(dialog.FindViewByID(item));
        LongRect frame {};
        if (pane) {
            pane->GetFrame(&frame);
            // Converts the frame to the enclosing view's coordinates, so the result is the item's
            // place there. A missing item gives 0.
            pane->FrameToEnclR(&frame);
        }
        return frame.top;
    }
    static std::string Description(MAutomatorTask& task, MAutomatorTaskData& data)
    {
        return std::string(task.GetTaskDescription(&data).View());
    }

    AutomationTestRunner runner;
};

TEST_F(MeasureTaskSetupTest, TheExportDialogChoosesTheTableTheNameAndTheFolderOrAsking)
{
    const fs::path into = fs::path(quorvex_test::TestHome().MakeFolder("measure-setup")) / "tables";
    // The folder must exist before the run that writes into it.
    fs::create_directories(into);
    MExportMeasurementsAutoTask task;
    MAutomatorTaskData& data = runner.AddStep(&task);
    // The folder travels as attached task data, not as a parameter text like the table and the
    // name.
    data.AttachTaskData(export_folder::FolderData(into.string()));
    auto dialog = Open(task, data);
    constexpr short kTable = kBase + kExportTableParam, kName = kBase + kFileNameParam;
    EXPECT_EQ(dialog->GetControlValue(kTable), 1) << "the lines table by default";
    EXPECT_EQ(dialog->GetControlValue(short(kBase + kUseThisNameParam)), 1);
    EXPECT_EQ(dialog->GetControlValue(short(kBase + kAskForNameParam)), 0);
    EXPECT_EQ(ItemText(*dialog, short(kBase + kFolderTextItem)), into.string());
    // Pins the layout of the built dialog: the name field's top at 83 and the separator's at 248.
    EXPECT_EQ(Top(*dialog, kName), 83);
    EXPECT_EQ(Top(*dialog, kSeparator), 248);
    EXPECT_TRUE(Enabled(*dialog, kName));
    EXPECT_TRUE(Enabled(*dialog, short(kBase + kFolderParam)));

    // Here the value alone is enough, with no command sent: asking for the name greys both the
    // name and the folder.
    dialog->SetControlValue(short(kBase + kAskForNameParam), 1);
    EXPECT_FALSE(Enabled(*dialog, kName));
    EXPECT_FALSE(Enabled(*dialog, short(kBase + kFolderParam)));
    dialog->SetControlValue(short(kBase + kUseThisNameParam), 1);
    EXPECT_TRUE(Enabled(*dialog, kName));

    dialog->SetControlValue(kTable, 2);
    dialog->SetTextItemText(kName, CBetterString("\"areas.txt\""));
    // OK moves the items into the parameters; before it they hold only what the dialog was opened
    // with.
    dialog->DoCommand(kSetupOK);
    EXPECT_EQ(data.params.FindByParamID(kExportTableParam)->valueText, "2");
    // The quotes are part of the stored text, yet the file that the run writes is called areas.txt
    // without them.
    EXPECT_EQ(data.params.FindByParamID(kFileNameParam)->valueText, "\"areas.txt\"");
    EXPECT_EQ(export_folder::ResolveFolder(data.GetTaskData()), into.string());
    EXPECT_EQ(Description(task, data),
        "When this task runs, export the Areas table of the targetted image document as text, as \"areas.txt\" in the "
        "folder \""
            + into.string() + "\".");

    // The run writes the areas table there.
    runner.SetTarget(Doc());
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_TRUE(fs::is_regular_file(into / "areas.txt"));

    AutomationTestRunner::AddParameter(data, kAskForNameParam, kParamInput, "1");
    data.params.FindByParamID(kAskForNameParam)->valueText = "1";
    // Written straight into the data, because 9 lies beyond what the table menu offers.
    data.params.FindByParamID(kExportTableParam)->valueText = "9";
    EXPECT_EQ(Description(task, data),
        "When this task runs, ask for a file name and export the Lines table of the targetted image document as text.")
        << "a table beyond the menu is described as the default one";
}

TEST_F(MeasureTaskSetupTest, TheFieldTasksChooseTheTopLayerOrAllSelectedLayers)
{
    MMeasureFieldAutoTask field;
    MAutomatorTaskData& fieldData = runner.AddStep(&field);
    // Described before any dialog has been opened, so this is the wording for a task with its
    // defaults.
    EXPECT_EQ(
        Description(field, fieldData), "Measure the field of the top layer only of the targetted image document.");
    auto dialog = Open(field, fieldData);
    EXPECT_EQ(dialog->GetControlValue(short(kBase + 1)), 1);
    EXPECT_EQ(dialog->GetControlValue(short(kBase + 2)), 0);
    dialog->SetControlValue(short(kBase + 2), 1);
    EXPECT_EQ(dialog->GetControlValue(short(kBase + 1)), 0) << "one radio group";
    dialog->DoCommand(kSetupOK);
    // The choice of all selected layers is kept in parameter 2, whose item is kBase + 2.
    EXPECT_EQ(fieldData.params.FindByParamID(2)->valueText, "1");
    EXPECT_EQ(
        Description(field, fieldData), "Measure the field of all selected layers of the targetted image document.");

    MMeasureFieldUsingMaskAutoTask masked;
    MAutomatorTaskData& maskData = runner.AddStep(&masked);
    auto maskDialog = Open(masked, maskData);
    // The mask's name takes parameter 1 in this task, so the two layer choices move up to 2 and 3.
    EXPECT_EQ(maskDialog->GetControlValue(short(kBase + 2)), 1);
    EXPECT_EQ(maskDialog->GetControlValue(short(kBase + 3)), 0);
    // The name is entered with its quotes, and the description repeats it with them.
    maskDialog->SetTextItemText(short(kBase + 1), CBetterString("\"nuclei\""));
    maskDialog->DoCommand(kSetupOK);
    EXPECT_EQ(Description(masked, maskData),
        "Measure the field through the mask layer \"nuclei\" in the top layer only of the targetted image document.");
}

} // namespace
