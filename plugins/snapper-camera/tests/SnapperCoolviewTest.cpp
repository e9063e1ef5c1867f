// The Coolview-12 on the DIG-16 grabber: its frame sizes, its control-line words for mode and gain, its exposure
// timer, the cooler bit and its 'CV12' record.

#include "CCoolview12.h"
#include "SnapperFixture.h"

#include "support/BroadcastWatcher.h"
#include "support/NumpyScript.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>

namespace {

using snapper_test::SnapperFixture;
using snapper_test::TestGrabber;

// Drives the Coolview-12 model directly and judges it by the arguments the simulated board library
// recorded, with no peer script on the serial line. SetUp starts the module, finds the model by
// its id in the grabber's camera list and selects its input, so the tests begin with the model
// current but not yet initialised. Mode, gain and exposure changes are read back as control-line
// words and timer calls. The settings record is checked in both directions against Python's
// struct.
enum : long { kCoolviewId = 14 };

class SnapperCoolviewTest : public SnapperFixture {
protected:
    void SetUp() override
    {
        StartModule();
        grabber = MakeGrabber();
        const auto& cameras = grabber->GetCameras();
        // Inputs 1 and 2 have no camera, so the camera at index i is input 3 + i.
        for (std::size_t i = 0; i < cameras.size(); ++i)
            if (cameras[i]->GetID() == kCoolviewId)
                grabber->SetInput(short(3 + i));
        // The cast gives null when no input was selected or the model is of another class, and the
        // assertion then stops the test before its body.
        camera = dynamic_cast<CCoolview12*>(grabber->GetCurrentCamera());
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override
    {
        // The grabber goes before the base class takes down the module and resets the simulated
        // boards it works on.
        grabber.reset();
        SnapperFixture::TearDown();
    }
    // One inner list for each call, holding that call's arguments in order.
    static std::vector<std::vector<long>> Lines() { return simcamera::Arguments("DIG16_set_ctrl_io"); }

    std::unique_ptr<TestGrabber> grabber;
    // Owned by the grabber, so it must not be used once the grabber is reset.
    CCoolview12* camera = nullptr;
};

TEST_F(SnapperCoolviewTest, FrameSizesFollowTheSensorAndTheMode)
{
    struct Case {
        long sensor, mode;
        Rect frame;
    };
    // A Rect is given as top, left, bottom, right. From mode 3 to 5, sensor 1 has the frame that
    // sensor 2 has one mode higher: sensor 1 in mode 3 and sensor 2 in mode 4 both give 510 rows
    // of 504 pixels.
    const Case cases[] = { { 2, 1, { 2, 6, 1024, 1016 } }, { 2, 3, { 2, 6, 1024, 1016 } }, { 2, 4, { 2, 6, 512, 510 } },
        { 2, 5, { 2, 6, 246, 250 } }, { 2, 6, { 2, 6, 122, 126 } }, { 1, 3, { 2, 6, 512, 510 } },
        { 1, 4, { 2, 6, 246, 250 } }, { 1, 5, { 2, 6, 122, 126 } }, { 1, 6, { 2, 6, 52, 56 } } };
    for (const Case& c : cases) {
        camera->SetSensorType(c.sensor);
        camera->SetMode(c.mode);
        Rect frame;
        camera->GetFrameRect(&frame);
        EXPECT_EQ((std::vector<short> { frame.left, frame.top, frame.right, frame.bottom }),
            (std::vector<short> { c.frame.left, c.frame.top, c.frame.right, c.frame.bottom }))
            << "sensor " << c.sensor << " mode " << c.mode;
    }
}

TEST_F(SnapperCoolviewTest, ModeOneHasNoExposureControlAndOnlyItsChangesResetTheControls)
{
    // Control 6 is the exposure, which the mode set at the start offers.
    EXPECT_EQ(camera->GetListOfControls(false), std::set<long> { 6 });
    quorvex_test::BroadcastWatcher watcher;
    watcher.DependUpon(grabber.get());
    // Mode 4 has the same controls as the mode before it, so nothing is broadcast; entering mode 1
    // and leaving it each change the set and broadcast 'GRBX' once.
    camera->SetMode(4);
    EXPECT_EQ(watcher.Count('GRBX'), 0);
    camera->SetMode(1);
    EXPECT_EQ(watcher.Count('GRBX'), 1);
    EXPECT_TRUE(camera->GetListOfControls(false).empty());
    camera->SetMode(3);
    EXPECT_EQ(watcher.Count('GRBX'), 2);
    watcher.CancelDependency(grabber.get());
    EXPECT_EQ(Lines().back(), std::vector<long> { 0x1010624 });
}

TEST_F(SnapperCoolviewTest, GainStepsStopAtOneAndEightAndEveryChangeSendsTheModeLinesAfter)
{
    const long kDown = gRB + 11, kUp = gRB + 10;
    // The step is reported as handled although the gain already stands at its lowest value.
    EXPECT_TRUE(camera->DoSetupDialogCommand(kDown));
    EXPECT_EQ(camera->GetGain(), 1);
    // Three steps lead from 1 to 8 and the fourth is held there, which is why the last two gain
    // words in the list are equal.
    for (int i = 0; i < 4; ++i)
        camera->DoSetupDialogCommand(kUp);
    EXPECT_EQ(camera->GetGain(), 8);
    const auto lines = Lines();
    ASSERT_GE(lines.size(), 10u);
    const std::vector<std::vector<long>> expected = { { 0x10124 }, { 0x1010624 }, { 0x10128 }, { 0x1010624 },
        { 0x20124 }, { 0x1010624 }, { 0x20128 }, { 0x1010624 }, { 0x20128 }, { 0x1010624 } };
    // Five commands send a gain word and a mode word each, refused steps included. Only the last
    // ten calls are compared, as selecting the camera may have sent others before.
    EXPECT_EQ(std::vector<std::vector<long>>(lines.end() - 10, lines.end()), expected);
    EXPECT_FALSE(camera->DoSetupDialogCommand(gRB + 12));
}

TEST_F(SnapperCoolviewTest, TheExposureReachesTheBoardTimerOnlyOnceInitialised)
{
    // Before Initialise the exposure is only remembered; Initialise then sends it to the timer in
    // microseconds, 1000 ms as 1000000.
    camera->SetExposure(1000);
    EXPECT_TRUE(simcamera::Arguments("DIG16_set_timer").empty());
    camera->Initialise();
    EXPECT_EQ(simcamera::Arguments("DIG16_set_timer").back(), (std::vector<long> { 2, 1000000, 0 }));
    // The frame time is the exposure plus 250 ms.
    EXPECT_EQ(camera->GetFrameTime(), 1250);
    const auto init = simcamera::Arguments("DIG16_initialize");
    EXPECT_EQ(init.back(), (std::vector<long> { 3, 8 }));
    // The fraction is cut before the conversion, so 40.7 ms gives 40000 and not 40700.
    grabber->SetControlValue(6, 40.7);
    EXPECT_EQ(simcamera::Arguments("DIG16_set_timer").back(), (std::vector<long> { 2, 40000, 0 }));
    camera->AbortGrab();
    EXPECT_EQ(simcamera::Arguments("BASE_set_timer").back(), (std::vector<long> { 1, 0 }));
}

TEST_F(SnapperCoolviewTest, TheCoolerIsColdWhileBitEightOfRegisterFourIsClear)
{
    EXPECT_TRUE(camera->IsCold());
    // FailNext serves here to choose the register's value rather than to raise an error; 0x100 is
    // bit 8 alone.
    simcamera::FailNext("DIG16_read_dig16_reg", 0x100);
    EXPECT_FALSE(camera->IsCold());
    // 0xFEFF sets each of the 16 bits except bit 8, which shows that the others play no part.
    simcamera::FailNext("DIG16_read_dig16_reg", 0xFEFF);
    EXPECT_TRUE(camera->IsCold());
}

// Python's struct reads the record, and a record it packs restores; short or unknown values keep the defaults.
TEST_F(SnapperCoolviewTest, TheCV12RecordIsWhatStructReadsAndBadValuesTakeTheDefaults)
{
    // These three values differ from the defaults 3, 1 and 1, so a field that was not saved would
    // show.
    camera->SetMode(5);
    camera->SetGain(4);
    camera->SetSensorType(2);
    Handle record = camera->SaveSettingsToHandle();
    // A four-byte tag, three four-byte numbers and 12 spare bytes make 28.
    ASSERT_EQ(GetHandleSize(record), 28);
    std::string hex;
    for (long i = 0; i < 28; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", reinterpret_cast<unsigned char*>(*record)[i]);
        hex += two;
    }
    DisposeHandle(record);
    const std::string out = quorvex_test::NumpyOutput("import struct\nprint(struct.unpack('>4sIiI12s', bytes.fromhex('"
            + hex + "')))\nprint(struct.pack('>4sIiI12x', b'CV12', 6, 8, 1).hex())\n",
        {});
    const auto newline = out.find('\n');
    ASSERT_NE(newline, std::string::npos) << out;
    EXPECT_EQ(
        out.substr(0, newline), "(b'CV12', 5, 4, 2, b'\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00')");
    // The second output line holds the 28 packed bytes as 56 hex digits.
    const std::string packed = out.substr(newline + 1, 56);
    Handle restored = NewHandleClear(28);
    for (int i = 0; i < 28; ++i)
        reinterpret_cast<unsigned char*>(*restored)[i]
            = static_cast<unsigned char>(std::stoi(packed.substr(2 * i, 2), nullptr, 16));
    camera->RestoreSettingsFromHandle(restored);
    EXPECT_EQ((std::vector<long> { long(camera->GetMode()), camera->GetGain(), long(camera->GetSensorType()) }),
        (std::vector<long> { 6, 8, 1 }));

    auto* bytes = reinterpret_cast<std::uint8_t*>(*restored);
    // Offsets 7, 11 and 15 are the low bytes of the big-endian mode, gain and sensor. The values
    // 2, 3 and 9 are all refused, and each field falls back to its own default.
    bytes[7] = 2;
    bytes[11] = 3;
    bytes[15] = 9;
    camera->RestoreSettingsFromHandle(restored);
    EXPECT_EQ((std::vector<long> { long(camera->GetMode()), camera->GetGain(), long(camera->GetSensorType()) }),
        (std::vector<long> { 3, 1, 1 }));
    // The fields still hold the refused values, which would bring mode 3, so a mode that stays 4
    // shows that a record with another tag is left unread.
    std::memcpy(bytes, "XL14", 4);
    camera->SetMode(4);
    camera->RestoreSettingsFromHandle(restored);
    EXPECT_EQ(camera->GetMode(), 4u);
    SetHandleSize(restored, 10);
    // The handle is dereferenced again because resizing may move its block. The tag is put back so
    // that only the length of 10 can be the reason for refusal.
    std::memcpy(*restored, "CV12", 4);
    camera->RestoreSettingsFromHandle(restored);
    EXPECT_EQ(camera->GetMode(), 4u);
    DisposeHandle(restored);
    EXPECT_EQ(quorvex_test::FailureOf([&] { camera->RestoreSettingsFromHandle(nullptr); }), -108);
}

} // namespace
