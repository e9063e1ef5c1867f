/*
 * Checks that an intensifier state reads and writes the same bytes, and that saving and restoring
 * with a null argument leaves its gain at 0. The first test builds a stream by hand, reads a state
 * from it and compares what that state writes back. The second takes its state from the strategy's
 * MakeState.
 */
#include "CQImagingModule.h"
#include "MQCamIntensifierState.h"
#include "MQCamIntensifierStateStrategy.h"
#include "shared/cameras/tests/CameraTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// After the name: the gain as a big-endian double and eight reserved words, 40 bytes.
TEST(QCamIntensifierStateTest, TheGainTravelsThroughItsStream)
{
    Handle written = camera_test::Written([](CStream& stream) {
        CBetterString("Bright").PutPsz(stream);
        stream.PutDouble(712.5);
        for (int word = 0; word < 8; ++word)
            stream << SInt32(0);
    });
    // The six letters of the name and one byte more; the gain starts right after them.
    const long nameBytes = 7;
    ASSERT_EQ(GetHandleSize(written), nameBytes + 40);
    // 712.5 is 512 times 1.3916015625: the exponent 9 plus the bias 1023 gives 0x408, and the
    // fraction gives 0x644.
    const UInt8 bigEndian[8] = { 0x40, 0x86, 0x44, 0x00, 0, 0, 0, 0 };
    EXPECT_EQ(std::memcmp(*written + nameBytes, bigEndian, 8), 0);
    MQCamIntensifierState state;
    camera_test::ReadBack(written, [&state](CStream& stream) { state.GetFrom(stream); });
    EXPECT_EQ(state.GetName(), CBetterString("Bright"));
    EXPECT_EQ(state.GetGain(), 712.5);
    Handle again = camera_test::Written([&state](CStream& stream) { state.PutTo(stream); });
    EXPECT_TRUE(camera_test::SameBytes(again, written));
    DisposeHandle(again);
    DisposeHandle(written);
}

// Without the acquisition manager there is no QCam grabber: nothing is saved or restored, and no state is offered.
TEST(QCamIntensifierStateTest, WithoutTheGrabberNothingChanges)
{
    const ResFileRefNum file = camera_test::OpenBundleResources(BUNDLE_RESOURCES);
    ASSERT_NE(file, 0);
    gRB = 15900;
    MQCamIntensifierStateStrategy strategy(CBetterString("Intensifier"));
    std::unique_ptr<MState> made(strategy.MakeState());
    // The object stays owned by made; the cast also checks its concrete type.
    auto* state = dynamic_cast<MQCamIntensifierState*>(made.get());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetName(), CBetterString("Intensifier"));
    state->SaveState(nullptr);
    state->RestoreState(true, nullptr);
    EXPECT_EQ(state->GetGain(), 0.0);
    EXPECT_FALSE(strategy.IsStateValidInContext());
    EXPECT_EQ(state->GetStateDescription(), CBetterString("Intensifier: intensifier gain 0 levels"));
    CloseResFile(file);
}

} // namespace
