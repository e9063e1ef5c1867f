#include "toolbox/quickdraw/EdgeList.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/RegionBuilder.h"

#include <algorithm>

namespace toolbox {

namespace {

long long CeilDiv(long long a, long long b)
{
    long long q = a / b;
    return (a % b != 0 && ((a < 0) == (b < 0))) ? q + 1 : q;
}

} // namespace

void EdgeList::Add(Point a, Point b)
{
    if (a.v == b.v)
        return;
    if (a.v > b.v)
        std::swap(a, b);
    long long dv = b.v - a.v;
    long long dh = b.h - a.h;
    int top = std::max<int>(a.v, mWindow.top);
    int bottom = std::min<int>(b.v, mWindow.bottom);
    if (bottom <= top)
        return;
    mCrossings += size_t(bottom - top);
    if (mCrossings > kMaxCrossings)
        return;
    for (int y = top; y < bottom; ++y) {
        // ceil(a.h - 1/2 + (y + 1/2 - a.v) * dh / dv), in whole numbers; changes left or right of the window
        // count at its edges.
        long long x = CeilDiv(2 * dv * a.h - dv + (2LL * (y - a.v) + 1) * dh, 2 * dv);
        mRows[y].push_back(int(std::clamp<long long>(x, mWindow.left, mWindow.right)));
    }
}

OSErr EdgeList::Finish(RgnHandle rgn) const
{
    if (mCrossings > kMaxCrossings) {
        SetEmptyRgn(rgn);
        return rgnTooBigErr;
    }
    RegionBuilder builder;
    std::vector<int> row;
    for (const auto& [y, points] : mRows) {
        row = points;
        std::sort(row.begin(), row.end());
        builder.StartRow(y);
        // An unpaired last change (an outline left open) encloses nothing.
        for (size_t i = 0; i + 1 < row.size(); i += 2)
            builder.AddSpan(row[i], row[i + 1]);
    }
    return builder.Finish(rgn);
}

} // namespace toolbox
