#include "RGGBDemosaic.h"
#include "support/NumpyScript.h"
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using quorvex_test::ArrayOf;

// The demosaic worked out in numpy from the same indices: neighbours outside the frame left out of each mean,
// integer means, each component (gain x (255 - index)) >> 16 held to 255.
const char* const kReference = R"(
h, w = int(dims[0]), int(dims[1])
oddRow, oddColumn = int(dims[2]), int(dims[3])
img = grey.reshape(h, w).astype(np.int64)
gains = gain.astype(np.int64)
def mean(y, x, offsets):
    vals = [img[y + dy, x + dx] for dy, dx in offsets if 0 <= y + dy < h and 0 <= x + dx < w]
    return sum(vals) // len(vals) if vals else 0
cross = [(-1, 0), (1, 0), (0, -1), (0, 1)]
diag = [(-1, -1), (-1, 1), (1, -1), (1, 1)]
horiz = [(0, -1), (0, 1)]
vert = [(-1, 0), (1, 0)]
out = []
for y in range(h):
    for x in range(w):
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

TEST(RGGBDemosaicTest, EveryPhaseAndEdgeEqualsTheNumpyReference)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    const long width = 7, height = 5;
    std::vector<UInt8> grey(std::size_t(width * height));
    for (std::size_t n = 0; n < grey.size(); ++n)
        grey[n] = UInt8((n * 97 + 13) % 256);
    const std::vector<UInt32> gains = { 65536, 32768, 98304 };
    for (int phase = 0; phase < 4; ++phase) {
        const bool oddRow = phase & 2, oddColumn = phase & 1;
        std::vector<UInt32> out(std::size_t(width * height), 0xAB000000u);
        const TMosaicFrame frame = { grey.data(), width, width, height, oddRow, oddColumn };
        DemosaicRGGB(frame, width, height, out.data(), width * 4, gains.data());
        const std::vector<UInt32> dims = { UInt32(height), UInt32(width), UInt32(oddRow), UInt32(oddColumn) };
        std::istringstream reference(quorvex_test::NumpyOutput(kReference,
            { ArrayOf("grey", "uint8", grey), ArrayOf("gain", "uint32", gains), ArrayOf("dims", "uint32", dims) }));
        std::vector<UInt32> expected;
        for (UInt32 v = 0; reference >> v;)
            expected.push_back(v);
        EXPECT_EQ(out, expected) << "phase " << phase;
    }
    // An odd first column begins the first row with a green site: its green is its own index.
    std::vector<UInt32> out(std::size_t(width * height), 0);
    const TMosaicFrame frame = { grey.data(), width, width, height, false, true };
    const UInt32 unity[3] = { 65536, 65536, 65536 };
    DemosaicRGGB(frame, width, height, out.data(), width * 4, unity);
    EXPECT_EQ(toolbox::Green32(out[0]), 255u - grey[0]);
}

} // namespace
