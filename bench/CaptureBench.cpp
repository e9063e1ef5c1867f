// Speed of capturing: a 1392 x 1040 frame of the test grabber into a new 16-bit deep grey image, and the copy of a
// 2048 x 2048 48-bit camera buffer into a 32-bit image through the look-up tables, each against memcpy of the same
// bytes in the same run (the "ratio" counter: our time over memcpy's). Goal: capture within 3 times the copy, so
// that a camera at 30 frames a second never waits on us.

#include "Alternating.h"

#include "CTestFrameGrabber.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "plugin-host/VideoUtilities.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

void BM_CaptureTestFrameToDeepGrey(benchmark::State& state)
{
    const Rect bounds = { 0, 0, 1040, 1392 };
    const size_t bytes = size_t(1392) * 1040 * 2;
    std::vector<char> from(bytes, 1), to(bytes);
    CTestFrameGrabber grabber;
    TimeAgainst(
        state,
        [&] {
            CDeepGrayGWorld image(&bounds, 16, nullptr, 0);
            grabber.CaptureFrame(&image, nullptr, nullptr);
            benchmark::DoNotOptimize(image.GetPixels());
        },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
}
BENCHMARK(BM_CaptureTestFrameToDeepGrey)->Unit(benchmark::kMillisecond);

void BM_Copy48BitBuffer(benchmark::State& state)
{
    const short side = 2048;
    std::vector<unsigned short> buffer(size_t(side) * side * 3);
    std::mt19937 random(48);
    for (unsigned short& sample : buffer)
        sample = (unsigned short)(random() & 0xFFF);
    const CRect whole(0, 0, side, side);
    CGWorld image(&whole, 32, nullptr, 0);
    const size_t bytes = buffer.size() * 2;
    std::vector<char> to(bytes);
    TimeAgainst(
        state, [&] { CopyRawBits48BitBGR(buffer.data(), whole, whole, whole, image, 4, 1.0, 1.0, 1.0, 0, 65535, 1.0); },
        [&] { std::memcpy(to.data(), buffer.data(), bytes); });
}
BENCHMARK(BM_Copy48BitBuffer)->Unit(benchmark::kMillisecond);

} // namespace
