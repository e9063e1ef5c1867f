#include "CCaptureHub.h"
#include "CGrabberRegistry.h"
#include "HubFixture.h"
#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "automation/MFlipSelLayersAutoTask.h"
#include "documents/CBenchMainDocument.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/CTimeStamp.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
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
    void DoTask(MAutomatorTaskData* data) override
    {
        CLayer* layer = GetTargetDoc(data)->GetLayerManager()->GetFirstLayer();
        layer->Select();
        for (unsigned long y = 0; y < 64; ++y) {
            for (unsigned long x = 0; x < 96; ++x)
                pixels.push_back(layer->GetImage()->GetIndexValueOfPixel(x, y));
        }
    }
    std::vector<unsigned short> pixels;
};

// The acquisition manager with its test grabber current, an image document as the runner's target, and the
// runner speaking to the module through its plug-in messages.
class CaptureTasks : public HubFixture {
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        if (HasFatalFailure())
            return;
        hub->SetCurrentGrabber(hub->GetRegistry()->NthItem(1));
        runner.SetTarget(document.get());
    }

    AutomationTestRunner::ModuleMessage Module()
    {
        return [this](short message, void* data) { return hub->DispatchPlugMessage(message, data); };
    }
    CLayerManager* Layers() const { return document->GetLayerManager(); }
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
    AutomationTestRunner::AddParameter(capture, 1, kParamInput, "\"cell\"");
    Handle settings = runner.StepSettings(0);
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(GetHandleSize(settings), 126);
    (*settings)[5] = 1; // number the layers
    (*settings)[3] = 9; // 8-bit grey
    MAutomatorTaskData& wait = runner.AddModuleStep(Module(), 3);
    AutomationTestRunner::AddParameter(wait, 1, kParamInput, "5");
    (*runner.StepSettings(1))[1] = 2; // while the status is 1: the test grabber's is always 0
    (*runner.StepSettings(1))[3] = 1;
    SnapshotTask snapshot;
    runner.AddStep(&snapshot);
    MFlipSelLayersAutoTask flip;
    runner.AddStep(&flip);
    ASSERT_EQ(runner.Run(), 0) << (runner.trace.empty() ? "" : runner.trace.back());

    CLayer* second = LayerNamed("cell 1");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetImage()->GetDepth(), 8);

    // The flip turned the captured frame upside down.
    ASSERT_EQ(snapshot.pixels.size(), 96u * 64u);
    int differences = 0;
    for (unsigned long y = 0; y < 64; ++y) {
        for (unsigned long x = 0; x < 96; ++x) {
            if (second->GetImage()->GetIndexValueOfPixel(x, 63 - y) != snapshot.pixels[y * 96 + x])
                ++differences;
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_NE(*std::max_element(snapshot.pixels.begin(), snapshot.pixels.end()), 0) << "the card was captured";
    EXPECT_EQ(runner.Describe(0),
        "Capture a layer with the name \"\"cell\"\", and the target layer depth set to 8 bit grey. Bring the new "
        "layer to the top. Automatically number layers.");
    EXPECT_EQ(runner.Describe(1), "Wait while the camera is idle");
}

TEST_F(CaptureTasks, WaitingOnTheCameraEndsAtItsTimeOut)
{
    MAutomatorTaskData& wait = runner.AddModuleStep(Module(), 3);
    AutomationTestRunner::AddParameter(wait, 1, kParamInput, "0.05");
    (*runner.StepSettings(0))[1] = 1; // until the status is 1, which the test grabber never has
    EXPECT_EQ(runner.Run(), gRB + 16);
    EXPECT_EQ(runner.Describe(0), "Wait until the camera is idle");
}

TEST_F(CaptureTasks, SettingsOfOlderTasksAreBroughtUpToDate)
{
    runner.AddModuleStep(Module(), 1);
    Handle settings = runner.StepSettings(0);
    SetHandleSize(settings, 100); // a handle of before the numbering option
    (*settings)[2] = 1; // the old 16-bit grey flag
    (*settings)[5] = 1;
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_EQ((*settings)[2], 0);
    EXPECT_EQ((*settings)[3], 14);
    CLayer* layer = Layers()->GetNthLayer(1);
    ASSERT_NE(layer, nullptr);
    CBetterString name;
    layer->GetLayerName(name);
    EXPECT_TRUE(name.StartsWith(CBetterString("Capture "))) << "no number on an older handle: " << name;
    EXPECT_EQ(hub->TargetDepthToBitDepth(14), 0x90);
    EXPECT_EQ(hub->TargetDepthToBitDepth(13), 0);
    EXPECT_EQ(hub->TargetDepthToBitDepth(3), 32);
}

} // namespace
