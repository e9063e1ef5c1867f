// Feeds arbitrary bytes to the flattened-region reader. Whatever it accepts must be a well-formed
// region that flattens and reads back to the same region and survives the region operations.

#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Checks in every build, as an assert would not with NDEBUG defined.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void RequireWellFormed(RgnHandle rgn)
{
    Require(toolbox::IsValidRegionData(*rgn, size_t(GetHandleSize(reinterpret_cast<Handle>(rgn)))));
}

// Reads rgn without changing it: the operations write to other or result, and both are disposed of
// at the end.
void Exercise(RgnHandle rgn)
{
    RgnHandle other = NewRgn();
    RgnHandle result = NewRgn();
    Rect box;
    GetRegionBounds(rgn, &box);
    // For a box from 0, 0 to 10, 10 this is left 1, top -1, right 8, bottom 13: narrower than the
    // box but taller, so the two outlines cross.
    SetRectRgn(other, box.left + 1, box.top - 1, box.right - 2, box.bottom + 3);
    UnionRgn(rgn, other, result);
    RequireWellFormed(result);
    XorRgn(rgn, other, result);
    RequireWellFormed(result);
    // Source and destination are the same region here; what remains is the part of other outside
    // rgn.
    DiffRgn(result, rgn, result);
    RequireWellFormed(result);
    CopyRgn(rgn, result);
    InsetRgn(result, 1, -2);
    RequireWellFormed(result);
    OffsetRgn(result, 30000, -30000);
    RequireWellFormed(result);
    Rect half = { box.top, box.left, SInt16(box.top + (box.bottom - box.top) / 2), box.right };
    // A box one row high would leave half empty, since 1 / 2 is 0; a height of 5 maps to 2.
    if (box.bottom - box.top >= 2) {
        CopyRgn(rgn, result);
        MapRgn(result, &box, &half);
        RequireWellFormed(result);
    }
    // One pixel wide and high, so the point test and the rectangle test ask about the same pixel
    // and have to agree.
    Rect corner = { box.top, box.left, SInt16(box.top + 1), SInt16(box.left + 1) };
    Require(PtInRgn(Point { box.top, box.left }, rgn) == RectInRgn(&corner, rgn));
    DisposeRgn(other);
    DisposeRgn(result);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RgnHandle rgn = NewRgn();
    if (toolbox::RegionFromFlattened(data, size, rgn) == noErr) {
        RequireWellFormed(rgn);
        Handle flat = NewHandle(0);
        RgnHandle back = NewRgn();
        Require(RgnToHandle(rgn, flat) == noErr);
        Require(HandleToRgn(flat, back) == noErr);
        Require(EqualRgn(rgn, back));
        Exercise(rgn);
        DisposeRgn(back);
        DisposeHandle(flat);
    }
    DisposeRgn(rgn);
    return 0;
}
