// The module's tasks 1 and 2 through the tests' automation runner: the ranges from the parameters on the image's
// own scale, held to it with one warning, or from the selection; the slice layers' names, kinds and user data;
// the description; and the failures, which leave no half-made layer behind.

#include "SliceModuleFixture.h"

#include "automation/AutomationRunner.h"
#include "automation/CParameter.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CVariable.h"
#include "image/CImageSelection.h"
#include "support/AutomationTestRunner.h"
#include "support/CompiledResources.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"
#include "views/DialogUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

using quorvex_test::AutomationTestRunner;
using slice_test::kBase;
using slice_test::SliceModuleFixture;

namespace {

// Each test adds layers, builds a step with Step, runs it through the runner, then reads back the
// document's layers and the runner's trace. The runner works on the document that the base fixture
// holds, so SetUp calls the base first and aims the runner afterwards.
class TasksTest : public SliceModuleFixture {
protected:
    void SetUp() override
    {
        SliceModuleFixture::SetUp();
        runner.SetTarget(document->document.get());
    }
    // The values go to consecutive parameter numbers from kFirstMinParam on, so their order is
    // minimum then maximum for red, green and blue. With no values the step keeps the settings it
    // was made with. The returned step lets a test add further parameters, such as the layer name.
    MAutomatorTaskData& Step(long task, const std::vector<const char*>& values = {})
    {
        MAutomatorTaskData& step = runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, task);
        short id = CDensitySlice::kFirstMinParam;
        for (const char* value : values)
            AutomationTestRunner::AddParameter(step, id++, kParamInput, value);
        return step;
    }
    // Points straight into the step's settings handle, whose block may move, so callers use the
    // pointer at once and ask again for the next write.
    UInt8* Record(size_t n) { return reinterpret_cast<UInt8*>(*runner.StepSettings(n)); }
    // A missing variable gives -1, which matches none of the expected values, so a slice without
    // the entry fails the comparison instead of passing as 0.
    static double UserData(CLayer* layer, const char* name)
    {
        CVariable* variable = layer->GetUserDataByName(CBetterString(name));
        return variable ? variable->GetAsDouble() : -1;
    }
    // Searching backwards from position 0 can match at the start of a line only, so the word
    // inside another message is not counted.
    long Warnings() const
    {
        return std::count_if(runner.trace.begin(), runner.trace.end(),
            [](const std::string& line) { return line.rfind("warning: ", 0) == 0; });
    }

    AutomationTestRunner runner;
};

TEST_F(TasksTest, RangesOutsideTheLevelsAreHeldToThemWithOneWarning)
{
    CLayer* grey = AddLayer<UInt8>("grey", 8, Ramp<UInt8>(1, 255));
    // Red is 10 to 20, green 0 to 300 and blue 5 to 5. Only 300 lies outside 0 to 255: it is held
    // to 255 and accounts for the single warning.
    Step(CDensitySlice::kSliceLayerTask, { "10", "20", "0", "300", "5", "5" });
    ASSERT_EQ(GetHandleSize(runner.StepSettings(0)), CDensitySlice::kTaskDataSize);
    ASSERT_EQ(runner.Run(), 0) << ::testing::PrintToString(runner.trace);
    EXPECT_EQ(Warnings(), 1) << ::testing::PrintToString(runner.trace);
    CLayer* slice = FindLayer("grey slice");
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(slice->GetLayerType(), 2);
    EXPECT_EQ(slice->GetLayerDepth(), 1);
    const std::pair<const char*, double> expected[]
        = { { "MinRedDensitySliced", 10 }, { "MaxRedDensitySliced", 20 }, { "MinGreenDensitySliced", 0 },
              { "MaxGreenDensitySliced", 255 }, { "MinBlueDensitySliced", 5 }, { "MaxBlueDensitySliced", 5 } };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(UserData(slice, name), value) << name;
    // Starting from 0 keeps a stamp that is never written from passing as 4242.
    SInt64 made = 0;
    slice->GetTimeStamp()->GetMicroseconds(&made);
    EXPECT_EQ(made, 4242);
    // Red 10-20 and blue 5 of a grey: nothing, as no grey has blue 5 and red above 5.
    const std::vector<UInt8> bits = MaskOf(slice);
    EXPECT_EQ(std::count(bits.begin(), bits.end(), 1), 0);
    // The current layer and the selection stay.
    EXPECT_EQ(document->document->GetCurrentLayer(), grey);
    EXPECT_TRUE(document->document->GetChanged());
}

TEST_F(TasksTest, DeepLayersTakeTheirOwnValuesAndANamedLayer)
{
    AddLayer<UInt16>("deep", 128 + 12, Ramp<UInt16>(100, 4095));
    // Only 5000 is above the layer's top value of 4095, hence one warning. Green and blue cover
    // the whole scale, so red alone decides the mask.
    MAutomatorTaskData& step = Step(CDensitySlice::kSliceLayerTask, { "1000", "5000", "0", "4095", "0", "4095" });
    // The parameter's text carries its own quotation marks; the layer's name comes out without
    // them.
    AutomationTestRunner::AddParameter(step, CDensitySlice::kLayerNameParam, kParamInput, "\"bright\"");
    ASSERT_EQ(runner.Run(), 0) << ::testing::PrintToString(runner.trace);
    EXPECT_EQ(Warnings(), 1);
    CLayer* slice = FindLayer("bright");
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(UserData(slice, "MinRedDensitySliced"), 1000);
    EXPECT_EQ(UserData(slice, "MaxRedDensitySliced"), 4095);
    const std::vector<UInt16> values = Ramp<UInt16>(100, 4095);
    const std::vector<UInt8> bits = MaskOf(slice);
    // The lower bound belongs to the range: a value of exactly 1000 must be set in the mask. No
    // upper test is needed, since the held maximum is the top of the scale.
    for (size_t n = 0; n < values.size(); ++n)
        ASSERT_EQ(bits[n], values[n] >= 1000) << n;
}

TEST_F(TasksTest, TheSelectionGivesTheRangesOrTheTaskFails)
{
    AddLayer<UInt16>("deep", 128 + 12, Ramp<UInt16>(10, 4095));
    Step(CDensitySlice::kSliceLayerTask);
    // The source is chosen by writing the record's byte directly; the step has no range parameters
    // to fall back on.
    Record(0)[CDensitySlice::kSourceOffset] = CDensitySlice::kRangesFromSelection;
    // There is no selection yet, so the run has to stop with the module's own code, counted from
    // kBase, and add no layer.
    EXPECT_EQ(runner.Run(), kBase + kErrNoSelection);
    EXPECT_EQ(FindLayer("deep slice"), nullptr);
    // The rectangle is top, left, bottom, right, with the last two outside it: rows 2 and 3,
    // columns 3 to 6. In a row of 24 pixels the first is pixel 2 * 24 + 3 = 51, value 510, and the
    // last is 3 * 24 + 6 = 78, value 780.
    const Rect area { 2, 3, 4, 7 }; // values 510-540 and 750-780
    document->Panorama()->GetSelection()->SetSelectionRect(&area);
    // The same step runs again, so this also shows that the failed run left nothing in the way.
    ASSERT_EQ(runner.Run(), 0) << ::testing::PrintToString(runner.trace);
    CLayer* slice = FindLayer("deep slice");
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(UserData(slice, "MinRedDensitySliced"), 510);
    EXPECT_EQ(UserData(slice, "MaxRedDensitySliced"), 780);
    // Only red follows the selection on this layer; the green maximum is the full scale.
    EXPECT_EQ(UserData(slice, "MaxGreenDensitySliced"), 4095);
}

TEST_F(TasksTest, TheSelectedLayersTaskSlicesSelectedUnlockedImageLayers)
{
    AddLayer<UInt8>("unselected", 8, Ramp<UInt8>(1, 255));
    CLayer* locked = AddLayer<UInt8>("locked", 8, Ramp<UInt8>(1, 255), true);
    locked->Lock();
    // One layer is not selected and the other is selected but locked, so at first neither
    // qualifies and the task fails instead of quietly doing nothing.
    Step(CDensitySlice::kSliceSelectedTask, { "0", "255", "0", "255", "0", "255" });
    EXPECT_EQ(runner.Run(), kBase + kErrNoLayerToSlice);
    AddLayer<UInt8>("first", 8, Ramp<UInt8>(1, 255), true);
    AddLayer<UInt16>("second", 128 + 10, Ramp<UInt16>(3, 1023), true);
    // The same step now finds two layers. The slices it adds on the way must not be sliced in
    // their turn, which the list of names below would show.
    ASSERT_EQ(runner.Run(), 0) << ::testing::PrintToString(runner.trace);
    // Walked from the top, each slice added below the others.
    EXPECT_EQ(LayerNames(),
        (std::vector<std::string> { "unselected", "locked", "first", "second", "first slice", "second slice" }));
    // 255 is within the second layer's 0 to 1023, so it is taken as it stands and not stretched to
    // the deeper scale.
    EXPECT_EQ(UserData(FindLayer("second slice"), "MaxRedDensitySliced"), 255);
    EXPECT_EQ(UserData(FindLayer("first slice"), "MaxRedDensitySliced"), 255);
}

TEST_F(TasksTest, ABinaryCurrentLayerIsToldOfAndLeftAlone)
{
    AddLayer<UInt8>("grey", 8, Ramp<UInt8>(1, 255));
    // The name is a Pascal string: a length byte of 6, then six letters. The letter m is no
    // hexadecimal digit, so the escape ends before it.
    CLayer* marker = Manager()->AddNewLayer(2, 1, reinterpret_cast<ConstStr255Param>("\x06marker"), true);
    ASSERT_NE(marker, nullptr);
    Manager()->SelectLayer(marker);
    Step(CDensitySlice::kSliceLayerTask, { "0", "255", "0", "255", "0", "255" });
    // The refusal is one error line in the trace, while the run itself still returns 0.
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(std::count_if(runner.trace.begin(), runner.trace.end(),
                  [](const std::string& line) { return line.rfind("error: ", 0) == 0; }),
        1)
        << ::testing::PrintToString(runner.trace);
    EXPECT_EQ(LayerNames(), (std::vector<std::string> { "grey", "marker" }));
}

TEST_F(TasksTest, ATaskThatFailsHalfWayTakesItsLayerAwayAgain)
{
    AddLayer<UInt16>("thousands", 16, std::vector<UInt16>(size_t(width) * height, 0x7C00));
    Step(CDensitySlice::kSliceLayerTask, { "0", "255", "0", "255", "0", "255" });
    // The failure comes back as the Toolbox's plain paramErr, not as one of the module's codes
    // counted from kBase. The list of names then shows that the source layer is all that remains.
    EXPECT_EQ(runner.Run(), paramErr);
    EXPECT_EQ(LayerNames(), std::vector<std::string> { "thousands" });
}

TEST_F(TasksTest, TheDescriptionTellsTheModeAndTheRanges)
{
    MAutomatorTaskData& step = Step(CDensitySlice::kSliceLayerTask, { "1", "2", "3", "4", "5", "6" });
    AutomationTestRunner::AddParameter(step, CDensitySlice::kLayerNameParam, kParamInput, "\"Cells\"");
    EXPECT_EQ(runner.Describe(0),
        "Slice the current layer of the target window using the following RGB values: Red = \"1\" to \"2\": Green "
        "= \"3\" to \"4\": Blue = \"5\" to \"6\". Slice into a new layer called \"Cells\".");
    // The six values are still in the step's parameters, but with this source the description
    // leaves them out.
    Record(0)[CDensitySlice::kSourceOffset] = CDensitySlice::kRangesFromSelection;
    EXPECT_EQ(runner.Describe(0),
        "Slice the current layer of the target window using RGB values. Grab values from the ROI. Slice into a new "
        "layer called \"Cells\".");
    Step(CDensitySlice::kSliceSelectedTask, { "1", "2", "3", "4", "5", "6" });
    // The mode takes two bytes, high byte first, so a 1 in the second makes it mode 1, worded as
    // HSI.
    Record(1)[CDensitySlice::kModeOffset + 1] = 1;
    Record(1)[CDensitySlice::kSourceOffset] = CDensitySlice::kRangesFromSelection; // not consulted
    EXPECT_EQ(runner.Describe(1),
        "Slice the selected layers of the target window using the following HSI values: Hue = \"1\" to \"2\": "
        "Saturation = \"3\" to \"4\": Intensity = \"5\" to \"6\".");
}

// The set-up panel inside a dialog of the tests' own whose first item is the panel's base: the mode's radio
// buttons and labels, the source's buttons, and the record they leave.
TEST_F(TasksTest, TheSetUpPanelShowsAndKeepsTheModeAndTheSource)
{
    // Items 1 to 19 are stacked 18 pixels apart and 16 high: item 1 starts at 28 and item 19 at
    // 352. The 20th is added with the resource text, at 380.
    std::string items;
    for (int item = 1; item <= 19; ++item) {
        const int top = 10 + 18 * item;
        const bool radio = item == 2 || item == 3 || item == 19 || item == 20;
        items += "{" + std::to_string(top) + ", 10, " + std::to_string(top + 16) + ", 200}, "
            + (radio ? "radioButton { enabled, \"b\" };\n" : "staticText { disabled, \"\" };\n");
    }
    const std::string panel = "resource 'DLOG' (720) { {0, 0, 400, 300}, movableDBoxProc, invisible, noGoAway, 0, 720, "
                              "\"Slice\", noAutoCenter };\nresource 'DITL' (720) { {\n"
        + items + "{380, 10, 396, 200}, staticText { disabled, \"\" };\n} };\n";
    const ResFileRefNum file
        = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("slice-panel"), "slice-panel", panel);
    ASSERT_NE(file, 0);
    DialogRef dialog = GetNewDialog(720, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    // Makes the fixture's resource file current again once the dialog is loaded, so that later
    // lookups start there and not in the dialog's file.
    UseResFile(resources);
    taskSetupRec setup {};
    setup.header[0] = CDensitySlice::kSliceLayerTask;
    setup.dialog = dialog;
    setup.firstItem = 1; // the panel's items are 2 to 20
    // The record starts as a null handle; this call has to make it, and the test disposes of it at
    // the end.
    module->AutoSetupDefaultState(&setup);
    ASSERT_EQ(GetHandleSize(setup.settings), CDensitySlice::kTaskDataSize);
    // Both helpers take the panel's own numbers and add the base: panel item 1 is dialog item 2.
    const auto value = [&](short item) { return GetItemValue(dialog, short(setup.firstItem + item)); };
    const auto text = [&](short item) {
        CBetterString shown;
        BetterGetIText(dialog, short(setup.firstItem + item), shown);
        return std::string(shown.View());
    };
    module->AutoEnterSetupPanel(&setup);
    EXPECT_EQ(value(1), 1);
    EXPECT_EQ(value(18), 1);
    EXPECT_EQ(text(3), "Red:");
    // Clicks are passed in as dialog item numbers, so the base is added here too. The two clicks
    // choose the second mode and the second source.
    setup.itemHit = short(setup.firstItem + 2);
    module->AutoClickSetupPanel(&setup);
    setup.itemHit = short(setup.firstItem + 19);
    module->AutoClickSetupPanel(&setup);
    EXPECT_EQ(value(1), 0);
    EXPECT_EQ(value(2), 1);
    EXPECT_EQ(value(19), 1);
    EXPECT_EQ(text(5), "Intensity:");
    module->AutoAcceptSetupPanel(&setup);
    // Taken after the accept call, so that the pointer matches the handle's block as it then is.
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*setup.settings);
    // Bytes 0 and 1 hold the mode, 1 for the second button; byte 2 holds the source, also 1. The
    // others stay zero.
    EXPECT_EQ(std::vector<UInt8>(bytes, bytes + 10), (std::vector<UInt8> { 0, 1, 1, 0, 0, 0, 0, 0, 0, 0 }));
    // Entering again shows what the record holds.
    SetItemValue(dialog, short(setup.firstItem + 18), 1);
    // Button 18 was just switched on by hand, so the dialog disagrees with the record; entering
    // has to put it right from the record.
    module->AutoEnterSetupPanel(&setup);
    EXPECT_EQ(value(2), 1);
    EXPECT_EQ(value(18), 0);
    EXPECT_EQ(value(19), 1);
    DisposeHandle(setup.settings);
    // The dialog goes before the file that its resources came from.
    DisposeDialog(dialog);
    CloseResFile(file);
}

} // namespace
