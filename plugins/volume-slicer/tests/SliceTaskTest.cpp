// Task 1 under the tests' automation runner: it slices the target's selected layers with the settings set its
// data names, into a new document of the stretched slice's size or into the document itself, describes itself by
// the set's name, and reports a missing selection or set without making anything.

#include "SlicerFixture.h"

#include "CVolumeSlicerSettings.h"

#include "documents/CBenchMainDocument.h"
#include "support/AutomationTestRunner.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

using namespace slicer_test;
using quorvex_test::AutomationTestRunner;

namespace {

// Runs the slicing task from a stored set to finished layers and checks where the slices go, their
// pixels and the failure cases. The fixture registers the module as a step of the runner and
// points the runner at its document. A test stores a named set, adds layers, writes the set's
// one-based position into the step's data and calls Run, then looks at the new document, the
// target's layers or the trace. The position has to be written before Run or Describe, since both
// go by it.
Point P(short h, short v)
{
    return Point { v, h };
}

class SliceTaskTest : public SlicerFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below use the fixture's document.
        SlicerFixture::SetUp();
        runner.SetTarget(document->document.get());
        runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
    }
    // A set along image row 30 of the 240 x 120 layers (the pane's image rectangle starts at v 82), the second line
    // six pane pixels below, three slices.
    static CVolumeSlicerSettings ThreeSlices(bool intoThisDocument)
    {
        CVolumeSlicerSettings s;
        // The 240-wide layers show at one pane pixel per layer pixel, so v 112 - 82 is row 30 and
        // h 40 to 280 gives 240 samples. Three slices over a distance of 6 lie 6 / (3 - 1) = 3
        // pixels apart.
        s.start = P(40, 112);
        s.end = P(280, 112);
        s.distance = 6;
        s.count = 3;
        s.countFollowsDistance = false;
        s.ratio = 1;
        s.addToThisDocument = intoThisDocument;
        return s;
    }
    // The position goes big-endian into the start of the step's data, which must already hold at
    // least four bytes.
    void Choose(UInt32 position) { toolbox::StoreBE32(reinterpret_cast<UInt8*>(*runner.StepSettings(0)), position); }
    bool Traced(const std::string& start) const
    {
        // Searching back from position 0 can match only at the start of a line, so callers may
        // pass just the beginning of a message.
        for (const std::string& line : runner.trace)
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }

    AutomationTestRunner runner;
};

TEST_F(SliceTaskTest, ASavedSetSlicesIntoANewDocumentOfTheStretchedSize)
{
    AddStack(4);
    StoreSet("Across", ThreeSlices(false));
    ASSERT_EQ(GetHandleSize(runner.StepSettings(0)), 12);
    Choose(1);
    ASSERT_EQ(runner.Run(), 0);
    ASSERT_EQ(module->made.size(), 1u);
    CBenchMainDocument* made = module->made.front()->document.get();
    short w = 0, h = 0;
    made->GetSize(&w, &h);
    EXPECT_EQ(w, 240);
    // Four layers at ratio 1 give four rows, one for each layer.
    EXPECT_EQ(h, 4);
    ASSERT_EQ(made->GetLayerManager()->CountLayers(), 3);
    for (long s = 1; s <= 3; ++s) {
        CLayer* layer = made->GetLayerManager()->GetNthLayer(s);
        CLayerLocker lock(layer, false);
        const std::vector<UInt8> values = imageops_test::ValuesOf<UInt8>(*layer->GetImage());
        ASSERT_EQ(values.size(), 240u * 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(values[std::size_t(k) * 240], 255) << "the default blank colour, black";
            // Samples run backwards along the layer: column 1 holds layer column 239 and column
            // 239 holds layer column 1. Column 0 falls on layer column 240, one past the last, and
            // so is blank. The expected value does not depend on s, so all three slices match.
            for (int i = 1; i < 240; ++i)
                ASSERT_EQ(values[std::size_t(k) * 240 + std::size_t(i)], Value(k, 240 - i))
                    << s << " " << k << " " << i;
        }
    }
    EXPECT_EQ(runner.Describe(0), "Create slices from the selected layers using the saved setting \"Across\"");
}

TEST_F(SliceTaskTest, ANewDocumentShowsItsFirstSliceNotItsVideoLayer)
{
    module->withVideoLayer = true;
    AddStack(4);
    StoreSet("Across", ThreeSlices(false));
    Choose(1);
    ASSERT_EQ(runner.Run(), 0);
    ASSERT_EQ(module->made.size(), 1u);
    CBenchMainDocument* made = module->made.front()->document.get();
    // Three slices and the video layer.
    ASSERT_EQ(made->GetLayerManager()->CountLayers(), 4);
    ASSERT_NE(made->GetCurrentLayer(), nullptr);
    EXPECT_EQ(NameOf(made->GetCurrentLayer()), "Slice 1");
}

TEST_F(SliceTaskTest, IntoTheDocumentTheSlicesTakeItsSize)
{
    AddStack(4);
    StoreSet("Here", ThreeSlices(true));
    Choose(1);
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_TRUE(module->made.empty());
    ASSERT_EQ(Manager()->CountLayers(), 7);
    Rect bounds;
    Manager()->GetLastAddedLayer()->GetLayerBounds(&bounds);
    // The same set gives a new document of 240 x 4; here the slice layer has the document's height
    // of 120 instead.
    EXPECT_EQ(bounds.right - bounds.left, 240);
    EXPECT_EQ(bounds.bottom - bounds.top, 120);
}

TEST_F(SliceTaskTest, AMissingSelectionOrSetMakesNothing)
{
    struct Case {
        const char* what;
        bool selected;
        UInt32 position;
        const char* message;
    };
    const Case cases[] = {
        { "no layer selected", false, 1, "error: No layers are selected" },
        { "no set chosen", true, 0, "error: The saved setting chosen" },
        { "the set was deleted", true, 2, "error: The saved setting chosen" },
    };
    StoreSet("Only", ThreeSlices(true));
    for (const Case& c : cases) {
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
        // Replacing the document destroys the old one, so the runner must get the new pointer
        // before it runs again.
        runner.SetTarget(document->document.get());
        AddStack(2);
        if (!c.selected)
            for (long n = 1; n <= Manager()->CountLayers(); ++n)
                Manager()->GetNthLayer(n)->Deselect();
        const long before = Manager()->CountLayers();
        // Two cases expect the same message, so a line left from the earlier one would satisfy the
        // later one.
        runner.trace.clear();
        Choose(c.position);
        runner.Run();
        EXPECT_TRUE(Traced(c.message)) << c.what;
        EXPECT_EQ(Manager()->CountLayers(), before) << c.what;
        EXPECT_TRUE(module->made.empty()) << c.what;
    }
    // Only one set is stored, so position 2 finds no name and the description has empty quotes.
    Choose(2);
    EXPECT_EQ(runner.Describe(0), "Create slices from the selected layers using the saved setting \"\"");
}

} // namespace
