/*
 * Collects rectangles that were drawn and hands them over in one go. Adding a rectangle merges it
 * with whatever it meets, so the list holds no two that overlap or touch, and a list grown past
 * its limit is shortened by merging one pair. That pair goes back through the same adding step,
 * which restores the rule.
 */
#include "toolbox/quickdraw/ScreenChanges.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace toolbox {

namespace {

bool IsEmpty(const Rect& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

bool OverlapOrTouch(const Rect& a, const Rect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

Rect Union(const Rect& a, const Rect& b)
{
    return Rect { std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
        std::max(a.right, b.right) };
}

long long Area(const Rect& r)
{
    return (long long)(r.right - r.left) * (r.bottom - r.top);
}

} // namespace

void ScreenChanges::Add(const Rect& r)
{
    if (IsEmpty(r))
        return;
    Rect joined = r;
    // A union can reach rectangles that the first one did not: look again until none is left.
    for (auto it = mRects.begin(); it != mRects.end();) {
        if (OverlapOrTouch(*it, joined)) {
            joined = Union(*it, joined);
            mRects.erase(it);
            it = mRects.begin();
        } else {
            ++it;
        }
    }
    mRects.push_back(joined);
    if (mRects.size() > kMaxRects)
        JoinCheapestPair();
}

std::vector<Rect> ScreenChanges::Take()
{
    return std::exchange(mRects, {});
}

void ScreenChanges::JoinCheapestPair()
{
    size_t first = 0;
    size_t second = 1;
    long long least = std::numeric_limits<long long>::max();
    for (size_t i = 0; i < mRects.size(); ++i) {
        for (size_t j = i + 1; j < mRects.size(); ++j) {
            // The area the union covers beyond the two. For 10 x 10 squares at left 0 and left 20
            // it is 300 - 100 - 100 = 100.
            long long growth = Area(Union(mRects[i], mRects[j])) - Area(mRects[i]) - Area(mRects[j]);
            if (growth < least) {
                least = growth;
                first = i;
                second = j;
            }
        }
    }
    Rect joined = Union(mRects[first], mRects[second]);
    // The later index goes first; erasing the earlier one would shift it.
    mRects.erase(mRects.begin() + long(second));
    mRects.erase(mRects.begin() + long(first));
    Add(joined);
}

} // namespace toolbox
