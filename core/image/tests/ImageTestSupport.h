#pragma once

// Small helpers the image tests share.

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

namespace image_test {

// The error a call fails with, 0 when it does not fail.
template <typename Call> long ErrorOf(Call call)
{
    try {
        call();
    } catch (const CException&) {
        return gLastError;
    }
    return 0;
}

inline Rect MakeRect(short left, short top, short right, short bottom)
{
    Rect r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

inline bool SameRect(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace image_test
