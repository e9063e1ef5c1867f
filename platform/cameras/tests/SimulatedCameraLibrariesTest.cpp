/*
 * Checks simulated camera libraries from the outside, as shared objects built for loading by name.
 * One test compares the symbols nm finds in seven libraries with fixed lists of names; the others
 * drive the C14 library through entries looked up with dlsym. The simcamera calls set noise,
 * faults and overruns, and simcamera::Sample supplies the values a frame has to hold. The fixture
 * resets that shared state and initialises the library before a test, then closes, unloads and
 * resets again, so tests do not depend on their order.
 */
#include "cameras/C14Camera.h"
#include "cameras/SimulatedSensor.h"
#include "support/ExternalTools.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Serves two libraries, C14 and DC500, which have to export the same names. The lists are compared
// as whole sets, so an entry added to or dropped from a library needs the same change here.
const std::set<std::string> kC14Entries = { "meAcquisition", "meIsFastAcquisitionReady", "meInit", "meClose",
    "meGetInfo", "meGetBlackRef", "meStartFastAcquisition", "meAbortAcquisition", "meEnableEqualizer" };

const std::set<std::string> kDFCEntries = { "DFCGetBounds", "DFCAcquireAsync", "DFCClose", "DFCOpen", "DFCGetInfo",
    "DFCGetAPIVersion", "DFCValidateROI", "DFCGetFullBounds", "DFCGetScanSize", "DFCGetExposureTimeMilliseconds",
    "DFCGetExposureTimeValue", "DFCAcquireAbort", "DFCAcquireDone", "DFCGetColorInfo", "DFCIsInList",
    "DFCGetMaxFromList", "DFCSetWhiteBalance" };

const std::set<std::string> kQCamEntries = { "QCam_LoadDriver", "QCam_ReleaseDriver", "QCam_LibVersion",
    "QCam_ListCameras", "QCam_OpenCamera", "QCam_CloseCamera", "QCam_ReadDefaultSettings", "QCam_GetInfo",
    "QCam_GetParam", "QCam_SetParam", "QCam_GetParamMin", "QCam_GetParamMax", "QCam_GetParamS32", "QCam_GetParamS32Min",
    "QCam_GetParamS32Max", "QCam_IsParamSupported", "QCam_IsParamS32Supported", "QCam_IsSparseTable",
    "QCam_GetParamSparseTable", "QCam_PreflightSettings", "QCam_SendSettingsToCam", "QCam_SetStreaming",
    "QCam_QueueFrame", "QCam_Trigger", "QCam_Abort", "QCam_BayerToRgb" };

const std::set<std::string> kPVCamEntries = { "pl_pvcam_init", "pl_pvcam_uninit", "pl_pvcam_get_ver", "pl_ddi_get_ver",
    "pl_cam_get_total", "pl_cam_get_name", "pl_cam_open", "pl_cam_close", "pl_cam_check", "pl_cam_get_diags",
    "pl_error_code", "pl_error_message", "pl_get_param", "pl_set_param", "pl_get_enum_param", "pl_exp_init_seq",
    "pl_exp_uninit_seq", "pl_exp_setup_seq", "pl_exp_start_seq", "pl_exp_check_status", "pl_exp_abort",
    "pl_ccd_get_ser_size", "pl_ccd_get_par_size", "pl_ccd_get_frame_capable", "pl_ccd_get_mpp_capable",
    "pl_ccd_set_pmode", "pl_ccd_set_clear_mode", "pl_ccd_set_clear_cycles", "pl_ccd_get_tmp", "pl_ccd_get_tmp_range",
    "pl_ccd_get_tmp_setpoint", "pl_ccd_set_tmp_setpoint", "pl_ccd_get_chip_name", "pl_ccd_get_serial_num",
    "pl_ccd_get_summing_well", "pl_ccd_get_fwell_capacity", "pl_ccd_get_cooling_mode", "pl_ccd_get_prescan",
    "pl_ccd_get_postscan", "pl_ccd_get_premask", "pl_ccd_get_postmask", "pl_ccd_get_pix_ser_size",
    "pl_ccd_get_pix_ser_dist", "pl_ccd_get_pix_par_size", "pl_ccd_get_pix_par_dist", "pl_dd_get_ver",
    "pl_shtr_set_open_mode", "pl_spdtab_get_entries", "pl_spdtab_set_num", "pl_spdtab_get_bits", "pl_spdtab_get_time",
    "pl_spdtab_set_gain", "pl_spdtab_get_max_gain" };

const std::set<std::string> kAxioCamEntries = { "McamInit", "McamClose", "McamInfo", "McamGetNumberOfResolutions",
    "McamGetResolutionValues", "McamSetResolution", "McamGetCurrentResolution", "McamHasBitsPerPixel",
    "McamSetBitsPerPixel", "McamGetCurrentBitsPerPixel", "McamHasBinning", "McamSetBinning", "McamGetCurrentBinning",
    "McamSetExposure", "McamGetCurrentExposure", "McamGetExposureRange", "McamEnableSharpener",
    "McamIsSharpenerEnabled", "McamCalculateBlackRef", "McamSetBlackRef", "McamHasFrame", "McamGetCurrentFrameSize",
    "McamSetFrameSize", "McamAcquisition", "McamHasFastAcquisition", "McamStartFastAcquisition",
    "McamIsFastAcquisitionReady", "McamAbortFastAcquisition" };

const std::set<std::string> kSpotCamEntries = { "SpotInit", "SpotExit", "SpotSetValue", "SpotGetValue",
    "SpotGetVersionInfo2", "SpotGetCameraAttributes", "SpotSetCallback", "SpotSetAbortFlag", "SpotClearStatus",
    "SpotComputeWhiteBalance", "SpotGetImage", "SpotGetLiveImages" };

// The names nm lists as defined in the library's dynamic symbol table.
std::set<std::string> DefinedNames(const std::string& library)
{
    // Asking for defined symbols alone matters to the parsing below: nm prints no address for an
    // undefined symbol, which would shift the three columns. The quotes keep a path with spaces in
    // one piece.
    std::istringstream lines(quorvex_test::CommandOutput("nm -D --defined-only '" + library + "'"));
    std::set<std::string> names;
    std::string address, type, name;
    // Reads three words at a time, so a line such as "0000000000001139 T meInit" yields meInit. If
    // nm prints nothing the set stays empty and the caller's comparison fails.
    while (lines >> address >> type >> name)
        names.insert(name);
    return names;
}

TEST(SimulatedCameraLibrariesTest, ExportExactlyTheVendorEntries)
{
    // Equality works both ways: a missing entry fails, and so does a helper function that was left
    // visible in the library.
    EXPECT_EQ(DefinedNames(QUORVEX_C14_LIBRARY), kC14Entries);
    EXPECT_EQ(DefinedNames(QUORVEX_DC500_LIBRARY), kC14Entries);
    EXPECT_EQ(DefinedNames(QUORVEX_DFC_LIBRARY), kDFCEntries);
    // A set silently drops duplicates, so this count catches a name typed twice in the list
    // itself.
    EXPECT_EQ(kDFCEntries.size(), 17u);
    EXPECT_EQ(DefinedNames(QUORVEX_QCAM_LIBRARY), kQCamEntries);
    EXPECT_EQ(DefinedNames(QUORVEX_PVCAM_LIBRARY), kPVCamEntries);
    EXPECT_EQ(DefinedNames(QUORVEX_AXIOCAM_LIBRARY), kAxioCamEntries);
    EXPECT_EQ(DefinedNames(QUORVEX_SPOTCAM_LIBRARY), kSpotCamEntries);
}

class SimulatedC14Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears settings and call counts before the library is used, since they outlive a single
        // test.
        simcamera::Reset();
        // RTLD_NOW binds the library's functions at once, so an unresolved one fails here with a
        // dlerror text and not in the middle of a test.
        library = dlopen(QUORVEX_C14_LIBRARY, RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
        init = reinterpret_cast<meInitProc>(dlsym(library, "meInit"));
        acquire = reinterpret_cast<meAcquisitionProc>(dlsym(library, "meAcquisition"));
        close = reinterpret_cast<meCloseProc>(dlsym(library, "meClose"));
        ASSERT_EQ(init(), 0);
    }
    void TearDown() override
    {
        // The pointers lead into the loaded library, so meClose has to run before dlclose unmaps
        // it.
        close();
        dlclose(library);
        simcamera::Reset();
    }

    // One frame of the mode and scan area at that exposure, with the sample after it.
    std::vector<std::uint16_t> Acquire(meScanMode mode, meRect sar, std::uint32_t exposure, std::size_t samples)
    {
        // The extra last sample is a guard. It keeps 0xDEAD unless the library writes past the
        // frame, which callers check at index samples; the caller must therefore pass the exact
        // size of the frame.
        std::vector<std::uint16_t> buffer(samples + 1, 0xDEAD);
        meImageParams params = {};
        params.scanMode = mode;
        params.SAR = sar;
        params.exposure = exposure;
        params.image = buffer.data();
        // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that
        // returns a value. After a failure the caller still gets the buffer, filled with 0xDEAD
        // where nothing was written.
        EXPECT_EQ(acquire(&params), 0);
        return buffer;
    }

    void* library = nullptr;
    meInitProc init = nullptr;
    meAcquisitionProc acquire = nullptr;
    meCloseProc close = nullptr;
};

TEST_F(SimulatedC14Test, FramesFollowModeAreaAndExposure)
{
    simcamera::SetNoise(false);
    // Mode 9: 260 x 206 colour; the sensor area {100, 200, 300, 500} is {20, 40, 60, 100} of the frame.
    const meRect area = C14FrameArea({ 100, 200, 300, 500 }, 9);
    // The sensor's 1030 rows and 1300 columns become 206 and 260, a factor of 5 both ways, so top
    // 100 becomes 20 and right 500 becomes 100.
    EXPECT_EQ(area.top, 20);
    EXPECT_EQ(area.left, 40);
    EXPECT_EQ(area.bottom, 60);
    EXPECT_EQ(area.right, 100);
    // Right and bottom are exclusive: 100 - 40 = 60 columns, 60 - 20 = 40 rows and three colours
    // make 7200 samples.
    const std::size_t samples = 60 * 40 * 3;
    std::vector<std::uint16_t> frame = Acquire(9, { 100, 200, 300, 500 }, 649, samples);
    EXPECT_EQ(frame[samples], 0xDEAD);
    // The exposure value counts steps of 154 microseconds here, so 649 stands for 99,946.
    const std::uint64_t microseconds = 649 * 154;
    // Blue, green, red of the first pixel and of the last.
    EXPECT_EQ(frame[0], simcamera::Sample(40, 20, simcamera::kBlue, 1, microseconds, false));
    EXPECT_EQ(frame[2], simcamera::Sample(40, 20, simcamera::kRed, 1, microseconds, false));
    // The last pixel takes samples 7197 to 7199, so samples - 2 is its green. It lies at column 99
    // and row 59, one inside the exclusive edges.
    EXPECT_EQ(frame[samples - 2], simcamera::Sample(99, 59, simcamera::kGreen, 1, microseconds, false));
    // Twice the exposure, twice the signal (up to the truncation of each).
    std::vector<std::uint16_t> longer = Acquire(9, { 100, 200, 300, 500 }, 2 * 649, samples);
    // Truncation can cost one count: a signal of 10.6 is stored as 10 and its double, 21.2, as 21,
    // not 20.
    EXPECT_NEAR(longer[0], 2 * frame[0], 1);
    // A grey mode delivers one sample per pixel.
    std::vector<std::uint16_t> grey = Acquire(10, { 0, 0, 1030, 1300 }, 649, 260 * 206);
    EXPECT_EQ(grey[0], simcamera::Sample(0, 0, simcamera::kGrey, 3, microseconds, false));
    EXPECT_EQ(grey[260 * 206], 0xDEAD);
}

// Noiseless fast frames are all alike and the grabber only reads the buffer, so the library copies a frame into it
// once per fast acquisition; a new acquisition's buffer gets the frame again.
TEST_F(SimulatedC14Test, EveryFastAcquisitionsBufferGetsTheFrame)
{
    simcamera::SetNoise(false);
    auto start = reinterpret_cast<meStartFastAcquisitionProc>(dlsym(library, "meStartFastAcquisition"));
    auto ready = reinterpret_cast<meIsFastAcquisitionReadyProc>(dlsym(library, "meIsFastAcquisitionReady"));
    auto abort = reinterpret_cast<meAbortAcquisitionProc>(dlsym(library, "meAbortAcquisition"));
    const meRect whole = { 0, 0, 1030, 1300 };
    const std::size_t samples = 260 * 206;
    // The reference frame comes from an ordinary acquisition with the same settings. That works
    // only with noise off, when two exposures give equal samples.
    const std::vector<std::uint16_t> expected = Acquire(10, whole, 649, samples);
    for (int run = 0; run < 2; ++run) {
        // A fresh buffer for each run, filled with 0xDEAD. A library that remembered across
        // acquisitions that it had already copied the frame would leave the second one unfilled
        // and fail the comparison.
        std::vector<std::uint16_t> buffer(samples + 1, 0xDEAD);
        meImageParams params = {};
        params.scanMode = 10;
        params.SAR = whole;
        params.exposure = 649;
        params.image = buffer.data();
        ASSERT_EQ(start(&params), 0);
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_EQ(ready(1), 1);
            // Compares the guard sample too, as both vectors end in 0xDEAD. The second pass checks
            // that the frame is still intact after another ready answer.
            EXPECT_EQ(buffer, expected) << "run " << run << ", frame " << frame;
        }
        // Ends the acquisition while the buffer still exists; params.image points into it and it
        // is freed at the end of this pass.
        abort();
    }
}

TEST_F(SimulatedC14Test, ScriptedFaults)
{
    // The scripted code has to come back in place of a frame, as the parameters below are all zero
    // and hold no image buffer.
    simcamera::FailNext("meAcquisition", 12);
    meImageParams params = {};
    EXPECT_EQ(acquire(&params), 12);
    // A call that fails by script is counted like any other.
    EXPECT_EQ(simcamera::CallCount("meAcquisition"), 1);
    simcamera::SetOverrun(true);
    // Acquire expects 0 from this call, which also shows that FailNext spent itself on the one
    // before.
    std::vector<std::uint16_t> frame = Acquire(10, { 0, 0, 1030, 1300 }, 649, 260 * 206);
    // The reverse of the other guard checks: with the overrun on, the sample behind the frame must
    // have changed.
    EXPECT_NE(frame[260 * 206], 0xDEAD);
}

} // namespace
