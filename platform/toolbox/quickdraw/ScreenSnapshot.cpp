#include "toolbox/quickdraw/ScreenSnapshot.h"

#include "toolbox/quickdraw/Screen.h"

#include <algorithm>

namespace toolbox {

namespace {

// False, with an empty result, when the two do not overlap.
bool Intersect(const Rect& a, const Rect& b, Rect& out)
{
    out = Rect { std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
        std::min(a.right, b.right) };
    if (out.right > out.left && out.bottom > out.top)
        return true;
    out = Rect {};
    return false;
}

} // namespace

ScreenSnapshot::ScreenSnapshot(const Rect& r)
{
    Rect screen = ScreenBounds();
    if (!Intersect(r, screen, mArea))
        return;
    mPixels.reserve(size_t(mArea.right - mArea.left) * size_t(mArea.bottom - mArea.top));
    for (short v = mArea.top; v < mArea.bottom; ++v) {
        for (short h = mArea.left; h < mArea.right; ++h)
            mPixels.push_back(ScreenPixel(h, v));
    }
}

void ScreenSnapshot::Restore() const
{
    // Runs of one colour are filled at once: what lies under a menu is mostly flat.
    size_t at = 0;
    for (short v = mArea.top; v < mArea.bottom && at < mPixels.size(); ++v) {
        short h = mArea.left;
        while (h < mArea.right) {
            UInt32 pixel = mPixels[at];
            short end = h;
            while (end < mArea.right && mPixels[at] == pixel) {
                ++end;
                ++at;
            }
            FillScreenRect(Rect { v, h, SInt16(v + 1), end }, pixel);
            h = end;
        }
    }
}

} // namespace toolbox
