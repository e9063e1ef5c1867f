#include "FixedShares.h"

#include "ResampleRows.h"

#include "toolbox/base/ParallelFor.h"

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

// Shares, and lists, a thread looks at a time.
constexpr long kSharesPerPiece = 2048, kListsPerPiece = 256;

// The fewest bits that make every weight a whole number, or -1.
int CommonBits(const std::vector<double>& weights)
{
    return toolbox::ParallelReduce(
        long(weights.size()), kSharesPerPiece, 0,
        [&](long begin, long end) {
            int bits = 0;
            for (long i = begin; i < end; ++i) {
                const int b = BitsOf(weights[size_t(i)]);
                if (b < 0)
                    return -1;
                bits = std::max(bits, b);
            }
            return bits;
        },
        [](int a, int b) { return a < 0 || b < 0 ? -1 : std::max(a, b); });
}

// The weights times 2^bits into out, or false where one of them is more than kMostWhole so.
bool Wholes(const std::vector<double>& weights, int bits, std::vector<SInt32>& out)
{
    out.resize(weights.size());
    return toolbox::ParallelReduce(
        long(weights.size()), kSharesPerPiece, true,
        [&](long begin, long end) {
            for (long i = begin; i < end; ++i) {
                const double whole = Scaled(weights[size_t(i)], bits);
                if (!(std::fabs(whole) <= kMostWhole))
                    return false;
                out[size_t(i)] = SInt32(whole);
            }
            return true;
        },
        [](bool a, bool b) { return a && b; });
}

// The largest sum of |k| over one list.
double ReachOf(const FlatContributions& table, const std::vector<SInt32>& weight)
{
    return toolbox::ParallelReduce(
        long(table.count.size()), kListsPerPiece, 0.0,
        [&](long begin, long end) {
            double most = 0;
            for (long d = begin; d < end; ++d) {
                double reach = 0;
                for (UInt32 k = 0; k < table.count[size_t(d)]; ++k)
                    reach += std::fabs(double(weight[table.start[size_t(d)] + k]));
                most = std::max(most, reach);
            }
            return most;
        },
        [](double a, double b) { return std::max(a, b); });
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
    const int bits = CommonBits(table.weight);
    if (bits < 0 || !Wholes(table.weight, bits, shares.weight) || !Wholes(table.paddedWeight, bits, shares.paddedWeight))
        return FixedShares();
    shares.bits = bits;
    shares.reach = ReachOf(table, shares.weight);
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
