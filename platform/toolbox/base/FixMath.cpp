/*
 * Forms products and quotients in 64 bits, rounds them and pins them last, so that a result too
 * large for Fixed saturates instead of wrapping.
 */
#include "toolbox/base/FixMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr Fixed kFixedMax = INT32_MAX;
constexpr Fixed kFixedMin = INT32_MIN;

Fixed Pin(SInt64 value)
{
    return Fixed(std::clamp<SInt64>(value, kFixedMin, kFixedMax));
}

// numerator / denominator to the nearest integer, halves away from zero; denominator is not 0.
SInt64 RoundedQuotient(SInt64 numerator, SInt64 denominator)
{
    bool negative = (numerator < 0) != (denominator < 0);
    UInt64 n = numerator < 0 ? UInt64(-numerator) : UInt64(numerator);
    UInt64 d = denominator < 0 ? UInt64(-denominator) : UInt64(denominator);
    // Adding half the divisor rounds the magnitude: 7 / 2 gives (7 + 1) / 2 = 4, and -7 / 2 gives
    // -4.
    SInt64 q = SInt64((n + d / 2) / d);
    return negative ? -q : q;
}

} // namespace

Fixed FixMul(Fixed a, Fixed b)
{
    return Pin(RoundedQuotient(SInt64(a) * b, 0x10000));
}

Fixed FixDiv(Fixed x, Fixed y)
{
    if (y == 0)
        return x < 0 ? kFixedMin : kFixedMax;
    return Pin(RoundedQuotient(SInt64(x) * 0x10000, y));
}

Fixed FixRatio(short numer, short denom)
{
    return FixDiv(Fixed(numer) * 0x10000, Fixed(denom) * 0x10000);
}

short FixRound(Fixed x)
{
    return short((SInt64(x) + 0x8000) >> 16);
}

Fixed SlopeFromAngle(short angle)
{
    // Folds the angle into 0 to 179, since the tangent repeats every 180 degrees: -45 becomes 135,
    // whose slope is 0x10000 (1.0).
    const int a = ((angle % 180) + 180) % 180;
    if (a == 90)
        return kFixedMax;
    return Pin(std::llround(-std::tan(a * M_PI / 180.0) * 65536.0));
}
