/*
 * Merges rows held as ascending points, walking both lists from the left at once. XorPoints drops
 * the points the two rows share, while CombineRows tracks whether it is inside each row and asks a
 * truth table about the result. The vector forms size out before reading their input, so out must
 * not be a or b.
 */
#include "toolbox/quickdraw/RegionRows.h"

#include <algorithm>

namespace toolbox {

SInt16* XorPoints(const SInt16* a, size_t aCount, const SInt16* b, size_t bCount, SInt16* out)
{
    const SInt16* aEnd = a + aCount;
    const SInt16* bEnd = b + bCount;
    while (a != aEnd && b != bEnd) {
        SInt16 x = *a;
        SInt16 y = *b;
        if (x < y) {
            *out++ = x;
            ++a;
        } else if (y < x) {
            *out++ = y;
            ++b;
        } else {
            // For {10, 20} and {15, 20} the shared 20 is dropped, giving {10, 15}.
            ++a;
            ++b;
        }
    }
    out = std::copy(a, aEnd, out);
    return std::copy(b, bEnd, out);
}

void XorPoints(const SInt16* a, size_t aCount, const SInt16* b, size_t bCount, std::vector<SInt16>& out)
{
    out.resize(aCount + bCount);
    out.resize(size_t(XorPoints(a, aCount, b, bCount, out.data()) - out.data()));
}

namespace {

// Bit (2 * inA + inB) says whether a pixel inside A (or not) and inside B (or not) is in the result.
unsigned TruthTable(RegionOp op)
{
    switch (op) {
    case RegionOp::Union:
        return 0b1110;
    case RegionOp::Sect:
        return 0b1000;
    case RegionOp::Diff:
        return 0b0100;
    case RegionOp::Xor:
        return 0b0110;
    }
    return 0;
}

} // namespace

void CombineRows(const std::vector<SInt16>& a, const std::vector<SInt16>& b, RegionOp op, std::vector<SInt16>& out)
{
    const unsigned table = TruthTable(op);
    constexpr int kPast = 0x10000; // beyond every point
    out.resize(a.size() + b.size());
    SInt16* to = out.data();
    size_t i = 0;
    size_t j = 0;
    unsigned inA = 0;
    unsigned inB = 0;
    unsigned inside = 0;
    for (;;) {
        int x = i < a.size() ? a[i] : kPast;
        int y = j < b.size() ? b[j] : kPast;
        int h = std::min(x, y);
        if (h == kPast)
            break;
        if (x == h) {
            inA ^= 1;
            ++i;
        }
        if (y == h) {
            inB ^= 1;
            ++j;
        }
        // Diff of {0, 10} and {5, 15}: at 0 only a is entered and bit 2 is set, so 0 is written;
        // at 5 both are in and bit 3 is clear, so 5 is written; 10 and 15 change nothing. The
        // result is {0, 5}.
        unsigned now = (table >> (2 * inA + inB)) & 1;
        if (now != inside) {
            *to++ = SInt16(h);
            inside = now;
        }
    }
    out.resize(size_t(to - out.data()));
}

} // namespace toolbox
