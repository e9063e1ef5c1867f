// The assembled program run headless on a task list: "Quorvex --run-tasks LIST FILE..." plays the list on each
// file in turn, writes its trace to the standard error and tells by its exit status whether every file was done;
// a list that names a missing plug-in, or a damaged one, runs nothing.

#include "files/tests/FilesTestSupport.h"
#include "files/tests/LiffDocumentTestSupport.h"
#include "image/CLayer.h"
#include "support/ProgramStarter.h"
#include "support/TemporaryHome.h"
#include "task-runner/CTaskList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Two grey layers, locked when asked.
std::string WriteDocument(const std::string& folder, const std::string& name, bool locked = false)
{
    liff_test::Document document(nullptr, liff_test::kWidth, liff_test::kHeight);
    for (int seed = 1; seed <= 2; ++seed) {
        auto* layer = new CLayer(document.Manager(), kImageLayer, 8);
        document.Manager()->AddLayer(layer);
        liff_test::FillLayer(layer, seed);
        if (locked)
            layer->Lock();
    }
    liff_test::Save(document, files_test::SpecOf(folder, name));
    return folder + "/" + name;
}

// Deletes the current layer (a numbered task of the general tasks) and inverts the selected layers (a task
// object of the program's own).
std::string WriteList(const std::string& path, OSType firstModule = 'MTSK')
{
    CTaskList list;
    CTaskList::Entry remove;
    remove.signature = firstModule;
    remove.number = 6;
    CTaskList::Entry invert;
    invert.module = false;
    invert.signature = 'QX30';
    invert.number = 1;
    list.entries = { remove, invert };
    std::ofstream(path, std::ios::binary) << list.Format();
    return path;
}

struct ProgramRun {
    int status = -1;
    std::string trace;
    double seconds = 0;
};

ProgramRun RunTasks(const std::vector<std::string>& words)
{
    const std::string errors = quorvex_test::TestHome().Path() + "/stderr.txt";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = quorvex_test::StartProgramQuitBlocked(QUORVEX_PROGRAM_PATH, words, errors);
    ProgramRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.trace = FileText(errors);
    return run;
}

class TaskRun : public testing::Test {
protected:
    void SetUp() override
    {
        folder = quorvex_test::TestHome().MakeFolder("documents");
        for (const char* name : { "a.liff", "b.liff", "c.liff" })
            files.push_back(WriteDocument(folder, name));
        for (const std::string& file : files)
            before.push_back(FileText(file));
    }
    std::vector<std::string> Words(const std::string& list, const std::vector<std::string>& paths)
    {
        std::vector<std::string> words = { "--run-tasks", list };
        words.insert(words.end(), paths.begin(), paths.end());
        return words;
    }
    std::string folder;
    std::vector<std::string> files;
    std::vector<std::string> before;
};

TEST_F(TaskRun, ThreeFilesAreDoneOneAfterTheOtherAndNothingIsSavedThatNoTaskSaved)
{
    const std::string list = WriteList(folder + "/list.txt");
    const ProgramRun run = RunTasks(Words(list, files));
    EXPECT_EQ(run.status, 0) << run.trace;
    size_t at = 0;
    for (const std::string& file : files) {
        for (const std::string& line :
            { "Quorvex: " + file + "\n", std::string("  task 1 ("), std::string("  task 2 (") }) {
            at = run.trace.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << "for " << file << " in:\n" << run.trace;
        }
    }
    EXPECT_EQ(run.trace.find("failed"), std::string::npos) << run.trace;
    for (size_t n = 0; n < files.size(); ++n)
        EXPECT_EQ(FileText(files[n]), before[n]) << "the tasks saved nothing: " << files[n];
}

TEST_F(TaskRun, AMissingFileOrAFailingTaskFailsTheRunNamingTheTaskAndTheFileWhileTheOthersAreDone)
{
    const std::string list = WriteList(folder + "/list.txt");
    const std::string missing = folder + "/missing.liff";
    const std::string locked = WriteDocument(folder, "locked.liff", true);
    const std::string lockedBefore = FileText(locked);
    const ProgramRun run = RunTasks(Words(list, { files[0], missing, locked, files[1] }));
    EXPECT_EQ(run.status, 1) << run.trace;
    EXPECT_NE(run.trace.find("Quorvex: \"" + missing + "\" cannot be opened for task 1 ("), std::string::npos)
        << run.trace;
    EXPECT_NE(run.trace.find("Quorvex: task 1 (task 6 of module MTSK) failed on \"" + locked
                  + "\": The current layer is locked and cannot be deleted."),
        std::string::npos)
        << run.trace;
    EXPECT_EQ(run.trace.find("task 2 (", run.trace.find(locked)), run.trace.find("task 2 (", run.trace.find(files[1])))
        << "the failing task stopped the run on its file:\n"
        << run.trace;
    EXPECT_EQ(FileText(locked), lockedBefore);
    EXPECT_NE(run.trace.find("Quorvex: " + files[0] + "\n"), std::string::npos) << run.trace;
    EXPECT_NE(run.trace.find("Quorvex: " + files[1] + "\n"), std::string::npos) << run.trace;
}

TEST_F(TaskRun, ADialogATaskOpensIsCancelledAndFailsTheTaskInsteadOfWaitingForNobody)
{
    CTaskList list;
    CTaskList::Entry dialog;
    dialog.module = false;
    dialog.signature = 'ISPL';
    dialog.number = 2;
    list.entries = { dialog };
    const std::string path = folder + "/dialog.txt";
    std::ofstream(path, std::ios::binary) << list.Format();
    const ProgramRun run = RunTasks(Words(path, { files[0], files[1] }));
    EXPECT_EQ(run.status, 1) << run.trace;
    EXPECT_NE(run.trace.find("  dialog: "), std::string::npos) << run.trace;
    EXPECT_NE(run.trace.find("task 1 (Split Channels Dialog) failed on \"" + files[1] + "\": it opened the dialog"),
        std::string::npos)
        << run.trace;
}

TEST_F(TaskRun, AListNamingAMissingPlugInOrDamagedRunsNothing)
{
    const std::string list = WriteList(folder + "/missing-plug-in.txt", 'GONE');
    ProgramRun run = RunTasks(Words(list, files));
    EXPECT_EQ(run.status, 3) << run.trace;
    EXPECT_NE(run.trace.find("line 2: the plug-in of module GONE is missing"), std::string::npos) << run.trace;
    EXPECT_EQ(run.trace.find("Quorvex: " + files[0]), std::string::npos) << "nothing ran:\n" << run.trace;

    std::string damaged = FileText(WriteList(folder + "/damaged.txt"));
    damaged[damaged.size() / 2] ^= 1;
    std::ofstream(folder + "/damaged.txt", std::ios::binary) << damaged;
    run = RunTasks(Words(folder + "/damaged.txt", files));
    EXPECT_EQ(run.status, 3) << run.trace;
    EXPECT_NE(run.trace.find("cannot be read: line "), std::string::npos) << run.trace;
}

// The volume slicer's task 1 with no settings set chosen runs headless and tells why it made no slices: first that
// no layer is selected, then, once the general tasks have selected them all, that no set was chosen.
TEST_F(TaskRun, TheVolumeSlicersTaskWithoutASavedSettingSaysSo)
{
    CTaskList list;
    CTaskList::Entry slice;
    slice.signature = 'RCUT';
    slice.number = 1;
    slice.settings = std::string(12, '\0');
    CTaskList::Entry selectAll;
    selectAll.signature = 'MTSX';
    selectAll.number = 52;
    list.entries = { slice, selectAll, slice };
    const std::string path = folder + "/slice.txt";
    std::ofstream(path, std::ios::binary) << list.Format();
    const ProgramRun run = RunTasks(Words(path, { files[0] }));
    const size_t unselected
        = run.trace.find("error: No layers are selected in the target document: no slices were made.");
    EXPECT_NE(unselected, std::string::npos) << run.trace;
    EXPECT_NE(
        run.trace.find("error: The saved setting chosen for the task does not exist: no slices were made.", unselected),
        std::string::npos)
        << run.trace;
    EXPECT_EQ(FileText(files[0]), before[0]);
}

// The stack projector's task renders the selected layers headless; with none selected it fails the file, saying why.
TEST_F(TaskRun, TheProjectionTaskRendersTheSelectedLayersAndWithoutOneSaysWhy)
{
    CTaskList::Entry project;
    project.signature = '3DPJ';
    project.number = 1;
    project.settings = std::string(18, '\0');
    CTaskList::Entry selectAll;
    selectAll.signature = 'MTSX';
    selectAll.number = 52;
    CTaskList list;
    list.entries = { selectAll, project };
    const std::string path = folder + "/project.txt";
    std::ofstream(path, std::ios::binary) << list.Format();
    ProgramRun run = RunTasks(Words(path, { files[0] }));
    EXPECT_EQ(run.status, 0) << run.trace;
    EXPECT_NE(run.trace.find("  task 2 ("), std::string::npos) << run.trace;
    EXPECT_EQ(run.trace.find("failed"), std::string::npos) << run.trace;

    list.entries = { project };
    std::ofstream(path, std::ios::binary | std::ios::trunc) << list.Format();
    run = RunTasks(Words(path, { files[0] }));
    EXPECT_EQ(run.status, 1) << run.trace;
    EXPECT_NE(run.trace.find("failed on \"" + files[0] + "\": No layer is selected to project"), std::string::npos)
        << run.trace;
    EXPECT_EQ(FileText(files[0]), before[0]);
}

} // namespace
