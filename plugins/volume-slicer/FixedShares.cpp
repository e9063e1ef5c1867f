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
    const long count = long(weights.size());
    return toolbox::ParallelReduce(
        count, kSharesPerPiece, 0,
        [&](long begin, long end) {
            // A table's weights repeat from list to list: a weight among the last few seen has its bits.
            constexpr int kSeen = 4;
            UInt64 seen[kSeen] = {};
            int next = 0, bits = 0;
            for (long i = begin; i < end; ++i) {
                const double weight = weights[size_t(i)];
                const UInt64 raw = std::bit_cast<UInt64>(weight);
                if (raw == seen[0] || raw == seen[1] || raw == seen[2] || raw == seen[3])
                    continue;
                const int b = BitsOf(weight);
                if (b < 0)
                    return -1;
                bits = std::max(bits, b);
                seen[next] = raw;
                next = (next + 1) % kSeen;
            }
            return bits;
        },
        [](int a, int b) { return a < 0 || b < 0 ? -1 : std::max(a, b); });
}

// What a piece of a table's lists gives: whether their weights all fit, and the largest sum of |k| over one list.
struct Wholes {
    bool fit = true;
    double reach = 0;
};

// Each list's weights, and its padded ones, times 2^bits into shares, in one loop over the lists; and the largest
// sum of |k| over one list, or fit false where some weight is more than kMostWhole so.
Wholes WholesOf(const FlatContributions& table, int bits, FixedShares& shares)
{
    const long lists = long(table.count.size()), padded = table.shares;
    shares.weight.resize(table.weight.size());
    shares.paddedWeight.resize(table.paddedWeight.size());
    const auto whole = [&](double weight, SInt32& out) {
        const double scaled = Scaled(weight, bits);
        const bool inside = std::fabs(scaled) <= kMostWhole;
        out = inside ? SInt32(scaled) : 0;
        return inside;
    };
    return toolbox::ParallelReduce(
        lists, kListsPerPiece, Wholes(),
        [&](long begin, long end) {
            Wholes piece;
            for (long d = begin; d < end; ++d) {
                const UInt32 start = table.start[size_t(d)], count = table.count[size_t(d)];
                double reach = 0;
                for (UInt32 k = 0; k < count; ++k) {
                    piece.fit = whole(table.weight[start + k], shares.weight[start + k]) && piece.fit;
                    reach += std::fabs(double(shares.weight[start + k]));
                }
                for (long j = 0; j < padded; ++j) {
                    const size_t at = size_t(d * padded + j);
                    piece.fit = whole(table.paddedWeight[at], shares.paddedWeight[at]) && piece.fit;
                }
                piece.reach = std::max(piece.reach, reach);
            }
            return piece;
        },
        [](Wholes a, Wholes b) { return Wholes { a.fit && b.fit, std::max(a.reach, b.reach) }; });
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
    if (bits < 0)
        return FixedShares();
    const Wholes wholes = WholesOf(table, bits, shares);
    if (!wholes.fit)
        return FixedShares();
    shares.bits = bits;
    shares.reach = wholes.reach;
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
