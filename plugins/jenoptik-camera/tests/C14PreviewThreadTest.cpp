#include "CJenoptikC14FrameGrabber.h"
#include "cameras/SimulatedSensor.h"
#include "foundation/CThread.h"
#include "image/CGWorld.h"
#include "shared/cameras/tests/CameraTestSupport.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using quorvex_test::FailureOf;

using camera_test::OnceThread;

// The preview thread waits for a fast frame that does not come; a setting changed on the main thread stops it, the
// waiting thread lets go with the abort, and the change goes through.
TEST(C14PreviewThreadTest, ASettingChangeStopsTheFastPreviewOfAnotherThread)
{
    simcamera::Reset();
    {
        CJenoptikC14FrameGrabber grabber;
        grabber.SetScanMode(9);
        grabber.SetupPreview();
        Rect requested = { 0, 0, 206, 260 };
        ASSERT_NE(grabber.CapturePreview(&requested), nullptr);
        simcamera::SetHang("meIsFastAcquisitionReady", true);
        long previewFailure = -1;
        bool waiting = false;
        OnceThread preview([&] {
            waiting = true;
            previewFailure = FailureOf([&] { grabber.CapturePreview(&requested); });
            waiting = false;
        });
        preview.Start();
        for (int turn = 0; turn < 100 && !waiting; ++turn)
            CThread::Yield(0);
        ASSERT_TRUE(waiting);
        EXPECT_TRUE(grabber.IsFastRunning());
        grabber.SetExposure(250);
        EXPECT_FALSE(grabber.IsFastRunning());
        for (int turn = 0; turn < 100 && preview.GetThreadID() != kNoThreadID; ++turn)
            CThread::Yield(0);
        EXPECT_EQ(previewFailure, kC14Aborted);
        EXPECT_EQ(grabber.GetControlValue(6), 250);
        simcamera::SetHang("meIsFastAcquisitionReady", false);
        EXPECT_NE(grabber.CapturePreview(&requested), nullptr);
        grabber.TearDownPreview();
    }
    simcamera::Reset();
}

} // namespace
