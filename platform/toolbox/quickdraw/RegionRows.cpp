#include "toolbox/quickdraw/RegionRows.h"

#include "toolbox/quickdraw/RegionBuilder.h"

namespace toolbox {

void XorPoints(const SInt16* a, size_t aCount, const SInt16* b, size_t bCount, std::vector<SInt16>& out)
{
    out.clear();
    size_t i = 0;
    size_t j = 0;
    while (i < aCount && j < bCount) {
        if (a[i] < b[j])
            out.push_back(a[i++]);
        else if (b[j] < a[i])
            out.push_back(b[j++]);
        else {
            ++i;
            ++j;
        }
    }
    out.insert(out.end(), a + i, a + aCount);
    out.insert(out.end(), b + j, b + bCount);
}

namespace {

bool Apply(RegionOp op, bool inA, bool inB)
{
    switch (op) {
    case RegionOp::Union:
        return inA || inB;
    case RegionOp::Sect:
        return inA && inB;
    case RegionOp::Diff:
        return inA && !inB;
    case RegionOp::Xor:
        return inA != inB;
    }
    return false;
}

} // namespace

void CombineRows(const std::vector<SInt16>& a, const std::vector<SInt16>& b, RegionOp op, RegionBuilder& builder)
{
    size_t i = 0;
    size_t j = 0;
    bool inA = false;
    bool inB = false;
    bool inside = false;
    int start = 0;
    while (i < a.size() || j < b.size()) {
        int h = (j == b.size() || (i < a.size() && a[i] < b[j])) ? a[i] : b[j];
        if (i < a.size() && a[i] == h) {
            inA = !inA;
            ++i;
        }
        if (j < b.size() && b[j] == h) {
            inB = !inB;
            ++j;
        }
        bool now = Apply(op, inA, inB);
        if (now == inside)
            continue;
        if (now)
            start = h;
        else
            builder.AddSpan(start, h);
        inside = now;
    }
}

} // namespace toolbox
