/*
 * Draws the rows of the point list and leaves table handling, clicks and the selection itself to
 * the base class. Draw holds the module's resources while the base draws, and DrawCell reads one
 * record from the array for its row. The marker pictures are loaded once, in the constructor.
 */
#include "CXYPointArrayPane.h"

#include "CXYStageAutoModule.h"
#include "XYPointIcons.h"
#include "XYPointInfoRec.h"
#include "controls/MUtils.h"
#include "foundation/CArray.h"
#include "plugin-host/CPlugLoader.h"
#include "views/CDrawingEnvironment.h"

#include <memory>

namespace {

const RGBColor kSeparator = { 0xAAAA, 0xFFFF, 0xFFFF };
const RGBColor kBlack = { 0, 0, 0 };
enum : short { kGeneva = 3, kTextSize = 9 };
enum : short { kNameLeft = 25, kBaseline = 12, kMarkLeft = 14, kMarkTop = 4, kIconCentreH = 6, kIconCentreV = 8 };

std::unique_ptr<CPlugLoader> OwnResources()
{
    return gStageModule ? std::make_unique<CPlugLoader>(gStageModule) : nullptr;
}

} // namespace

CXYPointArrayPane::CXYPointArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CBetterArrayPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    // Comes before the icons, whose pictures are loaded from the module's resources.
    auto own = OwnResources();
    itsIcons = std::make_unique<XYPointIcons>();
}

CXYPointArrayPane::~CXYPointArrayPane() = default;

void CXYPointArrayPane::PlotNthIcon(short n, Point centre)
{
    itsIcons->Plot(n, centre);
}

void CXYPointArrayPane::Draw(const Rect* area)
{
    auto own = OwnResources();
    CBetterArrayPane::Draw(area);
}

void CXYPointArrayPane::DrawCell(Point cell, const Rect* rect)
{
    CDrawingEnvironment saved;
    EraseRect(rect);
    RGBForeColor(&kBlack);
    // Rows count from 0 and array items from 1, so row 0 shows item 1. Without an array, or for a
    // row outside it, the cell is just cleared and given its separator.
    if (itsArray && cell.v >= 0 && cell.v < itsArray->GetNumItems()) {
        XYPointInfoRec point;
        itsArray->GetArrayItem(&point, cell.v + 1);
        TextFont(kGeneva);
        TextSize(kTextSize);
        TextFace(normal);
        TextMode(srcOr);
        MoveTo(short(rect->left + kNameLeft), short(rect->top + kBaseline));
        MUtils::DrawThemeText(CBetterString(point.name), kThemeStateActive, false);
        // The mark's absence is the only sign of a hidden point here; its name and marker are
        // drawn all the same.
        if (!(point.flags & XYPointInfoRec::kHiddenFlag))
            XYPointIcons::PlotColourIcon(kVisibleMark, Point { short(rect->top + kMarkTop), short(rect->left + kMarkLeft) }, false);
        // Set just before the marker is plotted, so the name above keeps its black.
        RGBForeColor(&point.colour);
        PlotNthIcon(point.style, Point { short(rect->top + kIconCentreV), short(rect->left + kIconCentreH) });
    }
    RGBForeColor(&kSeparator);
    // The separator uses the cell's last pixel row, bottom - 1, because a rectangle's bottom edge
    // already belongs to the next cell.
    MoveTo(rect->left, short(rect->bottom - 1));
    LineTo(rect->right, short(rect->bottom - 1));
    RGBForeColor(&kBlack);
}

void CXYPointArrayPane::DoClick(Point hitPt, short modifiers, long when)
{
    CBetterArrayPane::DoClick(hitPt, modifiers, when);
}

void CXYPointArrayPane::HiliteRgn(RgnHandle cells, Boolean active, RgnHandle clip)
{
    CDrawingEnvironment saved;
    // The pane is prepared first and the white background set after it, so that white is in force
    // when the base highlights the cells.
    Prepare(false);
    BackColor(whiteColor);
    CBetterArrayPane::HiliteRgn(cells, active, clip);
}
