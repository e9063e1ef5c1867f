#include "FixedShares.h"

#include "ResampleRows.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Shares finer than this, or whole parts larger, are left to the doubles.
constexpr int kMostBits = 12;
constexpr double kMostWhole = 1 << 20;

// weight times 2^bits for 0 <= bits <= kMostBits: a product by a power of two is exact, as ldexp's, and far cheaper
// than the library call over the thousands of shares of every table.
double Scaled(double weight, int bits)
{
    return weight * double(1 << bits);
}

// The fewest bits that make weight a whole number, or -1, read from the double's own fields: weight is its
// significand times 2^(exponent - 1075), a whole number once multiplied by 2 as often as the exponent falls short of
// 1075 less the significand's trailing zero bits.
int BitsOf(double weight)
{
    if (!std::isfinite(weight))
        return -1;
    if (weight == 0.0)
        return 0;
    const auto raw = std::bit_cast<UInt64>(weight);
    const int exponent = int((raw >> 52) & 0x7FF);
    // A subnormal weight is far finer than kMostBits.
    if (exponent == 0)
        return -1;
    const UInt64 significand = (raw & ((UInt64(1) << 52) - 1)) | (UInt64(1) << 52);
    const int bits = std::max(0, 1075 - exponent - std::countr_zero(significand));
    return bits <= kMostBits && std::fabs(Scaled(weight, bits)) <= kMostWhole ? bits : -1;
}

std::vector<SInt32> Wholes(const std::vector<double>& weights, int bits)
{
    std::vector<SInt32> out;
    out.reserve(weights.size());
    for (double w : weights)
        out.push_back(SInt32(Scaled(w, bits)));
    return out;
}

std::vector<SInt16> PairWeights(const std::vector<SInt32>& padded, long extent, long shares)
{
    constexpr long kLanes = 8;
    std::vector<SInt16> out(size_t(extent * shares * 2 * kLanes), 0);
    for (long d = 0; d < extent; ++d)
        for (long j = 0; j < shares; ++j) {
            SInt16* at = out.data() + (d * shares + j) * 2 * kLanes;
            std::fill(at, at + kLanes, SInt16(padded[size_t(d * shares + j)]));
            if (d + 1 < extent)
                std::fill(at + kLanes, at + 2 * kLanes, SInt16(padded[size_t((d + 1) * shares + j)]));
        }
    return out;
}

} // namespace

FixedShares FixedSharesOf(const FlatContributions& table, bool pairs)
{
    FixedShares shares;
    int bits = 0;
    for (double w : table.weight) {
        const int b = BitsOf(w);
        if (b < 0)
            return shares;
        bits = std::max(bits, b);
    }
    for (double w : table.weight)
        if (std::fabs(Scaled(w, bits)) > kMostWhole)
            return shares;
    shares.bits = bits;
    shares.weight = Wholes(table.weight, bits);
    shares.paddedWeight = Wholes(table.paddedWeight, bits);
    for (size_t d = 0; d < table.count.size(); ++d) {
        double reach = 0;
        for (UInt32 k = 0; k < table.count[d]; ++k)
            reach += std::fabs(double(shares.weight[table.start[d] + k]));
        shares.reach = std::max(shares.reach, reach);
    }
    if (pairs)
        AddPairWeights(shares, table);
    return shares;
}

void AddPairWeights(FixedShares& shares, const FlatContributions& table)
{
    if (shares.bits >= 0 && shares.reach <= 32767.0 && shares.pairWeight.empty())
        shares.pairWeight = PairWeights(shares.paddedWeight, long(table.count.size()), table.shares);
}

bool FitsLanes(const FixedShares& shares, double most, int laneBits)
{
    return shares.bits >= 0 && shares.reach * most <= std::ldexp(1.0, laneBits - 1) - 1.0;
}
