/*
 * Copies a small square of the current layer, enlarged, around the mouse position and fills
 * whatever lies beyond the layer with a pattern. MakeMask derives the destination square and the
 * mask region from the resolution, and UpdateMagnifier splits that mask into a part showing the
 * image and a rest. Both must therefore be rebuilt whenever the resolution changes, which
 * SetResolution does.
 */
#include "CMagnifierPane.h"

#include "CPixPIModule.h"
#include "CPixPIPalette.h"

#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CDrawingEnvironment.h"
#include "views/RedrawPane.h"

namespace {

constexpr short kWindowPattern = 131;
constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kWhite { 0xFFFF, 0xFFFF, 0xFFFF };

// The cells with one-pixel gaps between them: a grid drawn at every multiple of the cell and inverted.
void MakeGappedMask(RgnHandle mask, const Rect& area, short cell)
{
    // One bit deep: erased to white, ruled in black and then inverted, it leaves the cells black,
    // and BitMapToRegion collects the black pixels. The area must be square and start at 0, 0,
    // since one loop rules both directions, and the cell must be at least 1 or the loop would not
    // advance.
    CGWorld grid(&area, 1, nullptr, 0);
    {
        CGWLocker lock(grid, true);
        EraseRect(&area);
        // The last lines lie on the far edge, just outside the image.
        for (short at = 0; at <= area.right; at = short(at + cell)) {
            MoveTo(at, 0);
            LineTo(at, short(area.bottom - 1));
            MoveTo(0, at);
            LineTo(short(area.right - 1), at);
        }
        InvertRect(&area);
    }
    CGWLocker lock(grid, false);
    BitMapToRegion(mask, grid.GetPortBits());
}

} // namespace

CMagnifierPane::CMagnifierPane(
    CView* enclosure, CPixPIPalette* aPalette, short width, short height, short hEncl, short vEncl)
    : CPane(enclosure, aPalette, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY)
    , palette(aPalette)
    , mask(NewRgn())
{
    // The region has to exist by now, which the initialiser list sees to. Called from a
    // constructor, this runs the class's own MakeMask, not an override.
    MakeMask();
    fill = GetPixPat(kWindowPattern);
    SetWantsClicks(true);
}

CMagnifierPane::~CMagnifierPane()
{
    if (mask)
        DisposeRgn(mask);
    if (fill)
        DisposePixPat(fill);
}

void CMagnifierPane::MakeMask()
{
    const short cell = CellSize();
    // Whole cells only: a width of 64 gives 7 cells of 9, a square of 63, or 16 cells of 4, which
    // fill all 64.
    destination = Rect { 0, 0, short(cell * resolution), short(cell * resolution) };
    if (!mask)
        return;
    if (resolution != kFineResolution) {
        RectRgn(mask, &destination);
        return;
    }
    CDrawingEnvironment environment;
    MakeGappedMask(mask, destination, cell);
}

void CMagnifierPane::SetResolution(short n)
{
    if (n == resolution)
        return;
    // Set before MakeMask, because CellSize divides by it.
    resolution = n;
    MakeMask();
    Refresh();
}

void CMagnifierPane::UpdateMagnifier(Point point)
{
    if (!palette || !ReallyVisible() || !mask)
        return;
    CDrawingEnvironment environment;
    // With 7 pixels the half is 3, so the point sits in the exact middle; with 16 it is 8, and the
    // point lies just right of and below the centre.
    const short half = short(resolution / 2);
    Rect source { short(point.v - half), short(point.h - half), short(point.v - half + resolution),
        short(point.h - half + resolution) };
    RgnHandle shown = NewRgn();
    RgnHandle rest = NewRgn();
    ScopeGuard dispose([shown, rest] {
        DisposeRgn(shown);
        DisposeRgn(rest);
    });
    CPixPIModule* module = palette->Module();
    module->RefreshDocInfo();
    CLayer* layer = module->HasLayers() ? module->CurrentLayer() : nullptr;
    if (layer) {
        Rect bounds, inside;
        layer->GetLayerBounds(&bounds);
        SectRect(&source, &bounds, &inside);
        const short cell = CellSize();
        // Enlarges the part of the source inside the layer. With cells of 9 and a source starting
        // at -2 across, the layer's column 0 lands at 18. Without any overlap SectRect returns an
        // empty rectangle, and the result is empty as well.
        const Rect mapped { short(destination.top + (inside.top - source.top) * cell),
            short(destination.left + (inside.left - source.left) * cell),
            short(destination.top + (inside.bottom - source.top) * cell),
            short(destination.left + (inside.right - source.left) * cell) };
        RectRgn(shown, &mapped);
        SectRgn(shown, mask, shown);
        if (layer->PrepareToDrawFromImage()) {
            ScopeGuard finish([layer] { layer->FinishDrawing(); });
            // CopyBits tints its result unless the foreground is black and the background white.
            RGBForeColor(&kBlack);
            RGBBackColor(&kWhite);
            // Declared after the guard and so destroyed before it: the lock ends before
            // FinishDrawing runs.
            CGWLocker lock(*layer->GetImage(), false);
            layer->GetImage()->CopyToCurrent(&source, &destination, srcCopy, shown);
        }
    }
    // With no layer, shown is still empty and the whole mask gets the pattern. The gaps belong to
    // neither region and stay untouched.
    DiffRgn(mask, shown, rest);
    if (fill)
        FillCRgn(rest, fill);
    else
        PaintRgn(rest);
}

void CMagnifierPane::Draw(const Rect*)
{
    if (palette && ReallyVisible())
        UpdateMagnifier(palette->GetLastPoint());
}

void CMagnifierPane::DoClick(Point, short, long)
{
    SetResolution(resolution == kFineResolution ? short(kCoarseResolution) : short(kFineResolution));
}
