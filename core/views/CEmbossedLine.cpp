/*
 * Cuts the requested frame down to a three-pixel strip along its longer side and draws an engraved
 * line at offset 1 within it.
 */
#include "views/CEmbossedLine.h"

#include "views/DrawingUtilities.h"

namespace {

constexpr short kThickness = 3;

} // namespace

// Equal sides count as horizontal: 40 by 40 becomes 40 by 3.
CEmbossedLine::CEmbossedLine(
    CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl)
    : CPane(enclosure, supervisor, width >= height ? width : kThickness, width >= height ? kThickness : height, hEncl,
        vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY)
{
}

void CEmbossedLine::Draw(const Rect*)
{
    if (width >= height) {
        MoveTo(0, 1);
        ThreeDLineTo(width, 1, false);
    } else {
        MoveTo(1, 0);
        ThreeDLineTo(1, height, false);
    }
}
