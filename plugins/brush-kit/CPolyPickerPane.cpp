/*
 * Lets the user choose a number of polygon sides by pressing on a grid of samples. Draw paints the
 * samples and frames the chosen one; DoClick follows the mouse, turns each position into a number
 * of sides with SidesAt and moves the frame. The choice is held in itsSides, which both drawing
 * and tracking read.
 */
#include "CPolyPickerPane.h"

#include "ElasticShape.h"
#include "PolygonRegion.h"

#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

#include <algorithm>
#include <vector>

namespace {

constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kWhite { 65535, 65535, 65535 };

} // namespace

CPolyPickerPane::CPolyPickerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    SetWantsClicks(true);
}

// The limits let a point outside the pane pick a sample too. For h 30, v 30 the row is 28 / 22 = 1
// and the column 28 / 23 = 1, giving 3 + 1 + 2 = 6 sides.
short CPolyPickerPane::SidesAt(Point where)
{
    const short row = short(std::min((where.v - 2) / 22, 2));
    const short column = short(std::min((where.h - 2) / 23, 1));
    return std::clamp<short>(short(kFewestSides + column + 2 * row), kFewestSides, kMostSides);
}

Rect CPolyPickerPane::FrameOf(short sides)
{
    const short left = short(2 + 24 * ((sides - kFewestSides) % 2));
    const short top = short(2 + 25 * ((sides - kFewestSides) / 2));
    return Rect { top, left, short(top + kCell), short(left + kCell) };
}

void CPolyPickerPane::SetPolyPoints(short sides)
{
    sides = std::clamp<short>(sides, kFewestSides, kMostSides);
    if (sides == itsSides)
        return;
    itsSides = sides;
    Refresh();
}

void CPolyPickerPane::DrawFrame(short penMode) const
{
    const Rect frame = FrameOf(itsSides);
    PenNormal();
    PenMode(penMode);
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    FrameRect(&frame);
    PenNormal();
}

void CPolyPickerPane::DoClick(Point, short, long)
{
    // The body runs before the button is tested, so even a very short click chooses a sample.
    do {
        Point mouse;
        GetMouse(&mouse);
        const short sides = SidesAt(mouse);
        if (sides != itsSides) {
            // DrawFrame finds its cell from itsSides, so the old frame must be wiped, by patBic,
            // before the number changes.
            DrawFrame(patBic);
            SetPolyPoints(sides);
            DrawFrame(patCopy);
        }
    } while (StillDown());
}

void CPolyPickerPane::Draw(const Rect*)
{
    RGBBackColor(&kWhite);
    RGBForeColor(&kBlack);
    PenNormal();
    const Rect all { 0, 0, height, width };
    EraseRect(&all);
    for (short sides = kFewestSides; sides <= kMostSides; ++sides) {
        const Rect cell = FrameOf(sides);
        const Point centre { short((cell.top + cell.bottom) / 2), short((cell.left + cell.right) / 2) };
        const Point corner { short(cell.top + 3), short(cell.left + 3) };
        const std::vector<Point> corners = elastic_shape::RegularPolygon(centre, corner, sides);
        toolbox::OwnedRegion sample(NewRgn());
        RecordPolygonRegion(sample.get(), corners.data(), corners.size());
        FrameRgn(sample.get());
    }
    DrawFrame(patCopy);
}
