/*
 * Measures and draws the parts of a palette row with QuickDraw in the current port.
 * CellDrawingRect turns a table cell into the row's rectangle, and the drawing routines work on
 * boxes or points in those same local coordinates. Scope guards give back the icon copies, the
 * clip and the menu highlight on each way out of their blocks. A missing icon is left undrawn and
 * a missing text comes back empty.
 */
#include "FilterRowGeometry.h"

#include "CFilterwheelAutoModule.h"
#include "foundation/Failure.h"

#include "controls/CTable.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Menus.h"

#include <cstring>

namespace filter_rows {

Rect CellDrawingRect(CTable* table, Point cell)
{
    LongRect frame;
    table->GetCellRect(cell, &frame);
    Rect rect;
    table->FrameToQDR(&frame, &rect);
    return rect;
}

void DrawSmallIcon(short list, short index, const Rect& box)
{
    RGBColor white { 0xFFFF, 0xFFFF, 0xFFFF };
    RGBForeColor(&white);
    PaintRect(&box);
    RGBColor black { 0, 0, 0 };
    RGBForeColor(&black);
    Handle icons = GetResource('SICN', list);
    // index counts from 1 and each icon takes 32 bytes: index 3 needs a list of 96 bytes and is
    // copied from bytes 64 to 95.
    if (!icons || GetHandleSize(icons) < index * 32)
        return;
    Handle one = NewHandle(32);
    if (!one)
        return;
    ScopeGuard dispose([&] { DisposeHandle(one); });
    // The list handle is dereferenced only after NewHandle, which can move relocatable blocks.
    std::memcpy(*one, *icons + (index - 1) * 32, 32);
    Rect at { box.top, short(box.left - 1), short(box.top + 16), short(box.left + 15) };
    Rect clip = box;
    RgnHandle saved = NewRgn();
    GetClip(saved);
    ScopeGuard restore([&] {
        SetClip(saved);
        DisposeRgn(saved);
    });
    // The icon starts one pixel left of the box, so without this clip its first column would be
    // drawn outside it.
    ClipRect(&clip);
    PlotSICNHandle(&at, kAlignNone, kTransformNone, one);
}

void PlotColourIcon(short id, short h, short v, bool selected)
{
    CIconHandle icon = GetCIcon(id);
    if (!icon)
        return;
    ScopeGuard dispose([&] { DisposeCIcon(icon); });
    const Rect& bounds = (**icon).iconPMap.bounds;
    Rect at { v, h, short(v + bounds.bottom - bounds.top), short(h + bounds.right - bounds.left) };
    PlotCIconHandle(&at, kAlignNone, selected ? kTransformSelected : kTransformNone, icon);
}

void PlotColourIconCentred(short id, const Rect& box, bool selected)
{
    // Loaded just to be measured, since PlotColourIcon loads its own copy. An icon 16 wide in a
    // box from 0 to 20 starts at (0 + 20 - 16) / 2 = 2.
    CIconHandle icon = GetCIcon(id);
    if (!icon)
        return;
    const Rect& bounds = (**icon).iconPMap.bounds;
    const short w = short(bounds.right - bounds.left), h = short(bounds.bottom - bounds.top);
    DisposeCIcon(icon);
    PlotColourIcon(id, short((box.left + box.right - w) / 2), short((box.top + box.bottom - h) / 2), selected);
}

void DrawTruncated(const unsigned char* text, short width)
{
    // TruncString shortens its string in place, so it gets a copy, length byte included.
    Str255 shown;
    std::memcpy(shown, text, size_t(text[0]) + 1);
    if (width <= 0)
        return;
    TruncString(width, shown, smTruncMiddle);
    DrawString(shown);
}

short PopUpBelowIcon(MenuRef menu, const Rect& icon)
{
    Rect inverted = icon;
    InsetRect(&inverted, 1, 1);
    InvertRect(&inverted);
    Point corner { short(icon.bottom + 1), short(icon.left + 1) };
    LocalToGlobal(&corner);
    long chosen = 0;
    {
        // A second inversion of the same rectangle undoes the first.
        ScopeGuard restore([&] { InvertRect(&inverted); });
        chosen = PopUpMenuSelect(menu, corner.v, corner.h, 1);
    }
    // The low word holds the item, the high word the menu's ID.
    return short(chosen & 0xFFFF);
}

} // namespace filter_rows

namespace filter_rows {

short ResBase()
{
    return gModule ? gModule->GetResBase() : short(kFilterWheelResBase);
}

CBetterString ListText(short list, short index)
{
    try {
        return CBetterString(list, index);
    } catch (const CException&) {
        return CBetterString();
    }
}

} // namespace filter_rows
