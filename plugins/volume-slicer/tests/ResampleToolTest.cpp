// The separable resampler against a reference written from the contribution tables in Python, for the six kernels
// and the three pixel kinds, and its edge cases.

#include "CBSplineFilter.h"
#include "CBellFilter.h"
#include "CImageResampleTool.h"
#include "CLanczos3Filter.h"
#include "CMitchellFilter.h"
#include "CResampleFilter.h"
#include "ResampleRows.h"
#include "CSimpleFilter.h"
#include "CTriangleFilter.h"

#include "foundation/CRegion.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/ImageKinds.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>

namespace {

constexpr long kAssertionFailed = 1037;

enum class Kind { kGrey8, kDeep12, kColour32 };

std::unique_ptr<CGWorld> MakeImage(Kind kind, short width, short height)
{
    const Rect bounds { 0, 0, height, width };
    switch (kind) {
    case Kind::kGrey8:
        return std::make_unique<CGWorld>(&bounds, 8 | 0x80, nullptr, 0);
    case Kind::kDeep12:
        return std::make_unique<CDeepGrayGWorld>(&bounds, 12, nullptr, 0);
    default:
        return std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    }
}

// Pixels as 32-bit words, row by row, whatever the kind.
std::vector<UInt32> PixelsOf(const CGWorld& image)
{
    Rect b;
    image.GetSize(&b);
    CGWLocker lock(image, false);
    std::vector<UInt32> out;
    for (long y = 0; y < b.bottom - b.top; ++y)
        for (long x = 0; x < b.right - b.left; ++x) {
            if (const auto* deep = dynamic_cast<const CDeepGrayGWorld*>(&image)) {
                const auto* base = reinterpret_cast<const UInt8*>(*deep->GetPixels());
                out.push_back(reinterpret_cast<const UInt16*>(base + y * deep->GetDeepRowBytes())[x]);
            } else if (image.GetDepth() == 8) {
                out.push_back(reinterpret_cast<const UInt8*>(image.GetBaseAddress())[y * image.GetRowBytes() + x]);
            } else {
                out.push_back(toolbox::LoadPixel32(image.GetBaseAddress() + y * image.GetRowBytes() + x * 4)
                    & toolbox::ComponentsMask(32));
            }
        }
    return out;
}

void SetPixels(CGWorld& image, const std::vector<UInt32>& values)
{
    Rect b;
    image.GetSize(&b);
    CGWLocker lock(image, false);
    size_t i = 0;
    for (long y = 0; y < b.bottom - b.top; ++y)
        for (long x = 0; x < b.right - b.left; ++x, ++i) {
            if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(&image)) {
                auto* base = reinterpret_cast<UInt8*>(*deep->GetPixels());
                reinterpret_cast<UInt16*>(base + y * deep->GetDeepRowBytes())[x] = UInt16(values[i]);
            } else if (image.GetDepth() == 8) {
                reinterpret_cast<UInt8*>(image.GetBaseAddress())[y * image.GetRowBytes() + x] = UInt8(values[i]);
            } else {
                toolbox::StorePixel32(image.GetBaseAddress() + y * image.GetRowBytes() + x * 4, values[i]);
            }
        }
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(&image))
        deep->DeepBufferToGWorld();
}

// A deep image's display pixels, as bytes row by row.
std::vector<UInt8> ShownOf(const CGWorld& image)
{
    Rect b;
    image.GetSize(&b);
    CGWLocker lock(image, false);
    std::vector<UInt8> out;
    for (long y = 0; y < b.bottom - b.top; ++y) {
        const auto* row = reinterpret_cast<const UInt8*>(image.GetBaseAddress()) + y * image.GetRowBytes();
        out.insert(out.end(), row, row + (b.right - b.left));
    }
    return out;
}

std::vector<UInt32> Noise(Kind kind, size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<UInt32> values(count);
    for (UInt32& v : values)
        v = kind == Kind::kDeep12 ? random() % 4096 : kind == Kind::kGrey8 ? random() % 256 : random() & 0xFFFFFF;
    return values;
}

// The reference: kernels, tables and passes as described, scalar Python doubles summed in list order.
const char* const kReference = R"(
import math
def simple(t): return (2.0*t - 3.0)*t*t + 1.0 if t < 1.0 else 0.0
def triangle(t): return 1.0 - t if t < 1.0 else 0.0
def bell(t):
    if t < 0.5: return 0.75 - t*t
    if t < 1.5: return 0.5*(t - 1.5)*(t - 1.5)
    return 0.0
def bspline(t):
    if t < 1.0: return 0.5*t*t*t - t*t + 0.6666666666666666
    if t < 2.0: return (2.0 - t)*(2.0 - t)*(2.0 - t)*0.16666666666666666
    return 0.0
def mitchell(t):
    if t < 1.0: return (7.0*t*t*t - 12.0*t*t + 5.333333333333333)/6.0
    if t < 2.0: return (-2.3333333333333335*t*t*t + 12.0*t*t - 20.0*t + 10.666666666666666)/6.0
    return 0.0
def sinc(u):
    if u == 0.0: return 1.0
    a = math.pi*u
    return math.sin(a)/a
def lanczos(t): return sinc(t)*sinc(t/3.0) if t < 3.0 else 0.0
kernels = [None, (simple, 1.0), (triangle, 1.0), (bell, 1.5), (bspline, 2.0), (mitchell, 2.0), (lanczos, 3.0)]
def table(mode, n, m):
    f, size = kernels[mode]
    scale = m / n
    out = []
    for i in range(m):
        centre = i / scale
        if scale < 1.0:
            width = size / scale; fs = 1.0 / scale
            js = range(math.ceil(centre - width), math.floor(centre + width) + 1)
            ws = [(j, f(abs((centre - j) / fs)) / fs) for j in js]
        else:
            js = range(math.ceil(centre - size), math.floor(centre + size) + 1)
            ws = [(j, f(abs(centre - j))) for j in js]
        lst = []
        for j, w in ws:
            if w == 0.0: continue
            k = abs(j)
            if k >= n: k = 2*n - k - 1
            lst.append((min(max(k, 0), n - 1), w))
        out.append(lst)
    return out
def clip(s, top):
    if not s > 0.0: return 0
    return int(top if s > top else s)
def channel(img, mode, w, h, W, H, top):
    rows = table(mode, w, W); cols = table(mode, h, H)
    mid = [[0]*W for _ in range(h)]
    for y in range(h):
        for x in range(W):
            s = 0.0
            for k, wt in rows[x]: s += float(img[y][k]) * wt
            mid[y][x] = clip(s, top)
    out = [[0]*W for _ in range(H)]
    for x in range(W):
        for y in range(H):
            s = 0.0
            for k, wt in cols[y]: s += float(mid[k][x]) * wt
            out[y][x] = clip(s, top)
    return out
def resample(values, colour, mode, w, h, W, H, top):
    flat = [int(v) for v in values]
    if not colour:
        img = [flat[y*w:(y+1)*w] for y in range(h)]
        return [v for row in channel(img, mode, w, h, W, H, top) for v in row]
    parts = [channel([[(flat[y*w + x] >> s) & 255 for x in range(w)] for y in range(h)], mode, w, h, W, H, 255.0)
             for s in (16, 8, 0)]
    return [(parts[0][y][x] << 16) | (parts[1][y][x] << 8) | parts[2][y][x] for y in range(H) for x in range(W)]
)";

struct SizeCase {
    short w, h, W, H;
};

} // namespace

// Enlarging one way and shrinking the other, both ways round, and a one-row source whose mirrored indices reach
// past the far edge (read at the edge), for each kernel and each kind; rows in groups of eight and four with one
// short group, rows of sixteen pixels and more with some left over, lists of up to twelve shares and longer; halving
// and doubling and scale 1, where the box, triangle and bell shares are whole numbers over a power of two; a halving
// whose vector steps end at the last pixel of the pattern its lists follow.
TEST(ResampleTool, AgreesWithTheReferenceForEveryKernelAndKind)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    const SizeCase sizes[]
        = { { 13, 9, 21, 5 }, { 11, 7, 4, 16 }, { 6, 1, 6, 4 }, { 5, 5, 1, 1 }, { 37, 19, 70, 9 }, { 45, 6, 9, 13 },
              { 70, 22, 35, 11 }, { 9, 20, 18, 20 }, { 74, 66, 37, 33 }, { 66, 66, 33, 33 }, { 68, 5, 34, 9 } };
    struct KindCase {
        Kind kind;
        std::string colour, top; // the reference's arguments
    };
    const KindCase kinds[] = { { Kind::kGrey8, "False", "255.0" }, { Kind::kDeep12, "False", "4095.0" },
        { Kind::kColour32, "True", "255.0" } };
    std::string script = kReference;
    std::vector<quorvex_test::NumpyArray> arrays;
    std::vector<std::vector<UInt32>> ours;
    unsigned seed = 1;
    for (const SizeCase& size : sizes)
        for (const auto& [kind, colour, top] : kinds)
            for (int mode = kSimpleFilter; mode <= kLanczos3Filter; ++mode, ++seed) {
                auto source = MakeImage(kind, size.w, size.h);
                auto destination = MakeImage(kind, size.W, size.H);
                const std::vector<UInt32> values = Noise(kind, size_t(size.w * size.h), seed);
                SetPixels(*source, values);
                CImageResampleTool tool;
                tool.SetFilter(CFilterMode(mode), nullptr);
                tool.ApplyTool(
                    *source, *destination, CRect(0, 0, size.w, size.h), CRect(0, 0, size.W, size.H), nullptr);
                ours.push_back(PixelsOf(*destination));
                const std::string name = "a" + std::to_string(seed);
                arrays.push_back(quorvex_test::ArrayOf(name, "uint32", values));
                script += "print(' '.join(map(str, resample(" + name + ", " + colour + ", " + std::to_string(mode)
                    + ", " + std::to_string(size.w) + ", " + std::to_string(size.h) + ", " + std::to_string(size.W)
                    + ", " + std::to_string(size.H) + ", " + top + "))))\n";
            }
    std::istringstream reference(quorvex_test::NumpyOutput(script, arrays));
    for (size_t c = 0; c < ours.size(); ++c) {
        std::string line;
        ASSERT_TRUE(std::getline(reference, line)) << c;
        std::istringstream values(line);
        for (size_t i = 0; i < ours[c].size(); ++i) {
            UInt32 v = 0;
            ASSERT_TRUE(values >> v) << c << " " << i;
            ASSERT_EQ(ours[c][i], v) << "case " << c << " pixel " << i;
        }
    }
}

// The B-spline's 1/6, 2/3, 1/6 at scale 1, summed and truncated: 1 and 100 lose one, 3 and 255 stay.
TEST(ResampleTool, BSplineAtScaleOneTruncatesUniformRows)
{
    const std::pair<UInt32, UInt32> cases[] = { { 1, 0 }, { 100, 99 }, { 128, 127 }, { 3, 3 }, { 255, 255 } };
    for (const auto& [in, out] : cases) {
        auto source = MakeImage(Kind::kGrey8, 8, 3);
        auto destination = MakeImage(Kind::kGrey8, 8, 3);
        SetPixels(*source, std::vector<UInt32>(24, in));
        CImageResampleTool tool;
        tool.SetFilter(kBSplineFilter, nullptr);
        const CRect r(0, 0, 8, 3);
        tool.HResample8BitGrey(*source, *destination, r, r, CRegion(r));
        EXPECT_EQ(PixelsOf(*destination), std::vector<UInt32>(24, out)) << in;
    }
}

// Lanczos3's negative lobes give 0 before a step edge and its overshoot the deep maximum after it, where the sums
// would leave the range.
TEST(ResampleTool, SumsAreClippedToTheRangeOfTheKind)
{
    auto source = MakeImage(Kind::kDeep12, 8, 1);
    auto destination = MakeImage(Kind::kDeep12, 40, 1);
    SetPixels(*source, { 0, 0, 0, 0, 4095, 4095, 4095, 4095 });
    CImageResampleTool tool;
    tool.SetFilter(kLanczos3Filter, nullptr);
    tool.ApplyTool(*source, *destination, CRect(0, 0, 8, 1), CRect(0, 0, 40, 1), nullptr);
    const std::vector<UInt32> got = PixelsOf(*destination);
    EXPECT_EQ(std::vector<UInt32>(got.begin() + 10, got.begin() + 16), std::vector<UInt32>(6, 0));
    EXPECT_EQ(std::vector<UInt32>(got.begin() + 20, got.begin() + 26), std::vector<UInt32>(6, 4095));
    EXPECT_LT(got[27], 4095u);
}

// Equal rectangles copy whatever the region; other rectangles write only inside the region and the bounds.
TEST(ResampleTool, RegionAndEqualRectangles)
{
    auto source = MakeImage(Kind::kColour32, 6, 4);
    const std::vector<UInt32> values = Noise(Kind::kColour32, 24, 7);
    SetPixels(*source, values);
    const CRect all(0, 0, 6, 4);
    const CRegion nothing(CRect(0, 0, 0, 0));
    auto copy = MakeImage(Kind::kColour32, 6, 4);
    CImageResampleTool tool;
    tool.SetFilter(kTriangleFilter, nullptr);
    tool.ApplyTool(*source, *copy, all, all, &nothing);
    EXPECT_EQ(PixelsOf(*copy), values);

    auto destination = MakeImage(Kind::kColour32, 6, 4);
    SetPixels(*destination, std::vector<UInt32>(24, 0x123456));
    const CRegion left(CRect(0, 0, 3, 4));
    // Reaches beyond the right edge of the destination: those pixels are not written.
    tool.ApplyTool(*source, *destination, CRect(0, 0, 3, 2), CRect(0, 0, 12, 4), &left);
    const std::vector<UInt32> got = PixelsOf(*destination);
    for (long y = 0; y < 4; ++y)
        for (long x = 3; x < 6; ++x)
            EXPECT_EQ(got[size_t(y * 6 + x)], 0x123456u) << x << "," << y;
    EXPECT_NE(got[0], 0x123456u);
}

// One tool over calls of other sizes and kinds gives what a fresh tool gives each time.
TEST(ResampleTool, ReusedToolMatchesAFreshOne)
{
    struct Call {
        Kind kind;
        short w, h, W, H;
    };
    const Call calls[] = { { Kind::kColour32, 13, 9, 21, 5 }, { Kind::kColour32, 7, 4, 3, 8 },
        { Kind::kGrey8, 13, 9, 21, 5 }, { Kind::kDeep12, 13, 9, 21, 5 }, { Kind::kColour32, 13, 9, 21, 5 } };
    CImageResampleTool reused;
    reused.SetFilter(kMitchellFilter, nullptr);
    unsigned seed = 40;
    for (const Call& call : calls) {
        auto source = MakeImage(call.kind, call.w, call.h);
        SetPixels(*source, Noise(call.kind, size_t(call.w * call.h), ++seed));
        const CRect from(0, 0, call.w, call.h), to(0, 0, call.W, call.H);
        auto ours = MakeImage(call.kind, call.W, call.H), fresh = MakeImage(call.kind, call.W, call.H);
        reused.ApplyTool(*source, *ours, from, to, nullptr);
        CImageResampleTool tool;
        tool.SetFilter(kMitchellFilter, nullptr);
        tool.ApplyTool(*source, *fresh, from, to, nullptr);
        EXPECT_EQ(PixelsOf(*ours), PixelsOf(*fresh)) << seed;
    }
}

namespace {

// The triangle stretched by a factor that may change while a tool holds it.
class StretchedTriangle : public CResampleFilter {
public:
    double GetSize() const override { return stretch; }
    double GetValue(double x) const override { return std::max(0.0, 1.0 - std::fabs(x) / stretch); }
    double stretch = 1.0;
};

// A tool whose tables along rows take half of each share on every second call.
class AlternatingRowsTool : public CImageResampleTool {
public:
    void CalculateXFilterContributions(unsigned long sourceSize, unsigned long destinationSize, unsigned long offset,
        CContributionTable& table) override
    {
        CalculateFilterContributions(sourceSize, destinationSize, offset, table);
        if (++calls % 2 == 0)
            for (CContributionList& list : table)
                for (CContribution& share : list)
                    share.weight /= 2.0;
    }
    int calls = 0;
};

std::vector<UInt32> Resized(
    CImageResampleTool& tool, Kind kind, const CGWorld& source, short w, short h, short W, short H)
{
    auto out = MakeImage(kind, W, H);
    tool.ApplyTool(source, *out, CRect(0, 0, w, h), CRect(0, 0, W, H), nullptr);
    return PixelsOf(*out);
}

} // namespace

// A tool keeps the tables of its last resize for the next one, but never for another kernel or other sizes, nor
// where a subclass makes its own tables or a custom kernel may have changed.
TEST(ResampleTool, ReusedTablesFollowTheKernelTheSizesAndTheSubclass)
{
    struct Step {
        CFilterMode mode;
        short W, H;
    };
    // Halvings by quarters, other fixed shares, and sums in doubles; heights changed alone.
    const Step steps[] = { { kSimpleFilter, 33, 33 }, { kBellFilter, 33, 33 }, { kBellFilter, 33, 30 },
        { kTriangleFilter, 33, 30 }, { kTriangleFilter, 33, 33 }, { kTriangleFilter, 66, 33 },
        { kLanczos3Filter, 66, 33 }, { kLanczos3Filter, 66, 34 }, { kAutoFilter, 66, 34 }, { kAutoFilter, 33, 34 } };
    for (Kind kind : { Kind::kGrey8, Kind::kDeep12, Kind::kColour32 }) {
        auto source = MakeImage(kind, 66, 66);
        SetPixels(*source, Noise(kind, 66 * 66, 23));
        CImageResampleTool reused;
        for (size_t s = 0; s < std::size(steps); ++s) {
            const Step& step = steps[s];
            // The kernel set only when it changes: a new kernel drops the tables anyway.
            if (s == 0 || steps[s - 1].mode != step.mode)
                reused.SetFilter(step.mode, nullptr);
            // Twice, so that the second call may take the first one's tables.
            for (int call = 0; call < 2; ++call) {
                CImageResampleTool fresh;
                fresh.SetFilter(step.mode, nullptr);
                EXPECT_EQ(Resized(reused, kind, *source, 66, 66, step.W, step.H),
                    Resized(fresh, kind, *source, 66, 66, step.W, step.H))
                    << int(kind) << " " << step.mode << " " << step.W << "x" << step.H;
            }
        }
        AlternatingRowsTool alternating;
        alternating.SetFilter(kTriangleFilter, nullptr);
        const auto odd = Resized(alternating, kind, *source, 66, 66, 33, 33);
        EXPECT_NE(Resized(alternating, kind, *source, 66, 66, 33, 33), odd) << int(kind);
        EXPECT_EQ(Resized(alternating, kind, *source, 66, 66, 33, 33), odd) << int(kind);
        auto* custom = new StretchedTriangle;
        CImageResampleTool withCustom;
        withCustom.SetFilter(kCustomFilter, custom);
        (void)Resized(withCustom, kind, *source, 66, 66, 33, 33);
        custom->stretch = 0.5;
        auto* narrow = new StretchedTriangle;
        narrow->stretch = 0.5;
        CImageResampleTool fresh;
        fresh.SetFilter(kCustomFilter, narrow);
        EXPECT_EQ(Resized(withCustom, kind, *source, 66, 66, 33, 33), Resized(fresh, kind, *source, 66, 66, 33, 33))
            << int(kind);
    }
}

namespace {

// One pass of the kind's along rows or along columns.
void OnePass(CImageResampleTool& tool, Kind kind, bool rows, const CGWorld& source, CGWorld& out, const CRect& from,
    const CRect& to, const CRegion& area)
{
    if (kind == Kind::kGrey8)
        rows ? tool.HResample8BitGrey(source, out, from, to, area)
             : tool.VResample8BitGrey(source, out, from, to, area);
    else if (kind == Kind::kDeep12)
        rows ? tool.HResampleDeepGrey(source, out, from, to, area, 4095.0)
             : tool.VResampleDeepGrey(source, out, from, to, area, 4095.0);
    else
        rows ? tool.HResample32BitColour(source, out, from, to, area)
             : tool.VResample32BitColour(source, out, from, to, area);
}

} // namespace

// Along columns a wide row is summed in blocks: its columns equal those of a narrow rectangle over the same ones.
TEST(ResampleTool, WideColumnPassesEqualNarrowOnes)
{
    for (Kind kind : { Kind::kGrey8, Kind::kDeep12, Kind::kColour32 }) {
        auto source = MakeImage(kind, 1100, 5);
        SetPixels(*source, Noise(kind, 1100 * 5, 3));
        auto wide = MakeImage(kind, 1100, 9), narrow = MakeImage(kind, 1100, 9);
        CImageResampleTool tool;
        tool.SetFilter(kLanczos3Filter, nullptr);
        const auto pass = [&](CGWorld& out, short left, short right) {
            const CRect from(left, 0, right, 5), to(left, 0, right, 9);
            OnePass(tool, kind, false, *source, out, from, to, CRegion(to));
        };
        pass(*wide, 0, 1100);
        pass(*narrow, 480, 1060);
        const std::vector<UInt32> all = PixelsOf(*wide), part = PixelsOf(*narrow);
        for (size_t y = 0; y < 9; ++y)
            for (size_t x = 480; x < 1060; ++x)
                ASSERT_EQ(part[y * 1100 + x], all[y * 1100 + x]) << x << "," << y;
    }
}

// Along rows grey rows are summed four side by side where four spans of the same columns follow each other: a
// region of five rows that starts and ends between columns gives the same pixels there as the whole image, and
// leaves the others.
TEST(ResampleTool, RowPassesInsideARegionEqualWholeRows)
{
    for (Kind kind : { Kind::kGrey8, Kind::kDeep12, Kind::kColour32 }) {
        auto source = MakeImage(kind, 13, 6);
        SetPixels(*source, Noise(kind, 13 * 6, 5));
        auto whole = MakeImage(kind, 29, 6), part = MakeImage(kind, 29, 6);
        SetPixels(*part, std::vector<UInt32>(29 * 6, 7));
        CImageResampleTool tool;
        tool.SetFilter(kLanczos3Filter, nullptr);
        const CRect from(0, 0, 13, 6), to(0, 0, 29, 6), inside(3, 1, 22, 6);
        OnePass(tool, kind, true, *source, *whole, from, to, CRegion(to));
        OnePass(tool, kind, true, *source, *part, from, to, CRegion(inside));
        const std::vector<UInt32> all = PixelsOf(*whole), some = PixelsOf(*part);
        for (size_t y = 0; y < 6; ++y)
            for (size_t x = 0; x < 29; ++x)
                ASSERT_EQ(some[y * 29 + x], x >= 3 && x < 22 && y >= 1 ? all[y * 29 + x] : 7u) << x << "," << y;
    }
}

// The tool makes the destination a band of rows at a time, with fixed shares or in doubles: over many bands and
// inside a region that starts and ends between rows and columns it gives the pixels of the two passes run one after
// the other, and leaves the others; so does a region with holes, for rows with no span. A deep destination shows
// its new values.
TEST(ResampleTool, BandsOfBothPassesEqualTheTwoPasses)
{
    struct Case {
        CFilterMode mode;
        short w, h, W, H;
    };
    const Case cases[] = { { kTriangleFilter, 90, 140, 45, 70 }, { kBellFilter, 37, 41, 74, 82 },
        { kSimpleFilter, 64, 50, 32, 50 }, { kBSplineFilter, 90, 140, 45, 70 }, { kMitchellFilter, 37, 41, 74, 82 } };
    for (const Case& c : cases)
        for (Kind kind : { Kind::kGrey8, Kind::kDeep12, Kind::kColour32 }) {
            auto source = MakeImage(kind, c.w, c.h);
            SetPixels(*source, Noise(kind, size_t(c.w * c.h), unsigned(c.w + c.H)));
            const CRect from(0, 0, c.w, c.h), to(0, 0, c.W, c.H), between(0, 0, c.W, c.h);
            auto middle = MakeImage(kind, c.W, c.h), passes = MakeImage(kind, c.W, c.H);
            CImageResampleTool tool;
            tool.SetFilter(c.mode, nullptr);
            OnePass(tool, kind, true, *source, *middle, from, between, CRegion(between));
            OnePass(tool, kind, false, *middle, *passes, between, to, CRegion(to));
            const std::vector<UInt32> all = PixelsOf(*passes);
            const std::vector<std::vector<CRect>> regions = { { to }, { CRect(3, 7, short(c.W - 2), short(c.H - 5)) },
                { CRect(5, 3, 30, 12), CRect(2, 40, 20, 49) } };
            for (const std::vector<CRect>& rects : regions) {
                CRegion region(rects[0]);
                for (const CRect& r : rects)
                    region.UnionWith(CRegion(r));
                auto banded = MakeImage(kind, c.W, c.H);
                SetPixels(*banded, std::vector<UInt32>(size_t(c.W * c.H), 7));
                tool.ApplyTool(*source, *banded, from, to, &region);
                const std::vector<UInt32> got = PixelsOf(*banded);
                for (long y = 0; y < c.H; ++y)
                    for (long x = 0; x < c.W; ++x) {
                        const bool inside = std::any_of(rects.begin(), rects.end(),
                            [&](const CRect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
                        const size_t i = size_t(y * c.W + x);
                        ASSERT_EQ(got[i], inside ? all[i] : 7u) << c.mode << " " << int(kind) << " " << x << "," << y;
                    }
                if (kind == Kind::kDeep12) {
                    auto shown = MakeImage(kind, c.W, c.H);
                    SetPixels(*shown, got);
                    ASSERT_EQ(ShownOf(*banded), ShownOf(*shown)) << c.mode;
                }
            }
            EXPECT_NE(all, std::vector<UInt32>(all.size(), 7));
        }
}

// A halving whose rectangles lie inside their images away from the corners reads its source rows and writes its
// destination rows from the rectangles' first pixels, as the two passes do.
TEST(ResampleTool, HalvingsOfInnerRectanglesEqualTheTwoPasses)
{
    for (CFilterMode mode : { kBSplineFilter, kLanczos3Filter })
        for (Kind kind : { Kind::kGrey8, Kind::kDeep12, Kind::kColour32 }) {
            auto source = MakeImage(kind, 90, 80);
            SetPixels(*source, Noise(kind, 90 * 80, unsigned(mode)));
            const CRect from(5, 3, 77, 69), to(2, 4, 38, 37), between(2, 3, 38, 69);
            auto middle = MakeImage(kind, 40, 70), passes = MakeImage(kind, 40, 40), banded = MakeImage(kind, 40, 40);
            SetPixels(*passes, std::vector<UInt32>(40 * 40, 7));
            SetPixels(*banded, std::vector<UInt32>(40 * 40, 7));
            CImageResampleTool tool;
            tool.SetFilter(mode, nullptr);
            OnePass(tool, kind, true, *source, *middle, from, between, CRegion(between));
            OnePass(tool, kind, false, *middle, *passes, between, to, CRegion(to));
            tool.ApplyTool(*source, *banded, from, to, nullptr);
            EXPECT_EQ(PixelsOf(*banded), PixelsOf(*passes)) << mode << " " << int(kind);
        }
}

TEST(ResampleTool, WrongKindsAndMissingKernelsFailAnAssertion)
{
    CImageResampleTool tool;
    EXPECT_EQ(quorvex_test::FailureOf([&] { tool.SetFilter(kCustomFilter, nullptr); }), kAssertionFailed);
    tool.SetFilter(CFilterMode(9), nullptr);
    EXPECT_EQ(tool.GetFilterMode(), kAutoFilter);
    EXPECT_EQ(quorvex_test::FailureOf([&] { tool.GetFilterSize(); }), kAssertionFailed);
    tool.SetFilter(kCustomFilter, new CBSplineFilter);
    EXPECT_EQ(tool.GetFilterSize(), 2.0);

    auto grey = MakeImage(Kind::kGrey8, 4, 4);
    auto colour = MakeImage(Kind::kColour32, 8, 8);
    ASSERT_TRUE(Is8BitGrayGW(grey.get()));
    EXPECT_EQ(
        quorvex_test::FailureOf([&] { tool.ApplyTool(*grey, *colour, CRect(0, 0, 4, 4), CRect(0, 0, 8, 8), nullptr); }),
        kAssertionFailed);
    const Rect b { 0, 0, 4, 4 };
    CGWorld sixteen(&b, 16, nullptr, 0);
    EXPECT_EQ(quorvex_test::FailureOf(
                  [&] { tool.ApplyTool(sixteen, sixteen, CRect(0, 0, 4, 4), CRect(0, 0, 2, 2), nullptr); }),
        kAssertionFailed);
}

// Auto mode picks Lanczos3 for a pass that enlarges and the Hermite curve for one that shrinks.
TEST(ResampleTool, AutoModeChoosesTheKernelForEachPass)
{
    CImageResampleTool tool;
    CContributionTable table;
    tool.CalculateFilterContributions(4, 8, 0, table);
    EXPECT_EQ(tool.GetFilterSize(), 3.0);
    tool.CalculateFilterContributions(8, 4, 0, table);
    EXPECT_EQ(tool.GetFilterSize(), 1.0);
    ASSERT_EQ(table.size(), 4u);
    // At scale 1/2 the Hermite curve over two source pixels each side: 0.5 at the centre, mirrored at the edge.
    ASSERT_EQ(table[0].size(), 3u);
    EXPECT_EQ(table[0][0].pixel, 1u);
    EXPECT_EQ(table[0][1].pixel, 0u);
    EXPECT_DOUBLE_EQ(table[0][1].weight, 0.5);
}

// The tool's own tables made straight into their flat form are those of its lists flattened, for every kernel, at
// every scale, mirrored at both edges.
TEST(ResampleTool, FlatTablesEqualTheFlattenedLists)
{
    const std::pair<unsigned long, unsigned long> sizes[]
        = { { 4096, 2048 }, { 66, 33 }, { 37, 74 }, { 13, 13 }, { 7, 300 }, { 300, 7 }, { 1, 5 }, { 5, 1 }, { 9, 0 },
              { 9000, 17001 }, { 30000, 129 } };
    // A custom kernel's table is made on the calling thread alone, the others' on several.
    for (int mode = kAutoFilter; mode <= kCustomFilter; ++mode)
        for (const auto& [from, to] : sizes) {
            CImageResampleTool tool;
            tool.SetFilter(CFilterMode(mode), mode == kCustomFilter ? new CBellFilter : nullptr);
            CContributionTable lists;
            tool.CalculateFilterContributions(from, to, 0, lists);
            const FlatContributions expected = FlattenContributions(lists, long(to));
            const FlatContributions flat = tool.FlatFilterContributions(from, to);
            const std::string what = std::to_string(mode) + " " + std::to_string(from) + "->" + std::to_string(to);
            EXPECT_EQ(flat.start, expected.start) << what;
            EXPECT_EQ(flat.count, expected.count) << what;
            EXPECT_EQ(flat.pixel, expected.pixel) << what;
            EXPECT_EQ(flat.weight, expected.weight) << what;
            EXPECT_EQ(flat.shares, expected.shares) << what;
            EXPECT_EQ(flat.paddedPixel, expected.paddedPixel) << what;
            EXPECT_EQ(flat.paddedWeight, expected.paddedWeight) << what;
            EXPECT_EQ(flat.reach, expected.reach) << what;
        }
}

// A table of one of the tool's own kernels, whose weights are kept from list to list where the lists repeat, equals
// that of the same curve given as a custom kernel, asked afresh at every place: at whole ratios (halving, doubling,
// thirds), at others, and with lists longer than any kept.
TEST(ResampleTool, OwnKernelsGiveTheWeightsOfTheCurveAskedAtEveryPlace)
{
    const std::pair<unsigned long, unsigned long> sizes[] = { { 4096, 2048 }, { 8, 16 }, { 9, 3 }, { 4096, 2000 },
        { 5, 15 }, { 7, 300 }, { 30000, 129 }, { 1392, 1040 }, { 1040, 1392 }, { 3000, 1000 } };
    const auto curve = [](int mode) -> CResampleFilter* {
        switch (mode) {
        case kSimpleFilter:
            return new CSimpleFilter;
        case kTriangleFilter:
            return new CTriangleFilter;
        case kBellFilter:
            return new CBellFilter;
        case kBSplineFilter:
            return new CBSplineFilter;
        case kMitchellFilter:
            return new CMitchellFilter;
        default:
            return new CLanczos3Filter;
        }
    };
    for (int mode = kSimpleFilter; mode <= kLanczos3Filter; ++mode)
        for (const auto& [from, to] : sizes) {
            CImageResampleTool own, custom;
            own.SetFilter(CFilterMode(mode), nullptr);
            custom.SetFilter(kCustomFilter, curve(mode));
            CContributionTable expected, lists;
            custom.CalculateFilterContributions(from, to, 0, expected);
            own.CalculateFilterContributions(from, to, 0, lists);
            const std::string what = std::to_string(mode) + " " + std::to_string(from) + "->" + std::to_string(to);
            ASSERT_EQ(lists.size(), expected.size()) << what;
            for (size_t i = 0; i < lists.size(); ++i) {
                ASSERT_EQ(lists[i].size(), expected[i].size()) << what << " list " << i;
                for (size_t j = 0; j < lists[i].size(); ++j) {
                    EXPECT_EQ(lists[i][j].pixel, expected[i][j].pixel) << what << " list " << i;
                    EXPECT_EQ(lists[i][j].weight, expected[i][j].weight) << what << " list " << i;
                }
            }
        }
}

// A deep resize shows the whole destination again, band by band and the rows no band made, as after any change of
// its values: here values written into the rows beforehand and not yet shown, inside and outside the rectangle and
// the region.
TEST(ResampleTool, ADeepResizeShowsEveryRowOfItsDestination)
{
    auto source = MakeImage(Kind::kDeep12, 66, 66);
    SetPixels(*source, Noise(Kind::kDeep12, 66 * 66, 29));
    const CRect from(0, 0, 66, 66), to(2, 5, 35, 38);
    CRegion gapped(CRect(0, 5, 40, 14));
    gapped.UnionWith(CRegion(CRect(0, 30, 40, 40)));
    for (CFilterMode mode : { kTriangleFilter, kBellFilter, kBSplineFilter })
        for (const CRegion* region : { static_cast<const CRegion*>(nullptr), static_cast<const CRegion*>(&gapped) }) {
            auto out = MakeImage(Kind::kDeep12, 40, 40);
            SetPixels(*out, std::vector<UInt32>(40 * 40, 100));
            {
                CGWLocker lock(*out, false);
                auto& deep = dynamic_cast<CDeepGrayGWorld&>(*out);
                auto* values = reinterpret_cast<UInt8*>(*deep.GetPixels());
                for (long y = 0; y < 40; ++y)
                    std::fill_n(reinterpret_cast<UInt16*>(values + y * deep.GetDeepRowBytes()), 40, UInt16(3000));
            }
            CImageResampleTool tool;
            tool.SetFilter(mode, nullptr);
            tool.ApplyTool(*source, *out, from, to, region);
            const std::vector<UInt8> shown = ShownOf(*out);
            dynamic_cast<CDeepGrayGWorld&>(*out).DeepBufferToGWorld();
            EXPECT_EQ(shown, ShownOf(*out)) << mode << " " << (region != nullptr);
        }
}

namespace {

// A tool whose column table is the triangle's at half size with every share halved, whatever its own kernel.
class HalvedColumnsTool : public CImageResampleTool {
public:
    void CalculateYFilterContributions(unsigned long sourceSize, unsigned long destinationSize, unsigned long offset,
        CContributionTable& table) override
    {
        CalculateFilterContributions(sourceSize, destinationSize, offset, table);
        for (CContributionList& list : table)
            for (CContribution& share : list)
                share.weight /= 2.0;
    }
};

} // namespace

// A square halved by the triangle takes one table for both passes, but not where a subclass makes its own column
// table: the subclass's halved shares halve the pixels of the base tool's columns (truncated as the sums are).
TEST(ResampleTool, SquareResizesStillTakeASubclassesColumnTable)
{
    for (Kind kind : { Kind::kGrey8, Kind::kDeep12, Kind::kColour32 }) {
        auto source = MakeImage(kind, 66, 66);
        SetPixels(*source, Noise(kind, 66 * 66, 17));
        const CRect from(0, 0, 66, 66), to(0, 0, 33, 33), between(0, 0, 33, 66);
        CImageResampleTool plain;
        HalvedColumnsTool halved;
        plain.SetFilter(kTriangleFilter, nullptr);
        halved.SetFilter(kTriangleFilter, nullptr);
        auto ours = MakeImage(kind, 33, 33), theirs = MakeImage(kind, 33, 33), middle = MakeImage(kind, 33, 66);
        halved.ApplyTool(*source, *ours, from, to, nullptr);
        OnePass(halved, kind, true, *source, *middle, from, between, CRegion(between));
        OnePass(halved, kind, false, *middle, *theirs, between, to, CRegion(to));
        EXPECT_EQ(PixelsOf(*ours), PixelsOf(*theirs)) << int(kind);
        auto whole = MakeImage(kind, 33, 33);
        plain.ApplyTool(*source, *whole, from, to, nullptr);
        EXPECT_NE(PixelsOf(*ours), PixelsOf(*whole)) << int(kind);
    }
}

namespace {

// Counts the row passes the tool runs on their own.
class CountedRowPasses : public CImageResampleTool {
public:
    int rowPasses = 0;
    void HResample32BitColour(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
        const CRect& destinationRect, const CRegion& region) override
    {
        ++rowPasses;
        CImageResampleTool::HResample32BitColour(source, destination, sourceRect, destinationRect, region);
    }
};

} // namespace

// On one processor a colour enlargement by 1.5 of rows too wide for a band of the usual rows is made a band of
// fewer rows at a time, not by the two passes one after the other, and gives their pixels.
TEST(ResampleTool, WideEnlargementsInDoublesAreMadeInNarrowerBands)
{
    toolbox::SetParallelWorkers(1);
    const std::shared_ptr<void> allWorkers(nullptr, [](void*) { toolbox::SetParallelWorkers(0); });
    const Kind kind = Kind::kColour32;
    auto source = MakeImage(kind, 2700, 520);
    SetPixels(*source, Noise(kind, 2700 * 520, 23));
    const CRect from(0, 0, 2700, 520), to(0, 0, 4050, 780), between(0, 0, 4050, 520);
    CountedRowPasses tool;
    tool.SetFilter(kTriangleFilter, nullptr);
    auto banded = MakeImage(kind, 4050, 780), passes = MakeImage(kind, 4050, 780), middle = MakeImage(kind, 4050, 520);
    tool.ApplyTool(*source, *banded, from, to, nullptr);
    EXPECT_EQ(tool.rowPasses, 0);
    OnePass(tool, kind, true, *source, *middle, from, between, CRegion(between));
    OnePass(tool, kind, false, *middle, *passes, between, to, CRegion(to));
    EXPECT_EQ(PixelsOf(*banded), PixelsOf(*passes));
}

namespace {

// The triangle times a factor.
class ScaledTriangle : public CResampleFilter {
public:
    explicit ScaledTriangle(double factor)
        : itsFactor(factor)
    {
    }
    double GetSize() const override { return 1.0; }
    double GetValue(double x) const override { return itsFactor * std::max(0.0, 1.0 - std::fabs(x)); }

private:
    double itsFactor;
};

} // namespace

// Sums beyond 16-bit and far beyond 32-bit integers are still clipped to the top of a grey or colour pixel in both
// passes.
TEST(ResampleTool, LargeSharesStillClipToTheTop)
{
    for (double factor : { 300.0, 1e8 })
        for (Kind kind : { Kind::kGrey8, Kind::kColour32 }) {
            const UInt32 value = kind == Kind::kGrey8 ? 200 : toolbox::Pixel32(200, 130, 1);
            const UInt32 top = kind == Kind::kGrey8 ? 255 : toolbox::Pixel32(255, 255, 255);
            auto source = MakeImage(kind, 40, 20);
            SetPixels(*source, std::vector<UInt32>(40 * 20, value));
            auto destination = MakeImage(kind, 60, 30);
            CImageResampleTool tool;
            tool.SetFilter(kCustomFilter, new ScaledTriangle(factor));
            tool.ApplyTool(*source, *destination, CRect(0, 0, 40, 20), CRect(0, 0, 60, 30), nullptr);
            EXPECT_EQ(PixelsOf(*destination), std::vector<UInt32>(60 * 30, top)) << factor << " " << int(kind);
        }
}
