// The append and export tasks: the append task's escapes and new line, the export's raw bytes, its one leaf name
// in the chosen folder and its failures, and both tasks' failure without a target.

#include "NotesFixture.h"

#include "MExportImageNotesAutoTask.h"

#include "automation/CParameter.h"
#include "automation/MAutomatorTaskData.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "shared/entry/ExportFolder.h"
#include "support/AutomationTestRunner.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/ui/Navigation.h"
#include "views/CPane.h"

#include <filesystem>
#include <fstream>

using namespace notes_test;
using quorvex_test::AutomationTestRunner;

namespace {

namespace fs = std::filesystem;

// Append reaches its task through the module's messages, while Export runs a task object of its
// own. Both give the run's error, 0 for success, and a null target leaves the runner without one.
class NotesTaskTest : public NotesFixture {
protected:
    // Turns a CException raised in the module into a result, gLastError cut to a short, so that
    // the runner sees an error number; exceptions of other types pass through. The function holds
    // this fixture's pointer and must not outlive it.
    AutomationTestRunner::ModuleMessage Module()
    {
        return [this](short message, void* data) -> short {
            try {
                return module->DispatchPlugMessage(message, data);
            } catch (const CException&) {
                return short(gLastError);
            }
        };
    }
    // One run of the append task with that expression and new-line flag; the run's error.
    long Append(CBenchMainDocument* target, const char* expression, bool newLine)
    {
        AutomationTestRunner runner;
        if (target)
            runner.SetTarget(target);
        MAutomatorTaskData& step = runner.AddModuleStep(Module(), kAppendTaskNumber, 'Kwph');
        AutomationTestRunner::AddParameter(step, 1, kParamInput, expression);
        // The first of the eight settings bytes is the new-line flag, so a cleared block means no
        // new line.
        Handle settings = NewHandleClear(8);
        (*settings)[0] = newLine ? 1 : 0;
        runner.SetStepSettings(0, settings);
        return runner.Run();
    }
    long Export(CBenchMainDocument* target, const std::string& into, const char* name)
    {
        // Declared before the runner, so that it is destroyed after the runner whose step points
        // to it.
        MExportImageNotesAutoTask task;
        AutomationTestRunner runner;
        if (target)
            runner.SetTarget(target);
        MAutomatorTaskData& step = runner.AddStep(&task);
        step.AttachTaskData(export_folder::FolderData(into));
        // Choosing the given name keeps the save dialog from opening during the run. The name is
        // an expression, so callers pass it with its own quotes.
        AutomationTestRunner::AddParameter(step, kUseThisNameParam, kParamInput, "1");
        AutomationTestRunner::AddParameter(step, kFileNameParam, kParamInput, name);
        return runner.Run();
    }
    // Binary mode keeps returns and high bytes as they stand. A missing file reads as an empty
    // string.
    static std::string Contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(NotesTaskTest, TheAppendTaskExpandsTabsAndAddsTheNewLineAsAsked)
{
    // The strings are escaped twice. C++ leaves a backslash and a "t" within the quotes, and the
    // task makes a tab of these two characters. Two backslashes become one and leave the "t"
    // alone, and a single backslash at the very end stays. The new line is a return, not a line
    // feed.
    struct Case {
        const char* expression;
        bool newLine;
        const char* appended;
    } cases[] = {
        { "\"a\\tb\"", false, "a\tb" },
        { "\"a\\\\tb\"", false, "a\\tb" },
        { "\"x\\\"", false, "x\\" },
        { "\"line\"", true, "line\r" },
    };
    for (const Case& c : cases) {
        // A new document for each case, so that the appended text is all there is in its notes.
        CBenchMainDocument* document = NewDocument();
        ASSERT_EQ(Append(document, c.expression, c.newLine), 0) << c.expression;
        EXPECT_EQ(Text(Pane(document)), c.appended) << c.expression;
        EXPECT_TRUE(document->GetChanged());
    }
    // The same three escapes without the expression's quotes and without a run, so that a failure
    // here points to the expansion itself.
    EXPECT_EQ(CImageNotes::ExpandEscapes("a\\tb"), "a\tb");
    EXPECT_EQ(CImageNotes::ExpandEscapes("a\\\\tb"), "a\\tb");
    EXPECT_EQ(CImageNotes::ExpandEscapes("x\\"), "x\\");
}

// Only the description is asked for, so neither a target nor a run is needed. The cleared settings
// lead to the sentence about no new line. The whole text is compared, so a change of its wording
// has to be made here too.
TEST_F(NotesTaskTest, TheAppendTaskDescribesItsTextAndNewLine)
{
    AutomationTestRunner runner;
    MAutomatorTaskData& step = runner.AddModuleStep(Module(), kAppendTaskNumber, 'Kwph');
    AutomationTestRunner::AddParameter(step, 1, kParamInput, "\"hello\"");
    Handle settings = NewHandleClear(8);
    runner.SetStepSettings(0, settings);
    EXPECT_EQ(runner.Describe(0),
        "When this task runs, append \"hello\" to the notes for the targetted document. Do not append a new line.");
}

TEST_F(NotesTaskTest, TasksWithoutATargetFailInsteadOfReportingSuccess)
{
    EXPECT_EQ(Append(nullptr, "\"text\"", true), kBase + kErrNoTarget);
    // The folder exists and the name is a good one, which leaves the missing target as the only
    // cause of the error.
    EXPECT_EQ(Export(nullptr, folder, "\"notes.txt\""), kBase + kErrNoTarget);
}

TEST_F(NotesTaskTest, TheExportWritesTheRawTextAsATextFileAndReplacesAnOldOne)
{
    CBenchMainDocument* document = NewDocument();
    // The space after \xA5 ends the hex escape. This byte lies outside ASCII and must reach the
    // file unconverted, as must the returns.
    const std::string text = "first\rsecond \xA5 line\r";
    Pane(document)->SetTextPtr(text.data(), long(text.size()));
    const fs::path into = fs::path(folder) / "export";
    fs::create_directories(into);
    // This file has 33 bytes and the new text 20, so a rest of the old one would show if it were
    // written over without being cut.
    std::ofstream(into / "notes.txt") << "an older and longer file of notes";
    ASSERT_EQ(Export(document, into.string(), "\"notes.txt\""), 0);
    EXPECT_EQ(Contents(into / "notes.txt"), text);
    FSRef ref;
    toolbox::FSRefOfPath((into / "notes.txt").string(), &ref);
    // Type and creator are kept in the Finder information and not in the contents, so they are
    // read through a file spec.
    FSSpec spec = MFileSpec(ref).GetUnresolvedFSSpec(false);
    FInfo finder;
    ASSERT_EQ(FSpGetFInfo(&spec, &finder), noErr);
    EXPECT_EQ(finder.fdType, OSType('TEXT'));
    EXPECT_EQ(finder.fdCreator, OSType('ttxt'));
}

TEST_F(NotesTaskTest, NamesThatAreNoneOrLeaveTheFolderWriteNothing)
{
    CBenchMainDocument* document = NewDocument();
    const fs::path into = fs::path(folder) / "names";
    fs::create_directories(into);
    // An empty name and a name that is not a plain leaf fail with different errors. A slash
    // anywhere is refused, and so is ".." alone, which has none.
    struct Case {
        const char* name;
        long error;
    } cases[] = { { "\"\"", kErrNoNotesName }, { "\"../out.txt\"", bdNamErr }, { "\"a/b.txt\"", bdNamErr },
        { "\"..\"", bdNamErr } };
    for (const Case& c : cases)
        EXPECT_EQ(Export(document, into.string(), c.name), c.error) << c.name;
    EXPECT_TRUE(fs::is_empty(into));
    // This is where "../out.txt" would have ended up, one level above the chosen folder.
    EXPECT_FALSE(fs::exists(fs::path(folder) / "out.txt"));
}

} // namespace

namespace {

// The export task's set-up dialog, built as the runner's Set Up builds it.
class ExportSetupTest : public NotesTaskTest {
protected:
    // This kBase hides the resource base of the same name. Here it is the distance from a
    // parameter's ID to its dialog item, so parameter n is item 4 + n, and the separator is item 4
    // itself.
    static constexpr short kBase = 4, kSeparator = 4;
    static constexpr short kFolderButton = kBase + kFolderParam, kFolderText = kBase + kFolderTextItem;
    static constexpr short kNameField = kBase + kFileNameParam;

    // The task is made once the module is, as the module's registration makes it.
    void SetUp() override
    {
        NotesTaskTest::SetUp();
        app->MakeHelpers(); // the event handling that dialogs run through
        made = std::make_unique<MExportImageNotesAutoTask>();
    }
    // Adds a step that knows its folder but has no parameters yet. The runner keeps the step, so a
    // later Run uses whatever the dialog has stored in it.
    MAutomatorTaskData& Use(const std::string& into)
    {
        MAutomatorTaskData& data = runner.AddStep(&task());
        data.AttachTaskData(export_folder::FolderData(into));
        return data;
    }
    // The items are built before the settings are restored, since the stored values need controls
    // to go into. Opening a second dialog on the same data shows what the first one kept.
    std::unique_ptr<MAutomatorTaskSetupDialog> Open(MAutomatorTaskData& data)
    {
        auto dialog = std::make_unique<MAutomatorTaskSetupDialog>(&task(), &data);
        task().BuildStandardSetupDialog(dialog.get(), &data);
        task().RestoreSetupDialogSettings(dialog.get(), &data);
        return dialog;
    }
    static std::string ItemText(MAutomatorTaskSetupDialog& dialog, short item)
    {
        CBetterString text;
        dialog.GetTextItemText(item, text);
        return std::string(text.View());
    }
    // A missing item counts as disabled, so only a true result shows that the item exists.
    static bool Enabled(MAutomatorTaskSetupDialog& dialog, short item)
    {
        CView* view = dialog.FindViewByID(item);
        return view && view->IsViewEnabled();
    }
    // The frame is converted to the enclosure's coordinates, which makes the tops of different
    // items comparable. An item that is missing or is no pane gives 0.
    static long Top(MAutomatorTaskSetupDialog& dialog, short item)
    {
        auto* pane = dynamic_cast<CPane*>(dialog.FindViewByID(item));
        LongRect frame {};
        if (pane) {
            pane->GetFrame(&frame);
            pane->FrameToEnclR(&frame);
        }
        return frame.top;
    }

    MExportImageNotesAutoTask& task() { return *made; }

    // Declared before the runner, so that the runner, whose steps point to the task, is destroyed
    // first.
    std::unique_ptr<MExportImageNotesAutoTask> made;
    AutomationTestRunner runner;
};

TEST_F(ExportSetupTest, TheDialogOffersTheNameInTheChosenFolderOrAskingAndKeepsTheChoice)
{
    const fs::path into = fs::path(folder) / "setup";
    fs::create_directories(into);
    // The runner's window lists the task under its module's name.
    EXPECT_EQ(std::string(task().GetModuleName().View()), "Image Notes");
    EXPECT_EQ(std::string(task().GetGroupName().View()), "Image Notes");
    MAutomatorTaskData& data = Use(into.string());
    auto dialog = Open(data);
    // No choice has been stored yet, so this is the default: the file is named in the dialog, and
    // the name is an empty quoted expression.
    EXPECT_EQ(dialog->GetControlValue(short(kBase + kUseThisNameParam)), 1);
    EXPECT_EQ(dialog->GetControlValue(short(kBase + kAskForNameParam)), 0);
    EXPECT_EQ(ItemText(*dialog, kNameField), "\"\"");
    EXPECT_EQ(ItemText(*dialog, kFolderText), into.string());
    // The exact tops pin the layout down, so moving an item means changing these numbers.
    EXPECT_EQ(Top(*dialog, kNameField), 49);
    EXPECT_EQ(Top(*dialog, kSeparator), 214);
    EXPECT_TRUE(Enabled(*dialog, kNameField));
    EXPECT_TRUE(Enabled(*dialog, kFolderButton));

    // Asking for the name leaves the name and the folder out; naming the file takes them back.
    dialog->SetControlValue(short(kBase + kAskForNameParam), 1);
    // Only the other control was set, so the two work as a pair in which one switches the other
    // off.
    EXPECT_EQ(dialog->GetControlValue(short(kBase + kUseThisNameParam)), 0);
    EXPECT_FALSE(Enabled(*dialog, kNameField));
    EXPECT_FALSE(Enabled(*dialog, kFolderButton));
    dialog->SetControlValue(short(kBase + kUseThisNameParam), 1);
    EXPECT_TRUE(Enabled(*dialog, kNameField));
    EXPECT_TRUE(Enabled(*dialog, kFolderButton));

    // OK keeps the name's expression and the choice in the parameters.
    dialog->SetTextItemText(kNameField, CBetterString("\"notes.txt\""));
    dialog->DoCommand(kSetupOK);
    // The expression is kept as it was typed, with its quotes; the run evaluates it to the bare
    // file name.
    EXPECT_EQ(data.params.FindByParamID(kFileNameParam)->valueText, "\"notes.txt\"");
    EXPECT_EQ(data.params.FindByParamID(kUseThisNameParam)->valueText, "1");
    EXPECT_EQ(data.params.FindByParamID(kAskForNameParam)->valueText, "0");
    EXPECT_EQ(export_folder::ResolveFolder(data.GetTaskData()), into.string());
    EXPECT_EQ(std::string(task().GetTaskDescription(&data).View()),
        "When this task runs, export the notes of the targetted document as text, as \"notes.txt\" in the folder \""
            + into.string() + "\".");

    // Opened again, the dialog shows what was kept; the run writes there.
    auto again = Open(data);
    EXPECT_EQ(ItemText(*again, kNameField), "\"notes.txt\"");
    CBenchMainDocument* document = NewDocument();
    Pane(document)->SetTextPtr("kept", 4);
    // The run uses the same step that the dialog changed, so the file can only get this name from
    // what OK stored.
    runner.SetTarget(document);
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_EQ(Contents(into / "notes.txt"), "kept");
}

TEST_F(ExportSetupTest, TheFolderButtonChoosesTheFolderThatOKKeeps)
{
    const fs::path first = fs::path(folder) / "first", second = fs::path(folder) / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    MAutomatorTaskData& data = Use(first.string());
    auto dialog = Open(data);
    // The folder dialog runs inside DoCommand, so its location and the Return that accepts it have
    // to be waiting before the command is sent.
    toolbox::SetNavDefaultLocation(second.string());
    toolbox::PostKey(kVKReturn);
    dialog->DoCommand(task().GetClickCmdForParameter(kFolderParam));
    EXPECT_EQ(ItemText(*dialog, kFolderText), second.string());
    EXPECT_EQ(export_folder::ResolveFolder(data.GetTaskData()), first.string()) << "only OK keeps the folder";
    dialog->DoCommand(kSetupOK);
    EXPECT_EQ(export_folder::ResolveFolder(data.GetTaskData()), second.string());
}

TEST_F(ExportSetupTest, AFolderThatIsGoneShowsItsNameAndFailsTheRun)
{
    const fs::path gone = fs::path(folder) / "gone away";
    fs::create_directories(gone);
    MAutomatorTaskData& data = Use(gone.string());
    AutomationTestRunner::AddParameter(data, kFileNameParam, kParamInput, "\"notes.txt\"");
    // Removed only after the step has recorded it, so the dialog must show a name for a folder it
    // can no longer find.
    fs::remove(gone);
    auto dialog = Open(data);
    EXPECT_EQ(ItemText(*dialog, kFolderText), "gone away");
    runner.SetTarget(NewDocument());
    // Name and target are both given, which leaves the lost folder as the cause. The run must not
    // make the folder again either.
    EXPECT_NE(runner.Run(), 0);
    EXPECT_FALSE(fs::exists(gone));
}

// Asking for the name shows the save dialog when the task runs: the name typed gets ".txt", and the raw text goes
// into a text file there.
TEST_F(ExportSetupTest, AskingForTheNameExportsUnderTheNameTypedWithItsExtension)
{
    const fs::path into = fs::path(folder) / "asked";
    fs::create_directories(into);
    MAutomatorTaskData& data = Use(into.string());
    AutomationTestRunner::AddParameter(data, kAskForNameParam, kParamInput, "1");
    CBenchMainDocument* document = NewDocument();
    // The length 9 counts the return: 5 + 1 + 3.
    Pane(document)->SetTextPtr("asked\rfor", 9);
    runner.SetTarget(document);
    // The save dialog opens inside Run, so the folder, the typed name and the Return are queued
    // beforehand, in the order in which the dialog takes them.
    toolbox::SetNavDefaultLocation(into.string());
    ASSERT_TRUE(toolbox::PostText("counts"));
    toolbox::PostKey(kVKReturn);
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_EQ(Contents(into / "counts.txt"), "asked\rfor");
    EXPECT_FALSE(fs::exists(into / "counts")) << "the name typed gets the extension";
}

} // namespace
