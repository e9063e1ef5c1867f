#pragma once

// A region made and disposed of in one scope: the constructor makes a new empty region (or adopts one), the
// destructor disposes of it. get() is null when NewRgn failed or the region was released; every member is
// safe on a null one.

#include "toolbox/quickdraw/QuickDrawTypes.h"

namespace toolbox {

class OwnedRegion {
public:
    OwnedRegion();
    // Takes over rgn (which may be null): this object disposes of it.
    explicit OwnedRegion(RgnHandle rgn);
    ~OwnedRegion();

    OwnedRegion(OwnedRegion&& other) noexcept;
    OwnedRegion& operator=(OwnedRegion&& other) noexcept;
    OwnedRegion(const OwnedRegion&) = delete;
    OwnedRegion& operator=(const OwnedRegion&) = delete;

    RgnHandle get() const { return mRgn; }
    explicit operator bool() const { return mRgn != nullptr; }
    // Hands the region to the caller, who disposes of it; this object then holds none.
    RgnHandle release();

private:
    RgnHandle mRgn;
};

} // namespace toolbox
