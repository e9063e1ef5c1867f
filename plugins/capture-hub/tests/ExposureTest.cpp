/*
 * Checks the automatic exposure against a simulated camera whose brightness is a formula of the
 * exposure, so the right answer can be worked out beforehand. The hub sets control 6, captures a
 * frame, compares its brightest value with a target and a saturation limit, and repeats until the
 * value lies between them or it gives up with a reason. The limit is one below the largest value
 * of the depth and the target is 0.8 of it, cut to a whole number where it is reported.
 */
#include "HubFixture.h"
#include "imageops/ImagePixels.h"
#include "plugin-host/CVideoControlPane.h"
#include "support/AutomationTestRunner.h"
#include "toolbox/base/PixelComponents.h"

#include <cmath>
#include <functional>

namespace {

// A camera whose brightest pixel follows the exposure (control 6) as the test's response says; every other pixel
// is black.
class SimulatedCamera : public CFrameGrabber {
public:
    // The response gets the exposure and the number of the frame, counted from 0, and returns the
    // brightest pixel in the form the depth needs. The frame is fixed at 16 x 16, which the fills
    // in CaptureFrame rely on.
    SimulatedCamera(short bestDepth, std::function<long(double exposure, int frame)> response)
        : bestDepth(bestDepth)
        , response(std::move(response))
    {
        frameRect = maxRect = Rect { 0, 0, 16, 16 };
    }
    void CalcRects() override { }
    short GetBestDepth() override { return bestDepth; }
    void MakeControls(CPane* enclosure) override { MakeStandardControl(enclosure, 6)->SetMax(60000); }
    std::set<long> GetListOfControls(bool) override { return { 6 }; }
    double GetControlValue(long id) override { return id == 6 ? exposure : 0; }
    // The exposure is stored before the base class is told, so anyone who reads control 6 in
    // answer to that call already gets the new value.
    void SetControlValue(long id, double value) override
    {
        if (id == 6)
            exposure = value;
        CFrameGrabber::SetControlValue(id, value);
    }
    void CaptureFrame(CGWorld* image, Rect*, Rect*) override
    {
        const long bright = response(exposure, frames++);
        CGWLocker lock(image, true);
        if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
            UInt16* values = imageops::DeepValuesOf(*deep);
            std::fill_n(values, 16 * 16, 0);
            // Column 5 of row 5, one pixel among 256, so the hub has to search the whole image to
            // find it.
            values[5 * 16 + 5] = UInt16(bright);
            // The values were written to the deep buffer only; this carries them over to the
            // GWorld's own pixels.
            deep->DeepBufferToGWorld();
        } else if (image->GetDepth() == 32) {
            std::memset(image->GetBaseAddress(), 0, size_t(image->GetRowBytes() * 16));
            // The response is the whole pixel word.
            toolbox::StorePixel32(image->GetBaseAddress() + 5 * image->GetRowBytes() + 5 * 4, UInt32(bright));
        } else {
            // Grey from white 0 to black 255.
            std::memset(image->GetBaseAddress(), 255, size_t(image->GetRowBytes() * 16));
            // Indexes run the other way from brightness: a response of 255 is stored as 0, white,
            // and 0 as 255, black.
            image->GetBaseAddress()[5 * image->GetRowBytes() + 5] = char(255 - bright);
        }
    }

    double exposure = 100;
    int frames = 0;

private:
    short bestDepth;
    std::function<long(double, int)> response;
};

class ExposureTest : public HubFixture {
protected:
    void TearDown() override
    {
        hub->SetCurrentGrabber(nullptr);
        HubFixture::TearDown();
    }
    // As the registry's grabbers: the module hears the camera.
    void Choose(SimulatedCamera& camera)
    {
        hub->DependUpon(&camera);
        hub->SetCurrentGrabber(&camera);
    }
    // Runs one whole search and returns its failure code. The current grabber is cleared before
    // returning, because the camera belongs to the calling test and ends there.
    long Run(SimulatedCamera& camera)
    {
        Choose(camera);
        SpyNotes();
        long error = FailureOf([&] { hub->DispatchPlugMessage(kCaptureMsgAutoExposure, nullptr); });
        EXPECT_EQ(SpyNotes(), (Notes { "start", "finish" })) << "one bracket, also on failure";
        EXPECT_EQ(camera.GetCaptureLockCount(), 0);
        hub->SetCurrentGrabber(nullptr);
        return error;
    }
};

TEST_F(ExposureTest, ALinearCameraEndsBetweenTheTargetAndSaturation)
{
    const long saturation = 65534;
    // The target is 0.8 * 65534 = 52427.2. A slope of 15 needs 3496 ms or more, while a slope of
    // 5000 leaves only 11, 12 and 13 ms: 10 gives 50000, too dark, and 14 is clipped to 65535. The
    // slopes thus test a long search as well as a narrow one.
    for (double slope : { 15.0, 40.0, 700.0, 5000.0 }) {
        SimulatedCamera camera(0x90, [=](double e, int) { return long(std::min(slope * e, 65535.0)); });
        EXPECT_EQ(Run(camera), noErr) << slope;
        const double reached = std::min(slope * camera.exposure, 65535.0);
        EXPECT_GE(reached, 0.8 * saturation) << slope;
        EXPECT_LE(reached, saturation) << slope;
        EXPECT_EQ(camera.exposure, std::floor(camera.exposure)) << "whole milliseconds";
    }
}

TEST_F(ExposureTest, AColourCameraIsExposedByItsBrightestComponentWhicheverItIs)
{
    for (int component : { toolbox::kRedComponent, toolbox::kGreenComponent, toolbox::kBlueComponent }) {
        // Only one component is lit. At 0.5 per millisecond the allowed 203 to 254 means 406 to
        // 508 ms, and a search that looked at another component would see nothing but black.
        SimulatedCamera camera(32, [=](double e, int) {
            return long(toolbox::WithComponent(32, 0, component, UInt32(std::min(0.5 * e, 255.0))));
        });
        EXPECT_EQ(Run(camera), noErr) << component;
        const double reached = std::min(0.5 * camera.exposure, 255.0);
        EXPECT_GE(reached, 203) << component;
        EXPECT_LE(reached, 254) << component;
    }
}

TEST_F(ExposureTest, FailuresSayWhyTheExposureCouldNotBeFound)
{
    // The first camera is saturated even at the shortest exposure. The second reaches just 5000 of
    // the 52427 needed at the longest. The third jumps from 30000 straight to 65535 at 1000 ms, so
    // no exposure lands between target and limit, and the search must give up instead of going
    // back and forth for ever.
    const struct {
        const char* what;
        std::function<long(double, int)> response;
        long error;
    } cases[] = {
        { "saturated at 1 ms", [](double, int) { return 65535L; }, gRB + 18 },
        { "dark at 5000 ms", [](double e, int) { return long(e); }, gRB + 19 },
        { "never settles", [](double e, int) { return e < 1000 ? 30000L : 65535L; }, gRB + 20 },
    };
    for (const auto& c : cases) {
        SimulatedCamera camera(0x90, c.response);
        EXPECT_EQ(Run(camera), c.error) << c.what;
        EXPECT_GE(camera.exposure, 1) << c.what;
        // The search keeps to 1 to 5000 ms although the control itself would accept 60000.
        EXPECT_LE(camera.exposure, 5000) << c.what;
    }
    EXPECT_EQ(FailureOf([&] { hub->CalculateAutomaticExposure(); }), gRB + 16) << "no grabber";
}

TEST_F(ExposureTest, TheAutomationTaskFindsTheExposureOrStopsTheSequenceWithTheReason)
{
    const struct {
        const char* what;
        std::function<long(double, int)> response;
        long result;
    } cases[] = {
        { "linear", [](double e, int) { return long(std::min(40.0 * e, 65535.0)); }, 0 },
        { "dark at 5000 ms", [](double e, int) { return long(e); }, gRB + 19 },
    };
    for (const auto& c : cases) {
        SimulatedCamera camera(0x90, c.response);
        Choose(camera);
        quorvex_test::AutomationTestRunner runner;
        runner.SetTarget(document.get());
        runner.AddModuleStep([this](short message, void* data) { return hub->DispatchPlugMessage(message, data); }, 6);
        EXPECT_EQ(runner.Run(), c.result) << c.what;
        if (c.result == 0) {
            // The camera is left at the exposure that was found, so putting it into the response
            // again gives the brightness reached: from 1311 ms on, 40 per millisecond passes the
            // target.
            EXPECT_GE(c.response(camera.exposure, 0), 0.8 * 65534) << c.what;
        }
        hub->SetCurrentGrabber(nullptr);
    }
}

TEST_F(ExposureTest, TheBrightestValueDependsOnTheCamerasDepth)
{
    // The limits follow from the depth: 8 bits give 255 - 1 = 254 and 0.8 * 254 = 203.2, cut to
    // 203; 12 bits give 4095 - 1 = 4094 and 3275.2, cut to 3275. In colour they are those of a
    // single 8-bit component.
    const struct {
        short depth;
        long pixel; // what the camera puts at the brightest place
        long brightest, target, saturation;
    } cases[] = {
        { 8, 255, 255, 203, 254 }, // white (index 0) counts as saturated
        { 8, 100, 100, 203, 254 },
        // Colour: the largest component decides, whichever it is.
        { 32, long(toolbox::Pixel32(200, 0, 0)), 200, 203, 254 },
        { 32, long(toolbox::Pixel32(0, 200, 0)), 200, 203, 254 },
        { 32, long(toolbox::Pixel32(0, 0, 200)), 200, 203, 254 },
        { 32, long(toolbox::Pixel32(30, 60, 90)), 90, 203, 254 },
        { 32, long(toolbox::Pixel32(90, 60, 30)), 90, 203, 254 }, { 0x8C, 4000, 4000, 3275, 4094 }, // 12-bit deep grey
    };
    for (const auto& c : cases) {
        // The response ignores the exposure, since this test measures a single frame and does not
        // search.
        SimulatedCamera camera(c.depth, [&](double, int) { return c.pixel; });
        Choose(camera);
        long brightest, target, saturation;
        hub->CaptureExposureFrame(brightest, target, saturation);
        EXPECT_EQ((std::vector<long> { brightest, target, saturation }),
            (std::vector<long> { c.brightest, c.target, c.saturation }))
            << c.depth;
        hub->SetCurrentGrabber(nullptr);
    }
}

} // namespace
