// The subspace deconvolver: set-up and its refusals, the progress it reports, the chi-square target, the step,
// one iteration against a numpy reimplementation, and a blurred bead restored by the raw restore program.

#include "VolumeRestoreGlobals.h"
#include "XCalculatePSF.h"
#include "XEstimatePreview.h"
#include "XFFTVolume.h"
#include "XSubSpaceDeconvolver.h"
#include "memory/XMemoryManager.h"

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"
#include "foundation/Failure.h"
#include "foundation/tests/ScratchResourceFile.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CFPImage.h"
#include "image/CGWorld.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/ParallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>

using quorvex_test::FailureOf;

namespace {

// Hooked to the deconvolver's progress by DependUpon, it turns each change notice into an entry of
// values, so that a test can compare the whole run of stages with an expected list.
class ProgressLog : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        // The reason is tested first, so info is read as an SInt32 only for this kind of notice. A
        // value of zero is dropped, so an expected list starts at the first stage above zero.
        if (reason == kStagedProgressValue && *static_cast<SInt32*>(info) != 0)
            values.push_back(*static_cast<SInt32*>(info));
    }
    std::vector<long> values;
};

// Three volumes of one size: a random positive image, a PSF of unit sum peaked at the origin, an estimate.
struct Stack {
    Stack(std::size_t w, std::size_t h, std::size_t d)
        : image(w, h, d)
        , psf(w, h, d)
        , estimate(w, h, d)
    {
        // The fixed seed gives every stack of one size the same image, which lets a test compare
        // the results of separate runs bit by bit.
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(20.0f, 200.0f);
        std::vector<float> logical(w * h * d);
        for (float& v : logical)
            v = value(random);
        Load(image, logical);
        for (std::size_t i = 0; i < logical.size(); ++i) {
            // Undoes i = x + w * (y + h * z): in 8 by 6 by 4, i = 59 gives x = 3, y = 7 % 6 = 1
            // and z = 59 / 48 = 1.
            const std::size_t x = i % w, y = i / w % h, z = i / (w * h);
            // The distance to the origin around the nearer end: with n = 8, p = 7 counts as 1 and
            // p = 4 as 4. The PSF's tails thus wrap to the far ends, as a cyclic convolution needs
            // if it is to blur without shifting the image.
            const auto near = [](std::size_t p, std::size_t n) { return double(std::min(p, n - p)); };
            logical[i] = float(
                std::exp(-(near(x, w) * near(x, w) + near(y, h) * near(y, h)) / 1.5 - near(z, d) * near(z, d) / 0.8));
        }
        Load(psf, logical);
        // FindSum counts the two reserved values of each row too. They are still zero from Load
        // here; after ReplicateEndOfLines each row's last value would count three times and the
        // sum would no longer be 1.
        psf *= 1.0f / psf.FindSum();
        psf.ReplicateEndOfLines();
        estimate.Fill(0);
    }

    // Copies the logical values plane by plane and leaves the two reserved values of each row at
    // zero, so a caller that needs them replicated does that itself, as the constructor does for
    // the PSF.
    static void Load(XFFTVolume& volume, const std::vector<float>& logical)
    {
        const std::size_t w = volume.GetLogicalWidth(), h = volume.GetHeight();
        volume.Fill(0);
        for (std::size_t z = 0; z < volume.GetDepth(); ++z)
            volume.CopyToPlane(logical.data() + z * w * h, w, h, 0, 0, 0, 0, long(z));
    }

    XFFTVolume image, psf, estimate;
};

// Takes a snapshot of the elements as they lie in memory, reserved values included: 8 by 6 by 4
// gives 10 * 6 * 4 = 240 floats. The lock is held until the copy is made.
std::vector<float> Stored(const XFFTVolume& volume)
{
    XLock lock(volume, kReadLock);
    return std::vector<float>(volume.Elements(), volume.Elements() + volume.GetCount());
}

// The manager is declared first, so it is built before the deconvolver and outlives it, as well as
// the volumes made in the test bodies.
class DeconvolverTest : public ::testing::Test {
protected:
    XMemoryManager manager;
    XSubSpaceDeconvolver deconvolver;
};

// Each case has one fault, and all three volumes are compared with snapshots taken just before the
// call, so a set-up that changed one of them and only then refused would fail.
TEST_F(DeconvolverTest, BadInputIsRefusedBeforeAnyVolumeChanges)
{
    struct Case {
        const char* what;
        std::size_t w, h, d;
        float imageValue, psfValue;
        long error;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // An odd width has no row here because an XFFTVolume refuses it on construction. The odd sizes
    // carry the finite value 1, so that only the dimension can cause the refusal.
    const Case cases[] = {
        { "odd height", 8, 5, 4, 1, 1, OddDimensionFailure() },
        { "odd depth", 8, 6, 3, 1, 1, OddDimensionFailure() },
        { "image NaN", 8, 6, 4, nan, 1, paramErr },
        { "image infinite", 8, 6, 4, -inf, 1, paramErr },
        { "PSF NaN", 8, 6, 4, 1, nan, paramErr },
    };
    for (const Case& c : cases) {
        Stack stack(c.w, c.h, c.d);
        {
            // Both positions lie inside the smallest volumes of the table, 8 by 5 by 4 and 8 by 6
            // by 3. The block ends the write locks before the snapshots and Setup take their own
            // access.
            XLock imageLock(stack.image, kWriteLock), psfLock(stack.psf, kWriteLock);
            stack.image(3, 2, 1) = c.imageValue;
            stack.psf(5, 1, 0) = c.psfValue;
        }
        const auto image = Stored(stack.image), psf = Stored(stack.psf), estimate = Stored(stack.estimate);
        EXPECT_EQ(FailureOf([&] { deconvolver.Setup(&stack.image, &stack.psf, &stack.estimate); }), c.error) << c.what;
        // Compares bytes and not floats: a NaN is unequal to itself, so == on the vectors would
        // report a change in the NaN cases even where nothing was written.
        const auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
            return std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
        };
        EXPECT_TRUE(same(Stored(stack.image), image)) << c.what;
        EXPECT_TRUE(same(Stored(stack.psf), psf)) << c.what;
        EXPECT_TRUE(same(Stored(stack.estimate), estimate)) << c.what;
    }
    // A fresh stack with even dimensions and finite values leaves the null pointer as the only
    // fault of the first call and the negative image as the only one of the second.
    Stack stack(8, 6, 4);
    EXPECT_EQ(FailureOf([&] { deconvolver.Setup(nullptr, &stack.psf, &stack.estimate); }), kAssertionFailure);
    // Values that are not positive once prepared stop the set-up at the default level.
    stack.image.Fill(-1);
    EXPECT_EQ(FailureOf([&] { deconvolver.Setup(&stack.image, &stack.psf, &stack.estimate); }), kAssertionFailure);
}

TEST_F(DeconvolverTest, SetupPreparesTheVolumesAndReportsItsStages)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "no numpy";
    Stack stack(8, 6, 4);
    // Taken before Setup, which overwrites the PSF with its spectrum; numpy needs the spatial
    // values to work out its own.
    const auto psf = Stored(stack.psf);
    ProgressLog log;
    log.DependUpon(&deconvolver.progress);
    deconvolver.Setup(&stack.image, &stack.psf, &stack.estimate);
    // Equality of the vectors checks order and number as well as values, so a stage that is added,
    // dropped or repeated fails.
    EXPECT_EQ(log.values, std::vector<long>({ 18, 37, 56, 75, 100 }));
    EXPECT_EQ(deconvolver.GetAim(), 1000.0);
    EXPECT_EQ(deconvolver.GetCompletedIterations(), 0u);
    EXPECT_EQ(deconvolver.GetConfidence(), 0.0);
    EXPECT_EQ(deconvolver.GetError(), 0.0);

    // The start is a flat estimate at half the default level. The product is formed in double and
    // rounded to float once, and the loop then asks for exact equality, in the reserved values
    // too.
    const float half = float(0.5 * deconvolver.GetDefaultLevel());
    for (float value : Stored(stack.estimate))
        ASSERT_EQ(value, half);
    // m is the geometric mean of the prepared data weighted by the data; the PSF holds its own spectrum column by
    // column along z, the columns row by row.
    const std::string script = "shape = (4, 6, 10)\n"
                               "d = prepared.astype(np.float64)\n"
                               "m = np.exp(np.sum(d / np.sum(prepared) * np.log(d)))\n"
                               "K = np.fft.rfftn(psf.reshape(shape)[..., :8].astype(np.float64))\n"
                               "ours = spectrum.reshape(6, 5, 4, 2)\n"
                               "got = (ours[..., 0] + 1j * ours[..., 1]).transpose(2, 0, 1)\n"
                               "print(abs(m / oursm[0] - 1), np.max(np.abs(got - K)))\n";
    // The spectrum fills the same 240 floats as the volume: 6 rows of 8 / 2 + 1 = 5 columns, each
    // with 4 values along z of two floats. The script's transpose brings that to numpy's order of
    // plane, row, column. The image is passed as Setup left it, since the level is defined on the
    // prepared data.
    const std::string output = quorvex_test::NumpyOutput(script,
        { quorvex_test::ArrayOf("prepared", "float32", Stored(stack.image)),
            quorvex_test::ArrayOf("psf", "float32", psf),
            quorvex_test::ArrayOf("spectrum", "float32", Stored(stack.psf)),
            quorvex_test::ArrayOf("oursm", "float64", std::vector<double> { deconvolver.GetDefaultLevel() }) });
    std::istringstream in(output);
    double levelDifference = 1, spectrumDifference = 1;
    in >> levelDifference >> spectrumDifference;
    // A nan printed by numpy does not parse as a double, so it is caught here and the limits below
    // compare real numbers only.
    ASSERT_FALSE(in.fail()) << output;
    EXPECT_LT(levelDifference, 1e-6);
    EXPECT_LT(spectrumDifference, 1e-6);

    // Drops the stages of Setup, so that the next list holds those of one iteration alone.
    log.values.clear();
    deconvolver.Iterate();
    EXPECT_EQ(log.values, std::vector<long>({ 12, 18, 25, 50, 56, 62, 68, 75, 81, 87, 93, 100 }));
    EXPECT_EQ(deconvolver.GetCompletedIterations(), 1u);
    EXPECT_FALSE(deconvolver.GetHasFinished());
    deconvolver.Reset();
    EXPECT_EQ(deconvolver.GetCompletedIterations(), 0u);
}

// The status line: the no-image text until set-up and again after a reset, the iteration count in between.
TEST_F(DeconvolverTest, StatusTextCountsIterations)
{
    // gRB is a global that other tests also set, so its value is kept and put back at the end.
    // With the base at 16000, the list below has the number base + 1.
    const short savedBase = gRB;
    gRB = 16000;
    {
        // The position of a string in the list is what counts: the count text is second and the
        // no-image text seventh, and the empty strings hold the places between. The inner block
        // closes the resource file before gRB changes back.
        ScratchResourceFile texts("volume-restore-texts",
            { { FOUR_CHAR_CODE("STR#"), 16001,
                StringListBytes({ "-", "Iterations done: %1", "", "", "", "", "No image to restore" }) } });
        CBetterString status;
        deconvolver.GetStatusMsg(status);
        EXPECT_EQ(status, "No image to restore");
        Stack stack(8, 6, 4);
        deconvolver.Setup(&stack.image, &stack.psf, &stack.estimate);
        for (int i = 0; i < 3; ++i)
            deconvolver.Iterate();
        deconvolver.GetStatusMsg(status);
        EXPECT_EQ(status, "Iterations done: 3");
        deconvolver.Reset();
        EXPECT_EQ(deconvolver.GetCompletedIterations(), 0u);
        deconvolver.GetStatusMsg(status);
        EXPECT_EQ(status, "No image to restore");
    }
    gRB = savedBase;
}

TEST_F(DeconvolverTest, TargetLiesTwoThirdsTowardsTheLowestChiSquareButNotBelowTheAim)
{
    struct Case {
        double c0, cMin, target;
    };
    // The usual target is c0 / 3 + 2 / 3 * cMin, at least the aim: 5000 and 2000 give 1666.7 +
    // 1333.3 = 3000. A negative cMin is replaced by the aim: 3000 gives 2000 + 333.3, while 900
    // gives 933.3 and is raised to 1000. A cMin above c0 is replaced in the same way but without
    // that lower bound, so 600 and 700 give 400 + 333.3 = 733.3.
    const Case cases[] = {
        { 5000, 2000, 3000 },
        { 1200, 900, 1000 },
        { 3000, -1, 2333.3333333333 },
        { 900, -5, 1000 },
        { 3000, 4000, 2333.3333333333 },
        { 600, 700, 733.3333333333 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(XSubSpaceDeconvolver::Target(c.c0, c.cMin, 1000), c.target, 1e-6) << c.c0 << " " << c.cMin;
}

// Setup runs in the constructor, so each test starts from the flat estimate. The tests then hand a
// small model to SetModel and call AlphaAndPSearch directly, which checks the step apart from the
// work that builds the directions.
class StepTest : public DeconvolverTest {
protected:
    StepTest()
        : stack(8, 6, 4)
    {
        deconvolver.Setup(&stack.image, &stack.psf, &stack.estimate);
        count = stack.estimate.GetCount();
    }

    // One direction: 1 on the even elements, -1 on the odd ones.
    std::unique_ptr<XMatrix<float>> Direction() const
    {
        // The matrix counts from 1 and the estimate from 0, so column j belongs to element j - 1.
        // Column 1 is odd and gets 1, which is why element 0 moves up and element 1 down.
        auto rows = std::make_unique<XMatrix<float>>(1, count);
        XLock lock(*rows, kWriteLock);
        for (std::size_t j = 1; j <= count; ++j)
            (*rows)(1, j) = j % 2 ? 1.0f : -1.0f;
        return rows;
    }

    Stack stack;
    std::size_t count = 0;
};

TEST_F(StepTest, WithoutDirectionsOnlyTheFloorActs)
{
    {
        // The four values stand around the floor of 1e-8: below it, at zero, just above it, and a
        // NaN, for which every comparison is false, so that the floor passes it by.
        XLock lock(stack.estimate, kWriteLock);
        stack.estimate[0] = -3;
        stack.estimate[1] = 0;
        stack.estimate[2] = 2e-8f;
        stack.estimate[3] = std::nanf("");
    }
    const auto before = Stored(stack.estimate);
    // The coefficient lists count from 1 as the matrix does: entry 0 is a filler, so no directions
    // still means one entry in each. The matrix is handed over with its ownership.
    deconvolver.SetModel(std::make_unique<XMatrix<float>>(0, count), { 0 }, { 0 }, { 0 }, 5000, 10);
    deconvolver.AlphaAndPSearch();
    const auto after = Stored(stack.estimate);
    EXPECT_EQ(after[0], float(1e-8));
    EXPECT_EQ(after[1], float(1e-8));
    EXPECT_EQ(after[2], 2e-8f);
    EXPECT_TRUE(std::isnan(after[3]));
    EXPECT_TRUE(std::equal(after.begin() + 4, after.end(), before.begin() + 4));
    EXPECT_EQ(deconvolver.GetCompletedIterations(), 1u);
    // The step lets go of its directions once it is done and counts as an iteration even when
    // there was nothing to move along.
    EXPECT_EQ(deconvolver.GetDirections(), nullptr);
}

TEST_F(StepTest, StepMovesAlongTheDirectionAndFloorsNegativeValues)
{
    // Without curvature the lowest chi-square has no finite value: that term is left out and the step stays
    // finite.
    const auto before = Stored(stack.estimate);
    // In the terms of the numpy script below, s = 1, c = -20 and the curvature is 0, so the
    // coordinate is (a + 20) / (P + a). That is positive, and the direction is 1 at element 0, so
    // the element must rise.
    deconvolver.SetModel(Direction(), { 0, 1 }, { 0, -20 }, { 0, 0 }, 5000, 1e6);
    deconvolver.AlphaAndPSearch();
    const auto after = Stored(stack.estimate);
    const float moved = after[0] - before[0];
    EXPECT_TRUE(std::isfinite(moved));
    EXPECT_GT(moved, 0);
    // Element 0 gives the length of the step and the others must follow it, up on even and down on
    // odd indices, with the floor applied after the move. The tolerance is relative because moved
    // is itself a difference of rounded floats.
    for (std::size_t j = 0; j < count; ++j) {
        const float expected = j % 2 ? std::max(before[j] - moved, float(1e-8)) : before[j] + moved;
        ASSERT_NEAR(after[j], expected, 1e-4 * std::fabs(expected)) << j;
    }
    EXPECT_EQ(deconvolver.GetCompletedIterations(), 1u);
}

TEST_F(StepTest, StepThatIsNotFiniteKeepsTheEstimate)
{
    const auto before = Stored(stack.estimate);
    // The NaN curvature makes the coordinate NaN. The failure has to come before the first write,
    // since a single addition would spread the NaN through the estimate; neither the estimate nor
    // the count of iterations may change.
    deconvolver.SetModel(Direction(), { 0, 1 }, { 0, -20 }, { 0, std::nanf("") }, 5000, 1e6);
    EXPECT_EQ(FailureOf([&] { deconvolver.AlphaAndPSearch(); }), paramErr);
    EXPECT_EQ(Stored(stack.estimate), before);
    EXPECT_EQ(deconvolver.GetCompletedIterations(), 0u);
}

// One iteration of numpy, in double precision, from the state ours started from; twice, so that both the first
// variance (from the data) and the later one (from the model) are checked.
const char* const kNumpyIteration = R"(
import sys
W, H, D = 8, 8, 4
shape = (D, H, W + 2)
def img(a): return a.reshape(shape)[..., :W]
def stored(x):
    out = np.empty(shape)
    out[..., :W] = x
    out[..., W] = x[..., W - 1]
    out[..., W + 1] = x[..., W - 1]
    return out.reshape(-1)
K = np.fft.rfftn(img(psf).astype(np.float64))
def B(a): return stored(np.fft.irfftn(np.fft.rfftn(img(a)) * K, s=(D, H, W)))
def Bt(a): return stored(np.fft.irfftn(np.fft.rfftn(img(a)) * np.conj(K), s=(D, H, W)))
def iterate(f, d, m, first, aim=1000.0):
    v = B(d + 1.3) if first else B(f)
    L = 0.15 * np.sum(f[0::2])
    r = B(f) - d
    C0 = np.sum(r * r / v)
    g = 2 * Bt(r) / v
    grad = -np.log(f / m)
    rows = [f * grad, f * g]
    rows += [2 * f * Bt(B(rows[0])) / v, 2 * f * Bt(B(rows[1])) / v]
    E = np.array(rows)
    G = (E / f) @ E.T
    _, V = np.linalg.eigh(G)
    E = V.T @ E
    e = np.sum(E * E / f, axis=1)
    keep = e > e.max() * 1e-6
    E = E[keep] / np.sqrt(e[keep])[:, None]
    n = len(E)
    curved = [2 * Bt(B(E[j])) / v for j in range(n)]
    M = np.array([[E[i] @ curved[j] for j in range(n)] for i in range(n)])
    gam, V = np.linalg.eigh((M + M.T) / 2)
    E = V.T @ E
    c, s = E @ g, E @ grad
    amin = max([0.0] + list(-gam))
    cmin = C0 - 0.5 * np.sum(c * c / gam)
    if cmin < 0: T = max(2 / 3 * C0 + aim / 3, aim)
    elif cmin > C0: T = 2 / 3 * C0 + aim / 3
    else: T = max(C0 / 3 + 2 / 3 * cmin, aim)
    def model(a, P):
        x = (s * a - c) / (gam + P + a)
        return x, C0 + np.sum(c * x + 0.5 * gam * x * x), C0 + np.sum(c * x + 0.5 * (gam + P) * x * x), np.sum(x * x)
    def off(value, ref):
        with np.errstate(all='ignore'):
            return not (abs((value - ref) / ref) < 0.001)
    plow, phigh, P = 0.0, 5000.0, 0.0
    for _ in range(10000):
        lo, hi = amin, 5000.0
        a = (lo + hi) / 2
        for ev in range(10000):
            x, C, CP, d2 = model(a, P)
            if CP > C0: hi = a
            elif C < T or d2 > L: lo = a
            else: hi = a
            a2 = (lo + hi) / 2
            conv = a2 < amin or abs(hi - lo) < 1e-5
            if conv: break
            a = a2
        small = a2 < amin or (C < T and off(C, T)) or (CP > C0 and off(CP, C0)) or (d2 >= L and off(d2, L))
        if small: plow, P = P, (P + phigh) / 2
        elif P > 1e-7 and phigh - plow >= 1.0: phigh, P = P, (P + plow) / 2
        else: break
        if not conv: break
    f = f + x @ E
    return np.where(f < 1e-8, np.float32(1e-8), f), C0
f, C0 = iterate(f0.astype(np.float64), d.astype(np.float64), m[0], first[0] == 1)
print(np.max(np.abs(f - after)) / np.max(np.abs(f)), abs(C0 / c0[0] - 1))
)";

// The script builds four directions: the slopes of entropy and of chi-square, each times the
// estimate, and the curvature of chi-square applied to both. They are made orthogonal in the
// metric 1 / f, those under 1e-6 of the largest eigenvalue are dropped, and a second
// diagonalisation separates the curvature, so that each coordinate of the step has a formula of
// its own.
TEST_F(DeconvolverTest, EachIterationMatchesNumpyElementByElement)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "no numpy";
    // The size is written into the script as W, H and D and has to change there too.
    Stack stack(8, 8, 4);
    const auto psf = Stored(stack.psf);
    deconvolver.Setup(&stack.image, &stack.psf, &stack.estimate);
    // Read after Setup, since the iterations work on the prepared data, whereas the PSF above is
    // read before Setup turns it into a spectrum.
    const auto data = Stored(stack.image);
    for (int iteration = 1; iteration <= 3; ++iteration) {
        // Numpy starts each time from our estimate and not from its own last result, so
        // differences do not build up and each iteration is judged alone.
        const auto before = Stored(stack.estimate);
        deconvolver.Iterate();
        // The script halves the range of a between amin and 5000. If the result misses its limits,
        // P rises from 0 to 2500; if 2500 then does, P falls to 1250, and so on until the bounds
        // on P are less than 1 apart. The flag first is 1 only in iteration 1 and selects the
        // variance taken from the data.
        const std::string output = quorvex_test::NumpyOutput(kNumpyIteration,
            { quorvex_test::ArrayOf("psf", "float32", psf), quorvex_test::ArrayOf("d", "float32", data),
                quorvex_test::ArrayOf("f0", "float32", before),
                quorvex_test::ArrayOf("after", "float32", Stored(stack.estimate)),
                quorvex_test::ArrayOf("m", "float64", std::vector<double> { deconvolver.GetDefaultLevel() }),
                quorvex_test::ArrayOf("c0", "float64", std::vector<double> { deconvolver.GetChiSquare() }),
                quorvex_test::ArrayOf("first", "int32", std::vector<int> { iteration == 1 }) });
        std::istringstream in(output);
        double estimateDifference = 1, chiSquareDifference = 1;
        in >> estimateDifference >> chiSquareDifference;
        ASSERT_FALSE(in.fail()) << output;
        // The largest difference of any element is taken relative to the largest element of
        // numpy's estimate, so small elements are held to an absolute bound.
        EXPECT_LT(estimateDifference, 1e-4) << "iteration " << iteration;
        // GetChiSquare is compared with C0, the misfit of the estimate before the step, although
        // it is read after Iterate.
        EXPECT_LT(chiSquareDifference, 1e-4) << "iteration " << iteration;
    }
}

// The passes over the volume are shared over the processors in fixed blocks, so their sums do not depend on
// the count of threads, and every unit of a transform runs on a plan of its own shape on one thread: the estimate
// is the same to the last bit.
TEST_F(DeconvolverTest, IterationsGiveTheSameEstimateOnAnyNumberOfThreads)
{
    // Each run has its own stack and deconvolver, so nothing carries over from the last one. The
    // number of workers is a shared setting and goes back to 0 before the result is returned.
    const auto run = [this](int workers) {
        toolbox::SetParallelWorkers(workers);
        // Several blocks of the passes: 256 by 64 by 4 stores 66,048 values.
        Stack stack(256, 64, 4);
        XSubSpaceDeconvolver restorer;
        restorer.Setup(&stack.image, &stack.psf, &stack.estimate);
        restorer.Iterate();
        restorer.Iterate();
        toolbox::SetParallelWorkers(0);
        return Stored(stack.estimate);
    };
    const auto alone = run(1);
    // A second run on one thread shows that the result repeats at all; without that, a difference
    // below could not be put down to the threads.
    EXPECT_EQ(run(1), alone);
    for (int workers : { 3, 8 }) {
        const auto shared = run(workers);
        ASSERT_EQ(shared.size(), alone.size());
        for (std::size_t i = 0; i < alone.size(); ++i)
            ASSERT_EQ(shared[i], alone[i]) << workers << " threads, at " << i;
    }
}

// The bound on the squared step is 0.15 of the estimate's even-index sum as the last step left it, which the step
// takes on its way over several blocks.
TEST_F(DeconvolverTest, StepLimitFollowsTheEstimateOfTheLastStep)
{
    Stack stack(256, 64, 4);
    XSubSpaceDeconvolver restorer;
    restorer.Setup(&stack.image, &stack.psf, &stack.estimate);
    for (int iteration = 1; iteration <= 3; ++iteration) {
        // The sum has to be read before Iterate overwrites the estimate. In the first round all
        // 66,048 values are one level v, so the even indices add up to 33,024 v and the limit is
        // 4,953.6 v.
        const double expected = 0.15 * stack.estimate.FindRealSum();
        restorer.Iterate();
        EXPECT_DOUBLE_EQ(restorer.GetStepLimit(), expected) << "iteration " << iteration;
    }
}

#ifdef QUORVEX_VOLUME_RESTORE_RAW
// A bead, blurred by the PSF of a 63x 1.4 objective with 0.1 µm pixels, is restored by the raw restore program;
// numpy measures its peak above the background before and after.
TEST_F(DeconvolverTest, RawRestoreProgramSharpensABlurredBead)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "no numpy";
    constexpr std::size_t w = 32, h = 32, d = 16;
    XFFTVolume psf(w, h, d), stack(w, h, d);
    psf.Fill(0);
    XCalculatePSF optics;
    // This is the spacing on the camera: 6.45e-6 / 63 is about 1.02e-7 m in the specimen. Both
    // spacings are given again on the program's command line and have to match, or it would
    // restore with another PSF than the one that blurred the bead.
    optics.pixelSpacing = 6.45e-6;
    optics.planeSpacing = 2e-7;
    optics.MakePSF(psf);
    // FourierConvolution expects its kernel as a spectrum, so the PSF is transformed once
    // beforehand.
    psf.FourierTransform();
    stack.Fill(10);
    {
        XLock lock(stack, kWriteLock);
        // The bead is lopsided, 4010 beside 2010 on a background of 10, so the restored volume has
        // one clear maximum and its place can be checked.
        stack(16, 16, 8) += 4000;
        stack(17, 16, 8) += 2000;
    }
    stack.FourierConvolution(psf);
    std::vector<float> blurred(w * h * d);
    // Copying by planes leaves out the reserved values: the file holds 32 * 32 * 16 = 16,384
    // floats without gaps.
    for (std::size_t z = 0; z < d; ++z)
        stack.CopyFromPlane(blurred.data() + z * w * h, w, h, 0, 0, 0, 0, long(z));

    const auto folder = std::filesystem::temp_directory_path() / ("quorvex-bead-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string input = (folder / "bead.raw").string(), output = (folder / "restored.raw").string();
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the program reads it.
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(blurred.data()), std::streamsize(blurred.size() * sizeof(float)));
    const std::string log = quorvex_test::CommandOutput(std::string(QUORVEX_VOLUME_RESTORE_RAW) + " 32 32 16 10 '"
        + input + "' '" + output + "' pixel-spacing=6.45e-6 plane-spacing=2e-7 2>&1");
    std::vector<double> chiSquares;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        double chiSquare = 0;
        // The iteration number is matched but not stored, so a return of 1 means that the
        // chi-square itself was read; other lines of the log are passed over.
        if (std::sscanf(line.c_str(), "iteration %*u chi-square %lf", &chiSquare) == 1)
            chiSquares.push_back(chiSquare);
    }
    // The first iteration measures the misfit against the data's own variance, the later ones against the
    // blurred estimate: from the second on, chi-square falls each iteration until it reaches the aim, and stays
    // below it.
    ASSERT_EQ(chiSquares.size(), 10u) << log;
    for (std::size_t i = 2; i < chiSquares.size(); ++i) {
        if (chiSquares[i - 1] > 1000)
            EXPECT_LT(chiSquares[i], chiSquares[i - 1]) << "iteration " << i + 1 << "\n" << log;
        else
            EXPECT_LT(chiSquares[i], 1000) << "iteration " << i + 1 << "\n" << log;
    }
    // The loop above would also accept values that fall but stay high, so this asks that the aim
    // has been reached by the tenth iteration.
    EXPECT_LT(chiSquares.back(), 1000) << log;

    // The median stands for the background. The central voxel, z = 8, y = 16, x = 16, has the flat
    // index (8 * 32 + 16) * 32 + 16 = 8720, and the restored maximum has to lie there.
    const std::string sharpness
        = quorvex_test::NumpyOutput("def peak(a):\n"
                                    "    a = a.reshape(16, 32, 32).astype(np.float64)\n"
                                    "    return a[8, 16, 16] - np.median(a), a.argmax() == (8 * 32 + 16) * 32 + 16\n"
                                    "restored = np.fromfile('"
                + output
                + "', dtype=np.float32)\n"
                  "(before, _), (after, central) = peak(blurred), peak(restored)\n"
                  "print(before, after, central and np.all(np.isfinite(restored)))\n",
            { quorvex_test::ArrayOf("blurred", "float32", blurred) });
    // The script reads the restored file itself, so the folder can go only after numpy has run.
    std::filesystem::remove_all(folder);
    std::istringstream in(sharpness);
    double before = 0, after = 0;
    std::string finite;
    in >> before >> after >> finite;
    ASSERT_FALSE(in.fail()) << sharpness;
    // The word is True only if the maximum is central and every restored value is finite, so this
    // covers both.
    EXPECT_EQ(finite, "True");
    EXPECT_GT(after, before * 1.5) << sharpness;
}
#endif

TEST_F(DeconvolverTest, RawRestoreProgramRefusesBadInputWithoutWritingOutput)
{
#ifdef QUORVEX_VOLUME_RESTORE_RAW
    const auto folder = std::filesystem::temp_directory_path() / ("quorvex-raw-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string input = (folder / "in.raw").string(), output = (folder / "out.raw").string();
    std::vector<float> planes(8 * 6 * 4, 5.0f);
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(planes.data()), std::streamsize(planes.size() * sizeof(float)));
    const std::string program = std::string(QUORVEX_VOLUME_RESTORE_RAW) + " ";
    // The file holds 8 * 6 * 4 = 192 floats. The second and third cases give that size, so only
    // the option can be refused; the first and last have an odd depth or height and also ask for
    // 240 and 224 values.
    const std::string cases[] = {
        "8 6 5 1 '" + input + "' '" + output + "'",
        "8 6 4 1 '" + input + "' '" + output + "' aperture=1.6",
        "8 6 4 1 '" + input + "' '" + output + "' focus=3",
        "8 7 4 1 '" + input + "' '" + output + "'",
    };
    for (const std::string& arguments : cases) {
        // The shell prints the exit status after the program's own text, whether it succeeded or
        // not. No other status starts with a 0, so looking for status=0 finds success alone.
        const std::string said = quorvex_test::CommandOutput(program + arguments + " 2>&1; echo status=$?");
        EXPECT_EQ(said.find("status=0"), std::string::npos) << arguments << "\n" << said;
        EXPECT_FALSE(std::filesystem::exists(output)) << arguments;
    }
    std::filesystem::remove_all(folder);
#endif
}

// The partial file the program writes first has a name known in advance: a link planted there is refused, and
// neither what it leads to nor the output is written.
TEST_F(DeconvolverTest, RawRestoreProgramRefusesALinkAtItsPartialFile)
{
#ifdef QUORVEX_VOLUME_RESTORE_RAW
    const std::filesystem::path folder = quorvex_test::TestHome().MakeFolder("raw-link");
    const std::string input = (folder / "in.raw").string(), output = (folder / "out.raw").string();
    std::vector<float> planes(8 * 6 * 4, 5.0f);
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(planes.data()), std::streamsize(planes.size() * sizeof(float)));
    const std::filesystem::path victim = folder / "victim";
    std::ofstream(victim) << "kept";
    // The link takes the name of the output with .partial added, so a program that simply opened
    // that name for writing would empty or overwrite the victim.
    std::filesystem::create_symlink(victim, output + ".partial");
    const std::string said = quorvex_test::CommandOutput(
        std::string(QUORVEX_VOLUME_RESTORE_RAW) + " 8 6 4 1 '" + input + "' '" + output + "' 2>&1; echo status=$?");
    EXPECT_EQ(said.find("status=0"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(output));
    // The victim was written with the four bytes of "kept"; an opening that truncated it would
    // leave 0.
    EXPECT_EQ(std::filesystem::file_size(victim), 4u);
    // Without the link the same run writes its output.
    std::filesystem::remove(output + ".partial");
    // The counterpart to the refusal: with the same arguments and only the link gone, the run
    // succeeds, so it was the link that stopped the first one.
    EXPECT_NE(quorvex_test::CommandOutput(std::string(QUORVEX_VOLUME_RESTORE_RAW) + " 8 6 4 1 '" + input + "' '"
                  + output + "' >/dev/null 2>&1; echo status=$?")
                  .find("status=0"),
        std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(output), planes.size() * sizeof(float));
#endif
}

} // namespace

// The preview stretches a plane as the image's own float steps do (copy, offset, scale), on 8- and 12-bit images
// taller than one band of rows.
TEST_F(DeconvolverTest, ThePreviewStretchesAPlaneAsTheFloatImageStepsDo)
{
    // The volume has two planes and the second is drawn, so a preview that always took the first
    // would show.
    const std::size_t w = 40, h = 150, d = 2;
    XFFTVolume estimate(w, h, d);
    {
        XLock lock(estimate, kWriteLock);
        std::mt19937 random(5);
        // The values run from -20 to about 3679.6, so the offset matters as well as the scale.
        for (std::size_t i = 0; i < estimate.GetCount(); ++i)
            estimate[i] = float(random() % 10000) * 0.37f - 20.0f;
    }
    estimate.ReplicateEndOfLines();
    XSubSpaceDeconvolver deconvolver;
    // A Rect lists top, left, bottom, right, so the height comes before the width.
    const Rect bounds { 0, 0, short(h), short(w) };
    for (const short bits : { 8, 12 }) {
        auto make = [&]() -> std::unique_ptr<CGWorld> {
            if (bits == 8)
                return std::make_unique<CGWorld>(&bounds, short(8 | 0x80), nullptr, 0);
            return std::make_unique<CDeepGrayGWorld>(&bounds, bits, nullptr, 0);
        };
        const std::unique_ptr<CGWorld> renderedImage = make(), expectedImage = make();
        CGWorld& rendered = *renderedImage;
        CGWorld& expected = *expectedImage;
        XEstimatePreview::Render(estimate, deconvolver, 1, rendered, bits);
        CFPImage floats;
        // Gives the float image the size of the world; the pixels it brings are overwritten by
        // plane 1 below.
        floats.CopyFromGWorld(&expected, 1);
        float minimum = 0, maximum = 0;
        // The range is that of the whole volume and not of the plane shown, so planes of one
        // estimate share one scale.
        estimate.FindImageMinMax(minimum, maximum);
        {
            floats.Lock();
            estimate.CopyFromPlane(floats.GetBaseAddress(), w, h, 0, 0, 0, 0, 1);
            floats.Unlock();
        }
        floats.Offset(-minimum);
        // After the offset the lowest value is 0, and the scale takes the highest to 2^bits - 1:
        // 255 for 8 bits, 4095 for 12. The factor is worked out in double and rounded to float
        // once; a rounding at another place could change single pixels, and the comparison is
        // exact.
        floats.Scale(float((std::ldexp(1.0, bits) - 1) / (double(maximum) - double(minimum))));
        floats.CopyToGWorld(&expected, 1);
        if (bits == 8)
            EXPECT_EQ(imageops_test::ValuesOf<UInt8>(rendered), imageops_test::ValuesOf<UInt8>(expected));
        else
            EXPECT_EQ(imageops_test::ValuesOf<UInt16>(rendered), imageops_test::ValuesOf<UInt16>(expected));
    }
}
