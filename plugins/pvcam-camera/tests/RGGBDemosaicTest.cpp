#include "shared/cameras/RGGBDemosaic.h"
#include "foundation/ScopeGuard.h"
#include "shared/cameras/BayerInteriorRows.h"
#include "support/NumpyScript.h"
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using quorvex_test::ArrayOf;

// The demosaic worked out in numpy from the same indices: neighbours outside the frame left out of each mean,
// integer means, each component (gain x (255 - index)) >> 16 held to 255. The output keeps the top byte 0xAB and
// covers the frame's first columns only.
const char* const kReference = R"(
def demosaic(img, columns, oddRow, oddColumn, gains):
    img = img.astype(np.int64)
    gains = gains.astype(np.int64)
    h, w = img.shape
    def mean(y, x, offsets):
        vals = [img[y + dy, x + dx] for dy, dx in offsets if 0 <= y + dy < h and 0 <= x + dx < w]
        return sum(vals) // len(vals) if vals else 0
    cross = [(-1, 0), (1, 0), (0, -1), (0, 1)]
    diag = [(-1, -1), (-1, 1), (1, -1), (1, 1)]
    horiz = [(0, -1), (0, 1)]
    vert = [(-1, 0), (1, 0)]
    out = []
    for y in range(h):
        for x in range(columns):
            er, ec = (y + oddRow) % 2 == 0, (x + oddColumn) % 2 == 0
            s = img[y, x]
            if er and ec: c = (s, mean(y, x, cross), mean(y, x, diag))
            elif er: c = (mean(y, x, horiz), s, mean(y, x, vert))
            elif ec: c = (mean(y, x, vert), s, mean(y, x, horiz))
            else: c = (mean(y, x, diag), mean(y, x, cross), s)
            v = [min((gains[k] * (255 - c[k])) >> 16, 255) for k in range(3)]
            out.append((0xAB << 24) | (v[0] << 16) | (v[1] << 8) | v[2])
    print(' '.join(str(v) for v in out))
)";

// A mosaic frame of random indices, its rows padded past its width, and the part of it demosaiced.
struct Case {
    long frameWidth;
    long rowBytes;
    long width; // of the output
    long height;
    std::vector<UInt32> gains;
};

std::vector<UInt8> RandomIndices(const Case& c, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<UInt8> indices(std::size_t(c.rowBytes * c.height));
    for (UInt8& index : indices)
        index = UInt8(random() & 0xFF);
    return indices;
}

std::vector<UInt32> Ours(const Case& c, const std::vector<UInt8>& indices, int phase)
{
    std::vector<UInt32> out(std::size_t(c.width * c.height), 0xAB000000u);
    const TMosaicFrame frame
        = { indices.data(), c.rowBytes, c.frameWidth, c.height, (phase & 2) != 0, (phase & 1) != 0 };
    DemosaicRGGB(frame, c.width, c.height, out.data(), c.width * 4, c.gains.data());
    return out;
}

// The reference of every phase of every case, from one run of numpy: a list of words per case and phase.
std::vector<std::vector<UInt32>> References(const std::vector<Case>& cases, const std::vector<unsigned>& seeds)
{
    std::string script = kReference;
    std::vector<quorvex_test::NumpyArray> arrays;
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        const std::string grey = "grey" + std::to_string(n), gains = "gains" + std::to_string(n);
        arrays.push_back(ArrayOf(grey, "uint8", RandomIndices(c, seeds[n])));
        arrays.push_back(ArrayOf(gains, "uint32", c.gains));
        for (int phase = 0; phase < 4; ++phase)
            script += "demosaic(" + grey + ".reshape(" + std::to_string(c.height) + ", " + std::to_string(c.rowBytes)
                + ")[:, :" + std::to_string(c.frameWidth) + "], " + std::to_string(c.width) + ", "
                + std::to_string(phase >> 1) + ", " + std::to_string(phase & 1) + ", " + gains + ")\n";
    }
    std::istringstream output(quorvex_test::NumpyOutput(script, arrays));
    std::vector<std::vector<UInt32>> references;
    for (std::string line; std::getline(output, line);) {
        std::istringstream words(line);
        references.emplace_back();
        for (UInt32 v = 0; words >> v;)
            references.back().push_back(v);
    }
    return references;
}

TEST(RGGBDemosaicTest, EveryPhaseAndEdgeEqualsTheNumpyReference)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    const std::vector<Case> cases = { { 7, 7, 7, 5, { 65536, 32768, 98304 } }, { 2, 2, 2, 2, { 65536, 65536, 65536 } },
        { 3, 4, 3, 1, { 65536, 65536, 65536 } } };
    const std::vector<unsigned> seeds = { 1, 2, 3 };
    const auto references = References(cases, seeds);
    ASSERT_EQ(references.size(), cases.size() * 4);
    for (std::size_t n = 0; n < cases.size(); ++n)
        for (int phase = 0; phase < 4; ++phase)
            EXPECT_EQ(Ours(cases[n], RandomIndices(cases[n], seeds[n]), phase), references[n * 4 + std::size_t(phase)])
                << "case " << n << " phase " << phase;
    // An odd first column begins the first row with a green site: its green is its own index.
    const Case odd = { 7, 7, 7, 5, { 65536, 65536, 65536 } };
    const std::vector<UInt8> indices = RandomIndices(odd, 4);
    EXPECT_EQ(toolbox::Green32(Ours(odd, indices, 1)[0]), 255u - indices[0]);
}

// Rows wide enough for the vector lanes, at every width of them the processor has: padded rows, an output
// narrower than the frame (whose last columns still see the frame's next ones), gains whose whole part reaches past
// 256 and fractions in every bit.
TEST(RGGBDemosaicTest, EveryVectorWidthEqualsTheNumpyReference)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    ScopeGuard widest([] { LimitBayerLanes(BayerLanes::kAvx2); });
    const std::vector<Case> cases = { { 53, 56, 53, 6, { 65536, 32768, 98304 } },
        { 40, 40, 33, 5, { 65535, 98305, 300 * 65536 + 1 } }, { 70, 72, 70, 3, { 0xFFFFFFFF, 12345, 0 } } };
    const std::vector<unsigned> seeds = { 10, 11, 12 };
    const auto references = References(cases, seeds);
    ASSERT_EQ(references.size(), cases.size() * 4);
    for (BayerLanes lanes : { BayerLanes::kNone, BayerLanes::kSse2, BayerLanes::kAvx2 }) {
        LimitBayerLanes(lanes);
        for (std::size_t n = 0; n < cases.size(); ++n)
            for (int phase = 0; phase < 4; ++phase)
                EXPECT_EQ(
                    Ours(cases[n], RandomIndices(cases[n], seeds[n]), phase), references[n * 4 + std::size_t(phase)])
                    << "lanes " << int(lanes) << " case " << n << " phase " << phase;
    }
}

} // namespace
