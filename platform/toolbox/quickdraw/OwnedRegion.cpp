/*
 * Gives a region one owner: a move empties its source through release, so DisposeRgn runs once for
 * it.
 */
#include "toolbox/quickdraw/OwnedRegion.h"

#include "toolbox/quickdraw/Regions.h"

#include <utility>

namespace toolbox {

OwnedRegion::OwnedRegion()
    : mRgn(NewRgn())
{
}

OwnedRegion::OwnedRegion(RgnHandle rgn)
    : mRgn(rgn)
{
}

OwnedRegion::~OwnedRegion()
{
    if (mRgn)
        DisposeRgn(mRgn);
}

OwnedRegion::OwnedRegion(OwnedRegion&& other) noexcept
    : mRgn(other.release())
{
}

OwnedRegion& OwnedRegion::operator=(OwnedRegion&& other) noexcept
{
    if (this != &other) {
        // old takes the former region and disposes of it as the block ends.
        OwnedRegion old(std::exchange(mRgn, other.release()));
    }
    return *this;
}

RgnHandle OwnedRegion::release()
{
    return std::exchange(mRgn, nullptr);
}

} // namespace toolbox
