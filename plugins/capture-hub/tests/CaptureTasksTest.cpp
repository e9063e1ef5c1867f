/*
 * Runs the module's automation tasks inside real sequences and checks the layers, control values,
 * error codes and descriptions they produce. A test adds steps by task number, fills in their
 * parameters and settings bytes, and calls Run, which carries the steps out in order and returns 0
 * or the failure that stopped it. The steps reach the hub through the function Module returns, so
 * they take the same message path as the host. Parameters are expressions: a text needs its own
 * quotation marks inside the string, while a bare word names a variable.
 */
#include "CCaptureHub.h"
#include "CGrabberRegistry.h"
#include "HubFixture.h"
#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "automation/MFlipSelLayersAutoTask.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CTimeStamp.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/AutomationTestRunner.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using quorvex_test::AutomationTestRunner;

namespace {

// Selects the target's top layer (as the user does in the layer palette) and remembers its pixels as they are
// when the sequence reaches it.
class SnapshotTask : public MAutomatorTask {
public:
    // Has to run after the capture and before the flip. The new layer is then on top, so the first
    // layer is the captured one, and selecting it gives the flip, which works on selected layers,
    // something to turn.
    void DoTask(MAutomatorTaskData* data) override
    {
        CLayer* layer = GetTargetDoc(data)->GetLayerManager()->GetFirstLayer();
        layer->Select();
        for (unsigned long y = 0; y < 64; ++y) {
            for (unsigned long x = 0; x < 96; ++x)
                pixels.push_back(layer->GetImage()->GetIndexValueOfPixel(x, y));
        }
    }
    // Row by row, 96 values to a row: the pixel at x, y is at y * 96 + x.
    std::vector<unsigned short> pixels;
};

// The acquisition manager with its test grabber current, an image document as the runner's target, and the
// runner speaking to the module through its plug-in messages.
class CaptureTasks : public HubFixture {
protected:
    // A fatal assertion in the base SetUp leaves only that function, so it is checked for here
    // before hub and document are used.
    void SetUp() override
    {
        HubFixture::SetUp();
        if (HasFatalFailure())
            return;
        hub->SetCurrentGrabber(hub->GetRegistry()->NthItem(1));
        runner.SetTarget(document.get());
    }

    // The returned function holds a pointer to this fixture and looks up hub at each call, so it
    // must not outlive the test.
    AutomationTestRunner::ModuleMessage Module()
    {
        return [this](short message, void* data) { return hub->DispatchPlugMessage(message, data); };
    }
    CLayerManager* Layers() const { return document->GetLayerManager(); }
    // Layers count from 1. The lowest-numbered layer with the name is returned, or null if there
    // is none, so callers check before using it.
    CLayer* LayerNamed(const char* name) const
    {
        for (long n = 1; n <= Layers()->CountLayers(); ++n) {
            CBetterString layerName;
            Layers()->GetNthLayer(n)->GetLayerName(layerName);
            if (layerName == name)
                return Layers()->GetNthLayer(n);
        }
        return nullptr;
    }

    AutomationTestRunner runner;
};

TEST_F(CaptureTasks, ASequenceCapturesNumberedLayersWaitsOnTheCameraAndFlipsThem)
{
    MAutomatorTaskData& capture = runner.AddModuleStep(Module(), 1);
    // The inner quotation marks make this a text and not a variable called cell. They are part of
    // the parameter, which is why the description below shows them doubled.
    AutomationTestRunner::AddParameter(capture, 1, kParamInput, "\"cell\"");
    Handle settings = runner.StepSettings(0);
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(GetHandleSize(settings), 126);
    (*settings)[5] = 1; // number the layers
    (*settings)[3] = 9; // 8-bit grey
    // The wait continues while the status is 1. It is 0 from the beginning, so the step ends at
    // once and its time-out of 5 is not reached.
    MAutomatorTaskData& wait = runner.AddModuleStep(Module(), 3);
    AutomationTestRunner::AddParameter(wait, 1, kParamInput, "5");
    (*runner.StepSettings(1))[1] = 2; // while the status is 1: the test grabber's is always 0
    (*runner.StepSettings(1))[3] = 1;
    SnapshotTask snapshot;
    runner.AddStep(&snapshot);
    MFlipSelLayersAutoTask flip;
    runner.AddStep(&flip);
    ASSERT_EQ(runner.Run(), 0) << (runner.trace.empty() ? "" : runner.trace.back());

    // With numbering on, the layer's name is the parameter, a space and the number.
    CLayer* second = LayerNamed("cell 1");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetImage()->GetDepth(), 8);

    // The flip turned the captured frame upside down.
    ASSERT_EQ(snapshot.pixels.size(), 96u * 64u);
    int differences = 0;
    for (unsigned long y = 0; y < 64; ++y) {
        for (unsigned long x = 0; x < 96; ++x) {
            // Row y of the snapshot must now be row 63 - y of the layer: the top row 0 ends up at
            // 63.
            if (second->GetImage()->GetIndexValueOfPixel(x, 63 - y) != snapshot.pixels[y * 96 + x])
                ++differences;
        }
    }
    EXPECT_EQ(differences, 0);
    // An all-zero frame looks the same upside down, so without this check the comparison above
    // could pass on an empty capture.
    EXPECT_NE(*std::max_element(snapshot.pixels.begin(), snapshot.pixels.end()), 0) << "the card was captured";
    EXPECT_EQ(runner.Describe(0),
        "Capture a layer with the name \"\"cell\"\", and the target layer depth set to 8 bit grey. Bring the new "
        "layer to the top. Automatically number layers.");
    EXPECT_EQ(runner.Describe(1), "Wait while the camera is idle");
}

TEST_F(CaptureTasks, WaitingOnTheCameraEndsAtItsTimeOut)
{
    MAutomatorTaskData& wait = runner.AddModuleStep(Module(), 3);
    // Short, because this test really waits the time-out out: the status stays 0 and the condition
    // asks for 1.
    AutomationTestRunner::AddParameter(wait, 1, kParamInput, "0.05");
    (*runner.StepSettings(0))[1] = 1; // until the status is 1, which the test grabber never has
    EXPECT_EQ(runner.Run(), gRB + 11) << "the time-out's own failure, not that no grabber is chosen";
    EXPECT_EQ(runner.Describe(0), "Wait until the camera is idle");
}

TEST_F(CaptureTasks, SettingsOfOlderTasksAreBroughtUpToDate)
{
    runner.AddModuleStep(Module(), 1);
    Handle settings = runner.StepSettings(0);
    // Cut from 126 bytes to 100, which is how the task recognises settings of the older form.
    SetHandleSize(settings, 100); // a handle of before the numbering option
    (*settings)[2] = 1; // the old 16-bit grey flag
    (*settings)[5] = 1;
    ASSERT_EQ(runner.Run(), 0);
    // The update is written into the step's own settings: the old flag is cleared and its meaning
    // moves to byte 3 as depth choice 14, so a second run finds settings that are already
    // converted.
    EXPECT_EQ((*settings)[2], 0);
    EXPECT_EQ((*settings)[3], 14);
    CLayer* layer = Layers()->GetNthLayer(1);
    ASSERT_NE(layer, nullptr);
    CBetterString name;
    layer->GetLayerName(name);
    EXPECT_TRUE(name.StartsWith(CBetterString("Capture "))) << "no number on an older handle: " << name;
    // Choice 14 is 16-bit deep grey, code 0x90, and so keeps what the old flag asked for. Choice
    // 13 has no depth and gives 0.
    EXPECT_EQ(hub->TargetDepthToBitDepth(14), 0x90);
    EXPECT_EQ(hub->TargetDepthToBitDepth(13), 0);
    EXPECT_EQ(hub->TargetDepthToBitDepth(3), 32);
}

} // namespace

namespace {

// Tasks 2 and 5 find the control by the start of its name in the camera palette, as the user reads it there.
TEST_F(CaptureTasks, ControlTasksSetAndReadTheNamedControlWithinItsRange)
{
    // The new variable is handed over through the globals passed to it, and the last step finds it
    // by its name. It starts at -1, so a reading that never took place would not pass for 250.
    auto* read = new CFloatVariable(CBetterString("read"), &runner.Globals(), kVarOwnedByDocument, -1);
    MAutomatorTaskData& set = runner.AddModuleStep(Module(), 2);
    // Matches the control Exposure although it is shorter and in capitals: the start of the name
    // is enough, and case does not count.
    AutomationTestRunner::AddParameter(set, 1, kParamInput, "\"EXPO\"");
    AutomationTestRunner::AddParameter(set, 2, kParamInput, "250");
    MAutomatorTaskData& gain = runner.AddModuleStep(Module(), 2);
    AutomationTestRunner::AddParameter(gain, 1, kParamInput, "\"gain\"");
    AutomationTestRunner::AddParameter(gain, 2, kParamInput, "100"); // its maximum
    // The reading step comes last, so it sees the 250 set by the first step.
    MAutomatorTaskData& get = runner.AddModuleStep(Module(), 5);
    AutomationTestRunner::AddParameter(get, 1, kParamInput, "\"Exposure\"");
    AutomationTestRunner::AddParameter(get, 2, kParamOutput, "read");
    ASSERT_EQ(runner.Run(), 0) << (runner.trace.empty() ? "" : runner.trace.back());

    CFrameGrabber* grabber = hub->GetCurrentGrabber();
    EXPECT_EQ(grabber->GetControlValue(6), 250);
    EXPECT_EQ(grabber->GetControlValue(7), 100);
    EXPECT_EQ(read->GetAsDouble(), 250);
    CVideoControlPane* pane = hub->GetControlPalette()->GetControlPaneByID(6);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetValue(), 250) << "the palette shows the value the task set";
    EXPECT_EQ(runner.Describe(0), "Set the video control called \"\"EXPO\"\" to the value 250");
    EXPECT_EQ(runner.Describe(2),
        "Get the value of the video control called \"\"Exposure\"\" and put it into the "
        "variable \"read\"");
}

// One failing step: the task number, its two parameters as they are typed, and the expected
// failure.
struct ControlTaskCase {
    long task;
    const char* name; // null: no parameter 1
    const char* value; // null: no parameter 2
    short error; // from the resource base
};

TEST_F(CaptureTasks, ControlTasksFailWithTheReasonAndLeaveTheControlAlone)
{
    // The range of Gain ends at 100, which the test above sets successfully. 100.5 must fail, so
    // the value may not be rounded before it is checked. A missing name and an unknown one share
    // failure 10; a missing value is 12 when setting and 15 when reading.
    const ControlTaskCase cases[] = {
        { 2, "\"Gain\"", "100.5", 12 }, // just above the maximum
        { 2, "\"Gain\"", "-101", 12 },
        { 2, "\"Gain\"", nullptr, 12 },
        { 2, nullptr, "1", 10 },
        { 2, "\"Focus\"", "1", 10 }, // no such control
        { 5, "\"Focus\"", "out", 10 },
        { 5, "\"Gain\"", nullptr, 15 },
        { 5, nullptr, "out", 10 },
    };
    for (const ControlTaskCase& c : cases) {
        // A fresh runner for each case, since steps added to a shared one would pile up and the
        // first failure would hide the later ones.
        AutomationTestRunner one;
        one.SetTarget(document.get());
        new CFloatVariable(CBetterString("out"), &one.Globals(), kVarOwnedByDocument, 0);
        MAutomatorTaskData& step = one.AddModuleStep(Module(), c.task);
        if (c.name)
            AutomationTestRunner::AddParameter(step, 1, kParamInput, c.name);
        // The second parameter is the value going in for task 2 and the variable receiving it for
        // task 5.
        if (c.value)
            AutomationTestRunner::AddParameter(step, 2, c.task == 2 ? kParamInput : kParamOutput, c.value);
        EXPECT_EQ(one.Run(), gRB + c.error)
            << c.task << " " << (c.name ? c.name : "-") << " " << (c.value ? c.value : "-");
        // Control 7 is Gain, still 0 as at the start, so a refused step has not written part of
        // its value.
        EXPECT_EQ(hub->GetCurrentGrabber()->GetControlValue(7), 0);
    }

    // Without a grabber even a correct name and value fail, and with a code of their own, so the
    // user is not told that the control is unknown.
    hub->SetCurrentGrabber(nullptr);
    MAutomatorTaskData& step = runner.AddModuleStep(Module(), 2);
    AutomationTestRunner::AddParameter(step, 1, kParamInput, "\"Gain\"");
    AutomationTestRunner::AddParameter(step, 2, kParamInput, "1");
    EXPECT_EQ(runner.Run(), gRB + 13);
}

// The spy grabber's 40 x 30 frame does not fill the 96 x 64 document: neither capture task makes a layer.
TEST_F(CaptureTasks, CaptureTasksRefuseAFrameThatDoesNotFillTheDocument)
{
    hub->SetCurrentGrabber(hub->GetRegistry()->NthItem(2));
    const long layers = Layers()->CountLayers();
    // Tasks 1 and 4 both capture. Each gets its own runner, so the failure of the first cannot
    // stop the second from being tried.
    for (short task : { 1, 4 }) {
        AutomationTestRunner one;
        one.SetTarget(document.get());
        one.AddModuleStep(Module(), task);
        EXPECT_EQ(one.Run(), gRB + 23) << task;
        EXPECT_EQ(Layers()->CountLayers(), layers) << task;
    }
    hub->SetCurrentGrabber(nullptr);
}

} // namespace
