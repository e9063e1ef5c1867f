/*
 * Tests the splitter module on small documents filled with seeded noise, comparing the halves
 * value by value with columns cut from the source. The resources are compiled once for the suite;
 * each test then gets a fresh plug-in record, module and source document. TestSplitter puts result
 * documents into a list of its own, where the tests inspect them. Most tests call the module
 * directly, while the task test goes through the automation runner and the module's message entry.
 */
#include "CChannelSplitter.h"

#include "automation/AutomationRunner.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CException.h"
#include "foundation/CStringVariable.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariable.h"
#include "foundation/MFileSpec.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/AutomationTestRunner.h"
#include "support/CompiledResources.h"
#include "support/NumpyScript.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

using imageops_test::Noise;
using imageops_test::SetValues;
using imageops_test::ValuesOf;
using quorvex_test::AutomationTestRunner;

namespace {

// The expected error codes count from this base: kBase itself for nothing to split, kBase + 1 for
// a layer too narrow.
constexpr short kBase = 21300;

std::string NameOf(CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

// The module with result documents of the test's own, open until the test ends.
class TestSplitter : public CChannelSplitter {
public:
    using CChannelSplitter::CChannelSplitter;
    // at(0) throws on an empty list, so layers must be collected before a document is made. The
    // size is the left half's: a first layer 641 wide gives a document 320 wide, though its right
    // half has 321. Setting lastDocument lets a later commit find this document again.
    CBenchMainDocument* CreateDocument() override
    {
        CGWorld* image = LayersToSplit().at(0)->GetImage();
        const Rect left = GetSplitBounds(image, kLeftLayer);
        documents.push_back(std::make_unique<CBenchMainDocument>(nullptr, left.right, left.bottom, nullptr));
        lastDocument = documents.back().get();
        return lastDocument;
    }
    // Answers from the test's own list, so a document made by CreateDocument counts as open when a
    // later commit wants to reuse it.
    bool IsDocumentOpen(CBenchMainDocument* document) const override
    {
        for (const auto& open : documents)
            if (open.get() == document)
                return true;
        return false;
    }
    std::vector<std::unique_ptr<CBenchMainDocument>> documents;
};

class ChannelSplitterTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("splitter-resources"),
            "splitter-resources", plugin_test::FileText("../../../core/resources/Alerts.r") + plugin_test::FileText("../ChannelSplitter.r"),
            quorvex_test::TestDataPath(".."));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        record = plugin_test::DescribedPlugIn(OSType('ISPL'), resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<TestSplitter>(record.get());
        source = std::make_unique<layer_test::Document>(nullptr, 641, 8);
        module->SetLayerManager(Manager());
        module->SetSuffixes(CBetterString("L"), CBetterString("R"));
        runner.SetTarget(source->document.get());
    }
    void TearDown() override
    {
        // The module goes first: it was built on the record and holds a bare pointer to the
        // source's layer manager. Its result documents go with it.
        module.reset();
        record.reset();
        source.reset();
    }

    CLayerManager* Manager() const { return source->Manager(); }
    // A layer of that width added at the bottom, selected, 8-bit grey (or 12-bit deep, or 32-bit colour).
    CLayer* AddLayer(const char* name, short width, short depth = 8, bool selected = true)
    {
        // Grey depths get bit 0x80 added, so 8 becomes 0x88 and 12 becomes 0x8C; 32 is passed as
        // it is.
        auto* layer = new CLayer(Manager(), kImageLayer, short(depth == 32 ? 32 : depth | 0x80));
        Manager()->AddLayer(layer);
        // Moved to the last position, so the layers lie from top to bottom in the order the test
        // adds them.
        Manager()->GetLayerList()->MoveItemToIndex(Manager()->GetLayerPosition(layer), Manager()->CountLayers());
        layer->SetLayerName(CBetterString(name));
        // The stamp comes from the name's first letter, 65000 for "A", so a test can tell which
        // source a half was made from. The same letter seeds the noise, so layers with different
        // initials get different seeds.
        layer->GetTimeStamp()->SetMicroseconds(SInt64(name[0]) * 1000);
        layer->SetImageSize(width, 8, false);
        {
            // The depth decides the value type: UInt8 for 8, UInt32 for 32 and UInt16 for 12, and
            // Pixels must be called with the same type. The lock ends with this block, before the
            // layer is selected.
            CLayerLocker lock(layer, true);
            CGWorld& image = *layer->GetImage();
            const size_t count = size_t(width) * 8;
            if (depth == 8)
                SetValues(image, Noise<UInt8>(count, unsigned(name[0]), 0xFF));
            else if (depth == 32)
                SetValues(image, Noise<UInt32>(count, unsigned(name[0]), 0xFFFFFF));
            else
                SetValues(image, Noise<UInt16>(count, unsigned(name[0]), 0xFFF));
        }
        if (selected)
            layer->Select();
        return layer;
    }
    template <typename Value> static std::vector<Value> Pixels(CLayer* layer)
    {
        CLayerLocker lock(layer, false);
        return ValuesOf<Value>(*layer->GetImage());
    }
    static short WidthOf(CLayer* layer)
    {
        CLayerLocker lock(layer, false);
        Rect r;
        layer->GetImage()->GetSize(&r);
        return short(r.right - r.left);
    }
    // The columns [from, to) of each row of an image of width values.
    template <typename Value> static std::vector<Value> Columns(const std::vector<Value>& all, long width, long from, long to)
    {
        std::vector<Value> out;
        // Row r begins at r * width. For a width of 641 and columns 320 to 641, each row gives 321
        // values, those of the first row from index 320 on.
        for (size_t row = 0; row < all.size() / size_t(width); ++row)
            out.insert(out.end(), all.begin() + long(row) * width + from, all.begin() + long(row) * width + to);
        return out;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<TestSplitter> module;
    std::unique_ptr<layer_test::Document> source;
    AutomationTestRunner runner;
};

TEST_F(ChannelSplitterTest, HalvesOfEvenAndOddWidths)
{
    // The half is rounded down and an odd column goes to the right: 640 gives 320 and 320, 641
    // gives 320 and 321, and 2, the narrowest width with two halves, gives 1 and 1.
    for (short width : { short(640), short(641), short(2) }) {
        CLayer* layer = AddLayer("W", width);
        module->SplitLayer(layer);
        const short half = short(width / 2);
        EXPECT_EQ(WidthOf(layer), width);
        Rect left, right;
        module->GetLeftGWorld()->GetSize(&left);
        module->GetRightGWorld()->GetSize(&right);
        EXPECT_EQ(left.right - left.left, half) << width;
        EXPECT_EQ(right.right - right.left, width - half) << width;
        EXPECT_EQ(left.bottom - left.top, 8);
        const std::vector<UInt8> all = Pixels<UInt8>(layer);
        EXPECT_EQ(ValuesOf<UInt8>(*module->GetLeftGWorld()), Columns(all, width, 0, half));
        EXPECT_EQ(ValuesOf<UInt8>(*module->GetRightGWorld()), Columns(all, width, half, width));
        Manager()->DeleteLayer(layer);
    }
    // A layer one pixel wide has no halves.
    CLayer* narrow = AddLayer("N", 1);
    try {
        module->SplitLayer(narrow);
        ADD_FAILURE() << "a one-pixel layer was split";
    } catch (const CException&) {
        EXPECT_EQ(gLastError, kBase + kTooNarrowError);
    }
    // The last pass of the loop left halves in the module, so this checks that a refused split
    // also clears the old ones.
    EXPECT_EQ(module->GetLeftGWorld(), nullptr);
}

TEST_F(ChannelSplitterTest, SelectedLayersBecomeLeftAndRightLayersInOrder)
{
    CLayer* a = AddLayer("A", 641);
    AddLayer("Locked", 641)->Lock();
    CLayer* b = AddLayer("B", 641, 12);
    AddLayer("Unselected", 641, 8, false);
    // Only A and B are both selected and unlocked, so two sources make four results. A null
    // progress is accepted.
    module->SplitSelectedLayers(nullptr, true);
    ASSERT_EQ(module->documents.size(), 1u);
    CLayerManager* result = module->documents[0]->GetLayerManager();
    ASSERT_EQ(result->CountLayers(), 4);
    const char* names[] = { "A L", "A R", "B L", "B R" };
    std::vector<std::string> got;
    for (CLayer* layer = result->GetLayerBelow(nullptr); layer; layer = result->GetLayerBelow(layer))
        got.push_back(NameOf(layer));
    EXPECT_EQ(got, std::vector<std::string>(std::begin(names), std::end(names)));
    CLayer* bRight = result->GetLastLayer();
    EXPECT_EQ(WidthOf(bRight), 321);
    EXPECT_EQ(Pixels<UInt16>(bRight), Columns(Pixels<UInt16>(b), 641, 320, 641));
    // The half is expected to carry its source's time stamp, 66000 for B, rather than one of its
    // own.
    SInt64 stamp = 0;
    bRight->GetTimeStamp()->GetMicroseconds(&stamp);
    EXPECT_EQ(stamp, SInt64('B') * 1000);
    EXPECT_EQ(Pixels<UInt8>(result->GetFirstLayer()), Columns(Pixels<UInt8>(a), 641, 0, 320));
}

TEST_F(ChannelSplitterTest, LockedAndVideoLayersAreNeverSplit)
{
    // Both layers are selected, since AddLayer selects them before the lock and the type are set;
    // it is those two properties that keep them out.
    CLayer* top = AddLayer("T", 20);
    top->Lock();
    AddLayer("V", 20)->SetLayerType(kVideoLayer);
    EXPECT_FALSE(module->CollateSelectedLayers());
    EXPECT_FALSE(module->AreThereValidSelections() && module->CollateSelectedLayers());
    try {
        // The commit has to fail before it creates a document, which the check of the documents
        // list at the end confirms.
        module->CommitSplit(nullptr, true);
        ADD_FAILURE() << "an empty list was committed";
    } catch (const CException&) {
        EXPECT_EQ(gLastError, kBase);
    }
    EXPECT_TRUE(module->documents.empty());
}

TEST_F(ChannelSplitterTest, ColourTablesByName)
{
    struct Case {
        const char* name;
        bool found;
        short seed; // 0: no table set
    } cases[] = { { "grayscale", true, 40 }, { "GreyScale", true, 40 }, { "GRAYSCALE", true, 40 }, { "System", true, 8 },
        { "DEFAULT", true, 0 }, { "", true, 0 }, { "no such palette", false, 0 } };
    for (const Case& c : cases) {
        // Without this, a table set by an earlier case would still be there for DEFAULT, which is
        // found but must leave no table.
        module->ClearColourTables();
        CStringVariable variable(CBetterString("t"), short(1), CBetterString(c.name));
        EXPECT_EQ(module->ApplyColourTable(kRightLayer, &variable), c.found) << c.name;
        CTabHandle table = module->GetColourTable(kRightLayer);
        EXPECT_EQ(table ? short((**table).ctSeed) : short(0), c.seed) << c.name;
        EXPECT_EQ(module->GetColourTable(kLeftLayer), nullptr);
    }
    // A 32-bit source keeps its colours whatever table is chosen.
    CLayer* colour = AddLayer("C", 10, 32);
    module->SplitLayer(colour);
    EXPECT_FALSE(module->CanChangeColourTable(module->GetLeftGWorld()));
    EXPECT_EQ(ValuesOf<UInt32>(*module->GetLeftGWorld()), Columns(Pixels<UInt32>(colour), 10, 0, 5));
}

TEST_F(ChannelSplitterTest, TheTaskRecordReadsBackWithStruct)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    taskSetupRec setup {};
    setup.header[0] = 1;
    module->AutoSetupDefaultState(&setup);
    ASSERT_NE(setup.settings, nullptr);
    ASSERT_EQ(GetHandleSize(setup.settings), 88);
    (*setup.settings)[4] = 0;
    std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*setup.settings), reinterpret_cast<UInt8*>(*setup.settings) + 88);
    DisposeHandle(setup.settings);
    // The format takes 4 + 1 + 83 = 88 bytes, the whole record, read big-endian: the number 1,
    // then byte 4, which was cleared before the copy, then 83 zeros.
    const std::string out = quorvex_test::NumpyOutput("import struct\n"
                                                      "one, current, rest = struct.unpack('>IB83s', bytes(record))\n"
                                                      "print(one, current, rest == bytes(83))\n",
        { quorvex_test::ArrayOf("record", "uint8", bytes) });
    EXPECT_EQ(out, "1 0 True\n");
}

TEST_F(ChannelSplitterTest, TaskOneSplitsWithItsSuffixesAndTables)
{
    AddLayer("A", 30);
    AddLayer("B", 30);
    MAutomatorTaskData& step = runner.AddModuleStep(
        [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
    (*runner.StepSettings(0))[4] = 0;
    // Parameter 2 is not given: the description shows an empty right suffix, while the run falls
    // back on the default and names the last layer "B right".
    AutomationTestRunner::AddParameter(step, 1, kParamInput, "\"red\"");
    AutomationTestRunner::AddParameter(step, 3, kParamInput, "\"Greyscale\"");
    AutomationTestRunner::AddParameter(step, 4, kParamInput, "\"nowhere\"");
    EXPECT_EQ(runner.Describe(0),
        "The left layer suffix is \"red\" and the right layer suffix is \"\". Apply the left layer color table "
        "\"Greyscale\" and the right layer color table \"nowhere\". Split selected layers.");
    // A colour table that is not found does not stop the task: the run returns 0 and shows one
    // message.
    ASSERT_EQ(runner.Run(), 0);
    ASSERT_EQ(runner.trace.size(), 1u);
    EXPECT_EQ(runner.trace[0], "show: The right colour table was not found: that side keeps its own colours.");
    ASSERT_EQ(module->documents.size(), 1u);
    CLayerManager* result = module->documents[0]->GetLayerManager();
    ASSERT_EQ(result->CountLayers(), 4);
    EXPECT_EQ(NameOf(result->GetFirstLayer()), "A red");
    EXPECT_EQ(NameOf(result->GetLastLayer()), "B right");
    CLayerLocker lock(result->GetFirstLayer(), false);
    EXPECT_EQ((**result->GetFirstLayer()->GetImage()->GetColours()).ctSeed, 40);
}

TEST_F(ChannelSplitterTest, LaterRunsOfASequenceShareItsDocument)
{
    AddLayer("A", 30);
    ASSERT_TRUE(module->GetCurrentLayer());
    // The layer collected once serves all the commits. The first run makes the document and the
    // other two add to it, so 3 runs of 2 halves give 6 layers; asking for a new document
    // afterwards makes a second.
    for (int run = 0; run < 3; ++run)
        module->CommitSplit(nullptr, run == 0);
    ASSERT_EQ(module->documents.size(), 1u);
    EXPECT_EQ(module->documents[0]->GetLayerManager()->CountLayers(), 6);
    module->CommitSplit(nullptr, true);
    EXPECT_EQ(module->documents.size(), 2u);
}

} // namespace
