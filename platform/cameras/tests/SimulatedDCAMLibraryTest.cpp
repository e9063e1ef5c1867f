/*
 * Loads the simulated DCAM library and uses it through its C entries, as a camera driver would.
 * One test compares its exported names with a fixed list; the fixture's tests check parameter
 * blocks and a software-triggered capture. Blocks go through dcam_extended, where a message number
 * selects the action and a header describes the block. A capture runs in a fixed order:
 * precapture, frame allocation, capture, trigger, transfer count, then locking the data.
 */
#include "cameras/DCAMCamera.h"
#include "cameras/SimulatedSensor.h"
#include "support/ExternalTools.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::set<std::string> kDCamEntries = { "dcam_init", "dcam_uninit", "dcam_getmodelinfo", "dcam_open", "dcam_close",
    "dcam_getstring", "dcam_getcapability", "dcam_settriggermode", "dcam_setdatatype", "dcam_getdatarange",
    "dcam_setexposuretime", "dcam_getexposuretime", "dcam_setbinning", "dcam_getstatus", "dcam_getlasterror",
    "dcam_idle", "dcam_freeframe", "dcam_precapture", "dcam_allocframe", "dcam_getdatasize", "dcam_capture",
    "dcam_extended", "dcam_gettransferinfo", "dcam_lockdata", "dcam_unlockdata" };

class SimulatedDCAMTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        simcamera::Reset();
        library = dlopen(QUORVEX_DCAM_LIBRARY, RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
        // Fills count with the number of cameras found; a later test expects 1. The camera at
        // index 0 is opened next.
        ASSERT_TRUE(Entry<dcam_init_proc>("dcam_init")(nullptr, &count, nullptr));
        ASSERT_TRUE(Entry<dcam_open_proc>("dcam_open")(&camera, 0, nullptr));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the camera handle first, then the library's own state, then the
        // mapping that holds the code of both calls.
        Entry<dcam_close_proc>("dcam_close")(camera);
        Entry<dcam_uninit_proc>("dcam_uninit")(nullptr, nullptr);
        dlclose(library);
        simcamera::Reset();
    }
    // The cast checks nothing, so Proc must be the type that belongs to the name. A name the
    // library lacks gives a null pointer.
    template <typename Proc> Proc Entry(const char* name) { return reinterpret_cast<Proc>(dlsym(library, name)); }
    DCamBool Extended(std::uint32_t message, void* block, std::uint32_t size)
    {
        // The size is passed beside the length inside the block's header, so a test can make the
        // two disagree.
        return Entry<dcam_extended_proc>("dcam_extended")(camera, message, block, size);
    }

    void* library = nullptr;
    std::int32_t count = 0;
    HDCAM camera = nullptr;
};

TEST(SimulatedDCAMLibraryTest, ExportsExactlyTheLibrarysEntries)
{
    std::istringstream lines(quorvex_test::CommandOutput("nm -D --defined-only '" QUORVEX_DCAM_LIBRARY "'"));
    std::set<std::string> names;
    std::string address, type, name;
    while (lines >> address >> type >> name)
        names.insert(name);
    EXPECT_EQ(names, kDCamEntries);
}

TEST_F(SimulatedDCAMTest, FeaturesAndTheSubArrayAnswerInTheirBlocks)
{
    EXPECT_EQ(count, 1);
    DCamFeatureInquiry inquiry = {};
    // The header starts with the block's length in bytes, then the parameter's number.
    inquiry.header = { 56, kDCamParamFeatureInquiry, 0, 0 };
    inquiry.featureId = 22;
    ASSERT_TRUE(Extended(kDCamGetParameter, &inquiry, sizeof inquiry));
    EXPECT_NE(inquiry.header.outFlags, 0u);
    EXPECT_EQ(inquiry.maximum, 255);
    inquiry.featureId = 9;
    // The successful call left flags here. They are cleared so that the zero check below shows
    // what the refused call did.
    inquiry.header.outFlags = 0;
    EXPECT_FALSE(Extended(kDCamGetParameter, &inquiry, sizeof inquiry));
    EXPECT_EQ(inquiry.header.outFlags, 0u);
    // The error code has its top bit set, so it is cast to the signed type the entry returns. No
    // text buffer is passed, as the code alone is wanted.
    EXPECT_EQ(Entry<dcam_getlasterror_proc>("dcam_getlasterror")(camera, nullptr, 0), std::int32_t(0x80000f03));
    // A block whose length is not its own is refused.
    EXPECT_FALSE(Extended(kDCamGetParameter, &inquiry, 44));

    DCamSubArrayInquiry grid = {};
    grid.header = { 44, kDCamParamSubArrayInquiry, 0x7F, 0x7F };
    grid.binning = 2;
    ASSERT_TRUE(Extended(kDCamGetParameter, &grid, sizeof grid));
    EXPECT_EQ(grid.maxWidth, 672);
    EXPECT_EQ(grid.maxHeight, 512);
    DCamSubArray sub = {};
    sub.header = { 32, kDCamParamSubArray, 0xF, 0 };
    sub = { sub.header, 10, 20, 100, 1100 };
    EXPECT_FALSE(Extended(kDCamSetParameter, &sub, sizeof sub)) << "taller than the frame";
    // Changing the height alone and succeeding shows that the 1100 rows caused the refusal, not
    // the position or the width.
    sub.height = 30;
    EXPECT_TRUE(Extended(kDCamSetParameter, &sub, sizeof sub));
}

TEST_F(SimulatedDCAMTest, ATriggeredFrameIsDeliveredIntoTheOneBuffer)
{
    simcamera::SetNoise(false);
    // Left 2, top 3, width 4 and height 5; the size, row length and sample checked below follow
    // from these.
    DCamSubArray sub = { { 32, kDCamParamSubArray, 0xF, 0 }, 2, 3, 4, 5 };
    ASSERT_TRUE(Extended(kDCamSetParameter, &sub, sizeof sub));
    EXPECT_FALSE(Extended(kDCamSoftwareTrigger, nullptr, 0)) << "not armed";
    ASSERT_TRUE(Entry<dcam_precapture_proc>("dcam_precapture")(camera, 1));
    ASSERT_TRUE(Entry<dcam_allocframe_proc>("dcam_allocframe")(camera, 1));
    std::uint32_t size = 0;
    ASSERT_TRUE(Entry<dcam_getdatasize_proc>("dcam_getdatasize")(camera, &size));
    // Height in the upper 16 bits, width in the lower.
    EXPECT_EQ(size, (5u << 16) | 4u);
    ASSERT_TRUE(Entry<dcam_capture_proc>("dcam_capture")(camera));
    std::int32_t newest = 0, frames = 0;
    const auto transfer = Entry<dcam_gettransferinfo_proc>("dcam_gettransferinfo");
    ASSERT_TRUE(transfer(camera, &newest, &frames));
    // Capturing merely arms the camera; no frame counts until the trigger.
    EXPECT_EQ(frames, 0);
    ASSERT_TRUE(Extended(kDCamSoftwareTrigger, nullptr, 0));
    ASSERT_TRUE(transfer(camera, &newest, &frames));
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(newest, 0);
    void* data = nullptr;
    std::int32_t rowBytes = 0;
    ASSERT_TRUE(Entry<dcam_lockdata_proc>("dcam_lockdata")(camera, &data, &rowBytes, newest));
    // Four pixels of two bytes each.
    EXPECT_EQ(rowBytes, 8);
    const auto sample = simcamera::Sample(3, 4, simcamera::kGrey, 0, 100000, false);
    // Index 5 in rows of four is row 1, column 1, which is (3, 4) on the sensor once the offset
    // (2, 3) is added. The sample is scaled from 16384 steps to 4096, so 8000 would arrive as
    // 2000.
    EXPECT_EQ(static_cast<const std::uint16_t*>(data)[5], sample * 4096 / 16384);
    // A scripted hang: the trigger is taken, the frame never comes.
    simcamera::SetHang("dcam_gettransferinfo", true);
    ASSERT_TRUE(Extended(kDCamSoftwareTrigger, nullptr, 0));
    ASSERT_TRUE(transfer(camera, &newest, &frames));
    // Still the count of the first frame. The transfer call itself succeeds, so a caller notices
    // the hang only because the count stops growing.
    EXPECT_EQ(frames, 1);
}

} // namespace
