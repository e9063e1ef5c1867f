/*
 * Runs the DC500 grabber against a simulated camera, counting the calls that reach it, and checks
 * that a saved state keeps its scan mode when there is no acquisition manager to read from.
 */
#include "CLeicaDC500FrameGrabber.h"
#include "MLeicaDC500ResState.h"
#include "cameras/SimulatedSensor.h"
#include "foundation/CRect.h"
#include "image/CGWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LeicaDC500GrabberTest, TheDC500IsTheC14GrabberOverItsOwnLibrary)
{
    simcamera::Reset();
    testing::internal::CaptureStdout();
    {
        // The inner scope destroys the grabber before the output and the close count are read, so
        // both checks take in its destructor.
        CLeicaDC500FrameGrabber grabber;
        EXPECT_EQ(grabber.GetScanMode(), 2);
        grabber.SetScanMode(9);
        CRect whole(260, 206);
        CGWorld image(&whole, 32, nullptr, 0);
        grabber.CaptureFrame(&image, nullptr, nullptr);
        EXPECT_EQ(simcamera::CallCount("meAcquisition"), 1);
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "") << "the loader's steps are debugging lines, never on the standard output";
    EXPECT_EQ(simcamera::CallCount("meClose"), 1);
    simcamera::Reset();
}

TEST(LeicaDC500GrabberTest, AStateWithoutTheAcquisitionManagerKeepsItsMode)
{
    MLeicaDC500ResState state(CBetterString("Low resolution"));
    state.SaveState(nullptr);
    state.RestoreState(true, nullptr);
    EXPECT_EQ(state.GetScanMode(), 2);
}

} // namespace
