/*
 * Pins the results of 16.16 fixed-point arithmetic, slope lookup and two random number generators
 * to exact values. Ratios, products and quotients round to the nearest step of 1/65536, and those
 * too large are held at the ends of the 32-bit range; FixRound differs, since its short result
 * wraps. The tests that call Random drive a seed shared by the whole process, so they save it
 * first and put it back at the end.
 */
#include "toolbox/base/FixMath.h"

#include "toolbox/base/RandomNumbers.h"
#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(FixMath, FixRatioRoundsToTheNearestStep)
{
    struct Case {
        short numer;
        short denom;
        Fixed ratio;
    } cases[] = {
        { 1, 5000, 0xD },
        { 1, 2000, 0x21 },
        { 1, 1000, 0x42 },
        { 1, 500, 0x83 },
        { 1, 200, 0x148 },
        { 1, 100, 0x28F },
        { 1, 50, 0x51F },
        { 1, 20, 0xCCD },
        { 1, 10, 0x199A },
        { 1, 5, 0x3333 },
        { 1, 2, 0x8000 },
        { 5000, 1, 0x13880000 },
        { -1, 3, -0x5555 },
        { 255, -7, -0x246DB7 },
        { 1, 0, 0x7FFFFFFF },
        { -1, 0, Fixed(0x80000000) },
    };
    // -1/3 is -21845.33 steps and becomes -0x5555, while 255/-7 is -2387382.86 and becomes
    // -0x246DB7. A zero denominator gives the extreme value with the numerator's sign.
    for (const Case& c : cases)
        EXPECT_EQ(FixRatio(c.numer, c.denom), c.ratio) << c.numer << "/" << c.denom;
}

TEST(FixMath, MultiplyDivideAndRound)
{
    EXPECT_EQ(FixMul(0x18000, 0x20000), 0x30000); // 1.5 x 2
    EXPECT_EQ(FixMul(-0x18000, 0x8000), -0xC000);
    EXPECT_EQ(FixMul(1, 0x8000), 1); // half a step rounds away from zero
    EXPECT_EQ(FixMul(0x7FFFFFFF, 0x20000), 0x7FFFFFFF); // pinned
    EXPECT_EQ(FixMul(Fixed(0x80000000), 0x20000), Fixed(0x80000000));
    EXPECT_EQ(FixDiv(0x30000, 0x20000), 0x18000);
    EXPECT_EQ(FixDiv(0x10000, 0x30000), 0x5555);
    // The true quotient is near 2^39 steps, far beyond 32 bits, so it is pinned.
    EXPECT_EQ(FixDiv(0x7FFFFFFF, 0x100), 0x7FFFFFFF);
    EXPECT_EQ(FixDiv(-5, 0), Fixed(0x80000000));

    EXPECT_EQ(FixRound(0x18000), 2);
    EXPECT_EQ(FixRound(0x17FFF), 1);
    EXPECT_EQ(FixRound(-0x18000), -1); // a half rounds up
    EXPECT_EQ(FixRound(-0x18001), -2);
    EXPECT_EQ(FixRound(0x7FFFFFFF), -32768); // 32768 does not fit: wraps like the Mac
}

TEST(RandomNumbers, ParkMillerSequences)
{
    SInt32 saved = GetQDGlobalsRandomSeed();
    SetQDGlobalsRandomSeed(1);
    EXPECT_EQ(Random(), 16807);
    EXPECT_EQ(GetQDGlobalsRandomSeed(), 16807);
    EXPECT_EQ(Random(), 15089); // low half of 282475249
    SetQDGlobalsRandomSeed(saved);

    double seed = 1;
    for (int i = 0; i < 10000; ++i)
        randomx(&seed);
    EXPECT_EQ(seed, 1043618065.0); // the generator's published check value
}

TEST(RandomNumbers, RandomStaysWithinItsRange)
{
    SInt32 saved = GetQDGlobalsRandomSeed();
    // A seed whose successor has low half 0x8000.
    for (SInt32 seed = 1; seed < 2000000; ++seed) {
        // The product outgrows 32 bits within this range of seeds, hence the 64-bit arithmetic.
        // Read as a signed short, 0x8000 would be -32768, which Random replaces with 0.
        if (((UInt64(seed) * 16807) % 0x7FFFFFFF & 0xFFFF) == 0x8000) {
            SetQDGlobalsRandomSeed(seed);
            EXPECT_EQ(Random(), 0);
            break;
        }
    }
    SetQDGlobalsRandomSeed(saved);
}

} // namespace

TEST(FixMath, SlopeFromAngleIsTheNegatedTangentClockwiseFromTwelve)
{
    EXPECT_EQ(SlopeFromAngle(0), 0);
    EXPECT_EQ(SlopeFromAngle(45), -0x10000);
    EXPECT_EQ(SlopeFromAngle(135), 0x10000);
    EXPECT_EQ(SlopeFromAngle(225), -0x10000);
    EXPECT_EQ(SlopeFromAngle(-45), 0x10000);
    // The tangent is infinite here, so the result is the largest Fixed.
    EXPECT_EQ(SlopeFromAngle(90), 0x7FFFFFFF);
    EXPECT_EQ(SlopeFromAngle(60), Fixed(std::llround(-1.7320508075688772 * 65536)));
}
