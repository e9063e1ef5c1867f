/*
 * Runs the layer tasks through an automation runner against a real 6 by 4 image document, then
 * looks at the pixels, layer names, status and messages they leave behind. The fixture builds a
 * document and a runner for each test; the tests add layers of a chosen depth, selection and lock
 * state before they run a step. A status of 0 means that no step failed, which includes having no
 * target to work on. Split channels are checked twice: by their level within the 8-bit range, and
 * against what numpy computes from the same pixel words.
 */
#include "automation/MDoCommandAutoTask.h"
#include "automation/MFlipSelLayersAutoTask.h"
#include "automation/MGetTargetImageDocNameTask.h"
#include "automation/MInvertSelectedLayersAutoTask.h"
#include "automation/MSplitRGBSelectedLayersAutoTask.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CStringVariable.h"
#include "foundation/CTimeStamp.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "support/AutomationTestRunner.h"
#include "support/CoreResources.h"
#include "support/NumpyScript.h"
#include "support/PureColours.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using quorvex_test::AutomationTestRunner;

namespace {

// Copies the text out of the local CBetterString, so the result stays valid after that string is
// gone.
std::string NameOf(CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

// An image document whose layers the tasks work on, with the automation runner targeting it.
class LayerTasks : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        documentTexts = std::make_unique<CoreResources>("ImageDocument");
        layerTexts = std::make_unique<CoreResources>("LayerPalette");
        automationTexts = std::make_unique<CoreResources>("Automation");
    }
    static void TearDownTestSuite()
    {
        automationTexts.reset();
        layerTexts.reset();
        documentTexts.reset();
    }
    // Time stamps are initialised before the document is made. The flip test's coordinates rely on
    // the size of 6 by 4 given here.
    void SetUp() override
    {
        CTimeStamp::InitTimeStamps();
        document = std::make_unique<CBenchMainDocument>(nullptr, 6, 4, nullptr);
        runner.SetTarget(document.get());
    }

    CLayer* AddLayer(const char* name, short depth, bool selected, bool locked = false)
    {
        Str255 pascal;
        CBetterString(name).GetPStr(pascal);
        CLayer* layer = Layers()->AddNewLayer(kImageLayer, depth, pascal, true);
        if (selected)
            layer->Select();
        if (locked)
            layer->Lock();
        return layer;
    }
    CLayerManager* Layers() const { return document->GetLayerManager(); }
    // Adds a step for task to the shared runner and runs it; choice, when given, becomes input
    // parameter 1. Nothing here takes earlier steps out again, so a second call in the same test
    // runs the first step once more before the new one.
    long Run(MAutomatorTask& task, const char* choice = nullptr)
    {
        MAutomatorTaskData& step = runner.AddStep(&task);
        if (choice)
            AutomationTestRunner::AddParameter(step, 1, kParamInput, choice);
        return runner.Run();
    }

    static inline std::unique_ptr<CoreResources> documentTexts, layerTexts, automationTexts;
    // Declared before runner and therefore destroyed after it, so the runner's target outlives the
    // runner.
    std::unique_ptr<CBenchMainDocument> document;
    AutomationTestRunner runner;
};

TEST_F(LayerTasks, InvertAndFlipWorkOnSelectedUnlockedLayersOnly)
{
    CLayer* chosen = AddLayer("chosen", 8, true);
    CLayer* locked = AddLayer("locked", 8, true, true);
    CLayer* other = AddLayer("other", 8, false);
    for (CLayer* layer : { chosen, locked, other })
        layer->GetImage()->SetIndexValueOfPixel(0, 0, 10);
    // Adding layers and setting pixels may already have marked the document as changed; cleared
    // here, the flag checked below can only come from the task.
    document->SetChanged(false);

    MInvertSelectedLayersAutoTask invert;
    EXPECT_EQ(Run(invert, "1"), 0);
    EXPECT_NE(chosen->GetImage()->GetIndexValueOfPixel(0, 0), 10);
    EXPECT_EQ(locked->GetImage()->GetIndexValueOfPixel(0, 0), 10);
    EXPECT_EQ(other->GetImage()->GetIndexValueOfPixel(0, 0), 10);
    EXPECT_TRUE(document->GetChanged());
    // The inverted value is read back, not computed, and then serves as the marker that the flips
    // move around.
    const unsigned short inverted = chosen->GetImage()->GetIndexValueOfPixel(0, 0);

    // x and y tell where the marker from (0, 0) must land. In a 6 by 4 image turning upside down
    // takes it to row 4 - 1 = 3, and mirroring takes it to column 6 - 1 = 5.
    struct Case {
        const char* choice;
        unsigned long x, y;
    };
    // Item 1 turns the image upside down, item 2 mirrors it, and 0 (direction -1) mirrors it too.
    for (const Case& c : { Case { "1", 0, 3 }, Case { "2", 5, 0 }, Case { "0", 5, 0 } }) {
        // A new runner for each case, because the shared one still holds the invert step, which
        // would change the marker's value again.
        AutomationTestRunner fresh;
        fresh.SetTarget(document.get());
        MFlipSelLayersAutoTask flip;
        AutomationTestRunner::AddParameter(fresh.AddStep(&flip), 1, kParamInput, c.choice);
        EXPECT_EQ(fresh.Run(), 0);
        EXPECT_EQ(chosen->GetImage()->GetIndexValueOfPixel(c.x, c.y), inverted) << c.choice;
        EXPECT_EQ(locked->GetImage()->GetIndexValueOfPixel(0, 0), 10) << c.choice;
        // Flipping twice the same way restores the image, so each case starts with the marker at
        // (0, 0). Direction 0 is upside down and 1 is mirrored; only the upside-down case has x
        // equal to 0.
        flip.DoFlip(&fresh.AddStep(&flip), c.x == 0 ? 0 : 1); // back again
        EXPECT_EQ(chosen->GetImage()->GetIndexValueOfPixel(0, 0), inverted) << c.choice;
    }
    // This new step has no parameter, so the text also shows that inverting the image values is
    // the default.
    EXPECT_EQ(invert.GetTaskDescription(&runner.AddStep(&invert)), "Invert the image values");
}

TEST_F(LayerTasks, InvertingColourTablesNamesTheLayersThatHaveNone)
{
    CLayer* deep = AddLayer("deep", 16 | kGreyDepthFlag, true);
    // 300 does not fit in 8 bits, so the check below would also notice the intensity being cut
    // down to a byte.
    deep->GetImage()->SetIntensityValueOfPixel(1, 1, 300);
    MInvertSelectedLayersAutoTask invert;
    EXPECT_EQ(Run(invert, "2"), 0);
    EXPECT_EQ(deep->GetImage()->GetIntensityValueOfPixel(1, 1), 300);
    ASSERT_EQ(runner.trace.size(), 1u);
    // The literal is split after \xD2 because a hex escape takes in as many hex digits as follow,
    // and the first letters of "deep" are hex digits.
    EXPECT_EQ(runner.trace[0],
        "show: The colour table of \xD2"
        "deep\xD3 was left alone: only 8-bit layers have one.");
}

TEST_F(LayerTasks, SplitMakesThreeChannelLayersPerSourceAndKeepsTheSourceType)
{
    CLayer* first = AddLayer("first", 32, true);
    CLayer* second = AddLayer("second", 32, true);
    AddLayer("left", 32, false);
    first->GetImage()->SetColourValueOfPixel(0, 0, RGBColor { 0xFFFF, 0x8080, 0 });
    MSplitRGBSelectedLayersAutoTask split;
    EXPECT_EQ(Run(split), 0);
    // Three layers to start with plus three channels for each of the two selected ones: 3 + 2 * 3
    // = 9. The unselected "left" adds none.
    ASSERT_EQ(Layers()->CountLayers(), 9);
    std::vector<std::string> names;
    for (long n = 1; n <= Layers()->CountLayers(); ++n)
        names.push_back(NameOf(Layers()->GetNthLayer(n)));
    for (const char* expected :
        { "first Red", "first Green", "first Blue", "second Red", "second Green", "second Blue" })
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    EXPECT_EQ(first->GetLayerType(), kImageLayer);
    EXPECT_EQ(second->GetLayerType(), kImageLayer);
    // Each channel layer holds its own channel of the source: full red, half green and no blue lie at the two ends
    // and in the middle of the 8-bit range.
    auto level = [&](const char* name) {
        for (long n = 1; n <= Layers()->CountLayers(); ++n) {
            if (NameOf(Layers()->GetNthLayer(n)) == name)
                return int(Layers()->GetNthLayer(n)->GetImage()->GetIndexValueOfPixel(0, 0));
        }
        // A missing layer gives -1. If both red and blue were missing, their difference would be 0
        // and the check for 255 would still fail.
        return -1;
    };
    // The absolute difference accepts an 8-bit scale that runs in either direction. Green is 0x80
    // = 128 on one scale and 255 - 128 = 127 on the other, hence the tolerance of 1.
    EXPECT_EQ(std::abs(level("first Red") - level("first Blue")), 255);
    EXPECT_NEAR(level("first Green"), 128, 1);
}

// Pure red, green and blue pixels at every level: each channel layer's intensities are exactly its component of
// the source, as numpy takes the source's words apart.
TEST_F(LayerTasks, SplitChannelsHoldTheComponentsOfPureColoursLikeNumpy)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    CLayer* source = AddLayer("pure", 32, true);
    CGWorld* image = source->GetImage();
    Rect bounds;
    image->GetSize(&bounds);
    const long width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    std::vector<UInt32> words;
    {
        // The lock is confined to this block, so it is released before the split task works on the
        // image.
        CGWLocker lock(image, true);
        // The words are read back after the colours are laid, row by row. Each row is found
        // through GetRowBytes because a row in memory may be longer than 4 * width bytes.
        quorvex_test::LayPureColours(image->GetBaseAddress(), image->GetRowBytes(), 32, width, 0, height, 5);
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x)
                words.push_back(toolbox::LoadPixel32(image->GetBaseAddress() + y * image->GetRowBytes() + 4 * x));
    }
    MSplitRGBSelectedLayersAutoTask split;
    ASSERT_EQ(Run(split), 0);
    std::string shown;
    const char* suffixes[] = { " Red", " Green", " Blue" };
    // suffixes must have an entry for each of the kPixelComponents, in the order red, green, blue
    // in which the numpy script prints its planes.
    for (int c = 0; c < toolbox::kPixelComponents; ++c) {
        CLayer* channel = nullptr;
        for (long n = 1; n <= Layers()->CountLayers(); ++n)
            if (NameOf(Layers()->GetNthLayer(n)) == std::string("pure") + suffixes[c])
                channel = Layers()->GetNthLayer(n);
        ASSERT_NE(channel, nullptr) << suffixes[c];
        // Builds the same text as the script: one line per image row with blanks between the
        // numbers, one channel after another. A 6 by 4 image gives 3 * 4 = 12 lines of six
        // numbers.
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x)
                shown += std::to_string(channel->GetImage()->GetIntensityValueOfPixel(x, y))
                    + (x + 1 < width ? " " : "\n");
    }
    EXPECT_EQ(shown,
        quorvex_test::NumpyOutput("w = words.reshape(" + std::to_string(height) + ", " + std::to_string(width)
                + ")\nfor plane in (red(w), green(w), blue(w)):\n"
                  "    for row in plane:\n        print(' '.join(map(str, row)))\n",
            { quorvex_test::ArrayOf("words", "uint32", words) }));
}

TEST_F(LayerTasks, WithoutATargetNothingIsDoneAndNoOutputIsWritten)
{
    CLayer* layer = AddLayer("chosen", 8, true);
    runner.SetTarget(nullptr);
    // The variable starts as "before", so that a task writing even an empty name into it would be
    // noticed.
    auto* name = new CStringVariable(CBetterString("name"), &runner.Globals(), kVarOwnedByDocument, "before");
    MGetTargetImageDocNameTask target;
    MAutomatorTaskData& step = runner.AddStep(&target);
    AutomationTestRunner::AddParameter(step, 1, kParamOutput, "name");
    MInvertSelectedLayersAutoTask invert;
    runner.AddStep(&invert);
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(name->GetAsCString(), "before");
    // The new layer's pixel is still 0, a value that inverting would have changed.
    EXPECT_EQ(layer->GetImage()->GetIndexValueOfPixel(0, 0), 0);
    EXPECT_EQ(target.GetTaskDescription(&step), "Put the name of the target image window into \"name\"");
}

TEST_F(LayerTasks, CommandTasksFailWithTheirCodeOnlyWhenTheyHaveOne)
{
    // The two tasks differ in their last argument, the code with which a run fails: 0 lets the run
    // succeed, 9503 becomes its status.
    MDoCommandAutoTask quiet(
        CBetterString("quiet"), 14, 407, CBetterString(), 'QX30', 'MROI', CBetterString(), 2050, 0);
    MDoCommandAutoTask loud(
        CBetterString("loud"), 8, 9621, CBetterString(), 'QX30', 'DLOG', CBetterString(), 1028, 9503);
    EXPECT_EQ(Run(quiet), 0);
    EXPECT_EQ(Run(loud), 9503);
    EXPECT_EQ(quiet.GetDlogID(), 0u);
}

} // namespace
