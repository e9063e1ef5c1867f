/*
 * Steps seeds by one multiply and modulus: Random shares an atomic seed between threads, while
 * randomx does the same arithmetic in doubles on its caller's variable.
 */
#include "toolbox/base/RandomNumbers.h"

#include <atomic>
#include <cmath>

namespace {

constexpr UInt64 kMultiplier = 16807;
constexpr UInt64 kModulus = 0x7FFFFFFF;

std::atomic<SInt32> gRandomSeed { 1 };

SInt32 NextSeed(SInt32 seed)
{
    return SInt32((UInt64(UInt32(seed)) * kMultiplier) % kModulus);
}

} // namespace

SInt16 Random()
{
    SInt32 seed = gRandomSeed.load();
    SInt32 next = NextSeed(seed);
    // A failed exchange reloads seed, so next is worked out again and two threads do not take the
    // same step.
    while (!gRandomSeed.compare_exchange_weak(seed, next))
        next = NextSeed(seed);
    SInt16 value = SInt16(UInt16(next & 0xFFFF));
    return value == -32768 ? 0 : value;
}

SInt32 GetQDGlobalsRandomSeed()
{
    return gRandomSeed.load();
}

void SetQDGlobalsRandomSeed(SInt32 seed)
{
    gRandomSeed.store(seed);
}

double randomx(double* x)
{
    *x = std::fmod(double(kMultiplier) * *x, double(kModulus));
    return *x;
}
