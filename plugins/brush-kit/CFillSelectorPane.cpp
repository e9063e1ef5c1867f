/*
 * Paints regions in the chosen fill, directly with QuickDraw or through an off-screen gradient
 * image, and shows that fill in a swatch beside a menu marker. Menu choices, step commands and the
 * setters change the type, pattern or colours and then ask for a redraw. The swatch goes through
 * the same DoFillRect and DoFillRgn path as the bucket, so the preview follows the real fill. The
 * pane owns its gradient handle and its colour pattern and releases both when it is destroyed.
 */
#include "CFillSelectorPane.h"

#include "CPaintToolsModule.h"
#include "GradientDialog.h"
#include "GradientFill.h"

#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Menus.h"
#include "views/PatternMenus.h"

#include <cstring>
#include <memory>

namespace {

constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kWhite { 65535, 65535, 65535 };
// Stands in for the clicked point when a plain rectangle is filled, as nothing was clicked in that
// case.
constexpr Point kSampleFillPoint { 40, 40 };

} // namespace

CFillSelectorPane::CFillSelectorPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    SetWantsClicks(true);
    // The pane works without this block: the gradient fill then paints nothing and DoGradDialog
    // returns at once.
    itsGradient = NewHandleClear(sizeof(PaintParamRec));
    if (itsGradient)
        *GetGradient() = DefaultPaintParams();
    itsColourPattern = GetPixPat(itsColourPatternID);
    LoadPattern();
}

CFillSelectorPane::~CFillSelectorPane()
{
    if (itsColourPattern)
        DisposePixPat(itsColourPattern);
    if (itsGradient)
        DisposeHandle(itsGradient);
}

PaintParamRec* CFillSelectorPane::GetGradient() const
{
    return itsGradient ? reinterpret_cast<PaintParamRec*>(*itsGradient) : nullptr;
}

void CFillSelectorPane::LoadPattern()
{
    GetIndPattern(&itsPattern, sysPatListID, itsPatternIndex);
}

void CFillSelectorPane::DoFillRect(const Rect* r)
{
    toolbox::OwnedRegion rgn;
    RectRgn(rgn.get(), r);
    DoFillRgn(rgn.get(), kSampleFillPoint);
}

void CFillSelectorPane::DoFillRgn(RgnHandle rgn, Point where)
{
    // Leaving here also spares the gradient branch from asking for an image with no area.
    if (!rgn || EmptyRgn(rgn))
        return;
    RGBForeColor(&itsFillColour);
    switch (itsFillType) {
    case kSolidFill:
        PaintRgn(rgn);
        return;
    case kPatternFill:
        // The pattern's 1 bits take the fore colour and its 0 bits the back colour, so the back
        // colour is set for this call and put back to white afterwards.
        RGBBackColor(&itsBackColour);
        FillRgn(rgn, &itsPattern);
        RGBBackColor(&kWhite);
        return;
    case kColourPatternFill:
        // When the pattern could not be loaded, control leaves the switch and the area gets the
        // gradient, as for a type not listed above.
        if (itsColourPattern) {
            FillCRgn(rgn, itsColourPattern);
            return;
        }
        break;
    default:
        break;
    }
    const PaintParamRec* params = GetGradient();
    if (!params)
        return;
    const Rect box = (**rgn).rgnBBox;
    std::unique_ptr<CGWorld> image(CalcFillImage(&box, *params, rgn, where));
    if (!image)
        return;
    CGWLocker lock(image.get(), false);
    GrafPtr port;
    GetPort(&port);
    // The image starts at 0, 0 while box is in port coordinates. A box with top 10, left 20,
    // bottom 50 and right 80 gives a source of 0, 0, 40, 60, the same size, so the copy is not
    // scaled.
    Rect source = box;
    OffsetRect(&source, short(-box.left), short(-box.top));
    // CopyBits tints its result with the port's fore and back colours. The fill colour set above
    // would stain the gradient if black and white were not set first.
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    CopyBits(reinterpret_cast<const BitMap*>(*image->GetPixMap(false)), GetPortBitMapForCopyBits(port), &source, &box,
        ditherCopy, rgn);
}

void CFillSelectorPane::SetFillColour(const RGBColor* colour)
{
    itsFillColour = *colour;
    Refresh();
}

void CFillSelectorPane::SetBackColour(const RGBColor* colour)
{
    itsBackColour = *colour;
    Refresh();
}

void CFillSelectorPane::SetColourPattern(short id)
{
    // Tested before the old pattern is disposed of, so a rejected id leaves the current pattern
    // loaded.
    if (id < kFirstColourPattern || id > kLastColourPattern)
        return;
    if (itsColourPattern)
        DisposePixPat(itsColourPattern);
    itsColourPattern = GetPixPat(id);
    itsColourPatternID = id;
    // The other fill types do not show this pattern, so they need no redraw.
    if (itsFillType == kColourPatternFill)
        Refresh();
}

void CFillSelectorPane::SetFillType(short type)
{
    itsFillType = type;
    Refresh();
}

void CFillSelectorPane::SetPatternIndex(short index)
{
    if (index < kFirstPattern || index > kLastPattern)
        return;
    itsPatternIndex = index;
    LoadPattern();
    Refresh();
}

void CFillSelectorPane::DoCommand(long command)
{
    if (command != kPreviousPattern && command != kNextPattern) {
        CPane::DoCommand(command);
        return;
    }
    const short step = command == kNextPattern ? 1 : -1;
    // The setters check the range, so stepping stops at either end and does not wrap: from pattern
    // 38 the next step asks for 39 and nothing changes. Solid and gradient fills ignore the
    // command.
    if (itsFillType == kColourPatternFill)
        SetColourPattern(short(itsColourPatternID + step));
    else if (itsFillType == kPatternFill)
        SetPatternIndex(short(itsPatternIndex + step));
}

Rect CFillSelectorPane::MarkerRect() const
{
    // The swatch is a square of side height - 8 starting 4 pixels in, and the marker begins 2
    // pixels after it. With a height of 40 that is 4 + 32 + 2 = 38, so the marker spans 38 to 54.
    const short left = short(4 + (height - 8) + 2);
    return { 4, left, 15, short(left + 16) };
}

void CFillSelectorPane::DoFillSelection()
{
    if (auto* module = dynamic_cast<CPaintToolsModule*>(GetSupervisor()))
        module->BucketFillSelection();
}

void CFillSelectorPane::DoGradDialog()
{
    if (!itsGradient)
        return;
    bool accepted = false;
    {
        CPlugLoader own(dynamic_cast<CPaintToolsModule*>(GetSupervisor()));
        accepted = GradientDialog(kGradientDialog, itsGradient);
    }
    if (accepted)
        SetFillType(kGradientFill);
}

void CFillSelectorPane::DoFillMenu()
{
    auto* module = dynamic_cast<CPaintToolsModule*>(GetSupervisor());
    if (!module)
        return;
    CPlugLoader own(module);
    MenuRef menu = GetMenu(kFillMenu);
    if (!menu)
        return;
    // Inserting with -1 makes the menu available to PopUpMenuSelect without putting it in the menu
    // bar. It has to leave the menu list again before it is disposed of.
    InsertMenu(menu, -1);
    // Fill types serve as item numbers in this menu, so the current type marks its own item and an
    // ordinary choice goes straight to SetFillType.
    SetItemMark(menu, itsFillType, char(0xA5));
    if (!module->IsThereSelection())
        DisableMenuItem(menu, kFillSelectionItem);
    const Rect marker = MarkerRect();
    Point where { short(marker.top + 1), short(marker.left + 2) };
    LocalToGlobal(&where);
    const SInt32 chosen = PopUpMenuSelect(menu, where.v, where.h, itsFillType);
    DeleteMenu(GetMenuID(menu));
    DisposeMenu(menu);
    // The low word holds the item and the high word the menu ID; a zero result means nothing was
    // chosen.
    const short item = short(chosen & 0xFFFF);
    if (chosen == 0 || item == 0)
        return;
    if (item == kFillSelectionItem)
        DoFillSelection();
    else if (item == kGradientItem)
        DoGradDialog();
    else
        SetFillType(item);
}

void CFillSelectorPane::DoClick(Point hitPt, short, long)
{
    const Rect marker = MarkerRect();
    if (PtInRect(hitPt, &marker))
        DoFillMenu();
    else
        DoPatternMenu();
}

void CFillSelectorPane::DoPatternMenu()
{
    if (itsFillType != kPatternFill && itsFillType != kColourPatternFill)
        return;
    CPlugLoader own(dynamic_cast<CPaintToolsModule*>(GetSupervisor()));
    Point where { short(height - 10), 10 };
    LocalToGlobal(&where);
    if (itsFillType == kPatternFill) {
        RGBColor fore = itsFillColour;
        RGBColor back = itsBackColour;
        const short item = short(PopUpBWColourisedMenu(where, 0, itsPatternIndex, &fore, &back) & 0xFFFF);
        if (item != 0)
            SetPatternIndex(item);
        return;
    }
    // The menu counts from 1 and the patterns from 2600, hence 2599: pattern 2610 goes in as item
    // 11, and item 11 comes back as 2610.
    const short item = short(PopUpCPatternMenu(where, kFirstColourPattern, short(itsColourPatternID - 2599)) & 0xFFFF);
    if (item != 0)
        SetColourPattern(short(item + 2599));
}

void CFillSelectorPane::Draw(const Rect*)
{
    if (itsFillType == kPatternFill)
        LoadPattern();
    Rect swatch { 0, 0, height, width };
    InsetRect(&swatch, 4, 4);
    swatch.right = short(swatch.left + (swatch.bottom - swatch.top));
    RGBBackColor(&kWhite);
    Rect all { 0, 0, height, width };
    EraseRect(&all);
    RGBForeColor(&kBlack);
    FrameRect(&swatch);
    // Keeps the fill off the one-pixel frame just drawn.
    InsetRect(&swatch, 1, 1);
    DoFillRect(&swatch);
    // DoFillRect leaves the fill colour in the port, so black is needed again for the triangles.
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    const Rect marker = MarkerRect();
    DrawTriangle(short(marker.left + 3), short(marker.top + 2));
    if (itsFillType == kPatternFill || itsFillType == kColourPatternFill)
        DrawPatMenuArrow(true);
}

void CFillSelectorPane::DrawTriangle(short left, short top)
{
    for (short row = 0; row < 5; ++row) {
        // Each row loses a pixel at both ends: the first runs from left to left + 9, the fifth
        // from left + 4 to left + 5.
        MoveTo(short(left + row), short(top + row));
        LineTo(short(left + 9 - row), short(top + row));
    }
}

void CFillSelectorPane::DrawPatMenuArrow(bool on)
{
    const Rect arrow { short(height - 14), short(width - 21), height, width };
    if (!on) {
        EraseRect(&arrow);
        return;
    }
    RGBForeColor(&kBlack);
    DrawTriangle(short(arrow.left + 3), short(arrow.top + 4));
}
