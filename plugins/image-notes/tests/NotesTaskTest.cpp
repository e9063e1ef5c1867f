// The append and export tasks: the append task's escapes and new line, the export's raw bytes, its one leaf name
// in the chosen folder and its failures, and both tasks' failure without a target.

#include "NotesFixture.h"

#include "MExportImageNotesAutoTask.h"

#include "automation/CParameter.h"
#include "automation/MAutomatorTaskData.h"
#include "shared/entry/ExportFolder.h"
#include "support/AutomationTestRunner.h"

#include <filesystem>
#include <fstream>

using namespace notes_test;
using quorvex_test::AutomationTestRunner;

namespace {

namespace fs = std::filesystem;

class NotesTaskTest : public NotesFixture {
protected:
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
        Handle settings = NewHandleClear(8);
        (*settings)[0] = newLine ? 1 : 0;
        runner.SetStepSettings(0, settings);
        return runner.Run();
    }
    long Export(CBenchMainDocument* target, const std::string& into, const char* name)
    {
        MExportImageNotesAutoTask task;
        AutomationTestRunner runner;
        if (target)
            runner.SetTarget(target);
        MAutomatorTaskData& step = runner.AddStep(&task);
        step.AttachTaskData(export_folder::FolderData(into));
        AutomationTestRunner::AddParameter(step, kUseThisNameParam, kParamInput, "1");
        AutomationTestRunner::AddParameter(step, kFileNameParam, kParamInput, name);
        return runner.Run();
    }
    static std::string Contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(NotesTaskTest, TheAppendTaskExpandsTabsAndAddsTheNewLineAsAsked)
{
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
        CBenchMainDocument* document = NewDocument();
        ASSERT_EQ(Append(document, c.expression, c.newLine), 0) << c.expression;
        EXPECT_EQ(Text(Pane(document)), c.appended) << c.expression;
        EXPECT_TRUE(document->GetChanged());
    }
    EXPECT_EQ(CImageNotes::ExpandEscapes("a\\tb"), "a\tb");
    EXPECT_EQ(CImageNotes::ExpandEscapes("a\\\\tb"), "a\\tb");
    EXPECT_EQ(CImageNotes::ExpandEscapes("x\\"), "x\\");
}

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
    EXPECT_EQ(Export(nullptr, folder, "\"notes.txt\""), kBase + kErrNoTarget);
}

TEST_F(NotesTaskTest, TheExportWritesTheRawTextAsATextFileAndReplacesAnOldOne)
{
    CBenchMainDocument* document = NewDocument();
    const std::string text = "first\rsecond \xA5 line\r";
    Pane(document)->SetTextPtr(text.data(), long(text.size()));
    const fs::path into = fs::path(folder) / "export";
    fs::create_directories(into);
    std::ofstream(into / "notes.txt") << "an older and longer file of notes";
    ASSERT_EQ(Export(document, into.string(), "\"notes.txt\""), 0);
    EXPECT_EQ(Contents(into / "notes.txt"), text);
    FSRef ref;
    toolbox::FSRefOfPath((into / "notes.txt").string(), &ref);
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
    struct Case {
        const char* name;
        long error;
    } cases[] = { { "\"\"", kErrNoNotesName }, { "\"../out.txt\"", bdNamErr }, { "\"a/b.txt\"", bdNamErr },
        { "\"..\"", bdNamErr } };
    for (const Case& c : cases)
        EXPECT_EQ(Export(document, into.string(), c.name), c.error) << c.name;
    EXPECT_TRUE(fs::is_empty(into));
    EXPECT_FALSE(fs::exists(fs::path(folder) / "out.txt"));
}

} // namespace
