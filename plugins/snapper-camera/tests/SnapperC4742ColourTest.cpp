// The C4742 colour camera: its demosaic of the grey mosaic with the balances' gains and its automatic balance, both
// against numpy, its controls coming and going with the binning, and its settings record.

#include "C4742ColourCamera.h"
#include "SnapperFixture.h"

#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "shared/cameras/tests/CameraTestSupport.h"
#include "support/NumpyScript.h"
#include "toolbox/base/PixelComponents.h"

#include <random>

namespace {

using quorvex_test::ArrayOf;
using snapper_test::FailureOf;

// The demosaic worked out in numpy over the whole area at once: each mean over the neighbours inside the area
// (none gives 0), the gains of the balances truncated to 16.16 and applied to the inverted values, held to 0..255.
const char* const kDemosaic = R"(
def demosaic(img, oddRow, oddColumn, balances):
    img = img.astype(np.int64)
    h, w = img.shape
    padded, inside = np.pad(img, 1), np.pad(np.ones_like(img), 1)
    def mean(offsets):
        total = sum(padded[1 + dy:1 + dy + h, 1 + dx:1 + dx + w] for dy, dx in offsets)
        count = sum(inside[1 + dy:1 + dy + h, 1 + dx:1 + dx + w] for dy, dx in offsets)
        return np.where(count > 0, total // np.maximum(count, 1), 0)
    cross = mean([(-1, 0), (1, 0), (0, -1), (0, 1)])
    diag = mean([(-1, -1), (-1, 1), (1, -1), (1, 1)])
    across, down = mean([(0, -1), (0, 1)]), mean([(-1, 0), (1, 0)])
    y, x = np.indices((h, w))
    er, ec = (y + oddRow) % 2 == 0, (x + oddColumn) % 2 == 0
    r = np.select([er & ec, er & ~ec, ~er & ec], [img, across, down], diag)
    g = np.where(er == ec, cross, img)
    b = np.select([er & ec, er & ~ec, ~er & ec], [diag, down, across], img)
    gains = [int(np.trunc((base + 3.0 * v / 50.0) * 65536)) for base, v in zip((3.0, 1.0, 1.3), balances)]
    out = [np.clip((k * (255 - c)) // 65536, 0, 255) for k, c in zip(gains, (r, g, b))]
    print(' '.join(str(v) for v in ((out[0] << 16) | (out[1] << 8) | out[2]).ravel()))
)";

// The automatic balance's arithmetic in Python's doubles.
const char* const kBalance = R"(
def balance(rm, gm, bm):
    r, g, b = 3.0, 1.0, 1.3
    def towards(gain, largest, own): return gain * largest / own if own > 0 else gain
    if gm < rm and bm < rm: b, g = towards(b, rm, bm), towards(g, rm, gm)
    elif rm < gm and bm < gm: b, r = towards(b, gm, bm), towards(r, gm, rm)
    else: g, r = towards(g, bm, gm), towards(r, bm, rm)
    print(int(np.trunc((r - 3) * 50 / 3)), int(np.trunc((g - 1) * 50 / 3)), int(np.trunc((b - 1.3) * 50 / 3)))
)";

// A grey mosaic in an image whose area starts at (2, 3), demosaiced into a colour image of other bounds.
struct Case {
    // Both sides are at least 1; a width or height of 1 leaves whole groups of neighbours outside
    // the area, where a mean counts as 0.
    short width, height;
    // Only the parity of these two reaches numpy: together they say which of the four colour
    // phases the area's first pixel falls on.
    short sensorTop, sensorLeft;
    // In the order red, green, blue. A balance v adds 3 * v / 50 to the base gains of 3.0, 1.0 and
    // 1.3, so 50 on green gives a gain of 4.
    long balances[3];
};

// Runs the colour camera against the shared C4742 script. The demosaic tests feed one seeded
// mosaic both to the camera and to numpy and compare the resulting words; the others go through
// the grabber's numbered controls and read the effect back from the camera.
class SnapperC4742ColourTest : public snapper_test::ModelFixture<C4742ColourCamera> {
protected:
    void StartCamera() { ModelFixture::StartCamera(16, C4742_PEER); }

    // The same seed gives the same bytes on every call, which lets the test build a mosaic once
    // for the script and again for the camera. The values lie row after row without padding, as
    // numpy's reshape expects.
    static std::vector<UInt8> Mosaic(const Case& c, unsigned seed)
    {
        std::mt19937 random(seed);
        std::vector<UInt8> values(std::size_t(c.width * c.height));
        for (UInt8& v : values)
            v = UInt8(random() & 0xFF);
        return values;
    }
    // Ours: the words of the area, their top byte left out.
    std::vector<UInt32> Demosaiced(const Case& c, const std::vector<UInt8>& values)
    {
        // The tests run several cases on one camera and balances stay set, so each case sets all
        // three before the conversion.
        camera->SetRedBalance(c.balances[0]);
        camera->SetGreenBalance(c.balances[1]);
        camera->SetBlueBalance(c.balances[2]);
        // The area lies at (2, 3) of both images' coordinates: the grey image's third row, the colour image's
        // fourth, whose bounds start at (-1, -2).
        const Rect greyBounds = { 0, 0, short(c.height + 5), short(c.width + 7) };
        // With a top of -1 and a left of -2, the point (2, 3) lies 3 rows down and 5 pixels
        // across, hence the y + 3 and x + 5 in the reading loop. Mixing up the two images' origins
        // would shift the result and fail the comparison.
        const Rect colourBounds = { -1, -2, short(c.height + 6), short(c.width + 9) };
        CGWorld grey(&greyBounds, 8, nullptr, 0);
        CGWorld colour(&colourBounds, 32, nullptr, 0);
        {
            // The inner block ends this lock before GrayToColour is given the image.
            CGWLocker lock(grey, false);
            auto* base = reinterpret_cast<UInt8*>(grey.GetBaseAddress());
            // Rows are copied one at a time because the image's row bytes may be larger than the
            // width.
            for (long y = 0; y < c.height; ++y)
                std::copy_n(&values[std::size_t(y * c.width)], c.width, base + (y + 2) * grey.GetRowBytes() + 3);
        }
        Rect area = { 2, 3, short(2 + c.height), short(3 + c.width) };
        // The same size as the area but placed on the sensor: its top and left decide the colour
        // phase, while the area says where the pixels lie in the images.
        Rect sensor = { c.sensorTop, c.sensorLeft, short(c.sensorTop + c.height), short(c.sensorLeft + c.width) };
        camera->GrayToColour(&grey, &colour, &sensor, &area);
        std::vector<UInt32> words;
        CGWLocker lock(colour, false);
        for (long y = 0; y < c.height; ++y) {
            const auto* row = reinterpret_cast<const UInt32*>(
                reinterpret_cast<const UInt8*>(colour.GetBaseAddress()) + (y + 3) * colour.GetRowBytes());
            // The mask takes away the top byte, which numpy's packed red, green and blue words do
            // not have.
            for (long x = 0; x < c.width; ++x)
                words.push_back(row[x + 5] & toolbox::ComponentsMask(32));
        }
        return words;
    }
};

// One Python run works out all the cases and prints one line for each; the camera's words are then
// compared line by line in the same order.
TEST_F(SnapperC4742ColourTest, TheMosaicDemosaicsAsNumpyDoesAtEveryPhaseAndBalance)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    StartCamera();
    // The cases cover all four phases. The single row of 5 has no neighbours above, below or
    // diagonally, so its blue mean is 0 everywhere, which inverts to 255 and stays at 255 after
    // the gain of 1.3. In the last case a red balance of 1000 gives a gain of 63 and a green one
    // of -1000 gives -59, which drives both ends of the clipping to 0..255.
    const std::vector<Case> cases
        = { { 9, 7, 0, 0, { 0, 0, 0 } }, { 9, 7, 1, 1, { 5, -20, 12 } }, { 5, 1, 0, 1, { 0, 0, 0 } },
              { 1, 4, 1, 0, { 3, 3, 3 } }, { 70, 6, 0, 1, { -3, 7, 40 } }, { 70, 6, 1, 0, { 1000, -1000, 2 } } };
    std::string script = kDemosaic;
    std::vector<quorvex_test::NumpyArray> arrays;
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        arrays.push_back(ArrayOf("m" + std::to_string(n), "uint8", Mosaic(c, unsigned(n + 1))));
        // Height comes before width in the reshape, and only the lowest bit of the sensor's top
        // and left is passed on.
        script += "demosaic(m" + std::to_string(n) + ".reshape(" + std::to_string(c.height) + ", "
            + std::to_string(c.width) + "), " + std::to_string(c.sensorTop & 1) + ", "
            + std::to_string(c.sensorLeft & 1) + ", (" + std::to_string(c.balances[0]) + ", "
            + std::to_string(c.balances[1]) + ", " + std::to_string(c.balances[2]) + "))\n";
    }
    std::istringstream output(quorvex_test::NumpyOutput(script, arrays));
    for (std::size_t n = 0; n < cases.size(); ++n) {
        std::string line;
        // Stops here when the script printed fewer lines than there are cases, instead of
        // comparing against nothing.
        ASSERT_TRUE(std::getline(output, line)) << n;
        std::istringstream words(line);
        std::vector<UInt32> reference;
        for (UInt32 v = 0; words >> v;)
            reference.push_back(v);
        // The seed n + 1 must be the one used for the script's array above, or the two sides would
        // work on different mosaics.
        EXPECT_EQ(Demosaiced(cases[n], Mosaic(cases[n], unsigned(n + 1))), reference) << "case " << n;
    }
}

// With one value everywhere each mean is 155 whatever the phase or edge, so only the gains show.
// Inverted it is 100: red 300 is held to 255, green stays 100, and blue is 129, not 130, because
// 1.3 truncated to 16.16 is 85196 and 85196 * 100 / 65536 falls just short of 130.
TEST_F(SnapperC4742ColourTest, AUniformMosaicOf155GivesTheGainsOfZeroBalancesEverywhere)
{
    StartCamera();
    const Rect bounds = { 0, 0, 6, 8 };
    CGWorld grey(&bounds, 8, nullptr, 0);
    {
        CGWLocker lock(grey, false);
        for (long y = 0; y < 6; ++y)
            std::fill_n(reinterpret_cast<UInt8*>(grey.GetBaseAddress()) + y * grey.GetRowBytes(), 8, UInt8(155));
    }
    CGWorld colour(&bounds, 32, nullptr, 0);
    // An odd top and an odd left, with the same 6 by 8 size as the area.
    Rect sensor = { 1, 7, 7, 15 }, area = bounds;
    camera->PostProcess(&grey, &colour, &sensor, &area);
    for (UInt32 word : camera_test::Words(colour))
        ASSERT_EQ(word & toolbox::ComponentsMask(32), toolbox::Pixel32(255, 100, 129));
    EXPECT_EQ(FailureOf([&] { camera->PostProcess(nullptr, &colour, &sensor, &area); }), -108);
}

TEST_F(SnapperC4742ColourTest, TheAutomaticBalanceEvensTheMaximaAsPythonDoes)
{
    // Each colour is the largest once, then come a tie, which falls to the blue branch, and zeros.
    // A maximum of 0 keeps that colour's gain, so nothing is divided by 0.
    const std::vector<RGBColor> maxima = { { 200, 100, 50 }, { 50, 200, 100 }, { 100, 50, 200 }, { 90, 90, 90 },
        { 200, 0, 50 }, { 0, 0, 0 }, { 255, 1, 254 } };
    std::string script = kBalance, ours;
    for (const RGBColor& m : maxima) {
        script += "balance(" + std::to_string(m.red) + ", " + std::to_string(m.green) + ", " + std::to_string(m.blue)
            + ")\n";
        const auto b = C4742ColourCamera::BalancesOfMaxima(m);
        ours += std::to_string(b[0]) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]) + "\n";
    }
    EXPECT_EQ(ours, quorvex_test::NumpyOutput(script, {}));
    // Worked by hand: red is largest and keeps its gain. Green becomes 1 * 200 / 100 = 2, which is
    // 16.67 on the balance scale and truncates to 16; blue becomes 1.3 * 200 / 50 = 5.2, which is
    // 65.
    EXPECT_EQ(C4742ColourCamera::BalancesOfMaxima({ 200, 100, 50 }), (std::array<long, 3> { 0, 16, 65 }));

    // On the running camera: the balances of the brightest red, green and blue of its frame.
    StartCamera();
    camera->Initialise();
    // A green balance left over from before must not affect the outcome: the expected values below
    // come from a frame taken with all three balances at 0.
    camera->SetGreenBalance(33);
    camera->AutoColourBalance();
    const std::array<long, 3> found = { camera->GetRedBalance(), camera->GetGreenBalance(), camera->GetBlueBalance() };
    // BalancesOfMaxima starts from the gains of zero balances, so the frame measured here has to
    // be taken with those gains. The found balances were read out beforehand, as this overwrites
    // them.
    for (auto setter :
        { &C4742ColourCamera::SetRedBalance, &C4742ColourCamera::SetGreenBalance, &C4742ColourCamera::SetBlueBalance })
        (camera->*setter)(0);
    Rect frame;
    grabber->GetFrameRect(&frame);
    CGWorld image(&frame, 32, nullptr, 0);
    grabber->StartCapture();
    grabber->CaptureFrame(&image, &frame, &frame);
    grabber->FinishCapture();
    RGBColor brightest = { 0, 0, 0 };
    // The address of the running maxima travels through the scan's long argument, so they must
    // start at 0 and outlive the call.
    image.ScanPixels(ColourBalanceProc, nullptr, reinterpret_cast<long>(&brightest));
    // An all-black frame would leave the balances at 0 and make the comparison below say little.
    EXPECT_GT(brightest.red, 0);
    EXPECT_EQ(found, C4742ColourCamera::BalancesOfMaxima(brightest));
}

// Controls 14 to 16 are there only without binning; at a binning of 2 they go, control 10 appears,
// and the camera no longer asks for post-processing.
TEST_F(SnapperC4742ColourTest, BinningTakesTheColourAndItsBalancesAway)
{
    StartCamera();
    camera->Initialise();
    EXPECT_EQ(grabber->GetListOfControls(false), (std::set<long> { 6, 7, 8, 9, 14, 15, 16, 17 }));
    EXPECT_EQ(camera->GetBestDepth(), 32);
    // The control takes whole numbers and cuts towards zero: -20.7 reads back as -20, not -21.
    grabber->SetControlValue(15, -20.7);
    EXPECT_DOUBLE_EQ(grabber->GetControlValue(15), -20);
    grabber->SetControlValue(17, 2);
    EXPECT_FALSE(camera->WantsToPostProcessGWorlds());
    EXPECT_EQ(camera->GetBestDepth(), 138);
    EXPECT_EQ(grabber->GetListOfControls(false), (std::set<long> { 6, 7, 8, 9, 10, 17 }));
    // While binned there is no colour to balance, and the call fails with -50 instead of quietly
    // doing nothing.
    EXPECT_EQ(FailureOf([&] { camera->AutoColourBalance(); }), -50);
    EXPECT_EQ(Received().front(), "RES Y");
}

TEST_F(SnapperC4742ColourTest, TheSettingsRecordDecodesWithStructAndRoundTrips)
{
    StartCamera();
    camera->Initialise();
    grabber->SetControlValue(6, 40);
    camera->SetRedBalance(-7);
    camera->SetGreenBalance(16);
    camera->SetBlueBalance(65);
    Handle record = camera->SaveSettingsToHandle();
    ASSERT_EQ(GetHandleSize(record), 32);
    // Big-endian and without alignment gaps: the tag takes 4 bytes, five shorts 10, the exposure 4
    // at offset 14, the three balances 6 from offset 18, and 8 bytes are left over, 32 in all.
    EXPECT_EQ(Unpacked(record, ">4s5hI3h8x"), "(b'47CS', 1, 1, 0, 0, 2, 40, -7, 16, 65)\n");
    C4742ColourCamera other(grabber.get(), 16);
    other.RestoreSettingsFromHandle(record);
    EXPECT_EQ(std::vector<long>({ other.GetRedBalance(), other.GetGreenBalance(), other.GetBlueBalance() }),
        std::vector<long>({ -7, 16, 65 }));
    EXPECT_DOUBLE_EQ(other.GetControlValue(6), 40);
    // A C4742-95 record or a short one changes nothing.
    C4742_95Camera plain(grabber.get(), 3);
    Handle foreign = plain.SaveSettingsToHandle();
    C4742ColourCamera fresh(grabber.get(), 16);
    fresh.RestoreSettingsFromHandle(foreign);
    // Twenty bytes still hold the tag and the red balance but cut off the green one at offset 20.
    SetHandleSize(record, 20);
    fresh.RestoreSettingsFromHandle(record);
    EXPECT_EQ(fresh.GetGreenBalance(), 0);
    // The caller owns the handles that SaveSettingsToHandle returns and must dispose of them.
    DisposeHandle(record);
    DisposeHandle(foreign);
    EXPECT_EQ(FailureOf([&] { fresh.RestoreSettingsFromHandle(nullptr); }), -108);
}

} // namespace
