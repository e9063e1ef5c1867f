// The export task: it writes the table of the target document into its folder under the name the sequence
// gives, as Python's csv reads it, and refuses any name that would leave the folder or replace what is no file.

#include "CMeasureTable.h"
#include "CROIMeasure.h"
#include "DirectorFixture.h"
#include "MExportMeasurementsAutoTask.h"
#include "MMeasureFieldAutoTask.h"
#include "MMeasureFieldUsingMaskAutoTask.h"

#include "image/CGWLocker.h"
#include "imageops/ImagePixels.h"

#include "automation/AutomationRunner.h"
#include "support/AutomationTestRunner.h"
#include "support/NumpyScript.h"

#include <filesystem>
#include <fstream>
#include <set>

using namespace measure_test;
using quorvex_test::AutomationTestRunner;

namespace {

namespace fs = std::filesystem;

// Starts each test with two recorded areas in table 2 and, on disk, a root that holds the export
// folder "into" with a file beside it. That neighbour, outside.txt, is what an escaping name or a
// followed link would hit.
class ExportTaskTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        // Recording has to be on before the areas are broadcast, or the table gets no rows. A Rect
        // is top, left, bottom, right, so the areas are 8 x 10 = 80 and 10 x 5 = 50 pixels.
        director->StartRecording();
        BroadcastArea(*calibration, Rect { 2, 2, 10, 12 });
        BroadcastArea(*calibration, Rect { 20, 20, 30, 25 });
        // The serial gives each test in this process its own root, so Tree() doesn't list what an
        // earlier test left.
        root = fs::path(quorvex_test::TestHome().MakeFolder("export-task-" + std::to_string(++serial)));
        folder = root / "into";
        fs::create_directories(folder);
        std::ofstream(root / "outside.txt") << "keep";
        task = std::make_unique<MExportMeasurementsAutoTask>();
    }
    void TearDown() override
    {
        task.reset();
        DirectorFixture::TearDown();
    }
    // Every entry below the root with its size, so that a change anywhere shows.
    std::set<std::string> Tree() const
    {
        std::set<std::string> entries;
        // is_regular_file() follows links, hence the extra is_symlink() test: a link is listed by
        // its path alone, and an export written through it would show in the size of outside.txt.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            entries.insert(entry.path().string()
                + (entry.is_regular_file() && !entry.is_symlink() ? ":" + std::to_string(entry.file_size()) : ""));
        return entries;
    }
    // One use of the export task with that name and table; the run's error, 0 when it went through.
    long RunWith(const char* name, const char* table = "2")
    {
        // A new runner for each call lets one test try several names with the same task object.
        // Parameters are passed as text: a name brings its own quotes inside the string, while the
        // table is a bare number.
        AutomationTestRunner runner;
        runner.SetTarget(Doc());
        MAutomatorTaskData& step = runner.AddStep(task.get());
        step.AttachTaskData(MExportMeasurementsAutoTask::FolderData(folder.string()));
        AutomationTestRunner::AddParameter(step, 1, kParamInput, "1");
        AutomationTestRunner::AddParameter(step, 6, kParamInput, table);
        AutomationTestRunner::AddParameter(step, 7, kParamInput, name);
        return runner.Run();
    }

    static inline int serial = 0;
    fs::path root, folder;
    std::unique_ptr<MExportMeasurementsAutoTask> task;
};

TEST_F(ExportTaskTest, TheExportWritesWhatCsvReads)
{
    ASSERT_EQ(RunWith("\"areas.txt\""), 0);
    // Read as a Linux tool reads text: one line per row, each ending in LF.
    const std::string path = (folder / "areas.txt").string();
    // The file is read twice: as bytes to count the line ends, because Python's text mode would
    // turn a CR into LF and hide it, and as text for the csv reader.
    const std::string script = "import csv\n"
                               "data = open('"
        + path
        + "', 'rb').read()\n"
          "rows = list(csv.reader(open('"
        + path
        + "'), delimiter='\\t'))\n"
          "units = rows[0].index('Units')\n"
          "print(len(rows), rows[1][2], rows[2][2], rows[1][units], data.count(b'\\n'), data.count(b'\\r'))\n";
    // Three rows are the headings and the two areas, which matches three LFs and no CR.
    EXPECT_EQ(quorvex_test::NumpyOutput(script, {}), "3 80.000 50.000 pixels 3 0\n");
}

TEST_F(ExportTaskTest, NamesThatLeaveTheFolderOrAreNoneAreRefusedAndNothingChanges)
{
    const std::set<std::string> before = Tree();
    struct Case {
        const char* name;
        long error;
    } cases[] = {
        { "\"a/b\"", bdNamErr },
        { "\"../outside.txt\"", bdNamErr },
        { "\"..\"", bdNamErr },
        { "\".x\"", bdNamErr },
        { "\"\"", kErrNoExportName },
    };
    // The tree is compared once, after all the names, so a file left by any refused run fails the
    // test.
    for (const Case& c : cases)
        EXPECT_EQ(RunWith(c.name), c.error) << c.name;
    EXPECT_EQ(Tree(), before);
}

TEST_F(ExportTaskTest, OnlyAPlainFileIsReplacedAndAMissingFolderWritesNothing)
{
    std::ofstream(folder / "old.txt") << "old contents";
    fs::create_symlink(root / "outside.txt", folder / "link.txt");
    fs::create_directory(folder / "sub.txt");
    // Taken after the link and the subfolder are made, so the comparison covers them and the
    // link's target too.
    const std::set<std::string> before = Tree();
    EXPECT_EQ(RunWith("\"link.txt\""), -1302);
    EXPECT_EQ(RunWith("\"sub.txt\""), -1302);
    EXPECT_EQ(Tree(), before);

    EXPECT_EQ(RunWith("\"old.txt\""), 0);
    std::ifstream in(folder / "old.txt");
    std::string first;
    std::getline(in, first);
    // The headings begin with "#", so this first line shows that the old text was replaced and not
    // kept in front.
    EXPECT_EQ(first.substr(0, 1), "#");

    // The folder has to exist while its task data is made. Removing it afterwards leaves data for
    // a folder that is gone.
    const fs::path gone = root / "gone";
    fs::create_directory(gone);
    MAutomatorTaskData data;
    data.AttachTaskData(MExportMeasurementsAutoTask::FolderData(gone.string()));
    fs::remove(gone);
    EXPECT_NE(ErrorOf([&] { MExportMeasurementsAutoTask::ResolveFolder(data.GetTaskData()); }), 0);
    EXPECT_EQ(ErrorOf([&] { MExportMeasurementsAutoTask::ExportInto(director, 2, gone.string(), "x.txt"); }), dirNFErr);
    // A failed export must not create the missing folder again.
    EXPECT_FALSE(fs::exists(gone));
}

TEST_F(ExportTaskTest, TheFieldTaskMeasuresTheTopBinaryLayerOrTellsTheRunnerWhyNot)
{
    MMeasureFieldAutoTask field;
    auto run = [&] {
        AutomationTestRunner runner;
        runner.SetTarget(Doc());
        MAutomatorTaskData& step = runner.AddStep(&field);
        AutomationTestRunner::AddParameter(step, 1, kParamInput, "1");
        AutomationTestRunner::AddParameter(step, 2, kParamInput, "0");
        runner.Run();
        return runner.trace;
    };
    const long before = director->CountMeasures(2);
    const std::vector<std::string> trace = run();
    ASSERT_FALSE(trace.empty());
    // The refusal arrives as the last trace entry, and the two areas from SetUp remain the only
    // rows.
    EXPECT_EQ(trace.back(), "error: The current layer is not a binary layer.");
    EXPECT_EQ(director->CountMeasures(2), before);

    Str255 title;
    CopyCStringToPascal("Binary", title);
    CLayer* binary = Doc()->GetLayerManager()->AddNewLayer(kMarkerLayer, 1, title, true);
    {
        CGWLocker lock(binary->GetImage(), false);
        // Sets four pixels in row 3 of the 1-bit layer, so the field has something to measure. The
        // lock ends with this block, before the task runs.
        imageops::RowOf<UInt8>(*binary->GetImage(), 3)[1] = 0xF0;
    }
    Doc()->GetLayerManager()->SelectLayer(binary);
    run();
    ASSERT_EQ(director->CountMeasures(2), before + 1);
    EXPECT_EQ(director->GetListByTable(2)->NthItem(before + 1)->GetName(), CBetterString("Field"));
}

TEST_F(ExportTaskTest, TheMaskTaskMeasuresThroughTheNamedBinaryLayerOnly)
{
    // This local task hides the fixture's export task of the same name, so the steps below run the
    // mask task.
    MMeasureFieldUsingMaskAutoTask task;
    auto run = [&](const char* maskName) {
        AutomationTestRunner runner;
        runner.SetTarget(Doc());
        MAutomatorTaskData& step = runner.AddStep(&task);
        AutomationTestRunner::AddParameter(step, 1, kParamInput, maskName);
        AutomationTestRunner::AddParameter(step, 2, kParamInput, "1");
        AutomationTestRunner::AddParameter(step, 3, kParamInput, "0");
        runner.Run();
        return runner.trace.empty() ? std::string() : runner.trace.back();
    };
    Str255 title;
    CopyCStringToPascal("Mask", title);
    CLayer* mask = Doc()->GetLayerManager()->AddNewLayer(kMarkerLayer, 1, title, true);
    {
        CGWLocker lock(mask->GetImage(), false);
        imageops::RowOf<UInt8>(*mask->GetImage(), 5)[2] = 0xFF;
    }
    // The image layer is made current, so the mask can be found only by the name given.
    Doc()->GetLayerManager()->SelectLayer(layer);
    const long before = director->CountMeasures(2);
    // Two different refusals: no layer is called "Nope", while "first" exists but is not binary.
    EXPECT_EQ(run("\"Nope\""), "error: The document has no layer of the mask's name.");
    EXPECT_EQ(run("\"first\""), "error: The mask layer is not a binary layer.");
    EXPECT_EQ(director->CountMeasures(2), before);
    run("\"Mask\"");
    ASSERT_EQ(director->CountMeasures(2), before + 1);
    CROIMeasure* made = MeasureAs<CROIMeasure>(director->GetListByTable(2)->NthItem(before + 1));
    EXPECT_EQ(made->GetName(), CBetterString("Field (mask Mask)"));
    // The byte 0xFF in the 1-bit mask is eight set pixels, hence an area of 8.
    EXPECT_EQ(made->GetAreaRec().area, 8.0f);
    // The measure belongs to the layer that was measured, not to the mask.
    EXPECT_EQ(made->GetLayer(), layer->GetLayerID());
}

} // namespace
