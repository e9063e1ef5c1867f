// The density-calibrate module: its Layers command, enabled for 8-bit and deep grey layers only, and its task that
// applies a saved step set through the tests' automation runner, with the set-up panel's record and the
// description.

#include "CDensityCalibrationDlg.h"
#include "CalibrateFixture.h"

#include "controls/CSettingSaver.h"
#include "foundation/Failure.h"
#include "support/AutomationTestRunner.h"
#include "support/MenuRecorder.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"
#include "views/DialogUtils.h"

#include <gtest/gtest.h>

using calibrate_test::CalibrateFixture;
using calibrate_test::kBase;
using quorvex_test::AutomationTestRunner;

namespace {

// Notes the commands the module enables.
class EnablingModule : public CDensityCalibrateModule {
public:
    using CDensityCalibrateModule::CDensityCalibrateModule;
    short EnableCommand(long command) override
    {
        // Recording stands in for the inherited call, so a test can count what one UpdateMenus
        // enabled.
        enabled.push_back(command);
        return 0;
    }
    std::vector<long> enabled;
};

class ModuleTest : public CalibrateFixture {
protected:
    // Saves the steps as 'DCAL' sets in order.
    static void SaveSets(const std::vector<std::pair<const char*, CDensityCalibrationStep>>& sets)
    {
        // Each step's data is written under the position its name was given, so list order fixes
        // the number a task stores: the second pair is set 2. A failed ASSERT leaves only this
        // helper, before CommitDir, and the calling test runs on.
        CSettingSaver saver(CDensityCalibrateModule::kSignature);
        for (const auto& [name, step] : sets) {
            Str255 title;
            CBetterString(name).GetPStr(title);
            const long position = saver.AddNameOfPos(title);
            Handle data = NewHandle(0);
            step.SaveTo(data);
            ASSERT_TRUE(saver.WriteData(position, data));
        }
        saver.CommitDir();
    }
    MAutomatorTaskData& Step(long stored)
    {
        // Adds a task step whose messages go straight to the module. The lambda looks module up
        // when a message arrives, not when the step is added.
        MAutomatorTaskData& step = runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); },
            CDensityCalibrateModule::kApplySetTask);
        // The record is a four-byte big-endian number. Clearing it and setting the last byte gives
        // 0, 0, 0, 2 for a stored 2, so this helper can only express values that fit in one byte.
        Handle settings = NewHandleClear(4);
        (*settings)[3] = char(stored);
        // Steps are indexed from 0, so the one just added is at the count less one.
        runner.SetStepSettings(runner.StepCount() - 1, settings);
        return step;
    }
    static CDensityCalibrationStep Formula(const char* text)
    {
        CDensityCalibrationStep step;
        step.SetFormulaOn(true);
        step.SetFunctionStr(CBetterString(text));
        return step;
    }

    AutomationTestRunner runner;
};

TEST_F(ModuleTest, TheCommandGoesAtTheEndOfTheLayersMenu)
{
    // \xC9 is the ellipsis in Mac Roman. The space after it ends the escape; a hex digit there
    // would be read as part of it.
    EXPECT_EQ(quorvex_test::MenusOf(module, record.get()),
        (std::vector<std::string> { "8960 -1 Density Calibration\xC9 " + std::to_string(kBase + 1) }));
}

TEST_F(ModuleTest, TheCommandIsEnabledForEightBitAndDeepGreyLayersOnly)
{
    // The fixture's module goes before its replacement is built on the same record, so the two
    // never exist together. The raw pointer stays usable for reading enabled while module owns the
    // object.
    module.reset();
    auto* menus = new EnablingModule(record.get());
    module.reset(menus);
    struct Case {
        short depth;
        bool enabled;
    };
    // Deep grey depths have 128 added: 140 and 144 enable the command, while a bare 16 or 32 does
    // not.
    for (Case c : { Case { 8, true }, Case { 128 + 12, true }, Case { 128 + 16, true }, Case { 16, false },
             Case { 32, false } }) {
        AddLayer("layer", c.depth);
        // Without the clear, a command enabled for an earlier depth would still be counted for
        // this one.
        menus->enabled.clear();
        menus->UpdateMenus();
        EXPECT_EQ(menus->enabled.size(), c.enabled ? 1u : 0u) << c.depth;
    }
}

TEST_F(ModuleTest, TheTaskAppliesTheSavedSetItsPositionNames)
{
    CLayer* layer = AddLayer("grey", 8);
    SaveSets({ { "half", Formula("x/2") }, { "double", Formula("2*x") }, { "triple", Formula("3*x") } });
    runner.SetTarget(Document());
    Step(2);
    // Adding the layer may already have marked the document, so the flag is cleared here and the
    // check after the run sees only what the task did.
    Document()->SetChanged(false);
    ASSERT_EQ(runner.Run(), 0) << ::testing::PrintToString(runner.trace);
    ASSERT_EQ(layer->GetDensityCalibration()->size(), 1u);
    // The three formulas tell the sets apart at 10: "half" would give 5, "double" gives 20 and
    // "triple" would give 30.
    EXPECT_EQ(layer->GetDensityCalibration()->GetMappedValueFor(10), 20);
    // Formula sets no x range, yet the applied step ends at 255, the highest value of an 8-bit
    // layer.
    EXPECT_EQ(layer->GetDensityCalibration()->front().GetMaxX(), 255);
    EXPECT_TRUE(Document()->GetChanged());
    EXPECT_EQ(runner.Describe(0), "Calibrate the current layer using the saved calibration setting \"double\"");
}

TEST_F(ModuleTest, APositionOutsideTheSetsIsHeldToThemAndNoSetsGiveTheModulesError)
{
    CLayer* layer = AddLayer("grey", 8);
    runner.SetTarget(Document());
    // With nothing saved there is no set to hold the position to: the description quotes an empty
    // name, and the run fails and leaves the layer uncalibrated.
    Step(0);
    EXPECT_EQ(runner.Describe(0), "Calibrate the current layer using the saved calibration setting \"\"");
    EXPECT_EQ(runner.Run(), kBase + kErrNoSavedSet);
    EXPECT_TRUE(layer->GetDensityCalibration()->empty());
    // The sets are saved after the step was added, and the same step now finds them, so the
    // position is looked up at each Describe and Run. Position 0 is raised to 1, "half", and 10
    // becomes 5.
    SaveSets({ { "half", Formula("x/2") }, { "double", Formula("2*x") }, { "triple", Formula("3*x") } });
    EXPECT_EQ(runner.Describe(0), "Calibrate the current layer using the saved calibration setting \"half\"");
    ASSERT_EQ(runner.Run(), 0) << ::testing::PrintToString(runner.trace);
    EXPECT_EQ(layer->GetDensityCalibration()->GetMappedValueFor(10), 5);
    runner.ClearSteps();
    // Position 5 of three sets is lowered to 3, "triple", so 10 becomes 30. Clearing the steps
    // first keeps the new one at index 0.
    Step(5);
    EXPECT_EQ(runner.Describe(0), "Calibrate the current layer using the saved calibration setting \"triple\"");
    ASSERT_EQ(runner.Run(), 0) << ::testing::PrintToString(runner.trace);
    EXPECT_EQ(layer->GetDensityCalibration()->GetMappedValueFor(10), 30);
}

TEST_F(ModuleTest, TheTaskKeepsARatioFirstStepAndFailsWithoutACurrentLayer)
{
    runner.SetTarget(Document());
    // A set is saved before the first run, so the missing layer is what makes it fail.
    SaveSets({ { "double", Formula("2*x") } });
    Step(1);
    EXPECT_EQ(runner.Run(), kBase + kErrNoCurrentLayer);
    CLayer* layer = AddLayer("ratio", 8);
    CDensityCalibrationStep ratio = Formula("x/100");
    ratio.SetXRange(0, 255, 1);
    ratio.SetRatioCalibration(true);
    // The ratio step comes first with an ordinary step behind it. A size of 2 after the run means
    // the saved step was not simply added as a third.
    layer->GetDensityCalibration()->assign({ ratio, Formula("x+1") });
    ASSERT_EQ(runner.Run(), 0) << ::testing::PrintToString(runner.trace);
    ASSERT_EQ(layer->GetDensityCalibration()->size(), 2u);
    EXPECT_TRUE(layer->GetDensityCalibration()->front().IsRatioCalibration());
    // The steps chain: the ratio step turns 100 into 100/100 = 1, and the saved "2*x" turns that
    // into 2.
    EXPECT_NEAR(layer->GetDensityCalibration()->GetMappedValueFor(100), 2, 1e-9);
}

TEST_F(ModuleTest, TheSetUpPanelStoresThePopupsValueBigEndian)
{
    SaveSets({ { "half", Formula("x/2") }, { "double", Formula("2*x") } });
    // The dialog has one placeholder item of its own. The module's panel items are appended below
    // it, so they start at item 2.
    const std::string panel = "resource 'DLOG' (720) { {0, 0, 100, 320}, movableDBoxProc, invisible, noGoAway, 0, "
                              "720, \"\", noAutoCenter };\n"
                              "resource 'DITL' (720) { { {0, 0, 0, 0}, staticText { disabled, \"\" }; } };\n"
        + plugin_test::FileText("../DensityCalibrate.r");
    ResFileRefNum file
        = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("calibrate-panel"), "calibrate-panel", panel);
    ASSERT_NE(file, 0);
    DialogRef dialog = GetNewDialog(720, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    AppendDITL(dialog, GetResource('DITL', kBase + kTaskPanel), appendDITLBottom);
    // The dialog and the item list are fetched while the compiled file is in use; only then is the
    // fixture's resource file made current again for the module's calls.
    UseResFile(resources);
    taskSetupRec setup {};
    setup.header[0] = CDensityCalibrateModule::kApplySetTask;
    setup.dialog = dialog;
    setup.firstItem = 1;
    // The default state creates the four-byte settings handle, which the enter and accept calls
    // then work on and the test disposes of at the end.
    module->AutoSetupDefaultState(&setup);
    ASSERT_EQ(GetHandleSize(setup.settings), 4);
    module->AutoEnterSetupPanel(&setup);
    SetItemValue(dialog, 2, 2);
    module->AutoAcceptSetupPanel(&setup);
    // The bytes are compared one by one because reading a long would hide the order: on a
    // little-endian machine a native 2 is stored as 2, 0, 0, 0.
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*setup.settings);
    EXPECT_EQ(std::vector<UInt8>(bytes, bytes + 4), (std::vector<UInt8> { 0, 0, 0, 2 }));
    DisposeHandle(setup.settings);
    DisposeDialog(dialog);
    CloseResFile(file);
}

} // namespace
