/*
 * Draws the turret picture in two layers: a colour icon chosen by which places hold a lens, then
 * the lens picture laid over it in the objectives' colours. The setters only store what Draw reads
 * later, so calling them does not repaint the pane.
 */
#include "CObjectivePane.h"

#include "CMicroscopeModule.h"
#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "toolbox/storage/Resources.h"
#include "plugin-host/CPlugLoader.h"
#include "views/CDrawingEnvironment.h"
#include "views/CPaneBuffer.h"

#include <algorithm>
#include <iterator>
#include <memory>

using microscope::gRB;

CObjectivePane::CObjectivePane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
}

void CObjectivePane::SetColours(const RGBColor& previous, const RGBColor& current, const RGBColor& next)
{
    itsColours[0] = previous;
    itsColours[1] = current;
    itsColours[2] = next;
}

void CObjectivePane::SetLenses(unsigned char previous, unsigned char current, unsigned char next)
{
    itsLenses[0] = previous != 0;
    itsLenses[1] = current != 0;
    itsLenses[2] = next != 0;
}

short CObjectivePane::GetCICNID()
{
    // Three lenses first, then the patterns with two, with one and with none.
    static const short order[8] = { 7, 6, 5, 3, 4, 2, 1, 0 };
    // Previous counts 4, current 2 and next 1. Lenses on both sides of an empty current place give
    // 5, found at index 2, hence icon gRB + 82. The table holds every value from 0 to 7, so the
    // search cannot miss.
    const int pattern = (itsLenses[0] ? 4 : 0) | (itsLenses[1] ? 2 : 0) | (itsLenses[2] ? 1 : 0);
    return short(gRB + kFirstTurretIcon + std::distance(order, std::find(order, order + 8, pattern)));
}

void CObjectivePane::Draw(const Rect*)
{
    if (!ReallyVisible())
        return;
    CDrawingEnvironment saved;
    std::unique_ptr<CPlugLoader> own;
    if (gModule)
        own = std::make_unique<CPlugLoader>(gModule);
    Rect r;
    FrameToQDR(&frame, &r);
    CPaneBuffer buffer(this, &r);
    CGWorld lenses(short(gRB + kLensPicture));
    // Moving the origin to the pane's corner lets one rectangle serve as both source and
    // destination of the copy.
    lenses.SetBoundsOrigin(r.left, r.top);
    CIconHandle icon = GetCIcon(GetCICNID());
    if (!icon) {
        // ResError can report noErr although no icon came back; resNotFound then keeps the failure
        // from carrying a success code.
        OSErr error = ResError();
        Failure(error != noErr ? error : OSErr(resNotFound), 0);
    }
    PlotCIconHandle(&r, kAlignNone, kTransformNone, icon);
    DisposeCIcon(icon);
    const short third = short((r.right - r.left) / 3);
    // The third part is measured from the right edge, so a width that does not divide by three
    // leaves its remainder before it: 50 wide gives parts of 16 at 0, 16 and 34.
    const short lefts[3] = { r.left, short(r.left + third), short(r.right - third) };
    GrafPtr port = nullptr;
    GetPort(&port);
    for (int n = 0; n < 3; ++n) {
        if (!itsLenses[n])
            continue;
        RGBForeColor(&itsColours[n]);
        Rect part { r.top, lefts[n], r.bottom, short(lefts[n] + third) };
        lenses.CopyOut(port, &part, &part, srcOr, nullptr);
    }
}
