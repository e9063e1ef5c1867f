/*
 * Runs the camera state classes through an in-memory stream and compares the result byte by byte,
 * then checks the description texts they build from their values. The first test takes states from
 * their strategies, writes them, reads them back and fixes the exact layout. The second feeds
 * hand-made records to fresh states, since the value to be described comes in through the stream.
 * The fixture opens the bundle's resources and sets gRB before each test and closes the file after
 * it.
 */
#include "CDCamModule.h"
#include "MDCamAutoContrastState.h"
#include "MDCamLightLevelState.h"
#include "MDCamLightLevelStateStrategy.h"
#include "MDCamSensitivityState.h"
#include "MDCamSensitivityStateStrategy.h"
#include "shared/cameras/tests/CameraTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr short kResourceBase = 24100;

class DCamStatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources = camera_test::OpenBundleResources(BUNDLE_RESOURCES);
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_NE(resources, 0);
        gRB = kResourceBase;
    }
    void TearDown() override { CloseResFile(resources); }

    ResFileRefNum resources = 0;
};

// Takes the length from the handle, so zero bytes inside the record take part in the comparison.
std::string Bytes(Handle handle)
{
    return std::string(*handle, std::size_t(GetHandleSize(handle)));
}

TEST_F(DCamStatesTest, TheStatesStreamTheirFieldsAfterTheNameAndReadThemBack)
{
    MDCamLightLevelStateStrategy light(CBetterString("Light"), 26);
    std::unique_ptr<MState> level(light.MakeState());
    auto& lightState = dynamic_cast<MDCamLightLevelState&>(*level);
    EXPECT_EQ(lightState.GetControlId(), 26);
    Handle written = camera_test::Written([&](CStream& s) { level->PutTo(s); });
    const std::string zeros(32, '\0');
    // After the six name bytes come two shorts, level 0 and control id 26 (0x1A), then 32 zero
    // bytes: 42 in all. The explicit lengths keep the literals from ending at their first zero.
    EXPECT_EQ(Bytes(written), std::string("Light\0", 6) + std::string("\0\0\0\x1A", 4) + zeros);
    MDCamLightLevelState read;
    EXPECT_EQ(read.GetControlId(), -1);
    camera_test::ReadBack(written, [&](CStream& s) { read.GetFrom(s); });
    EXPECT_EQ(read.GetName(), CBetterString("Light"));
    EXPECT_EQ(read.GetControlId(), 26);
    DisposeHandle(written);

    MDCamSensitivityStateStrategy sensitivity(CBetterString("S"), 27);
    std::unique_ptr<MState> made(sensitivity.MakeState());
    written = camera_test::Written([&](CStream& s) { made->PutTo(s); });
    // The control id 27 (0x1B) comes after four bytes here, not two as in the light level record.
    EXPECT_EQ(Bytes(written), std::string("S\0", 2) + std::string("\0\0\0\0\0\x1B", 6) + zeros);
    DisposeHandle(written);

    // Any non-zero value is on.
    const std::string stored = std::string("A\0", 2) + std::string("\0\x05", 2) + zeros;
    Handle handle = NewHandle(Size(stored.size()));
    std::memcpy(*handle, stored.data(), stored.size());
    MDCamAutoContrastState contrast;
    camera_test::ReadBack(handle, [&](CStream& s) { contrast.GetFrom(s); });
    EXPECT_TRUE(contrast.IsOn());
    // The 5 itself is not kept: 0x0005 goes in and 0x0001 comes out.
    written = camera_test::Written([&](CStream& s) { contrast.PutTo(s); });
    EXPECT_EQ(Bytes(written), std::string("A\0", 2) + std::string("\0\x01", 2) + zeros);
    DisposeHandle(written);
    DisposeHandle(handle);
}

TEST_F(DCamStatesTest, TheDescriptionsNameTheValues)
{
    const struct {
        short level;
        const char* text;
    } levels[] = { { 1, "Light level low light" }, { 2, "Light level high light" }, { 3, "Light level 0" } };
    for (const auto& c : levels) {
        // The level is a big-endian short, so its low byte follows a zero byte; the 34 zeros cover
        // the control id and the 32 bytes at the end.
        const std::string stored = std::string("L\0", 2) + std::string("\0", 1) + char(c.level) + std::string(34, '\0');
        Handle handle = NewHandle(Size(stored.size()));
        std::memcpy(*handle, stored.data(), stored.size());
        MDCamLightLevelState state;
        camera_test::ReadBack(handle, [&](CStream& s) { state.GetFrom(s); });
        EXPECT_EQ(state.GetStateDescription(), CBetterString(c.text)) << c.level;
        DisposeHandle(handle);
    }
    EXPECT_EQ(MDCamAutoContrastState().GetStateDescription(), CBetterString("Auto contrast off"));
    EXPECT_EQ(MDCamSensitivityState().GetStateDescription(), CBetterString("Sensitivity 0"));
    // Without an acquisition manager there is no grabber: nothing is kept or put back.
    MDCamSensitivityState lonely(CBetterString("S"), 27);
    lonely.SaveState(nullptr);
    lonely.RestoreState(true, nullptr);
    EXPECT_EQ(lonely.GetSensitivity(), 0);
}

} // namespace
