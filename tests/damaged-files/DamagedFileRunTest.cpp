// Damaged files given to the assembled program run headless on a task list ("Quorvex --run-tasks LIST FILE..."):
// a file whose pixels cannot be read fails the run with the file's error and nothing is saved from it, whether the
// damage is found when the file is opened or only when a layer's pixels are first read.

#include "files/CLiffImageDataFile.h"
#include "files/LiffBlockHeader.h"
#include "files/LiffFormat.h"
#include "files/tests/FilesTestSupport.h"
#include "files/tests/LiffDocumentTestSupport.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/tests/ImageTestSupport.h"
#include "support/ProgramStarter.h"
#include "support/TemporaryHome.h"
#include "task-runner/CTaskList.h"
#include "toolbox/base/BigEndian.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

struct ProgramRun {
    int status = -1;
    std::string trace;
};

ProgramRun RunTasks(const std::string& list, const std::vector<std::string>& files)
{
    const std::string errors = quorvex_test::TestHome().Path() + "/stderr.txt";
    std::vector<std::string> words = { "--run-tasks", list };
    words.insert(words.end(), files.begin(), files.end());
    const pid_t pid = quorvex_test::StartProgramQuitBlocked(QUORVEX_PROGRAM_PATH, words, errors);
    ProgramRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    run.trace = text.str();
    return run;
}

// One task: Save As with "-saved" added, beside the file, in the format named.
std::string WriteSaveList(const std::string& folder, const char* format)
{
    CTaskList::Parameter suffix, place, kind;
    suffix.id = 1;
    suffix.value = "\"-saved\"";
    place.id = 2;
    place.value = "\"\"";
    kind.id = 3;
    kind.value = std::string("\"") + format + "\"";
    CTaskList::Entry save;
    save.module = false;
    save.signature = 'AUTO';
    save.number = 1;
    save.dataVersion = 1;
    save.parameters = { suffix, place, kind };
    CTaskList list;
    list.entries = { save };
    const std::string path = folder + "/save-" + format + ".tasks";
    std::ofstream(path, std::ios::binary) << list.Format();
    return path;
}

// Two 8-bit layers in a LIFF file whose second layer's stored pixels are overwritten: the file opens, and the
// damage shows only when that layer is read.
std::string WriteDamagedLiff(const std::string& folder)
{
    const std::string name = "damaged.liff";
    {
        liff_test::Document document(nullptr, liff_test::kWidth, liff_test::kHeight);
        for (int seed = 1; seed <= 2; ++seed) {
            auto* layer = new CLayer(document.Manager(), kImageLayer, 8);
            document.Manager()->AddLayer(layer);
            liff_test::FillLayer(layer, seed);
        }
        liff_test::Save(document, files_test::SpecOf(folder, name));
    }
    const std::string path = folder + "/" + name;
    std::vector<unsigned char> bytes = files_test::ReadBytes(path);
    {
        CLiffImageDataFile file;
        file.OpenDataLoad(files_test::SpecOf(folder, name));
        file.ReadFileHeader();
        EXPECT_TRUE(file.ValidFile());
        for (const LiffIndexEntry& entry : file.GetIndex().Entries())
            if (entry.layerNumber == 1)
                for (UInt64 at = entry.pixelOffset + 16; at < entry.pixelOffset + entry.blockLength / 2; ++at)
                    bytes[size_t(at)] = UInt8(0xA5 ^ at);
        file.Close();
    }
    files_test::WriteBytes(path, bytes.data(), bytes.size());
    return path;
}

// A LIFF file of one layer whose calibration block is retagged as a block of a plug-in that is not installed:
// it opens, and the user is told that the block is kept as it was.
std::string WriteLiffWithABlockNoPlugInTakes(const std::string& folder)
{
    const std::string name = "foreign.liff";
    {
        liff_test::Document document(nullptr, liff_test::kWidth, liff_test::kHeight);
        document.AddLayer(8, "only", 1);
        document.calibration->SetCalibration(0.5, 0.5);
        liff_test::Save(document, files_test::SpecOf(folder, name));
    }
    const std::string path = folder + "/" + name;
    std::vector<unsigned char> bytes = files_test::ReadBytes(path);
    bool retagged = false;
    for (size_t at = 20; at + 24 <= bytes.size() && !retagged;) {
        LiffBlockHeader header;
        header.Decode(bytes.data() + at, 5);
        if (header.tag == kLiffCalibrationTag) {
            toolbox::StoreBE16(&bytes[at], 0x7A7A);
            retagged = true;
        }
        if (header.next <= at)
            break;
        at = size_t(header.next);
    }
    EXPECT_TRUE(retagged);
    files_test::WriteBytes(path, bytes.data(), bytes.size());
    return path;
}

class DamagedFileRun : public testing::Test {
protected:
    void SetUp() override { folder = quorvex_test::TestHome().MakeFolder("documents"); }
    std::vector<std::string> Saved() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().stem().string().ends_with("-saved") && !entry.path().filename().string().starts_with("._"))
                names.push_back(entry.path().filename().string());
        return names;
    }
    std::string folder;
};

// The precondition of the run below: opened as the program opens it, the file gives its layers, and the damaged
// one fails at every read instead of giving a blank image.
TEST_F(DamagedFileRun, TheDamagedLiffOpensAndItsLayerFailsAtEveryRead)
{
    const std::string path = WriteDamagedLiff(folder);
    CLiffImageDataFile file;
    file.OpenDataLoad(files_test::SpecOf(folder, "damaged.liff"));
    file.ReadFileHeader();
    ASSERT_TRUE(file.ValidFile());
    liff_test::Document document(&file);
    file.StartRead(document.Manager());
    file.ImagesRead(document.Manager(), false);
    file.EndRead(document.Manager());
    ASSERT_EQ(document.Manager()->CountLayers(), 2);
    CLayer* damaged = nullptr;
    for (long n = 1; n <= 2; ++n)
        if (document.Manager()->GetNthLayer(n)->GetLayerID() == 1)
            damaged = document.Manager()->GetNthLayer(n);
    ASSERT_NE(damaged, nullptr);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_NE(image_test::ErrorOf([&] { CLayerLocker pass(damaged, false); }), 0) << attempt;
        EXPECT_EQ(damaged->GetImage(), nullptr) << attempt;
    }
    file.Close();
}

TEST_F(DamagedFileRun, ASaveAsOfALayerThatCannotBeReadFailsTheFileAndWritesNothing)
{
    const std::string path = WriteDamagedLiff(folder);
    for (const char* format : { "tiff", "liff" }) {
        SCOPED_TRACE(format);
        const ProgramRun run = RunTasks(WriteSaveList(folder, format), { path });
        EXPECT_EQ(run.status, 1) << run.trace;
        EXPECT_NE(run.trace.find("task 1 (Save As)"), std::string::npos) << run.trace;
        EXPECT_EQ(Saved(), std::vector<std::string>()) << run.trace;
    }
    // The same list on the file before the damage saves it.
    std::filesystem::rename(path, folder + "/damaged.kept");
    {
        liff_test::Document document(nullptr, liff_test::kWidth, liff_test::kHeight);
        document.Manager()->AddLayer(new CLayer(document.Manager(), kImageLayer, 8));
        liff_test::Save(document, files_test::SpecOf(folder, "whole.liff"));
    }
    const ProgramRun run = RunTasks(WriteSaveList(folder, "tiff"), { folder + "/whole.liff" });
    EXPECT_EQ(run.status, 0) << run.trace;
    EXPECT_EQ(Saved(), std::vector<std::string>({ "whole-saved.tiff" })) << run.trace;
}

// Damaged strip tables made by struct, each found from the directory when the file is opened: each fails with its
// own reason on its own line, and the whole file after the first is saved, not failed with that file's reason.
TEST_F(DamagedFileRun, ATiffWhoseStripsCannotBeReadFailsTheRunAtOpenWithItsReason)
{
    const std::string script = folder + "/damaged.py";
    std::ofstream(script) << R"(
import struct, sys
folder = sys.argv[1]
def tiff(name, strips, offsets, counts, rows):
    width, height = 4, 8
    data = b"".join(strips)
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
               (278, 3, 1, rows), (277, 3, 1, 1)]
    blob = bytearray(b"II*\0" + struct.pack("<I", 0)) + data
    tables = []
    for tag, values in ((273, offsets), (279, counts)):
        if len(values) == 1:
            entries.append((tag, 4, 1, values[0]))
        else:
            entries.append((tag, 4, len(values), len(blob)))
            blob += struct.pack("<%dI" % len(values), *values)
    entries.sort()
    struct.pack_into("<I", blob, 4, len(blob))
    blob += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        field = struct.pack("<H", value) + b"\0\0" if kind == 3 else struct.pack("<I", value)
        blob += struct.pack("<HHI", tag, kind, count) + field
    blob += struct.pack("<I", 0)
    open(folder + "/" + name, "wb").write(blob)
tiff("past_end.tif", [bytes(32)], [1 << 20], [32], 8)
tiff("few_strips.tif", [bytes(16)], [8, 24], [8, 8], 2)
tiff("rows_zero.tif", [bytes(32)], [8], [32], 0)
tiff("whole.tif", [bytes(32)], [8], [32], 8)
)";
    ASSERT_EQ(files_test::RunPython(script, "'" + folder + "'"), "");
    std::vector<std::string> paths;
    for (const char* name : { "past_end.tif", "whole.tif", "few_strips.tif", "rows_zero.tif" })
        paths.push_back(folder + "/" + name);
    const ProgramRun run = RunTasks(WriteSaveList(folder, "tiff"), paths);
    EXPECT_EQ(run.status, 1) << run.trace;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const size_t at = run.trace.find("\"" + path + "\" cannot be opened");
        if (path.ends_with("whole.tif")) {
            EXPECT_EQ(at, std::string::npos) << run.trace;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << run.trace;
        const std::string line = run.trace.substr(at, run.trace.find('\n', at) - at);
        EXPECT_NE(line.find("damaged"), std::string::npos) << run.trace;
    }
    EXPECT_EQ(Saved(), std::vector<std::string>({ "whole-saved.tiff" })) << run.trace;
}

// A file of more pages than a document takes opens only when the user agrees, and a run without a user does not.
TEST_F(DamagedFileRun, ATiffOfMorePagesThanADocumentTakesIsNotCutWithoutAWord)
{
    ASSERT_EQ(
        files_test::RunPython("-c \"import sys, numpy, tifffile; tifffile.imwrite(sys.argv[1], "
                              "numpy.zeros((32768, 2, 2), numpy.uint8), photometric='minisblack', metadata=None)\"",
            "'" + folder + "/pages.tif'"),
        "");
    const ProgramRun run = RunTasks(WriteSaveList(folder, "tiff"), { folder + "/pages.tif" });
    EXPECT_EQ(run.status, 1) << run.trace;
    EXPECT_NE(run.trace.find("cannot be opened for task 1 (Save As): it raised an alert: "), std::string::npos)
        << run.trace;
    EXPECT_NE(run.trace.find("holds 32768 images, more than the 32767 a document can take"), std::string::npos)
        << run.trace;
    EXPECT_EQ(Saved(), std::vector<std::string>()) << run.trace;
}

// The note that a plug-in's block was kept as it was is an alert: a run without a user writes it in the trace and
// goes on instead of waiting for a person to close it.
TEST_F(DamagedFileRun, ABlockNoPlugInTakesIsNotedInTheTraceInsteadOfWaitingForAPerson)
{
    const std::string path = WriteLiffWithABlockNoPlugInTakes(folder);
    const ProgramRun run = RunTasks(WriteSaveList(folder, "tiff"), { path });
    EXPECT_EQ(run.status, 0) << run.trace;
    EXPECT_NE(run.trace.find("  alert: OK | Some parts of this document belong to plug-ins that are not installed."),
        std::string::npos)
        << run.trace;
    EXPECT_EQ(Saved(), std::vector<std::string>({ "foreign-saved.tiff" })) << run.trace;
}

// A Save As over an older copy the user keeps beside the file: one that fails leaves the copy as it was, with its
// companion; one that succeeds replaces it with the whole new file. Neither leaves a temporary or the replaced
// file behind.
TEST_F(DamagedFileRun, ASaveAsOverAnOlderCopyReplacesItWholeOrLeavesItAsItWas)
{
    const std::string older = "an older copy";
    auto writeOlder = [&](const std::string& name) {
        files_test::WriteBytes(folder + "/" + name, older.data(), older.size());
        files_test::SpecOf(folder, name).ChangeCreatorType('ttxt', 'TEXT');
    };
    auto temporaries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().find("~saving") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    };
    const std::string damaged = WriteDamagedLiff(folder);
    writeOlder("damaged-saved.liff");
    ProgramRun run = RunTasks(WriteSaveList(folder, "liff"), { damaged });
    EXPECT_EQ(run.status, 1) << run.trace;
    EXPECT_EQ(files_test::ReadBytes(folder + "/damaged-saved.liff"), std::vector<UInt8>(older.begin(), older.end()));
    EXPECT_EQ(files_test::SpecOf(folder, "damaged-saved.liff").GetType(), OSType('TEXT'));
    EXPECT_EQ(temporaries(), std::vector<std::string>()) << run.trace;

    {
        liff_test::Document document(nullptr, liff_test::kWidth, liff_test::kHeight);
        document.AddLayer(8, "only", 3);
        liff_test::Save(document, files_test::SpecOf(folder, "whole.liff"));
    }
    writeOlder("whole-saved.liff");
    run = RunTasks(WriteSaveList(folder, "liff"), { folder + "/whole.liff" });
    EXPECT_EQ(run.status, 0) << run.trace;
    EXPECT_EQ(temporaries(), std::vector<std::string>()) << run.trace;
    CLiffImageDataFile saved;
    saved.OpenDataLoad(files_test::SpecOf(folder, "whole-saved.liff"));
    saved.ReadFileHeader();
    EXPECT_TRUE(saved.ValidFile());
    EXPECT_EQ(saved.GetImageCount(), 1);
    saved.Close();
}

} // namespace
