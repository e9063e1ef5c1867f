// The Snapper-24 and Snapper-8 grabbers over the simulated boards: the grabbers the module hands out, levels,
// sync and capture words, colour and grey grabs, the Y/C corrections against numpy, the analogue camera models
// with the Coolview's long exposure on the virtual clock, the board's tables, and the 'SN24' and 'MCVW' records.

#include "CDageDC330Camera.h"
#include "CJVCKY55Camera.h"
#include "CMonoCoolviewCamera.h"
#include "CSnapper24FrameGrabber.h"
#include "CSnapper8FrameGrabber.h"
#include "SnapperFixture.h"

#include "SnapperLibrary.h"
#include "shared/cameras/tests/CameraTestSupport.h"

#include "foundation/CThread.h"
#include "foundation/ScopeGuard.h"

#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "support/NumpyScript.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

using snapper_test::FailureOf;
using snapper_test::SnapperFixture;

enum : long { kCoolviewInput = 6, kJVCInput = 7, kDageInput = 8 };

// Opens two protected fields to the tests, so that an abort or an odd trigger allowance can be set
// without a user or a matching trigger.
class TestSnapper24 : public CSnapper24FrameGrabber {
public:
    void SetAborting(bool on) { aborting = on; }
    void SetTriggerAllowance(long ticks) { triggerAllowance = ticks; }
};

// Another cooperative thread, counting the turns it is given.
class TurnCounter : public CThread {
public:
    TurnCounter()
        : CThread(0, 0)
    {
    }
    // The count rises only when the running thread gives up its turn, so a wait that merely polls
    // leaves it as it was.
    void Do() override { ++turns; }
    long turns = 0;
};

// Sets the type alone and leaves the model's other fields at their defaults; a test that needs
// more, such as a busy time, changes the returned copy.
simcamera::SnapperBoardModel Board(std::uint8_t type)
{
    simcamera::SnapperBoardModel board;
    board.type = type;
    return board;
}

// The arguments of the latest recorded call. An entry that was not called gives an empty list, so
// a comparison fails instead of reading past the end.
std::vector<long> Last(const char* entry)
{
    const auto calls = simcamera::Arguments(entry);
    return calls.empty() ? std::vector<long> {} : calls.back();
}

// Two lower-case digits a byte, so 0x4D becomes "4d", the form Python's bytes.fromhex reads. The
// buffer of three holds the two digits and the closing zero.
std::string Hex(Handle handle)
{
    std::string hex;
    for (long i = 0; i < GetHandleSize(handle); ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", reinterpret_cast<unsigned char*>(*handle)[i]);
        hex += two;
    }
    return hex;
}

// The reverse of Hex: "534e" becomes the two bytes 0x53 and 0x4E. The caller owns the new handle
// and has to dispose of it.
Handle FromHex(const std::string& hex)
{
    Handle handle = NewHandleClear(long(hex.size() / 2));
    for (std::size_t i = 0; i < hex.size() / 2; ++i)
        reinterpret_cast<unsigned char*>(*handle)[i]
            = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return handle;
}

// Holds one Snapper-24 grabber over a started module. StartGrabber makes it, Grab takes a frame
// with it, and tests that need other boards start the module themselves and use GrabWith.
class SnapperAnalogueTest : public SnapperFixture {
protected:
    void StartGrabber(std::uint8_t type = kSnapper24Board)
    {
        // The module and its boards come first, because the grabber's constructor fails with 61
        // when it finds no board of its type.
        StartModule({ Board(type) });
        grabber = std::make_unique<TestSnapper24>();
    }
    void TearDown() override
    {
        // The grabber must go while the module and the simulated boards are still up, so it is
        // released before the base class takes them down.
        grabber.reset();
        SnapperFixture::TearDown();
    }
    std::unique_ptr<CGWorld> Grab(short depth) { return GrabWith(*grabber, depth); }
    static std::unique_ptr<CGWorld> GrabWith(CSnapper24FrameGrabber& with, short depth)
    {
        // A Rect lists top, left, bottom, right, so this is 48 rows of 64 pixels.
        Rect bounds = { 0, 0, 48, 64 };
        auto image = std::make_unique<CGWorld>(&bounds, depth, nullptr, 0);
        with.StartCapture();
        // Made after StartCapture has succeeded, and run even when CaptureFrame throws. The test
        // of a board error relies on this to find the grabber no longer capturing.
        ScopeGuard finish([&with] { with.FinishCapture(); });
        Rect source = bounds, destination = bounds;
        with.CaptureFrame(image.get(), &source, &destination);
        return image;
    }

    // Null until StartGrabber or the test itself makes one; Grab dereferences it without a check.
    std::unique_ptr<TestSnapper24> grabber;
};

TEST_F(SnapperAnalogueTest, TheModuleHandsOutTheSnapper24ForIndexTwoAndTheSnapper8ForThree)
{
    StartModule({ Board(kSnapper24Board), Board(152) });
    // The structure carries the index in and the grabber out. Its pointer starts as null, so an
    // index nobody answers can be told from one that was served.
    TGetGrabberInfo info = { 2, nullptr };
    module->DispatchPlugMessage(kCaptureMsgGetGrabber, &info);
    // The caller owns the grabber it is handed, so a unique_ptr takes it over at once.
    std::unique_ptr<CFrameGrabber> colour(info.grabber);
    ASSERT_NE(dynamic_cast<CSnapper24FrameGrabber*>(colour.get()), nullptr);
    // CSnapper8FrameGrabber derives from CSnapper24FrameGrabber, so the cast above would succeed
    // for either; this one tells them apart.
    EXPECT_EQ(dynamic_cast<CSnapper8FrameGrabber*>(colour.get()), nullptr);
    EXPECT_EQ(colour->GetBestDepth(), 32);
    info = { 3, nullptr };
    module->DispatchPlugMessage(kCaptureMsgGetGrabber, &info);
    std::unique_ptr<CFrameGrabber> grey(info.grabber);
    ASSERT_NE(dynamic_cast<CSnapper8FrameGrabber*>(grey.get()), nullptr) << "a type 152 board after 184 was not found";
    EXPECT_EQ(grey->GetInput(), 2);
    EXPECT_EQ(grey->GetBestDepth(), 136);
    unsigned long enabled = 0;
    grey->GetInputList(nullptr, &enabled);
    // 0x1CD has bits 0, 2, 3, 6, 7 and 8 set, so exactly those entries of the input list are
    // disabled and the others stay enabled.
    EXPECT_EQ(enabled, ~0ul ^ 0x1CDul);
    EXPECT_EQ(grey->GetListOfControls(false), (std::set<long> { 10, 11, 12 }));
    EXPECT_EQ(colour->GetListOfControls(false), (std::set<long> { 11, 12, 13, 23 }));
    info = { 4, nullptr };
    module->DispatchPlugMessage(kCaptureMsgGetGrabber, &info);
    EXPECT_EQ(info.grabber, nullptr);
}

TEST_F(SnapperAnalogueTest, WithoutItsBoardAGrabberFailsSixtyOne)
{
    // A board is present, but of a type neither analogue grabber accepts, so the failure comes
    // from the type and not from an empty list.
    StartModule({ Board(kDIG16Board) });
    EXPECT_EQ(FailureOf([] { CSnapper24FrameGrabber grabber; }), 61);
    EXPECT_EQ(FailureOf([] { CSnapper8FrameGrabber grabber; }), 61);
}

TEST_F(SnapperAnalogueTest, LevelsGoToTheBoardInStepsAndComeBackAsItTookThem)
{
    StartGrabber();
    grabber->SetControlValue(11, 0.5);
    // The bytes are steps times four: 43, 25 and 21 steps are sent as 172, 100 and 84.
    EXPECT_EQ(Last("SNP24_set_levels"), (std::vector<long> { 4, 43 * 4, 25 * 4, 21 * 4 }));
    // The value read back is that of the whole step the board took, so 0.5 returns as 0.4975.
    EXPECT_NEAR(grabber->GetControlValue(11), 0.4975, 1e-12);
    grabber->SetControlValue(12, 1.0);
    EXPECT_EQ(grabber->GetLevel(1), 38);
    // 70 steps are 280 units, of which a byte keeps 24, and 24 / 4 is the 6 that comes back.
    grabber->SetLevels(70, 1, 2);
    EXPECT_EQ(grabber->GetLevel(0), 6) << "the board keeps six bits of a step";
    // This panel command puts back the default levels 20, 43 and 21, whatever was set before.
    EXPECT_TRUE(grabber->DoSetupDialogCommand(gRB + 12));
    EXPECT_EQ((std::vector<short> { grabber->GetLevel(0), grabber->GetLevel(1), grabber->GetLevel(2) }),
        (std::vector<short> { 20, 43, 21 }));
}

TEST_F(SnapperAnalogueTest, SyncAndCaptureWordsFollowTheirTables)
{
    StartGrabber();
    const std::pair<short, long> syncs[]
        = { { 1, 12 }, { 2, 0x8000014 }, { 3, 0x10000014 }, { 4, 0x20000014 }, { 5, 0x110004 } };
    for (const auto& [sync, word] : syncs) {
        grabber->SetSync(sync);
        EXPECT_EQ(Last("SNP24_set_sync"), std::vector<long> { word }) << sync;
    }
    // An unknown sync must not reach the board, which shows as an unchanged number of recorded
    // calls.
    const auto before = simcamera::Arguments("SNP24_set_sync").size();
    grabber->SetSync(6);
    EXPECT_EQ(simcamera::Arguments("SNP24_set_sync").size(), before);
    grabber->SetSync(1);

    grabber->SetFlags(kSubSampleBy2 | kSubSampleBy4);
    struct Case {
        long trigger;
        TVideoSize subSample;
        long word;
    };
    // The last hex digit follows the sub-sampling: 2, 4 and 8 for 1, 2 and 4. A trigger changes
    // the upper digits, as in 0x1642 without one and 0x1542 with one.
    const Case cases[] = { { 0, 1, 0x1642 }, { 1, 1, 0x1542 }, { 0, 2, 0x2A84 }, { 2, 2, 0x1984 }, { 0, 4, 0x2A88 },
        { 1, 4, 0x1988 } };
    for (const Case& c : cases) {
        grabber->SetTrigger(c.trigger);
        grabber->SetSubSample(c.subSample);
        grabber->StartSnapping();
        EXPECT_EQ(Last("SNP24_set_capture"), std::vector<long> { c.word }) << c.trigger << " " << c.subSample;
        // Starting to snap sets up the board but takes no frame yet, so no grab mode has been
        // chosen.
        EXPECT_EQ(grabber->GetGrabMode(), kGrabNone);
        grabber->StopSnapping();
    }
}

TEST_F(SnapperAnalogueTest, TriggerAllowancesAndTheTriggerWords)
{
    StartGrabber();
    EXPECT_EQ(grabber->GetTriggerAllowance(), 30);
    const auto before = simcamera::Arguments("SNP24_set_trigger").size();
    // The control counts from one and the trigger from zero, so the value 2 selects trigger 1.
    // That is why SetTrigger(2) below sends a different word and trigger 0 reads back as 1.0.
    grabber->SetControlValue(23, 2);
    EXPECT_EQ(Last("SNP24_set_trigger"), std::vector<long> { 0x2000 });
    // Allowances are in ticks of a sixtieth of a second: 1800 ticks are 30 seconds for an outside
    // trigger to arrive.
    EXPECT_EQ(grabber->GetTriggerAllowance(), 1800);
    grabber->SetTrigger(2);
    EXPECT_EQ(Last("SNP24_set_trigger"), std::vector<long> { 0x4000 });
    grabber->SetTrigger(0);
    EXPECT_EQ(grabber->GetTriggerAllowance(), 0);
    EXPECT_EQ(simcamera::Arguments("SNP24_set_trigger").size(), before + 2) << "no board call for no trigger";
    EXPECT_EQ(grabber->GetControlValue(23), 1.0);
}

// The data-ready wait lets other threads run only when the trigger allowance and the field's 30 ticks make 61
// ticks or more; a shorter wait polls the board alone.
TEST_F(SnapperAnalogueTest, TheDataReadyWaitYieldsOnlyFromSixtyOneTicks)
{
    simcamera::SnapperBoardModel board = Board(kSnapper24Board);
    // Keeps the board busy long enough for the other thread to get a turn, if the wait gives it
    // one.
    board.busyMilliseconds = 100;
    StartModule({ board });
    grabber = std::make_unique<TestSnapper24>();
    TurnCounter other;
    other.Start();
    // The pair 30 and 31 sits on either side of the limit: 30 + 30 is 60 ticks and does not yield,
    // 31 + 30 is 61 and does.
    const std::pair<long, bool> cases[] = { { 0, false }, { 30, false }, { 31, true }, { 1800, true } };
    for (const auto& [allowance, yields] : cases) {
        grabber->SetTriggerAllowance(allowance);
        // The capture is started directly on the board, since WaitDataReady waits for a frame and
        // does not start one.
        ASSERT_EQ(SNP24_capture(grabber->GetSnapper(), 2), 0u);
        const long before = other.turns;
        EXPECT_EQ(FailureOf([&] { grabber->WaitDataReady(); }), 0) << allowance;
        EXPECT_EQ(other.turns > before, yields) << "allowance " << allowance;
    }
}

// The sensor's pattern at eight bits, as the simulated board digitises it.
UInt32 VideoPixel(long u, long v)
{
    // Shifting by six divides by 64, so a sample of 6400 gives the level 100.
    auto level = [&](int c) { return simcamera::Sample(u, v, c, 1, 100000, false) >> 6; };
    return toolbox::PixelOf(32, level(simcamera::kRed), level(simcamera::kGreen), level(simcamera::kBlue));
}

TEST_F(SnapperAnalogueTest, ColourFramesComeThroughTheBufferAndGreyOnesOnTheSnapper8)
{
    StartGrabber();
    auto colour = Grab(32);
    EXPECT_EQ(grabber->GetGrabMode(), kGrabBuffered);
    // The input and image formats of a colour grab; the Snapper-8 test expects 4 and 2 in their
    // place.
    EXPECT_EQ(Last("SNP24_set_format"), (std::vector<long> { 258, 15 }));
    EXPECT_EQ(Last("SNP24_set_ROI"), (std::vector<long> { 1, 0, 0, 64, 48 }));
    {
        CGWLocker lock(*colour, false);
        const auto* base = reinterpret_cast<const std::uint8_t*>(colour->GetBaseAddress());
        // The top two bits of a pixel map's row bytes are flags in QuickDraw, so they are masked
        // off before the value is used as a distance.
        const long rowBytes = colour->GetRowBytes() & 0x3FFF;
        for (long v : { 0L, 17L, 47L })
            for (long u : { 0L, 5L, 63L })
                EXPECT_EQ(reinterpret_cast<const UInt32*>(base + v * rowBytes)[u], VideoPixel(u, v)) << u << "," << v;
    }
    // The last two numbers are the ends of the table: 0 and 255 rise, while 255 and 0 in the
    // inverse check below fall.
    EXPECT_EQ(Last("SNP24_set_LUTs"), (std::vector<long> { 1, 120, 0, 255 })) << "the normal ramp";
    grabber->SetInverseLUT();
    EXPECT_EQ(Last("SNP24_set_LUTs"), (std::vector<long> { 4, 120, 255, 0 })) << "the inverse ramp";
    EXPECT_TRUE(grabber->IsCaptureRunning()) << "an asynchronous grabber without a camera starts the next frame";
}

// A frame that fills the image is post-processed on its way from the board's buffer into the image, without the
// display's copy, and comes out as the plain frame post-processed in place; one that fills a part of the image
// goes through the display and the whole image is post-processed. The width of 61 leaves a part of eight pixels
// and padding at the end of each row.
TEST_F(SnapperAnalogueTest, ColourModesPostProcessTheFrameOnItsWayIntoTheImage)
{
    StartGrabber();
    Rect bounds = { 0, 0, 48, 61 }, part = { 0, 0, 20, 30 };
    auto grab = [&](long mode, Rect area) {
        // Control 24 counts from one, so mode 0 is set as 1. Mode 1 is the plain frame that the
        // expected images start from.
        grabber->SetControlValue(24, double(mode + 1));
        auto image = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
        {
            CGWLocker lock(*image, false);
            // Both images start from the same known filling. When only a part is grabbed, the
            // pixels around it are post-processed too, and the comparison covers them.
            std::memset(image->GetBaseAddress(), 0x5A, std::size_t(image->GetRowBytes() & 0x3FFF) * 48);
        }
        grabber->StartCapture();
        ScopeGuard finish([&] { grabber->FinishCapture(); });
        grabber->CaptureFrame(image.get(), &area, &area);
        return image;
    };
    const struct {
        long mode;
        void (*process)(CGWorld&);
    } modes[] = { { 0, &CSnapper24FrameGrabber::PostProcessYBarC }, { 2, &CSnapper24FrameGrabber::PostProcessYBarCBar },
        { 3, &CSnapper24FrameGrabber::PostProcessYCBar } };
    for (const auto& mode : modes)
        for (const Rect& area : { bounds, part }) {
            // The reference takes the long way: a plain grab first, then the mode's own routine
            // over the finished image.
            auto expected = grab(1, area);
            mode.process(*expected);
            // Read after the reference grab, so that the difference counts the display calls of
            // the second grab alone.
            const long shown = simcamera::CallCount("TMG_display_image");
            auto image = grab(mode.mode, area);
            const bool whole = area.right == bounds.right;
            EXPECT_EQ(simcamera::CallCount("TMG_display_image") - shown, whole ? 0 : 1) << mode.mode;
            EXPECT_EQ(camera_test::Words(*image), camera_test::Words(*expected)) << mode.mode << " whole " << whole;
        }
}

TEST_F(SnapperAnalogueTest, TheSnapper8GrabsGreyWhateverTheImage)
{
    StartModule({ Board(kSnapper8Board) });
    CSnapper8FrameGrabber grey;
    GrabWith(grey, 32);
    // The image is 32 bits deep, yet the board is asked for the same grey format as for the 8-bit
    // image below.
    EXPECT_EQ(Last("SNP24_set_format"), (std::vector<long> { 4, 2 }));
    GrabWith(grey, 8);
    EXPECT_EQ(Last("SNP24_set_format"), (std::vector<long> { 4, 2 }));
}

TEST_F(SnapperAnalogueTest, ABoardErrorDuringAGrabFailsWithItsNumberAndTheNextGrabWorks)
{
    StartGrabber();
    // The board returns a packed status, while the failure carries the bare error number. The two
    // differ, so the expected value is the number alone.
    simcamera::FailNext("SNP24_capture", long(ASLError(kASLErrBusy)));
    EXPECT_EQ(FailureOf([&] { Grab(32); }), short(kASLErrBusy));
    EXPECT_FALSE(grabber->IsCapturing());
    EXPECT_FALSE(grabber->IsCaptureRunning());
    // From here the board does not report a finished frame, so the grab can end only by its
    // time-out.
    simcamera::SetHang("SNP24_is_capture_complete", true);
    {
        toolbox::UseVirtualClock(true);
        ScopeGuard realClock([] { toolbox::UseVirtualClock(false); });
        EXPECT_EQ(FailureOf([&] { Grab(32); }), 65) << "no frame within the allowance while the ticks stand still";
    }
    // After the time-out the grabber's last capture call has mode 4, where the data-ready test
    // starts a frame with mode 2.
    EXPECT_EQ(Last("SNP24_capture"), std::vector<long> { 4 });
    // The hang must be lifted first; the grab that follows shows that a time-out leaves the
    // grabber fit for use.
    simcamera::SetHang("SNP24_is_capture_complete", false);
    EXPECT_EQ(FailureOf([&] { Grab(32); }), 0);
}

// numpy computes the corrections in float64 from float32 components, truncates toward zero and clips.
TEST_F(SnapperAnalogueTest, TheYCCorrectionsEqualTheirNumpyReference)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    // A width of 37 is four groups of eight pixels and five more, so code that works in groups
    // also has to handle the end of a row.
    const short width = 37, height = 11;
    Rect bounds = { 0, 0, height, width };
    std::vector<UInt32> synthetic;
    for (long v = 0; v < height; ++v)
        for (long u = 0; u < width; ++u)
            synthetic.push_back(u == 0 && v == 0 ? 0
                                                 : toolbox::PixelOf(32, UInt32(u * 7 + v * 3) & 255,
                                                     UInt32(u * 13 + v * 29) & 255, UInt32(255 - u * 5 - v) & 255));
    // Colours whose exact sum in mode 0 is a whole number that the double sum misses by its last bit.
    const UInt32 edges[][3]
        = { { 0, 88, 196 }, { 0, 134, 253 }, { 0, 164, 138 }, { 0, 192, 64 }, { 0, 226, 117 }, { 0, 242, 39 } };
    // These go into row 1 from column 3. For { 0, 88, 196 } the first sum is 255 - 103.312 -
    // 44.688 = 107; a result a hair below would be cut to 106, so the rounding must match numpy's.
    for (std::size_t n = 0; n < std::size(edges); ++n)
        synthetic[width + 3 + n] = toolbox::PixelOf(32, edges[n][0], edges[n][1], edges[n][2]);
    auto run = [&](void (*process)(CGWorld&)) {
        CGWorld image(&bounds, 32, nullptr, 0);
        {
            CGWLocker lock(image, false);
            auto* base = reinterpret_cast<std::uint8_t*>(image.GetBaseAddress());
            // Rows are copied one at a time, because the image's rows may be longer than 37 * 4
            // bytes.
            for (long v = 0; v < height; ++v)
                std::memcpy(base + v * (image.GetRowBytes() & 0x3FFF), &synthetic[std::size_t(v * width)], width * 4);
        }
        process(image);
        CGWLocker lock(image, false);
        std::ostringstream out;
        const auto* base = reinterpret_cast<const std::uint8_t*>(image.GetBaseAddress());
        for (long v = 0; v < height; ++v)
            for (long u = 0; u < width; ++u)
                out << reinterpret_cast<const UInt32*>(base + v * (image.GetRowBytes() & 0x3FFF))[u] << "\n";
        return out.str();
    };
    // The word MODE is a place for the formula under test. The print writes one decimal number a
    // line, as run does, so the two texts can be compared directly.
    const std::string script = "import numpy as np\n"
                               "r = red(pixels).astype(np.float32).astype(np.float64)\n"
                               "g = green(pixels).astype(np.float32).astype(np.float64)\n"
                               "b = blue(pixels).astype(np.float32).astype(np.float64)\n"
                               "def pack(x, y, z):\n"
                               "    c = [np.clip(np.trunc(t), 0, 255).astype(np.uint32) for t in (x, y, z)]\n"
                               "    return (c[0] << 16) | (c[1] << 8) | c[2]\n"
                               "MODE\n"
                               "print('\\n'.join(str(int(p)) for p in out))\n";
    auto reference = [&](const std::string& mode) {
        std::string text = script;
        text.replace(text.find("MODE"), 4, mode);
        return quorvex_test::NumpyOutput(text, { quorvex_test::ArrayOf("pixels", "uint32", synthetic) });
    };
    const std::string yBarC = run(&CSnapper24FrameGrabber::PostProcessYBarC);
    EXPECT_EQ(yBarC,
        reference("out = pack(255 + 0.402 * r - 1.174 * g - 0.228 * b, 255 - 0.598 * r - 0.174 * g - "
                  "0.228 * b, 255 - 0.598 * r - 1.174 * g + 0.772 * b)"));
    // For black each sum is just the offset 255, so the first pixel comes out as 0xFFFFFF.
    EXPECT_EQ(yBarC.substr(0, yBarC.find('\n')), std::to_string(0xFFFFFF)) << "black becomes white";
    const std::string yCBar = run(&CSnapper24FrameGrabber::PostProcessYCBar);
    EXPECT_EQ(yCBar,
        reference("out = pack(-0.402 * r + 1.174 * g + 0.228 * b, 0.598 * r + 0.174 * g + 0.228 * b, "
                  "0.598 * r + 1.174 * g - 0.772 * b)"));
    EXPECT_EQ(yCBar.substr(0, yCBar.find('\n')), "0");
    // The reference inverts all 32 bits, so the unused top byte of a pixel has to turn from 0 to
    // 255 as well.
    EXPECT_EQ(run(&CSnapper24FrameGrabber::PostProcessYBarCBar), reference("out = ~pixels"));
}

// Every one of the 2^24 colours gets what the double sums of the corrections give it, taken from the offset in
// the order red, green, blue, truncated toward zero and limited to 0..255; bits 24-31, set in every other row,
// are cleared.
TEST_F(SnapperAnalogueTest, TheYCCorrectionsGiveEveryColourItsDoubleSum)
{
    struct Mode {
        void (*process)(CGWorld&);
        double offset;
        // One row for each output component, one column for each of red, green and blue. The rows
        // add up to -1 in the first mode and 1 in the second, so before rounding a grey level g
        // becomes 255 - g in the one and stays g in the other.
        double coefficient[3][3];
    };
    const Mode modes[] = {
        { &CSnapper24FrameGrabber::PostProcessYBarC, 255,
            { { 0.402, -1.174, -0.228 }, { -0.598, -0.174, -0.228 }, { -0.598, -1.174, 0.772 } } },
        { &CSnapper24FrameGrabber::PostProcessYCBar, 0,
            { { -0.402, 1.174, 0.228 }, { 0.598, 0.174, 0.228 }, { 0.598, 1.174, -0.772 } } },
    };
    // Eight images of 2048 x 1024 pixels hold the colours.
    const short width = 2048, height = 1024;
    Rect bounds = { 0, 0, height, width };
    for (const Mode& mode : modes) {
        // Wrong pixels are counted and checked once per mode, as a separate expectation for each
        // of 16 million colours would swamp the test.
        long wrong = 0;
        for (UInt32 first = 0; first < (1u << 24); first += UInt32(width) * height) {
            CGWorld image(&bounds, 32, nullptr, 0);
            CGWLocker lock(image, false);
            auto* base = reinterpret_cast<std::uint8_t*>(image.GetBaseAddress());
            const long rowBytes = image.GetRowBytes() & 0x3FFF;
            auto row = [&](long v) { return reinterpret_cast<UInt32*>(base + v * rowBytes); };
            for (long v = 0; v < height; ++v)
                for (long u = 0; u < width; ++u)
                    row(v)[u] = (first + UInt32(v * width + u)) | (v % 2 ? 0xFF000000u : 0);
            mode.process(image);
            for (long v = 0; v < height; ++v)
                for (long u = 0; u < width; ++u) {
                    const UInt32 colour = first + UInt32(v * width + u);
                    UInt32 expected[3];
                    for (int out = 0; out < 3; ++out) {
                        // The order of the additions matters: floating-point sums round after each
                        // step, and another order can fall on the other side of a whole number.
                        double sum = mode.offset;
                        for (int in = 0; in < 3; ++in)
                            sum += mode.coefficient[out][in] * double(toolbox::ComponentOf(32, colour, in));
                        // Cut to a whole number first, then limited: 300.7 becomes 300 and then
                        // 255, and -0.5 becomes 0.
                        expected[out] = UInt32(std::clamp(long(sum), 0L, 255L));
                    }
                    wrong += row(v)[u] != toolbox::PixelOf(32, expected[0], expected[1], expected[2]);
                }
        }
        EXPECT_EQ(wrong, 0) << mode.offset;
    }
}

TEST_F(SnapperAnalogueTest, TheCameraModelsChooseTheirInputAndSetTheBoardUp)
{
    StartGrabber();
    grabber->SetInput(kCoolviewInput);
    EXPECT_NE(dynamic_cast<CMonoCoolviewCamera*>(grabber->GetCurrentCamera()), nullptr);
    // The camera decides the depth: with the Coolview this colour grabber reports 136, the value
    // the Snapper-8 gives.
    EXPECT_EQ(grabber->GetBestDepth(), 136);
    EXPECT_EQ(grabber->GetListOfControls(false), (std::set<long> { 6, 10, 11, 12, 13, 23 }));
    grabber->SetInput(kDageInput);
    EXPECT_NE(dynamic_cast<CDageDC330Camera*>(grabber->GetCurrentCamera()), nullptr);
    EXPECT_EQ(Last("SNP24_set_pix_per_line"), std::vector<long> { 910 }) << "standard 1, then 2, then 1 again";
    // No camera model belongs to input 9, so the previous one must be dropped and not kept on.
    grabber->SetInput(9);
    EXPECT_EQ(grabber->GetCurrentCamera(), nullptr);

    grabber->SetInput(kJVCInput);
    EXPECT_EQ(Last("SNP24_set_pix_per_line"), std::vector<long> { 858 });
    const auto areas = simcamera::Arguments("SNP24_set_active_area");
    // Guards the use of back() below, and makes sure the area was written more than once by now.
    ASSERT_GE(areas.size(), 2u);
    EXPECT_EQ(areas.back(), (std::vector<long> { 48, 46, 751, 575 })) << "standard 1 writes back what it read";
    // Changing the standard programs the board again: 858 samples a line become 908, while the
    // active area stays the same.
    grabber->SetInputStandard(2);
    EXPECT_EQ(Last("SNP24_set_pix_per_line"), std::vector<long> { 908 });
    EXPECT_EQ(Last("SNP24_set_active_area"), (std::vector<long> { 48, 46, 751, 575 }));
}

TEST_F(SnapperAnalogueTest, ACoolviewLongExposureHoldsTheIntegrationLineAndAnAbortEndsIt)
{
    StartGrabber();
    grabber->SetInput(kCoolviewInput);
    auto* camera = dynamic_cast<CMonoCoolviewCamera*>(grabber->GetCurrentCamera());
    ASSERT_NE(camera, nullptr);
    const auto triggers = [] { return simcamera::Arguments("SNP24_set_trigger"); };
    // Setting the input may already have sent trigger words, so the checks below look only at
    // calls after this point.
    const std::size_t before = triggers().size();
    camera->PreGrab();
    EXPECT_EQ(triggers().size(), before) << "40 ms is the video's own timing";

    // On the virtual clock the length of the exposure can be held to narrow limits, free of the
    // machine's load.
    toolbox::UseVirtualClock(true);
    ScopeGuard realClock([] { toolbox::UseVirtualClock(false); });
    grabber->SetControlValue(6, 1000);
    const UInt64 start = toolbox::UpTimeMicroseconds();
    camera->PreGrab();
    const UInt64 took = toolbox::UpTimeMicroseconds() - start;
    const auto sent = triggers();
    // Exactly two words are expected: 0x10000 starts the integration and 0x8000 ends it.
    EXPECT_EQ(std::vector<std::vector<long>>(sent.begin() + long(before), sent.end()),
        (std::vector<std::vector<long>> { { 0x10000 }, { 0x8000 } }));
    // The wait is 15 to 35 ms shorter than the 1000 ms asked for, so it must not be taken for the
    // full exposure.
    EXPECT_GE(took, 965000u);
    EXPECT_LT(took, 985000u);

    grabber->SetAborting(true);
    // An abort ends the wait with the plug-in's own failure gRB + 4, but the line must still be
    // released: the last word sent is again 0x8000.
    EXPECT_EQ(FailureOf([&] { camera->PreGrab(); }), gRB + 4);
    EXPECT_EQ(triggers().back(), std::vector<long> { 0x8000 });
    grabber->SetAborting(false);
}

TEST_F(SnapperAnalogueTest, TheFieldWaitsEndAtTheirTimeOut)
{
    StartGrabber();
    toolbox::UseVirtualClock(true);
    ScopeGuard realClock([] { toolbox::UseVirtualClock(false); });
    // The entry answers 1 for a practically endless run of calls, so the change of field does not
    // come and only the time-out, failure 65, can end the wait.
    simcamera::FailNext("SNP24_is_field1_incoming", 1, 1 << 30);
    EXPECT_EQ(FailureOf([&] { grabber->WaitEvenField(); }), 65);
}

// Python's struct reads both records; what it packs restores; bad values take the defaults.
TEST_F(SnapperAnalogueTest, TheSN24RecordWithItsCoolviewBlockIsWhatStructReads)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "python3 is not installed";
    StartGrabber();
    grabber->SetInput(kCoolviewInput);
    grabber->SetSync(3);
    grabber->SetLevels(10, 20, 30);
    grabber->SetControlValue(24, 3);
    grabber->SetControlValue(6, 1200);
    Handle record = grabber->SaveSettingsToHandle();
    // The sizes in the struct format add up to 40: 4 + 6 * 2 + 4 + 4 + 4 + 12 bytes, big-endian
    // and without gaps.
    ASSERT_EQ(GetHandleSize(record), 40);
    const std::string hex = Hex(record);
    DisposeHandle(record);
    // One run does both directions: its first line is the saved record as Python reads it, its
    // second a new record packed by Python for the restore below.
    const std::string out
        = quorvex_test::NumpyOutput("import struct\nprint(struct.unpack('>4s6hI4sI12x', bytes.fromhex('" + hex
                + "')))\nprint(struct.pack('>4s6hI4sI12x', b'SN24', 5, 1, 2, 3, 0, 1, 0, b'MCVW', 4000).hex())\n",
            {});
    const auto newline = out.find('\n');
    ASSERT_NE(newline, std::string::npos) << out;
    // Control 24 was set to 3 and is stored as mode 2, again counted from zero. The Coolview's
    // block follows with its tag and the exposure of 1200.
    EXPECT_EQ(out.substr(0, newline), "(b'SN24', 3, 10, 20, 30, 0, 2, 0, b'MCVW', 1200)");
    // 80 digits are the 40 bytes of a record; the line's end after them is left out.
    Handle packed = FromHex(out.substr(newline + 1, 80));
    grabber->RestoreSettingsFromHandle(packed);
    EXPECT_EQ(grabber->GetSync(), 5);
    EXPECT_EQ((std::vector<short> { grabber->GetLevel(0), grabber->GetLevel(1), grabber->GetLevel(2) }),
        (std::vector<short> { 1, 2, 3 }));
    EXPECT_EQ(grabber->GetControlValue(6), 4000.0);

    auto* bytes = reinterpret_cast<std::uint8_t*>(*packed);
    // The three levels are the shorts at bytes 6 to 11. Byte 5 is the low half of the sync, byte
    // 13 that of the trigger, and bytes 24 to 27 hold the exposure.
    std::memset(bytes + 6, 0, 6);
    bytes[5] = 9;
    bytes[13] = 7;
    std::memset(bytes + 24, 0, 4);
    grabber->RestoreSettingsFromHandle(packed);
    EXPECT_EQ(grabber->GetSync(), 1) << "an unknown sync";
    EXPECT_EQ(grabber->GetTrigger(), 0);
    EXPECT_EQ(grabber->GetLevel(0), 1) << "all-zero levels are not restored";
    EXPECT_EQ(grabber->GetControlValue(6), 40.0) << "a Coolview exposure below the video's";
    // With another tag at byte 20 the exposure of 0 behind it must be ignored, so the 800 set just
    // before stays.
    std::memcpy(bytes + 20, "XPMI", 4);
    grabber->SetControlValue(6, 800);
    grabber->RestoreSettingsFromHandle(packed);
    EXPECT_EQ(grabber->GetControlValue(6), 800.0) << "another kind of block";
    // Ten bytes end within the levels. The sync is set to 4 first, so that its return to 1 shows
    // the defaults at work and not a value left over.
    SetHandleSize(packed, 10);
    grabber->SetSync(4);
    grabber->RestoreSettingsFromHandle(packed);
    EXPECT_EQ(grabber->GetSync(), 1) << "a short record takes the defaults";
    EXPECT_EQ(grabber->GetLevel(1), 43);
    DisposeHandle(packed);
    // A null handle is not treated like a short record: it fails with -108, the Mac's memFullErr,
    // and does not fall back to the defaults.
    EXPECT_EQ(FailureOf([&] { grabber->RestoreSettingsFromHandle(nullptr); }), -108);
}

} // namespace
