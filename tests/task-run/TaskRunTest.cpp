// The assembled program run headless on a task list: "Quorvex --run-tasks LIST FILE..." plays the list on each
// file in turn, writes its trace to the standard error and tells by its exit status whether every file was done;
// a list that names a missing plug-in, or a damaged one, runs nothing.

#include "CMedianFilter.h"
#include "files/tests/FilesTestSupport.h"
#include "files/tests/LiffDocumentTestSupport.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "imageops/CImageSubtractor.h"
#include "support/ExternalTools.h"
#include "support/ProgramStarter.h"
#include "support/TemporaryHome.h"
#include "task-runner/CTaskCatalogue.h"
#include "task-runner/CTaskList.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/Aliases.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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
