/*
 * Reads the pixel under the mouse and hands it to the information pane, the magnifier and the
 * swatch. UpdateColourInfo takes over a new layer's depth, colour table and value range and then
 * forces UpdateMouse; UpdateMouse stores the point, has GetMouseColour fetch colour and index, and
 * only then updates the panes. The panes read index, table and depth back from here, so these must
 * be current before a pane draws.
 */
#include "CPixPIPalette.h"

#include "CColourInfoPane.h"
#include "CMagnifierPane.h"
#include "CPixPIModule.h"
#include "CSwatchPane.h"

#include "foundation/CBetterString.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/CPaneBorder.h"
#include "views/RedrawPane.h"

namespace {

constexpr long kSignature = 'Pixx';
constexpr short kTitleText = 7;
constexpr long kAllSides = 15;
constexpr short kSwatchWidth = 64, kSwatchHeight = 20, kPanesLeft = 100, kSwatchTop = 75;
constexpr short kMagnifierSide = 64, kMagnifierTop = 5;
constexpr short kDeepestColourTable = 16;

void AddBorder(CPane* pane)
{
    auto* border = new CPaneBorder(kAllSides);
    border->SetShadow(1, 1, 1, 1);
    pane->SetBorder(border);
}

// The index the pixel holds. A table may show several indices in one colour (after a contrast stretch), so
// the colour cannot tell which one is stored; only depths without a reader of their own go by it.
long StoredIndex(const CGWorld& image, Point at, const RGBColor& colour)
{
    const short depth = image.GetDepth();
    if (depth == 1 || depth == 8)
        return image.GetIndexValueOfPixel(UInt32(at.h), UInt32(at.v));
    // Color2Index looks the colour up for the current graphics device, so the image's world must
    // still be set when this is called.
    return Color2Index(&colour);
}

} // namespace

CPixPIPalette::CPixPIPalette(CPaletteDock* dock, CPixPIModule* module)
    : CPIPalette(dock, module)
{
    SetSignature(kSignature);
    SetIcon(module->GetResBase());
    SetWantsServices(false, false);
    {
        CPlugLoader own(module);
        Str255 title;
        CBetterString(module->GetResBase(), kTitleText).GetPStr(title);
        SetPaletteTitle(title);
    }
    // The three panes must exist before UpdateColourInfo or UpdateMouse is called, as both use
    // them without a null check.
    CPane* main = GetMainPane();
    infoPane = new CColourInfoPane(main, this, 0, 0, 0, 0);
    infoPane->FitToEnclosure(true, true);
    swatch = new CSwatchPane(main, this, kSwatchWidth, kSwatchHeight, kPanesLeft, kSwatchTop);
    AddBorder(swatch);
    magnifier = new CMagnifierPane(main, this, kMagnifierSide, kMagnifierSide, kPanesLeft, kMagnifierTop);
    AddBorder(magnifier);
}

CPixPIPalette::~CPixPIPalette()
{
    ForgetColourTable();
}

CPixPIModule* CPixPIPalette::Module() const
{
    return static_cast<CPixPIModule*>(GetModule());
}

void CPixPIPalette::ForgetColourTable()
{
    if (colourTable)
        DisposeCTable(colourTable);
    colourTable = nullptr;
}

// The old table goes first, because the palette disposes of the one it holds. At depths up to 16 a
// new table is fetched; for deeper layers, or no layer, it stays null, which the information pane
// tests for.
void CPixPIPalette::UpdateColourInfo(CLayer* newLayer)
{
    ForgetColourTable();
    deep = false;
    if (newLayer) {
        pixelDepth = newLayer->GetLayerDepth();
        if (pixelDepth <= kDeepestColourTable) {
            deep = newLayer->IsDeepGreyscaleLayer();
            if (deep)
                pixelDepth = short(newLayer->GetColourInfo());
            colourTable = newLayer->GetLayerColourTable();
        }
    } else {
        pixelDepth = 0;
    }
    layer = newLayer;
    // The largest value of a deep layer's bits, so that a percentage never passes 100.
    infoPane->SetMaxPixelValue(deep ? (1L << pixelDepth) - 1 : 255);
    infoPane->Refresh();
    // Forced, since the point is the same but the layer under it is not.
    UpdateMouse(lastPoint, true);
}

void CPixPIPalette::UpdateMouse(Point point, bool force)
{
    CPixPIModule* module = Module();
    module->RefreshDocInfo();
    if (!module->HasLayers())
        return;
    if (point.h == lastPoint.h && point.v == lastPoint.v && !force)
        return;
    GWorldPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    // Prepare and the drawing below change the current port, so the caller's port and device are
    // put back at the end.
    GetGWorld(&savedPort, &savedDevice);
    // Stored before GetMouseColour, which takes the position from here and not from a parameter.
    lastPoint = point;
    RGBColor colour;
    GetMouseColour(&colour, false);
    if (GetMainPane()->ReallyVisible()) {
        magnifier->Prepare(true);
        magnifier->UpdateMagnifier(point);
        infoPane->Prepare(true);
    }
    // Called even when hidden, so that the kept texts follow the mouse. Force is not passed on: it
    // overrides only the test for an unmoved point, and rows with equal values need no redrawing.
    infoPane->UpdateInfo(&colour, false);
    if (GetMainPane()->ReallyVisible())
        RedrawPane(swatch);
    SetGWorld(savedPort, savedDevice);
}

void CPixPIPalette::GetMouseColour(RGBColor* colour, bool colourOnly)
{
    *colour = RGBColor { 0, 0, 0 };
    if (lastPoint.h == -1 || lastPoint.v == -1)
        return;
    CPixPIModule* module = Module();
    module->RefreshDocInfo();
    CLayer* current = module->Document() ? module->CurrentLayer() : nullptr;
    if (!current)
        return;
    Rect bounds;
    current->GetLayerBounds(&bounds);
    // Right and bottom are exclusive, as in QuickDraw rectangles: in a layer 100 wide from 0,
    // column 99 is the last one read.
    if (lastPoint.h < bounds.left || lastPoint.h >= bounds.right || lastPoint.v < bounds.top
        || lastPoint.v >= bounds.bottom)
        return;
    // From here on each path has to reach FinishDrawing, so the early returns all come before it.
    if (!current->PrepareToDrawFromImage())
        return;
    CGWorld* image = current->GetImage();
    GWorldPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    // GetCPixel reads from the current port, so the layer's image has to become that port for a
    // while.
    image->SetPortToGW(&savedPort, &savedDevice);
    const RGBColor black { 0, 0, 0 }, white { 0xFFFF, 0xFFFF, 0xFFFF };
    RGBForeColor(&black);
    RGBBackColor(&white);
    auto* deepImage = dynamic_cast<CDeepGrayGWorld*>(image);
    if (!colourOnly && deep && deepImage) {
        // The stored value goes unscaled into all three components and also serves as the index. A
        // call with colourOnly takes the other branch, which reads the displayed colour and leaves
        // the index alone.
        const UInt16 value = deepImage->GetXYPix(UInt16(lastPoint.h), UInt16(lastPoint.v));
        *colour = RGBColor { value, value, value };
        index = value;
    } else {
        GetCPixel(lastPoint.h, lastPoint.v, colour);
        // Layers deeper than 15 bits hold colours instead of table indices, so they report none.
        if (!colourOnly)
            index = current->GetLayerDepth() > 15 || deep ? kNoIndex : StoredIndex(*image, lastPoint, *colour);
    }
    SetGWorld(savedPort, savedDevice);
    current->FinishDrawing();
}
