// Save As of a document opened from a TIFF or a LIFF file into a TIFF file, through the file-filter manager: a
// deep grey layer read only to be written is let go and read again from the new TIFF, a layer the TIFF cannot
// give back as the document holds it (its display window, an 8-bit grey table) stays loaded, and a Save As that
// fails part-way leaves every layer readable from the old file.

#include "TiffFormatGlobals.h"
#include "TiffTestSupport.h"

#include "files/tests/FormatPlugInTestSupport.h"
#include "support/FileSizeLimit.h"

#include <filesystem>
#include <set>

namespace {

using tiff_test::LayerName;
using tiff_test::LayerValues;

class TiffSaveAsTest : public files_test::FormatPlugInTest {
protected:
    static void SetUpTestSuite() { OpenResources("../TiffFormat.r", "../../../core/resources"); }
    void SetUp() override
    {
        SetUpFor(gRB, kTiffResourceBase);
        tiff = new CTiffFormat;
        tiff->RegisterFileFilter();
    }

    // A stack of deep planes, one of them shown through a window of its values, and an 8-bit grey layer.
    void MakeOriginal(const std::string& name, CFileFilter* filter)
    {
        liff_test::Document original;
        for (int n = 1; n <= 4; ++n)
            tiff_test::AddLayer(original, 16 | kGreyDepthFlag, ("plane " + std::to_string(n)).c_str(), n);
        CLayer* windowed = tiff_test::AddLayer(original, 12 | kGreyDepthFlag, "windowed", 9);
        {
            CLayerLocker pass(windowed, true);
            dynamic_cast<CDeepGrayGWorld*>(windowed->GetImage())->SetLinearLUT(100, 3000);
        }
        tiff_test::AddLayer(original, 8 | kGreyDepthFlag, "grey", 11);
        CLayerManager* layers = original.Manager();
        for (CLayer* layer = layers->GetFirstLayer(); layer; layer = layers->GetNextLayer(layer))
            expected[LayerName(layer)] = LayerValues(layer);
        manager->SelectAFileType(filter->GetFileType());
        ASSERT_TRUE(manager->DoSaveAs(original.document.get(), Spec(name)));
        manager->DetachFile(original.document.get());
    }

    static std::set<std::string> Unread(CLayerManager* layers)
    {
        std::set<std::string> unread;
        for (CLayer* layer = layers->GetFirstLayer(); layer; layer = layers->GetNextLayer(layer))
            if (!layer->GetImage())
                unread.insert(LayerName(layer));
        return unread;
    }

    void ExpectEveryLayerAsExpected(CLayerManager* layers)
    {
        ASSERT_EQ(size_t(layers->CountLayers()), expected.size());
        for (CLayer* layer = layers->GetFirstLayer(); layer; layer = layers->GetNextLayer(layer))
            EXPECT_EQ(LayerValues(layer), expected[LayerName(layer)]) << LayerName(layer);
    }

    CTiffFormat* tiff = nullptr;
    std::map<std::string, std::vector<UInt16>> expected;
};

TEST_F(TiffSaveAsTest, DeepPlanesAreLetGoAndReadBackFromTheNewTiff)
{
    struct Case {
        const char* from;
        // What the new TIFF cannot give back as it is: the grey table, and a window other than the one a read
        // takes from the values (a LIFF file keeps any window, a TIFF file none, so the planes of a LIFF file shown
        // over their whole range stay too).
        std::set<std::string> kept;
    };
    for (const Case& c : { Case { "stack.liff", { "plane 2", "plane 3", "plane 4", "windowed", "grey" } },
             Case { "stack.tif", { "grey" } } }) {
        SCOPED_TRACE(c.from);
        const bool fromTiff = std::string(c.from).ends_with(".tif");
        MakeOriginal(c.from, fromTiff ? static_cast<CFileFilter*>(tiff) : manager->GetLiffFilter());
        CLayerManager* layers = Open(c.from);
        ASSERT_NE(layers, nullptr);
        CBenchMainDocument* document = manager->made.back().get();
        ASSERT_EQ(Unread(layers).size(), expected.size());

        manager->SelectAFileType(tiff->GetFileType());
        ASSERT_TRUE(manager->DoSaveAs(document, Spec("copy.tif")));
        EXPECT_EQ(document->GetFile()->GetName().View(), "copy.tif");
        std::set<std::string> letGo;
        for (const auto& [name, values] : expected)
            if (!c.kept.count(name) && name != LayerName(layers->GetTopLayer()))
                letGo.insert(name);
        EXPECT_EQ(Unread(layers), letGo);

        std::filesystem::remove(Path(c.from));
        ExpectEveryLayerAsExpected(layers);
        // The window read from the LIFF file stays, though the TIFF has none.
        for (CLayer* layer = layers->GetFirstLayer(); layer; layer = layers->GetNextLayer(layer)) {
            if (LayerName(layer) != "windowed")
                continue;
            CLayerLocker pass(layer, false);
            auto* deep = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage());
            ASSERT_NE(deep, nullptr);
            // Below the window's low end the table shows white; over the whole range only 0 is white.
            EXPECT_EQ(deep->GetDeepLUTValue(99) == 255, !fromTiff);
        }
        std::filesystem::remove(Path("copy.tif"));
        expected.clear();
    }
}

// Saved into its own file, a TIFF's deep planes are let go as well and read from the file as written.
TEST_F(TiffSaveAsTest, ASaveIntoTheOpenedTiffLetsDeepPlanesGo)
{
    MakeOriginal("stack.tif", tiff);
    CLayerManager* layers = Open("stack.tif");
    ASSERT_NE(layers, nullptr);
    CBenchMainDocument* document = manager->made.back().get();
    // The second plane goes: the pages after it move up one in the file written now.
    for (CLayer* layer = layers->GetFirstLayer(); layer; layer = layers->GetNextLayer(layer)) {
        if (LayerName(layer) == "plane 2") {
            layers->DeleteLayer(layer);
            break;
        }
    }
    expected.erase("plane 2");
    ASSERT_TRUE(manager->DoSave(document, files_test::SpecOf(folder, "stack.tif")));
    std::set<std::string> letGo = { "plane 1", "plane 3", "plane 4", "windowed" };
    letGo.erase(LayerName(layers->GetTopLayer()));
    EXPECT_EQ(Unread(layers), letGo);
    ExpectEveryLayerAsExpected(layers);
    ASSERT_NE(Open("stack.tif"), nullptr);
    ExpectEveryLayerAsExpected(manager->made.back()->GetLayerManager());
}

TEST_F(TiffSaveAsTest, ASaveAsThatFailsPartWayLeavesEveryLayerReadableFromTheOldFile)
{
    MakeOriginal("stack.tif", tiff);
    const auto before = files_test::ReadBytes(Path("stack.tif"));
    CLayerManager* layers = Open("stack.tif");
    ASSERT_NE(layers, nullptr);
    CBenchMainDocument* document = manager->made.back().get();
    CFile* old = document->GetFile();

    manager->SelectAFileType(tiff->GetFileType());
    long error = 0;
    {
        quorvex_test::FileSizeLimit full(before.size() / 2);
        error = files_test::ErrorOf([&] { manager->DoSaveAs(document, Spec("copy.tif")); });
    }
    EXPECT_NE(error, 0);
    EXPECT_EQ(document->GetFile(), old);
    EXPECT_FALSE(std::filesystem::exists(Path("copy.tif")));
    EXPECT_EQ(files_test::ReadBytes(Path("stack.tif")), before);
    EXPECT_GT(Unread(layers).size(), 0u) << "planes were let go before the failure";
    ExpectEveryLayerAsExpected(layers);
}

} // namespace
