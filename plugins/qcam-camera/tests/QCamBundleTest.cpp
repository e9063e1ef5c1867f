// The plug-in as the program runs it: its bundle in a plug-in folder, started by the host, its camera library
// found by name from the bundle, its grabber asked for and chosen as the acquisition manager asks for and chooses
// it, and frames taken.

#include "app/CDoranthApp.h"
#include "cameras/SimulatedSensor.h"
#include "foundation/CRect.h"
#include "foundation/CStringTable.h"
#include "foundation/MFileSpec.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "shared/entry/tests/PlugInTestSupport.h"
#include "toolbox/storage/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Stands in for the whole program, with just enough of an application to own a plug-in manager and
// let it scan a folder.
class BundleApp : public CDoranthApp {
public:
    void Install(const std::string& folder)
    {
        auto* manager = new CPlugInManager(this);
        manager->IDirector(this);
        // Set before the scan, so that code run by the scan already finds the manager through the
        // application.
        itsPlugInManager = manager;
        FSRef ref;
        toolbox::FSRefOfPath(folder, &ref);
        manager->ScanPlugInFolder(MFileSpec(ref));
    }
};

TEST(QCamBundleTest, TheGrabberOfTheLoadedBundleGivesFramesOnceChosen)
{
    simcamera::Reset();
    const ResFileRefNum framework = plugin_test::OpenFrameworkResources("qcam-bundle");
    ASSERT_NE(framework, 0);
    const std::string folder = quorvex_test::TestHome().MakeFolder("qcam-bundle-plugins");
    // A copy left by an earlier run would make the recursive copy fail on files that exist, and
    // could hide a change in the bundle.
    fs::remove_all(folder + "/qcam-camera.plugin");
    fs::copy(QCAM_BUNDLE, folder + "/qcam-camera.plugin", fs::copy_options::recursive);
    {
        BundleApp app;
        app.Install(folder);
        CPlugIn* plugIn = app.GetPlugInManager()->GetPlugInSignature('QCAM');
        ASSERT_NE(plugIn, nullptr);
        // The pointer starts null, so a value found after the call must have come from the
        // plug-in.
        TGetGrabberInfo info = { 1, nullptr };
        ASSERT_EQ(plugIn->CallPlugInQuietly(kCaptureMsgGetGrabber, &info), noErr);
        ASSERT_NE(info.grabber, nullptr);
        // Declared after app and so destroyed before it: the grabber goes while the application
        // and its plug-in manager still exist.
        std::unique_ptr<CFrameGrabber> grabber(info.grabber);
        {
            CStringTable inputs;
            unsigned long enabled = 0;
            // GetInputList is called directly here, not through a plug-in message, so the test
            // itself loads the plug-in around it and unloads it once afterwards.
            plugIn->LoadPlugIn();
            grabber->GetInputList(&inputs, &enabled);
            plugIn->UnloadPlugIn();
            ASSERT_EQ(inputs.GetNumItems(), 1);
            EXPECT_EQ(*inputs.NthItem(1), CBetterString("QImaging camera 1"));
        }

        // Both Select calls get the same two variables, so what choosing the grabber stores in
        // them is there when it is left.
        short lockCount = 0;
        bool previewWasRunning = false;
        grabber->Select(true, &lockCount, &previewWasRunning);
        EXPECT_EQ(grabber->GetInput(), 1);
        Rect frame;
        grabber->GetFrameRect(&frame);
        EXPECT_EQ(frame.right - frame.left, 1392);
        EXPECT_EQ(frame.bottom - frame.top, 1040);
        CRect whole(frame.right - frame.left, frame.bottom - frame.top);
        CGWorld image(&whole, 136, nullptr, 0);
        grabber->StartCapture();
        grabber->CaptureFrame(&image, nullptr, nullptr);
        grabber->FinishCapture();
        CGWLocker lock(image, false);
        const auto* row = reinterpret_cast<const UInt8*>(image.GetBaseAddress());
        // Counts the pixels of the first row that equal its first pixel. The count reaches the
        // full width only if the row is one flat value, as a blank image's would be.
        EXPECT_NE(std::count(row, row + (frame.right - frame.left), row[0]), frame.right - frame.left)
            << "the sensor's pattern, not an image left blank";
        grabber->Select(false, &lockCount, &previewWasRunning);
    }
    CloseResFile(framework);
    simcamera::Reset();
}

} // namespace
