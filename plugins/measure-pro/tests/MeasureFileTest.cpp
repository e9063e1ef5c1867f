// A document's measures and the state of its measurement window travel in its LIFF file: saved through the file
// layer with the module answering the host's messages, the rows come back in their order with their numbering,
// and the hidden table and column widths with them; an outside reader decodes the measurement block.

#include "CColInfo.h"
#include "CMeasureDirector.h"
#include "CMeasureTable.h"
#include "CMeasurements.h"
#include "MeasureFixture.h"

#include "app/CDoranthApp.h"
#include "documents/CBenchMainDocument.h"
#include "files/CFileFilterManager.h"
#include "files/CLiffImageDataFile.h"
#include "files/FileTypeUtilities.h"
#include "foundation/CException.h"
#include "foundation/CFloatVariable.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/ExternalTools.h"
#include "support/InProcessPlugInHost.h"
#include "toolbox/storage/MoreFilesExtras.h"
#include "toolbox/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace measure_test;

namespace {

// The framework's resources an application needs, with the plug-in's, whose pictures lie beside its source.
std::string ApplicationAndPlugInSource()
{
    std::string source;
    for (const char* file : { "Alerts.r", "Application.r", "Automation.r", "Calibration.r", "Clipboard.r", "Docks.r",
             "Files.r", "ImageWindow.r", "ImageWindowFrame.r", "Panorama.r", "ScaleBar.r", "SessionLog.r", "Shell.r",
             "Version.r", "Windows.r" })
        source += FileText(std::string("../../../core/resources/") + file);
    std::string plugIn = FileText("../MeasurePro.r");
    // The compile is given the framework's picture folder, so the plug-in's relative picture paths
    // are made full ones here. The search resumes at the text just replaced, so the loop ends only
    // as long as the new path does not itself begin with pictures/.
    const std::string relative = "png \"pictures/";
    const std::string absolute = "png \"" + quorvex_test::TestDataPath("../pictures/");
    for (size_t at = plugIn.find(relative); at != std::string::npos; at = plugIn.find(relative, at))
        plugIn.replace(at, relative.size(), absolute);
    return source + plugIn;
}

using InProcessPlugIn = quorvex_test::InProcessPlugIn<CMeasurements>;
using HostApp = quorvex_test::PlugInHostApp;

// The fixture owns the module and the calibration, while the plug-in object and the panoramas are
// only handed plain pointers to them, so TearDown has to detach both before it frees them.
class MeasureFileTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ForceMeasureReferences();
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("measure-file-resources"),
            "measure-file-resources", ApplicationAndPlugInSource(),
            quorvex_test::TestDataPath("../../../core/resources/pictures"));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        // Get1Resource looks only in the current resource file, so the compiled file has to be
        // made current before the descriptor is read.
        UseResFile(resources);
        folder = quorvex_test::TestHome().MakeFolder("measure-file");
        app = std::make_unique<HostApp>();
        CPlugInManager* manager = app->MakeManager();
        auto* plugIn = new InProcessPlugIn(manager, 1);
        ModuleDescriptor descriptor;
        ASSERT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', kBase), &descriptor));
        plugIn->Describe(descriptor, MFileSpec(), kBase, 0);
        plugIn->MarkQuitSent();
        manager->AddDirector(plugIn);
        module = std::make_unique<CMeasurements>(plugIn);
        plugIn->SetModule(module.get());
    }
    void TearDown() override
    {
        // Directors go first, while the module can still find them by document. RemoveDirector
        // comes before the delete so that the document does not keep a pointer to a freed
        // director. A document without a director yields null and is skipped.
        for (auto& document : documents) {
            if (CMeasureDirector* director = module->GetMeasureFromImageDoc(document.get())) {
                document->RemoveDirector(director);
                delete director;
            }
            document->GetPanorama()->SetCalibration(nullptr);
        }
        documents.clear();
        calibration.reset();
        // The plug-in object is still in the manager's list when the module is freed, so its
        // pointer is cleared first; the application goes last.
        app->GetPlugInManager()->PlugIns().front()->SetModule(nullptr);
        module.reset();
        app.reset();
    }

    CBenchMainDocument* NewDocument(CLiffImageDataFile* file = nullptr)
    {
        // The vector holds pointers, so a document returned earlier stays valid when a later one
        // makes the vector grow.
        documents.push_back(std::make_unique<CBenchMainDocument>(nullptr, short(64), short(48), file));
        return documents.back().get();
    }

    MFileSpec Spec(const std::string& name) const
    {
        FSRef ref;
        toolbox::FSRefOfPath(folder, &ref);
        return MFileSpec(MFileSpec(ref), CBetterString(name.c_str()));
    }

    static std::string Numbers(CMeasureList* list)
    {
        std::string all;
        for (long n = 1; n <= list->GetNumItems(); ++n)
            all += std::to_string(list->NthItem(n)->GetNumber()) + " ";
        return all;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::string folder;
    std::unique_ptr<HostApp> app;
    std::unique_ptr<CMeasurements> module;
    std::unique_ptr<CCalibration> calibration;
    std::vector<std::unique_ptr<CBenchMainDocument>> documents;
};

} // namespace

TEST_F(MeasureFileTest, SavedMeasuresComeBackInTheirOrderWithTheirNumbersAndWindowState)
{
    CBenchMainDocument* document = NewDocument();
    Str255 name = { 5, 'f', 'i', 'r', 's', 't' };
    CLayer* layer = document->GetLayerManager()->AddNewLayer(kImageLayer, 8, name, true);
    ASSERT_NE(layer, nullptr);
    calibration = std::make_unique<CCalibration>(document->GetPanorama());
    document->GetPanorama()->SetCalibration(calibration.get());
    // The calibration is in place before the module hears of the document, and the director is
    // looked up only afterwards. The measures below reach that director as broadcasts of this
    // calibration.
    module->ProviderChanged(nullptr, kDocumentMade, document);
    CMeasureDirector* director = module->GetMeasureFromImageDoc(document);
    ASSERT_NE(director, nullptr);

    director->StartRecording();
    // A Rect lists top, left, bottom, right, so the areas are 4 × 3 = 12, 2 × 2 = 4 and 6 × 5 =
    // 30. Sorted by area, the rows numbered 1 2 3 become 2 1 3.
    for (const Rect& r : { Rect { 2, 2, 5, 6 }, Rect { 10, 10, 12, 12 }, Rect { 20, 20, 25, 26 } })
        BroadcastArea(*calibration, r);
    for (short end : { 30, 14 }) {
        LineMeasureRecord line {};
        // Points list the vertical coordinate first, so both lines are horizontal, 20 and 4 pixels
        // long.
        line.start = { 10, 10 };
        line.end = { 10, end };
        line.length = float(end - 10);
        calibration->BroadcastChange(kLineMeasured, &line);
    }
    PointMeasureRecord point { { 7, 9 }, 1, 0 };
    calibration->BroadcastChange(kPointMeasured, &point);
    ASSERT_EQ(Numbers(director->GetListByTable(2)), "1 2 3 ");

    // Sorted by area, the point table hidden and the line table's length column widened.
    director->GetTable(2)->DoSort(3, false);
    ASSERT_EQ(Numbers(director->GetListByTable(2)), "2 1 3 ");
    director->DoHideTable(3);
    director->GetTable(1)->SetTrueColWidth(2, 77);
    {
        // The inner block closes the file before the outside reader and the second document open
        // it; the guard closes it also when WriteDocument throws.
        CLiffImageDataFile file;
        file.OpenDataSave(Spec("measured.liff"), kLiffFileType);
        ScopeGuard close([&] { file.Close(); });
        file.WriteDocument(document->GetLayerManager());
    }

    if (quorvex_test::HaveTool("python3")) {
        // Error output is joined to the normal output, so a script that fails shows its message
        // when the count is wrong. The seven lines expected are two lines, three areas, one point
        // and the counts.
        const std::vector<std::string> read = quorvex_test::CommandOutputLines("/usr/bin/python3 '"
            + quorvex_test::TestDataPath("measure_block.py") + "' '" + folder + "/measured.liff' 2>&1");
        ASSERT_EQ(read.size(), 7u) << ::testing::PrintToString(read);
        const std::string layerID = std::to_string(layer->GetLayerID());
        // No calibration is in force: the measures are in pixels, unit code 2.
        EXPECT_EQ(
            read[0].substr(0, read[0].find(" angle")), "line number=1 name= layer=" + layerID + " units=2 length=20");
        EXPECT_NE(read[0].find("angle=90 start=10,10 end=10,30"), std::string::npos) << read[0];
        EXPECT_EQ(read[1].substr(0, 13), "line number=2");
        // Areas are written in the order of the table, 2 1 3, each with the number it was given
        // when recorded.
        EXPECT_EQ(read[2].substr(0, 13), "area number=2");
        EXPECT_NE(read[2].find("area=4 perimeter=8 bounds=10,10,12,12 region="), std::string::npos) << read[2];
        EXPECT_EQ(read[3].substr(0, 13), "area number=1");
        EXPECT_EQ(read[4].substr(0, 13), "area number=3");
        EXPECT_NE(read[5].find("track=1 where=7,9"), std::string::npos) << read[5];
        EXPECT_EQ(read[6], "counts 2 3 1");
    }

    CLiffImageDataFile file;
    file.OpenDataLoad(Spec("measured.liff"));
    file.ReadFileHeader();
    ASSERT_TRUE(file.ValidFile());
    // Unlike the first document, this one is not announced to the module by the test, so the
    // director found below has to come from the opening itself.
    CBenchMainDocument* reopened = NewDocument(&file);
    // Forgets alerts from the steps before, so that one found after the reading was raised by it.
    toolbox::ForgetLastAlert();
    // As the program opens a file: the layers read make the document unchanged, then the rest is read.
    file.StartRead(reopened->GetLayerManager());
    file.ImagesRead(reopened->GetLayerManager(), false);
    reopened->SetChanged(false);
    file.EndRead(reopened->GetLayerManager());
    EXPECT_EQ(toolbox::LastAlert().alertID, 0) << "the measurement block was taken";
    CMeasureDirector* again = module->GetMeasureFromImageDoc(reopened);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Numbers(again->GetListByTable(1)), "1 2 ");
    EXPECT_EQ(Numbers(again->GetListByTable(2)), "2 1 3 ");
    EXPECT_EQ(Numbers(again->GetListByTable(3)), "1 ");
    // The next free numbers come back too: three areas leave 4 and two lines leave 3.
    EXPECT_EQ(again->GetListByTable(2)->PeekNextMeasure(), 4u);
    EXPECT_EQ(again->GetListByTable(1)->PeekNextMeasure(), 3u);
    CFloatVariable area(CBetterString(), nullptr, kVarOwnedByCaller, 0.0);
    // The 1 is a place in the table, counted from 1, not a measure's number: the first row is
    // measure 2 with area 4, while measure 1 has area 12.
    again->ExtractMeasure(2, "Area", 1, &area);
    EXPECT_EQ(area.GetAsDouble(), 4.0);
    EXPECT_TRUE(again->IsTableShown(1));
    EXPECT_FALSE(again->IsTableShown(3)) << "the window state of the file";
    EXPECT_EQ(again->GetTable(1)->GetTrueColWidth(2), 77);
    // Reading the measures after SetChanged(false) must not mark the document as changed, or a
    // file just opened would count as edited.
    EXPECT_FALSE(reopened->GetChanged());
}
