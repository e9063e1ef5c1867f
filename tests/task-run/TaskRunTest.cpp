// The assembled program run headless on a task list: "Quorvex --run-tasks LIST FILE..." plays the list on each
// file in turn, writes its trace to the standard error and tells by its exit status whether every file was done;
// a list that names a missing plug-in, or a damaged one, runs nothing.

#include "CMedianFilter.h"
#include "app/MUserLoginPrefsFlipper.h"
#include "app/UserLogIn.h"
#include "files/tests/FilesTestSupport.h"
#include "files/tests/LiffDocumentTestSupport.h"
#include "foundation/ApplicationServices.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "imageops/CImageSubtractor.h"
#include "support/ExternalTools.h"
#include "support/ProgramStarter.h"
#include "support/TemporaryHome.h"
#include "task-runner/CTaskCatalogue.h"
#include "task-runner/CTaskList.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/Aliases.h"
#include "toolbox/storage/CoreEndian.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A grey layer "Cells", the current one, over a grey "Background" and a binary "Mask" of the objects to measure.
void MakeCellsDocument(liff_test::Document& document)
{
    auto add = [&](short type, short depth, const char* name, int seed) {
        auto* layer = new CLayer(document.Manager(), type, depth);
        document.Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(name));
        liff_test::FillLayer(layer, seed);
        return layer;
    };
    add(kImageLayer, 8, "Cells", 1);
    add(kImageLayer, 8, "Background", 2);
    add(kMarkerLayer, 1, "Mask", 3);
}

std::string WriteCellsDocument(const std::string& folder, const std::string& name)
{
    liff_test::Document document(nullptr, liff_test::kWidth, liff_test::kHeight);
    MakeCellsDocument(document);
    liff_test::Save(document, files_test::SpecOf(folder, name));
    return folder + "/" + name;
}

CTaskList::Parameter Input(short id, const std::string& value)
{
    CTaskList::Parameter parameter;
    parameter.id = id;
    parameter.value = value;
    return parameter;
}

// Background subtraction in place, a 3 x 3 median of the current layer, measuring the objects of the mask on it,
// and Save As with "-result" added, in the folder "results", as LIFF.
CTaskList ProcessingList()
{
    CTaskList::Entry subtract;
    subtract.signature = 'ipat';
    subtract.number = 11804;
    subtract.settings = std::string(72, '\0');
    (*subtract.settings)[1] = 1; // the record's kind
    (*subtract.settings)[2] = 1; // dark field
    (*subtract.settings)[3] = 1;
    (*subtract.settings)[4] = 1; // in place
    subtract.parameters = { Input(1, "\"Background\""), Input(2, "\"Cells\"") };
    CTaskList::Entry median;
    median.signature = 'FILT';
    median.number = 1;
    median.settings = std::string(20, '\0');
    median.parameters = { Input(1, "3"), Input(2, "3") };
    CTaskList::Entry measure;
    measure.signature = 'aMSR';
    measure.number = 2;
    measure.settings = std::string(14, '\0');
    measure.parameters = { Input(1, "0"), Input(2, "\"Mask\"") };
    CTaskList::Entry save;
    save.module = false;
    save.signature = 'AUTO';
    save.number = 1;
    save.dataVersion = 1;
    save.parameters = { Input(1, "\"-result\""), Input(2, "\"results\""), Input(3, "\"liff\"") };
    CTaskList list;
    list.entries = { subtract, median, measure, save };
    return list;
}

// The layers of a LIFF file by name, with their stored bytes.
std::map<std::string, std::vector<UInt8>> StoredLayers(const std::string& path)
{
    std::map<std::string, std::vector<UInt8>> layers;
    const size_t slash = path.rfind('/');
    CLiffImageDataFile file;
    file.OpenDataLoad(files_test::SpecOf(path.substr(0, slash), path.substr(slash + 1)));
    file.ReadFileHeader();
    if (!file.ValidFile())
        return layers;
    liff_test::Document read(&file);
    file.ReadDocument(read.Manager());
    for (long n = 1; n <= read.Manager()->CountLayers(); ++n) {
        CLayer* layer = read.Manager()->GetNthLayer(n);
        CBetterString name;
        layer->GetLayerName(name);
        layers[std::string(name.View())] = liff_test::StoredPixels(layer);
    }
    file.Close();
    return layers;
}

// A user preference record of the program's, written before the program starts.
void StorePrefRecord(OSType type, short id, const std::vector<UInt8>& bytes)
{
    Handle record = NewHandle(Size(bytes.size()));
    ASSERT_TRUE(record);
    std::memcpy(*record, bytes.data(), bytes.size());
    ASSERT_EQ(UpdateOrAddPrefResource(type, id, record, kUserPrefLevel), noErr);
}

// The test grabber ('QXTG', card 0) chosen as the frame grabber, as Video Set-up leaves it.
void ChooseTheTestGrabber()
{
    std::vector<UInt8> record(22, 0);
    record[0] = 1; // version
    toolbox::StoreBE16(&record[1], 1);
    toolbox::StoreBE32(&record[3], 'QXTG');
    toolbox::StoreBE16(&record[11], 1); // input
    toolbox::StoreBE16(&record[13], 1); // standard
    toolbox::StoreBE16(&record[15], 1); // sub-sampling
    record[17] = 1; // selected
    toolbox::StoreBE32(&record[18], 0xFFFFFFFF); // no settings of its own
    StorePrefRecord('VidS', 10900, record);
}

struct StagePoint {
    double x;
    double y;
    const char* name;
};

// The stage manager's stored points, as its points window keeps them.
void StoreStagePoints(const std::vector<StagePoint>& points)
{
    constexpr size_t kHeader = 8;
    constexpr size_t kPoint = 58;
    std::vector<UInt8> record(kHeader + kPoint * (points.size() + 1), 0);
    toolbox::StoreBE16(&record[0], 1);
    toolbox::StoreBE16(&record[6], UInt16(points.size()));
    for (size_t n = 0; n < points.size(); ++n) {
        UInt8* at = &record[kHeader + kPoint * n];
        toolbox::StoreBE64(at, std::bit_cast<UInt64>(points[n].x));
        toolbox::StoreBE64(at + 8, std::bit_cast<UInt64>(points[n].y));
        at[26] = UInt8(std::strlen(points[n].name));
        std::memcpy(at + 27, points[n].name, at[26]);
    }
    StorePrefRecord('XYPL', 11700, record);
}

// The simulated stage ('Dxy0') chosen as the current stage, moves not restricted to the working area.
void ChooseTheSimulatedStage()
{
    std::vector<UInt8> record(56, 0);
    toolbox::StoreBE16(&record[0], 1);
    toolbox::StoreBE32(&record[2], 'Dxy0');
    toolbox::StoreBE32(&record[16], 100000); // bottom
    toolbox::StoreBE32(&record[20], 100000); // right
    StorePrefRecord('XYPR', 11700, record);
}

// Moves the stage to the n-th stored point (the move task's "n-th stored point" mode, n its parameter 1).
CTaskList::Entry MoveToStoredPoint(int n)
{
    CTaskList::Entry move;
    move.signature = 'nxys';
    move.number = 11720;
    move.settings = std::string(58, '\0');
    std::string& data = *move.settings;
    data.replace(0, 4, "nxys");
    data[5] = 1; // version
    data[7] = 1; // the n-th stored point
    data[9] = 1;
    move.parameters = { Input(1, std::to_string(n)) };
    return move;
}

// The layers a LIFF file holds beyond those named, each with the stage position it was captured at.
std::map<std::string, std::pair<double, double>> CapturedPositions(
    const std::string& path, const std::vector<std::string>& before)
{
    std::map<std::string, std::pair<double, double>> captured;
    const size_t slash = path.rfind('/');
    CLiffImageDataFile file;
    file.OpenDataLoad(files_test::SpecOf(path.substr(0, slash), path.substr(slash + 1)));
    file.ReadFileHeader();
    if (!file.ValidFile())
        return captured;
    liff_test::Document read(&file);
    file.ReadDocument(read.Manager());
    for (long n = 1; n <= read.Manager()->CountLayers(); ++n) {
        CLayer* layer = read.Manager()->GetNthLayer(n);
        CBetterString name;
        layer->GetLayerName(name);
        if (std::find(before.begin(), before.end(), std::string(name.View())) != before.end())
            continue;
        CVariable* x = layer->GetUserDataByName(CBetterString("Stage X"));
        CVariable* y = layer->GetUserDataByName(CBetterString("Stage Y"));
        captured[std::string(name.View())] = { x ? x->GetAsDouble() : -1e9, y ? y->GetAsDouble() : -1e9 };
    }
    file.Close();
    return captured;
}

// A bundle's compiled resources, open and current for the life of the object.
class BundleResources {
public:
    explicit BundleResources(const std::filesystem::path& file)
    {
        FSRef ref;
        HFSUniStr255 dataFork;
        FSGetDataForkName(&dataFork);
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr) == noErr)
            FSOpenResourceFile(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &itsFile);
        if (itsFile != kResFileNotOpened)
            UseResFile(itsFile);
    }
    ~BundleResources()
    {
        if (itsFile != kResFileNotOpened)
            CloseResFile(itsFile);
    }
    BundleResources(const BundleResources&) = delete;
    BundleResources& operator=(const BundleResources&) = delete;
    bool IsOpen() const { return itsFile != kResFileNotOpened; }

private:
    ResFileRefNum itsFile = kResFileNotOpened;
};

std::filesystem::path BundleResourceFile(const std::string& bundle)
{
    return std::filesystem::path(QUORVEX_PROGRAM_PATH).parent_path().parent_path() / "Plugins" / (bundle + ".plugin")
        / "Contents" / "Resources" / (bundle + ".rsrc");
}

// The parameter fields ("$Auto/...") of a set-up panel, by parameter: direction and default.
std::map<int, std::string> PanelParameters(short panel)
{
    std::map<int, std::string> fields;
    Handle items = Get1Resource('DITL', panel);
    if (!items)
        return fields;
    const std::string bytes(*items, size_t(GetHandleSize(items)));
    for (size_t at = bytes.find("$Auto/"); at != std::string::npos; at = bytes.find("$Auto/", at + 1)) {
        const size_t length = UInt8(bytes[at - 1]);
        const std::string text = bytes.substr(at, length);
        fields[std::atoi(text.c_str() + 8)] = text.substr(6, 1) + text.substr(text.find('/', 8));
    }
    return fields;
}

// The numbered tasks the window offers for processing a folder of images and for acquiring over positions have set-up
// panels in their bundles, whose parameter fields are those the tasks read.
TEST(TaskTable, TheProcessingTasksOfferTheirParametersInTheirPanels)
{
    std::map<std::pair<OSType, long>, short> panels;
    {
        BundleResources runner(BundleResourceFile("task-runner"));
        ASSERT_TRUE(runner.IsOpen());
        for (short n = 1;; ++n) {
            Str255 text;
            GetIndString(text, 29001, n);
            if (!text[0])
                break;
            CTaskCatalogue::Entry entry;
            ASSERT_TRUE(
                CTaskCatalogue::ReadEntry(std::string(reinterpret_cast<const char*>(text + 1), text[0]), entry));
            panels[{ entry.signature, entry.number }] = entry.panel;
        }
    }
    struct Case {
        const char* bundle;
        OSType signature;
        long number;
        std::map<int, std::string> parameters;
    };
    const Case cases[] = {
        { "Filters", 'FILT', 1, { { 1, "I/number/3" }, { 2, "I/number/3" } } },
        { "Filters", 'FILT', 3, { { 1, "I/number/3" }, { 2, "I/number/3" } } },
        { "Filters", 'FILT', 2, {} },
        { "image-notes", 'Kwph', 1, { { 1, "I/string" } } },
        { "measure-pro", 'aMSR', 1, { { 1, "I/number/0" } } },
        { "measure-pro", 'aMSR', 2, { { 1, "I/number/0" }, { 2, "I/string" } } },
        { "measure-pro", 'aMSR', 6, { { 1, "I/string" }, { 2, "I/number/1" }, { 3, "I/number" }, { 4, "O/number" } } },
        { "process-tasks", 'ipat', 11804, { { 1, "I/string" }, { 2, "I/string" }, { 3, "I/string" } } },
        { "macro-tasks-extra", 'MTSX', 2, {} },
        { "volume-slicer", 'RCUT', 1, {} },
        { "density-calibrate", 'DCAL', 1, {} },
        { "xy-stage", 'nxys', 11720,
            { { 1, "I/number/1" }, { 2, "I/string" }, { 3, "I/number/0" }, { 4, "I/number/0" } } },
    };
    for (const Case& test : cases) {
        const auto found = panels.find({ test.signature, test.number });
        ASSERT_NE(found, panels.end()) << test.bundle << " task " << test.number;
        ASSERT_NE(found->second, 0) << test.bundle << " task " << test.number;
        BundleResources module(BundleResourceFile(test.bundle));
        ASSERT_TRUE(module.IsOpen()) << test.bundle;
        EXPECT_TRUE(Get1Resource('DITL', found->second)) << test.bundle << " panel " << found->second;
        EXPECT_EQ(PanelParameters(found->second), test.parameters) << test.bundle << " task " << test.number;
    }
}

struct ProgramRun {
    int status = -1;
    std::string trace;
    std::string output;
    double seconds = 0;
};

// The program started on the words, its standard error and output kept in the test's home.
class StartedRun {
public:
    // Runs started side by side need tags of their own.
    explicit StartedRun(const std::vector<std::string>& words, const std::string& tag = "")
        : errors(quorvex_test::TestHome().Path() + "/stderr" + tag + ".txt")
        , outputs(quorvex_test::TestHome().Path() + "/stdout" + tag + ".txt")
        , start(std::chrono::steady_clock::now())
        , pid(quorvex_test::StartProgramQuitBlocked(QUORVEX_PROGRAM_PATH, words, errors, outputs))
    {
    }
    std::string Trace() const { return FileText(errors); }
    // Waits until the trace holds the text, at most that long.
    bool WaitForTrace(const std::string& text, double seconds) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (Trace().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            usleep(20000);
        }
        return true;
    }
    void Signal(int signalNumber) const { kill(pid, signalNumber); }
    // No file the program writes from now on grows past bytes, as on a full disk.
    void LimitFileSize(rlim_t bytes) const
    {
        const rlimit limit { bytes, bytes };
        prlimit(pid, RLIMIT_FSIZE, &limit, nullptr);
    }
    // Waits for the end, at most that long (then the program is killed and the status stays -1).
    ProgramRun End(double seconds = 60)
    {
        ProgramRun run;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (pid > 0 && waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                status = -1;
                break;
            }
            usleep(5000);
        }
        if (pid > 0 && status != -1 && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.trace = Trace();
        run.output = FileText(outputs);
        return run;
    }

private:
    std::string errors;
    std::string outputs;
    std::chrono::steady_clock::time_point start;
    pid_t pid;
};

ProgramRun RunTasks(const std::vector<std::string>& words)
{
    return StartedRun(words).End();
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
    EXPECT_EQ(run.output, "") << "no task wrote to the standard output";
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

// The Open dialog is the toolbox's own, not a director's: a task that asks for a document by it has it cancelled and
// fails on each file instead of waiting for nobody.
TEST_F(TaskRun, TheOpenDialogATaskAsksByIsCancelledAndFailsTheFile)
{
    CTaskList::Entry open;
    open.signature = 'MTSK';
    open.number = 12; // open an image document, asking for its name
    open.settings = std::string(330, '\0');
    (*open.settings)[1] = 1;
    CTaskList list;
    list.entries = { open };
    const std::string path = folder + "/open.txt";
    std::ofstream(path, std::ios::binary) << list.Format();
    const ProgramRun run = RunTasks(Words(path, { files[0], files[1] }));
    EXPECT_EQ(run.status, 1) << run.trace;
    for (const std::string& file : { files[0], files[1] })
        EXPECT_NE(run.trace.find("failed on \"" + file + "\": it opened the dialog \"Open\", which was cancelled"),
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

// A task's settings that name a folder: the alias of it, as a length-prefixed handle.
std::string FolderSettings(const std::string& path)
{
    FSRef ref;
    AliasHandle alias = nullptr;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr
        || FSNewAliasMinimal(&ref, &alias) != noErr)
        return std::string();
    const Size size = GetHandleSize(Handle(alias));
    std::string settings(4, '\0');
    toolbox::StoreBE32(reinterpret_cast<UInt8*>(settings.data()), UInt32(size));
    settings.append(reinterpret_cast<const char*>(*alias), size_t(size));
    DisposeHandle(Handle(alias));
    return settings;
}

// The append task writes into the notes of each file headless, a tab for its escape and a new line after, and the
// document saved as LIFF keeps them, as an outside reader of the notes block finds; the export task writes the same
// bytes as a text file into the folder it was set up with.
TEST_F(TaskRun, AppendedNotesAreKeptInTheSavedFile)
{
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is missing";
    CTaskList::Entry append;
    append.signature = 'Kwph';
    append.number = 1;
    append.settings = std::string(8, '\0');
    (*append.settings)[0] = 1; // a new line after the text
    append.parameters = { Input(1, "\"Cells\\tcounted\"") };
    CTaskList::Entry save;
    save.module = false;
    save.signature = 'AUTO';
    save.number = 1;
    save.dataVersion = 1;
    save.parameters = { Input(1, "\"-noted\""), Input(2, "\"noted\""), Input(3, "\"liff\"") };
    const std::string exported = folder + "/exported";
    std::filesystem::create_directories(exported);
    CTaskList::Entry exportNotes;
    exportNotes.module = false;
    exportNotes.signature = 'Kwph';
    exportNotes.number = 2;
    exportNotes.dataVersion = 1;
    exportNotes.settings = FolderSettings(exported);
    exportNotes.parameters = { Input(1, "1"), Input(7, "\"a-notes.txt\"") };
    CTaskList list;
    list.entries = { append, save, exportNotes };
    const std::string path = folder + "/notes.tasks";
    std::ofstream(path, std::ios::binary) << list.Format();
    const ProgramRun run = RunTasks(Words(path, { files[0] }));
    ASSERT_EQ(run.status, 0) << run.trace;
    const std::vector<std::string> read = quorvex_test::CommandOutputLines("/usr/bin/python3 '"
        + quorvex_test::TestDataPath("../plugins/image-notes/tests/notes_block.py") + "' '" + folder
        + "/noted/a-noted.liff' 2>&1");
    ASSERT_GE(read.size(), 2u) << ::testing::PrintToString(read) << run.trace;
    EXPECT_EQ(read[1], "text=43656c6c7309636f756e7465640d") << "\"Cells\", a tab, \"counted\" and a return";
    EXPECT_EQ(FileText(exported + "/a-notes.txt"), "Cells\tcounted\r");
}

// The list a user builds to process a folder of images runs headless on each file and saves each result beside
// it; the results are what subtracting the background and filtering by hand give. A missing file fails the run
// naming the task and the file while the others are still done.
TEST_F(TaskRun, AProcessingListSavesEachFilesResultAsDoingItByHandDoes)
{
    std::vector<std::string> cells;
    for (const char* name : { "one.liff", "two.liff" })
        cells.push_back(WriteCellsDocument(folder, name));
    const std::string missing = folder + "/missing.liff";
    const std::string list = folder + "/process.tasks";
    std::ofstream(list, std::ios::binary) << ProcessingList().Format();
    const ProgramRun run = RunTasks(Words(list, { cells[0], missing, cells[1] }));
    EXPECT_EQ(run.status, 1) << run.trace;
    EXPECT_NE(run.trace.find("Quorvex: \"" + missing + "\" cannot be opened for task 1 ("), std::string::npos)
        << run.trace;
    EXPECT_EQ(run.trace.find("error: "), std::string::npos) << run.trace;
    for (const std::string& file : cells)
        EXPECT_NE(run.trace.find("  task 4 (Save As)", run.trace.find("Quorvex: " + file + "\n")), std::string::npos)
            << run.trace;

    liff_test::Document byHand(nullptr, liff_test::kWidth, liff_test::kHeight);
    MakeCellsDocument(byHand);
    CLayerManager* manager = byHand.Manager();
    auto named = [manager](const char* name) {
        Str255 text;
        CBetterString(name).GetPStr(text);
        return manager->FindLayerByName(text);
    };
    CLayer* layer = named("Cells");
    CLayer* background = named("Background");
    ASSERT_TRUE(layer && background);
    background->SetLayerType(16); // a dark-field background, as the task makes it
    CImageSubtractor subtractor(manager);
    subtractor.SetBackgroundLayer(background);
    subtractor.AddDestLayer(layer);
    ASSERT_EQ(subtractor.Subtract(true, true), noErr);
    {
        CLayerLocker lock(layer, true);
        CMedianFilter(3, 3).ApplyFilter(layer->GetImage(), nullptr, nullptr);
    }
    const std::vector<UInt8> expected = liff_test::StoredPixels(layer);
    for (const std::string& file : cells) {
        const std::string result
            = folder + "/results/" + file.substr(folder.size() + 1, file.size() - folder.size() - 6) + "-result.liff";
        const std::map<std::string, std::vector<UInt8>> layers = StoredLayers(result);
        ASSERT_EQ(layers.count("Cells"), 1u) << result << "\n" << run.trace;
        EXPECT_EQ(layers.at("Cells"), expected) << result;
        EXPECT_EQ(layers.count("Mask"), 1u) << result;
    }
    EXPECT_FALSE(std::ifstream(folder + "/results/missing-result.liff").good());
}

// The volume slicer's task 1 with no settings set chosen runs headless and fails the file telling why it made no
// slices: that no layer is selected, or, once the general tasks have selected them all, that no set was chosen.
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
    ProgramRun run = RunTasks(Words(path, { files[0] }));
    EXPECT_EQ(run.status, 1) << run.trace;
    EXPECT_NE(run.trace.find(") failed on \"" + files[0]
                  + "\": No layers are selected in the target document: no slices were made."),
        std::string::npos)
        << run.trace;
    EXPECT_EQ(run.trace.find("task 2 ("), std::string::npos) << "the error failed the file:\n" << run.trace;
    list.entries = { selectAll, slice };
    std::ofstream(path, std::ios::binary) << list.Format();
    run = RunTasks(Words(path, { files[0] }));
    EXPECT_EQ(run.status, 1) << run.trace;
    EXPECT_NE(run.trace.find("error: The saved setting chosen for the task does not exist: no slices were made."),
        std::string::npos)
        << run.trace;
    EXPECT_EQ(FileText(files[0]), before[0]);
}

// The density calibration task with no saved setting to apply fails the file with the plug-in's own error and
// leaves the file as it was.
TEST_F(TaskRun, TheDensityCalibrationTaskWithoutASavedSettingFailsTheFile)
{
    CTaskList::Entry apply;
    apply.signature = 'DCAL';
    apply.number = 1;
    apply.settings = std::string("\0\0\0\1", 4);
    CTaskList list;
    list.entries = { apply };
    const std::string path = folder + "/calibrate.txt";
    std::ofstream(path, std::ios::binary) << list.Format();
    const ProgramRun run = RunTasks(Words(path, { files[0] }));
    EXPECT_EQ(run.status, 1) << run.trace;
    EXPECT_NE(run.trace.find("failed on \"" + files[0]
                  + "\": No saved density calibration setting is chosen for the task, or the one chosen was deleted."),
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

// Acquisition over positions: the stage manager's move task goes to each of three stored points of the simulated
// stage and the capture hub's capture task takes the test grabber's frame there; Save As keeps the three layers,
// each recording the point it was taken at.
TEST_F(TaskRun, MovingToEachStoredStagePointAndCapturingTakesAnImageAtEachPoint)
{
    const std::vector<StagePoint> points = { { 100.5, 200, "First" }, { 300, 400, "Second" }, { 5000, 6000, "Third" } };
    ChooseTheTestGrabber();
    ChooseTheSimulatedStage();
    StoreStagePoints(points);
    CTaskList list;
    CTaskList::Entry capture;
    capture.signature = 'VMGR';
    capture.number = 1;
    for (int n = 1; n <= 3; ++n)
        list.entries.insert(list.entries.end(), { MoveToStoredPoint(n), capture });
    CTaskList::Entry save = ProcessingList().entries.back();
    save.parameters = { Input(1, "\"-points\""), Input(2, "\"results\""), Input(3, "\"liff\"") };
    list.entries.push_back(save);
    const std::string path = folder + "/points.tasks";
    std::ofstream(path, std::ios::binary) << list.Format();
    const ProgramRun run = RunTasks(Words(path, { files[0] }));
    ASSERT_EQ(run.status, 0) << run.trace;
    EXPECT_EQ(run.trace.find("failed"), std::string::npos) << run.trace;

    std::vector<std::string> opened;
    for (const auto& [name, pixels] : StoredLayers(files[0]))
        opened.push_back(name);
    const auto captured = CapturedPositions(folder + "/results/a-points.liff", opened);
    ASSERT_EQ(captured.size(), points.size()) << run.trace;
    std::vector<std::pair<double, double>> at;
    std::string listed;
    for (const auto& [name, position] : captured) {
        at.push_back(position);
        listed += name + " at " + std::to_string(position.first) + ", " + std::to_string(position.second) + "\n";
    }
    for (const StagePoint& point : points)
        EXPECT_NE(std::find(at.begin(), at.end(), std::pair { point.x, point.y }), at.end())
            << "no layer was captured at " << point.name << ":\n"
            << listed;
    EXPECT_EQ(FileText(files[0]), before[0]);
}

} // namespace

// The TTL tasks clear the lines of the Zephra 2 box that the controller's plug-in lends them (the simulated box);
// without a box the task fails with the controller's not-connected error.
TEST_F(TaskRun, TheTTLTasksClearTheLinesOfTheBoxTheControllersPlugInLends)
{
    CTaskList::Entry clear;
    clear.signature = 'TTLt';
    clear.number = 11904;
    CTaskList list;
    list.entries = { clear };
    const std::string path = folder + "/ttl.txt";
    std::ofstream(path, std::ios::binary) << list.Format();
    setenv("QUORVEX_USB", "simulated", 1);
    const ProgramRun run = RunTasks(Words(path, { files[0] }));
    setenv("QUORVEX_USB", "simulated:absent", 1);
    const ProgramRun absent = RunTasks(Words(path, { files[0] }));
    unsetenv("QUORVEX_USB");
    EXPECT_EQ(run.status, 0) << run.trace;
    EXPECT_EQ(run.trace.find("failed"), std::string::npos) << run.trace;
    EXPECT_EQ(absent.status, 1) << absent.trace;
    EXPECT_NE(absent.trace.find("failed"), std::string::npos) << absent.trace;
}

namespace {

std::string WriteListOf(const std::string& path, const std::vector<CTaskList::Entry>& entries)
{
    CTaskList list;
    list.entries = entries;
    std::ofstream(path, std::ios::binary) << list.Format();
    return path;
}

CTaskList::Entry KeyWait()
{
    CTaskList::Entry wait;
    wait.signature = 'MTSK';
    wait.number = 27;
    return wait;
}

CTaskList::Entry SaveAs(const std::string& suffix)
{
    CTaskList::Entry save;
    save.module = false;
    save.signature = 'AUTO';
    save.number = 1;
    save.dataVersion = 1;
    save.parameters = { Input(1, "\"" + suffix + "\""), Input(2, "\"results\""), Input(3, "\"liff\"") };
    return save;
}

// A TIFF of two 8-bit grey pages, 4 x 4 and 6 x 3, made by libtiff's own tools.
std::string WriteTwoSizeTiff(const std::string& folder)
{
    std::ofstream(folder + "/small.raw", std::ios::binary) << std::string(16, '\x40');
    std::ofstream(folder + "/wide.raw", std::ios::binary) << std::string(18, '\x80');
    quorvex_test::CommandOutput("raw2tiff -c none -w 4 -l 4 -d byte -p minisblack '" + folder + "/small.raw' '" + folder
        + "/small.tif' && raw2tiff -c none -w 6 -l 3 -d byte -p minisblack '" + folder + "/wide.raw' '" + folder
        + "/wide.tif' && tiffcp '" + folder + "/small.tif' '" + folder + "/wide.tif' '" + folder + "/pages.tif'");
    return folder + "/pages.tif";
}

bool LockedTemporaryName(const std::filesystem::path& path)
{
    return path.filename().string().find("~saving") != std::string::npos;
}

// A TIFF of one 8-bit grey page, made by libtiff's own tool.
std::string WriteTiff(const std::string& folder, const std::string& name)
{
    std::ofstream(folder + "/page.raw", std::ios::binary) << std::string(64 * 64, '\x40');
    quorvex_test::CommandOutput(
        "raw2tiff -c none -w 64 -l 64 -d byte -p minisblack '" + folder + "/page.raw' '" + folder + "/" + name + "'");
    std::filesystem::remove(folder + "/page.raw");
    return folder + "/" + name;
}

// A binary layer over a grey one, or the grey one over the binary.
std::string WriteMaskDocument(const std::string& folder, const std::string& name, bool maskOnTop)
{
    liff_test::Document document(nullptr, liff_test::kWidth, liff_test::kHeight);
    auto add = [&](short type, short depth, const char* layerName, int seed) {
        auto* layer = new CLayer(document.Manager(), type, depth);
        document.Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(layerName));
        liff_test::FillLayer(layer, seed);
    };
    if (maskOnTop)
        add(kMarkerLayer, 1, "Mask", 3);
    add(kImageLayer, 8, "Cells", 1);
    if (!maskOnTop)
        add(kMarkerLayer, 1, "Mask", 3);
    liff_test::Save(document, files_test::SpecOf(folder, name));
    return folder + "/" + name;
}

// What a folder holds, by name, without the companion files of the documents.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("._", 0) != 0 || LockedTemporaryName(entry.path()))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(TaskRun, NothingWaitsForAPersonEachWaitEndsAtOnceWithAMessage)
{
    if (!quorvex_test::HaveTool("raw2tiff") || !quorvex_test::HaveTool("tiffcp"))
        GTEST_SKIP() << "libtiff-tools is not installed";
    const std::string plain = WriteList(folder + "/plain.txt");
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::vector<std::string> words;
        int status;
        std::vector<std::string> said;
    } cases[] = {
        { "a list of the key wait alone", Words(WriteListOf(folder + "/keys.txt", { KeyWait() }), { files[0] }), 1,
            { "  question: the wait for a key: given up, no key can be pressed",
                "failed on \"" + files[0] + "\": No key can be pressed" } },
        { "a TIFF whose pages differ in size", Words(plain, { WriteTwoSizeTiff(folder) }), 1,
            { "  question: the question \"", "cannot be opened for task 1 (", "which was cancelled" } },
        { "the key wait without a file", Words(WriteListOf(folder + "/keys.txt", { KeyWait() }), {}), 1,
            { "No key can be pressed" } },
        { "a FIFO as the list", Words(fifo, { files[0] }), 3, { "it is a FIFO (a named pipe), not a file" } },
        { "a FIFO as a file", Words(plain, { fifo, files[1] }), 1,
            { "\"" + fifo + "\" cannot be opened for task 1 (", "it is a FIFO (a named pipe), not a file",
                "Quorvex: " + files[1] + "\n" } },
        { "a device as the list", Words("/dev/zero", { files[0] }), 3, { "it is a device, not a file" } },
        { "a folder as the list", Words(folder, { files[0] }), 3, { "it is a folder, not a file" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = RunTasks(c.words);
        EXPECT_EQ(run.status, c.status) << run.trace;
        EXPECT_LT(run.seconds, 10);
        for (const std::string& text : c.said)
            EXPECT_NE(run.trace.find(text), std::string::npos) << text << " in:\n" << run.trace;
    }
}

TEST_F(TaskRun, ALogInAtStartUpGoesOnAsTheGuestWhoNeedsNoPasswordOrEndsNamingTheOption)
{
    MUserLoginPrefsFlipper flipper;
    flipper.Install(kUserListType);
    const OSType savedSignature = gSignature;
    gSignature = 'KDVA';
    auto storeOptions = [](UInt8 options) {
        Handle record = NewUserInfoRecord();
        (*record)[8] = char(options);
        return UpdateOrAddPrefResource(kUserInfoType, kUserInfoID, record, kMachinePrefLevel);
    };
    ScopeGuard restore([&] {
        storeOptions(0);
        CoreEndianInstallFlipper(kCoreEndianResourceManagerDomain, kUserListType, nullptr, nullptr);
        gSignature = savedSignature;
    });
    Str255 ann = { 3, 'A', 'n', 'n' };
    ASSERT_GT(AddUser(ann), 0);
    const std::string list = WriteList(folder + "/list.txt");
    const struct {
        UInt8 options;
        int status;
        const char* said;
    } cases[] = {
        { kAskAtStartUp | kGuestsMayLogIn, 0,
            "Quorvex: the log-in at start-up: going on as Guest, who needs no password" },
        { kAskAtStartUp, 2, "clear \"Ask who is working at start-up\" in the Owner panel" },
        { kAskAtStartUp | kGuestsMayLogIn | kGuestsNeedPassword, 2, "\"Ask who is working at start-up\"" },
        { kGuestsMayLogIn | kGuestsNeedPassword, 2, "clear \"Guests need a password\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.options));
        ASSERT_EQ(storeOptions(c.options), noErr);
        const ProgramRun run = RunTasks(Words(list, { files[0] }));
        EXPECT_EQ(run.status, c.status) << run.trace;
        EXPECT_LT(run.seconds, 10);
        EXPECT_NE(run.trace.find(c.said), std::string::npos) << run.trace;
        if (c.status) {
            EXPECT_EQ(run.trace.find("Quorvex: " + files[0]), std::string::npos) << "nothing ran:\n" << run.trace;
        }
    }
}

TEST_F(TaskRun, ASignalEndsTheRunAtOnceWithTheFileWorkedOnUnsaved)
{
    // On each file a dialog waits until it is cancelled.
    CTaskList::Entry dialog;
    dialog.module = false;
    dialog.signature = 'ISPL';
    dialog.number = 2;
    const std::string list = WriteListOf(folder + "/dialog.txt", { dialog, SaveAs("-done") });
    std::vector<std::string> many;
    for (int n = 0; n < 10; ++n)
        many.insert(many.end(), files.begin(), files.end());
    for (int signalNumber : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signalNumber);
        StartedRun started(Words(list, many));
        ASSERT_TRUE(started.WaitForTrace("  dialog: ", 20)) << started.Trace();
        const auto sent = std::chrono::steady_clock::now();
        started.Signal(signalNumber);
        const ProgramRun run = started.End(10);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(), 2.0);
        EXPECT_EQ(run.status, 128 + signalNumber) << run.trace;
        EXPECT_NE(
            run.trace.find("Quorvex: stopped by signal " + std::to_string(signalNumber) + " (SIG"), std::string::npos)
            << run.trace;
        EXPECT_NE(run.trace.find("\"" + files[0] + "\" is not saved"), std::string::npos) << run.trace;
        EXPECT_FALSE(std::filesystem::exists(folder + "/results")) << "nothing was saved";
        EXPECT_EQ(Listing(folder), (std::vector<std::string> { "a.liff", "b.liff", "c.liff", "dialog.txt" }))
            << "no temporary is left";
    }
}

// A wait of a task's own that a user can cancel (the camera task's wait for the camera's state, here for a state the
// test grabber never leaves, with a time-out of a thousand seconds) ends at once on a signal with the run's line.
// Its time-out fails the file in its own words.
TEST_F(TaskRun, ASignalEndsATasksOwnWaitAtOnceWithTheRunsLine)
{
    ChooseTheTestGrabber();
    CTaskList::Entry wait;
    wait.signature = 'VMGR';
    wait.number = 3;
    wait.settings = std::string(8, '\0');
    (*wait.settings)[1] = 2; // while the camera's state is 0, its idle one
    wait.parameters = { Input(1, "1000") };
    StartedRun started(Words(WriteListOf(folder + "/wait.txt", { wait, SaveAs("-done") }), { files[0] }));
    ASSERT_TRUE(started.WaitForTrace("  task 1 (", 20)) << started.Trace();
    usleep(300000);
    started.Signal(SIGTERM);
    const ProgramRun run = started.End(10);
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.trace;
    EXPECT_NE(run.trace.find("Quorvex: stopped by signal 15 (SIGTERM): \"" + files[0] + "\" is not saved"),
        std::string::npos)
        << run.trace;
    EXPECT_FALSE(std::filesystem::exists(folder + "/results"));

    // Left alone, the wait ends at its time-out with its own words.
    wait.parameters = { Input(1, "0.1") };
    const ProgramRun timedOut = RunTasks(Words(WriteListOf(folder + "/wait.txt", { wait }), { files[0] }));
    EXPECT_EQ(timedOut.status, 1) << timedOut.trace;
    EXPECT_NE(timedOut.trace.find("failed on \"" + files[0]
                  + "\": The camera did not come to the state the task waits for within its time-out. (10911)"),
        std::string::npos)
        << timedOut.trace;
}

// A task that closes the target document leaves the rest of the list without a target: the next task fails the
// file in words instead of reaching for the closed document, and the next file is done as the first.
TEST_F(TaskRun, ATaskThatClosesTheDocumentLeavesTheNextTaskWithoutATarget)
{
    CTaskList::Entry close;
    close.signature = 'MTSK';
    close.number = 10;
    const ProgramRun run
        = RunTasks(Words(WriteListOf(folder + "/close.txt", { close, SaveAs("-closed") }), { files[0], files[1] }));
    EXPECT_EQ(run.status, 1) << run.trace;
    for (const std::string& file : { files[0], files[1] })
        EXPECT_NE(run.trace.find("task 2 (Save As) failed on \"" + file
                      + "\": No image document is the target of the task list to save. (29020)"),
            std::string::npos)
            << run.trace;
    EXPECT_FALSE(std::filesystem::exists(folder + "/results"));
}

TEST_F(TaskRun, ATaskThatTellsAnErrorFailsItsFileAloneAndTheRestOfTheListIsNotPlayedOnIt)
{
    CTaskList::Entry invert;
    invert.module = false;
    invert.signature = 'QX30';
    invert.number = 1;
    CTaskList::Entry measure;
    measure.signature = 'aMSR';
    measure.number = 1;
    measure.settings = std::string(14, '\0');
    measure.parameters = { Input(1, "0") };
    const std::string list = WriteListOf(folder + "/measure.txt", { invert, measure, SaveAs("-done") });
    const std::vector<std::string> stacks = { WriteMaskDocument(folder, "one.liff", true),
        WriteMaskDocument(folder, "two.liff", false), WriteMaskDocument(folder, "three.liff", true) };
    const ProgramRun run = RunTasks(Words(list, stacks));
    EXPECT_EQ(run.status, 1) << run.trace;
    EXPECT_NE(run.trace.find("task 2 (Measure objects in the current layer and ignore objects with an area smaller "
                             "than \"0\".) failed on \""
                  + stacks[1] + "\": The current layer is not a binary layer."),
        std::string::npos)
        << run.trace;
    EXPECT_EQ(Listing(folder + "/results"), (std::vector<std::string> { "one-done.liff", "three-done.liff" }))
        << run.trace;
    EXPECT_EQ(run.output, "");
}

TEST_F(TaskRun, ATaskOfTheRunnersOwnWithoutADocumentFailsInWords)
{
    const ProgramRun run = RunTasks(Words(WriteListOf(folder + "/save.txt", { SaveAs("-x") }), {}));
    EXPECT_EQ(run.status, 1) << run.trace;
    EXPECT_NE(run.trace.find("No image document is the target of the task list to save. (29020)"), std::string::npos)
        << run.trace;
}

TEST_F(TaskRun, ASubSequenceIsPlayedFromTheProgramsRunnerAndADamagedOneFailsTheFile)
{
    const std::string inner = WriteListOf(folder + "/inner.txt", { SaveAs("-inner") });
    std::string damaged = FileText(WriteListOf(folder + "/damaged.txt", { SaveAs("-damaged") }));
    damaged[damaged.size() / 2] ^= 1;
    std::ofstream(folder + "/damaged.txt", std::ios::binary) << damaged;
    auto subroutine = [&](const std::string& path) {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
        AliasHandle alias = nullptr;
        EXPECT_EQ(FSNewAlias(nullptr, &ref, &alias), noErr);
        CTaskList::Entry run;
        run.signature = 'MTSK';
        run.number = 11;
        run.settings
            = std::string(*reinterpret_cast<Handle>(alias), size_t(GetHandleSize(reinterpret_cast<Handle>(alias))));
        DisposeHandle(reinterpret_cast<Handle>(alias));
        return run;
    };
    ProgramRun run = RunTasks(Words(WriteListOf(folder + "/outer.txt", { subroutine(inner) }), { files[0] }));
    EXPECT_EQ(run.status, 0) << run.trace;
    EXPECT_NE(run.trace.find("  subroutine: " + inner), std::string::npos) << run.trace;
    EXPECT_TRUE(std::filesystem::exists(folder + "/results/a-inner.liff")) << run.trace;

    run = RunTasks(Words(WriteListOf(folder + "/outer.txt", { subroutine(folder + "/damaged.txt") }), { files[1] }));
    EXPECT_EQ(run.status, 1) << run.trace;
    EXPECT_NE(
        run.trace.find("the sub-sequence \"" + folder + "/damaged.txt\" cannot be played: line "), std::string::npos)
        << run.trace;
    EXPECT_FALSE(std::filesystem::exists(folder + "/results/b-damaged.liff"));
}

namespace {

// A one-node Slurm cluster of the test's own: munged, slurmctld and slurmd started on a folder of their own and
// stopped when it goes. Needs root (the daemons' user) and Debian's slurm-wlm and munge.
class OneNodeCluster {
public:
    explicit OneNodeCluster(const std::string& folder)
        : folder(folder)
    {
        char host[256] = { 0 };
        gethostname(host, sizeof host - 1);
        const int port = 20000 + 2 * int(getpid() % 20000);
        std::ofstream(folder + "/slurm.conf")
            << "ClusterName=quorvextest\nSlurmctldHost=" << host << "\nSlurmctldPort=" << port
            << "\nSlurmdPort=" << port + 1 << "\nAuthType=auth/munge\nAuthInfo=socket=" << folder
            << "/munge.socket\nCredType=cred/munge\nSlurmUser=root\nSlurmdUser=root\nStateSaveLocation=" << folder
            << "/state\nSlurmdSpoolDir=" << folder << "/spool\nSlurmctldPidFile=" << folder
            << "/slurmctld.pid\nSlurmdPidFile=" << folder << "/slurmd.pid\nSlurmctldLogFile=" << folder
            << "/slurmctld.log\nSlurmdLogFile=" << folder
            << "/slurmd.log\nProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
               "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/none\n"
               "JobCompType=jobcomp/filetxt\nJobCompLoc="
            << folder
            << "/jobs.txt\nSchedulerType=sched/backfill\nSelectType=select/cons_tres\nSelectTypeParameters=CR_CPU\n"
               "ReturnToService=2\nMpiDefault=none\nSwitchType=switch/none\nNodeName="
            << host << " CPUs=4 State=UNKNOWN\nPartitionName=test Nodes=ALL Default=YES MaxTime=5 State=UP\n";
        std::filesystem::create_directories(folder + "/state");
        std::filesystem::create_directories(folder + "/spool");
        Run("munged -f --socket=" + folder + "/munge.socket --pid-file=" + folder + "/munged.pid --log-file=" + folder
            + "/munged.log --seed-file=" + folder + "/munged.seed");
        Run("slurmctld -f " + folder + "/slurm.conf");
        Run("slurmd -f " + folder + "/slurm.conf -N " + host);
        setenv("SLURM_CONF", (folder + "/slurm.conf").c_str(), 1);
        for (int n = 0; n < 100 && !Ready(); ++n)
            usleep(100000);
    }
    ~OneNodeCluster()
    {
        for (const char* daemon : { "slurmd", "slurmctld" }) {
            const std::string pid = FileText(folder + "/" + daemon + ".pid");
            if (!pid.empty())
                kill(pid_t(std::stol(pid)), SIGTERM);
        }
        Run("munged -s --socket=" + folder + "/munge.socket");
        unsetenv("SLURM_CONF");
    }
    OneNodeCluster(const OneNodeCluster&) = delete;
    OneNodeCluster& operator=(const OneNodeCluster&) = delete;

    bool Ready() const
    {
        return quorvex_test::CommandOutput("sinfo -h -o %t 2>/dev/null").find("idle") != std::string::npos;
    }
    // The finished jobs as the cluster recorded them, one line each.
    std::vector<std::string> Jobs() const
    {
        std::vector<std::string> lines;
        std::istringstream text(FileText(folder + "/jobs.txt"));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

private:
    static void Run(const std::string& command) { quorvex_test::CommandOutput(command + " >/dev/null 2>&1"); }
    std::string folder;
};

} // namespace

// The README's job array on a real one-node Slurm cluster: five stacks give their results in one shared results
// folder, a garbage file fails its own job with its message, and nothing else is written.
TEST_F(TaskRun, TheReadmesSlurmJobArrayGivesFiveResultsAndOneFailedJob)
{
    for (const char* tool : { "munged", "slurmctld", "slurmd", "sbatch", "sinfo" })
        if (!quorvex_test::HaveTool(tool))
            GTEST_SKIP() << tool << " is not installed (Debian's slurm-wlm and munge)";
    if (geteuid() != 0)
        GTEST_SKIP() << "the cluster's daemons need root";
    const std::string data = quorvex_test::TestHome().MakeFolder("run42");
    const std::string cluster = quorvex_test::TestHome().MakeFolder("cluster");
    const std::string logs = quorvex_test::TestHome().MakeFolder("logs");
    for (const char* name : { "s1.liff", "s2.liff", "s3.liff", "s4.liff", "s5.liff" })
        WriteMaskDocument(data, name, true);
    std::ofstream(data + "/zz-garbage.liff", std::ios::binary) << "this is no image file at all\n";
    WriteListOf(data + "/process.tasks", { SaveAs("-result") });
    const std::vector<std::string> given = Listing(data);
    std::ofstream(cluster + "/job.sh") << "#!/bin/bash\n"
                                          "unset DISPLAY\n"
                                          "files=("
                                       << data << "/*.liff)\nexec " << QUORVEX_PROGRAM_PATH << " --run-tasks " << data
                                       << "/process.tasks \"${files[$SLURM_ARRAY_TASK_ID]}\"\n";
    OneNodeCluster slurm(cluster);
    ASSERT_TRUE(slurm.Ready()) << FileText(cluster + "/slurmctld.log") << FileText(cluster + "/slurmd.log");
    const std::string submitted = quorvex_test::CommandOutput("timeout 120 sbatch --wait --array=0-5 --chdir=" + logs
        + " --output=" + logs + "/job-%a.out --error=" + logs + "/job-%a.err " + cluster + "/job.sh 2>&1");
    const std::vector<std::string> jobs = slurm.Jobs();
    ASSERT_EQ(jobs.size(), 6u) << submitted << FileText(cluster + "/slurmctld.log");
    int failed = 0;
    for (const std::string& job : jobs) {
        const bool garbage = job.find("ArrayTaskId=5 ") != std::string::npos; // the last in the glob
        EXPECT_NE(job.find(garbage ? "JobState=FAILED" : "JobState=COMPLETED"), std::string::npos) << job;
        EXPECT_NE(job.find(garbage ? "ExitCode=1:0" : "ExitCode=0:0"), std::string::npos) << job;
        failed += garbage;
    }
    EXPECT_EQ(failed, 1);
    EXPECT_NE(
        FileText(logs + "/job-5.err").find("Quorvex: \"" + data + "/zz-garbage.liff\" cannot be opened for task 1 ("),
        std::string::npos)
        << FileText(logs + "/job-5.err");
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(FileText(logs + "/job-" + std::to_string(n) + ".out"), "") << "job " << n << " wrote its output";
    std::vector<std::string> expected = given;
    expected.push_back("results");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(data), expected) << "nothing else was written beside the stacks";
    EXPECT_EQ(Listing(data + "/results"),
        (std::vector<std::string> {
            "s1-result.liff", "s2-result.liff", "s3-result.liff", "s4-result.liff", "s5-result.liff" }));
}

// Two runs side by side whose results take one name in one results folder: neither ever hangs; the one that meets
// the other's file fails with the clash's message, and the folder holds one whole result.
TEST_F(TaskRun, ResultsWhoseNamesClashInASharedFolderFailAFileAndNeverHangAJob)
{
    if (!quorvex_test::HaveTool("raw2tiff"))
        GTEST_SKIP() << "libtiff-tools is not installed";
    const std::string tiff = WriteTiff(folder, "a.tif");
    const std::string list = WriteListOf(folder + "/same.txt", { SaveAs("") });
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove_all(folder + "/results");
        StartedRun first(Words(list, { files[0] }), "-first");
        StartedRun second(Words(list, { tiff }), "-second");
        for (ProgramRun run : { first.End(10), second.End(10) }) {
            EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << run.trace;
            if (run.status == 1) {
                EXPECT_NE(run.trace.find("failed on"), std::string::npos) << run.trace;
            }
        }
        EXPECT_EQ(Listing(folder + "/results"), std::vector<std::string> { "a.liff" });
        EXPECT_FALSE(StoredLayers(folder + "/results/a.liff").empty()) << "the result is whole";
    }
}

// A result that cannot be written whole (the disk is full) fails its file with the message and leaves nothing of
// itself, no temporary either.
TEST_F(TaskRun, AResultOnAFullDiskFailsItsFileAndLeavesNothingHalfWritten)
{
    // A write past the limit fails instead of ending the program (the ignored signal is inherited).
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    ScopeGuard restore([previous] { signal(SIGXFSZ, previous); });
    std::filesystem::create_directories(folder + "/results");
    // A page of noise, whose result no compression makes as small as the program's own preferences.
    if (!quorvex_test::HaveTool("raw2tiff"))
        GTEST_SKIP() << "libtiff-tools is not installed";
    std::string noise(256 * 256, '\0');
    UInt32 state = 12345;
    for (char& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    std::ofstream(folder + "/noise.raw", std::ios::binary) << noise;
    const std::string large = folder + "/large.tif";
    quorvex_test::CommandOutput("raw2tiff -c none -w 256 -l 256 -d byte -p minisblack '" + folder + "/noise.raw' '"
        + large + "' && rm '" + folder + "/noise.raw'");
    StartedRun started(Words(WriteListOf(folder + "/save.txt", { SaveAs("-full") }), { large }));
    started.LimitFileSize(32 * 1024);
    const ProgramRun run = started.End(20);
    EXPECT_EQ(run.status, 1) << run.trace;
    EXPECT_NE(
        run.trace.find("task 1 (Save As) failed on \"" + large + "\": The disk is full. (-34)"), std::string::npos)
        << run.trace;
    EXPECT_EQ(Listing(folder + "/results"), std::vector<std::string> {}) << run.trace;
    EXPECT_TRUE(std::filesystem::is_empty(folder + "/results"));
}
