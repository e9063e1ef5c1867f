// The layer list's rows: each drawn off screen and copied once. Thumbnails are never built here: a stale one
// shows the placeholder until the thumbnail thread has rebuilt it.

#include "documents/CLayerManagerPane.h"

#include "controls/MUtils.h"
#include "foundation/CTimeStamp.h"
#include "foundation/FailureReporting.h"
#include "image/CDensityCalibration.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Appearance.h"
#include "views/CDrawingEnvironment.h"
#include "views/CPaneBuffer.h"

namespace {

enum : short {
    kCurrentLayerIcon = 8951,
    kTimeBaseIcon = 8952,
    kOpaqueIcon = 8953,
    kPartlyOpaqueIcon = 8954,
    kTransparentIcon = 8955,
    kLockedIcon = 8956,
    kCalibratedIcon = 8958,
    kPlaceholderIcon = 189,
    kSmallIcons = 8950,
    // This is a 'SICN' resource; kMenuTriangle, kColourArrow and kPathEnd are one-based positions
    // in it, while the other constants are icon IDs of their own.
    kMenuTriangle = 7,
    kColourArrow = 8,
    kPathEnd = 13
};
enum : UInt32 { kTimeFormat = 0x2000 };
constexpr RGBColor kSeparatorGrey { 0x8888, 0x8888, 0x8888 };
constexpr RGBColor kPathGrey { 0x4000, 0x4000, 0x4000 };
constexpr RGBColor kWhiteColour { 0xFFFF, 0xFFFF, 0xFFFF };
constexpr RGBColor kBlackColour { 0, 0, 0 };
// Two set rows and two clear rows.
constexpr Pattern kPathPattern { { 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00 } };

// Moves a rectangle given relative to a row to the row's place: a top of 4 in a row starting at 80
// becomes 84.
Rect InCell(const Rect& r, const Rect& cell)
{
    return Rect { short(r.top + cell.top), short(r.left + cell.left), short(r.bottom + cell.top),
        short(r.right + cell.left) };
}

// The offsets come horizontal first, unlike the fields of a Rect. For a row at top 40 and left 0,
// offsets 56 and 24 give top 64, left 56, bottom 80, right 72.
Rect IconAt(const Rect& cell, short h, short v)
{
    return Rect { short(cell.top + v), short(cell.left + h), short(cell.top + v + 16), short(cell.left + h + 16) };
}

void PlotIcon(const Rect& box, short id)
{
    PlotIconID(&box, kAlignAbsoluteCenter, kTransformNone, id);
}

// Item index of the small-icon list at the top left of box.
void PlotSmallIcon(const Rect& box, short index)
{
    Handle list = GetResource('SICN', kSmallIcons);
    // A small icon takes 32 bytes, 16 lines of 16 bits. Item 7 lies in bytes 192 to 223, so the
    // list must hold at least 224; with a missing or shorter list nothing is drawn.
    if (!list || GetHandleSize(list) < index * 32)
        return;
    Handle one = NewHandle(32);
    if (!one)
        return;
    // The wanted icon gets a handle of its own because PlotSICNHandle draws from the start of a
    // list. Both handles are dereferenced after NewHandle, which may move memory.
    std::memcpy(*one, *list + (index - 1) * 32, 32);
    Rect at { box.top, box.left, short(box.top + 16), short(box.left + 16) };
    PlotSICNHandle(&at, kAlignNone, kTransformNone, one);
    DisposeHandle(one);
}

void DrawTextAtPen(const CBetterString& text)
{
    MUtils::DrawThemeText(text, kThemeStateActive, false);
}

} // namespace

Rect CLayerManagerPane::CellRect(Point cell)
{
    LongRect frameRect;
    // Cells are laid out in long frame coordinates; the result is in the 16-bit QuickDraw
    // coordinates that the drawing calls take.
    GetCellRect(cell, &frameRect);
    Rect qd;
    FrameToQDR(&frameRect, &qd);
    return qd;
}

void CLayerManagerPane::DrawCell(Point cell, const Rect* rect)
{
    if (!ReallyVisible())
        return;
    Rect area = *rect;
    // Declared before the environment, so it is destroyed after it: the drawing state is dealt
    // with while the buffer still exists.
    CPaneBuffer buffer(this, &area);
    CLayer* layer = SetLayerFromCell(cell);
    QX_ASSERT(layer);
    CDrawingEnvironment environment;
    PenNormal();
    // The hilite colour is made the background, not painted once, so that later erasing within the
    // row, such as the marker column and the opacity text, fills with it too.
    if (layer->IsSelected()) {
        RGBColor hilite;
        GetPortHiliteColor(GetQDGlobalsThePort(), &hilite);
        RGBBackColor(&hilite);
    }
    EraseRect(rect);
    RGBForeColor(&kSeparatorGrey);
    MoveTo(rect->left, short(rect->bottom - 1));
    LineTo(short(rect->right - 1), short(rect->bottom - 1));
    RGBForeColor(&kBlackColour);
    // Full rows have two text lines, with baselines 11 and 23 below the top. Compact rows have
    // one, which starts further left and shows whatever showOption selects.
    if (viewState == kFullRows) {
        MoveTo(short(rect->left + 56), short(rect->top + 11));
        DrawName(layer);
        MoveTo(short(rect->left + 56), short(rect->top + 23));
    } else {
        MoveTo(short(rect->left + 39), short(rect->top + 11));
    }
    switch (showOption) {
    case kShowID:
        DrawID(layer);
        break;
    case kShowName:
        // In full rows the name is already on the first line, so the second shows the type instead
        // of repeating it.
        if (viewState == kCompactRows)
            DrawName(layer);
        else
            DrawType(layer);
        break;
    case kShowTime:
    case kShowRelativeTime:
        DrawTime(layer);
        break;
    default:
        DrawType(layer);
        break;
    }
    Rect cellRect = *rect;
    // Comes first among these three, as it erases the 16 pixels at the left before drawing in
    // them.
    DrawViewMarkers(cell, &cellRect);
    DrawIcons(layer, &cellRect);
    DrawThumbnail(layer, &cellRect);
}

void CLayerManagerPane::DrawName(CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    // The 56 is where the text starts in full rows, so the name may reach the right edge. In
    // compact rows it starts at 39 and so ends at least 17 pixels before the edge. Cutting in the
    // middle keeps both ends of a long name readable.
    DrawTextAtPen(
        MUtils::GetTruncatedThemeText(name, short(width - 56), truncMiddle, kThemeCurrentPortFont, kThemeStateActive));
}

void CLayerManagerPane::DrawType(CLayer* layer)
{
    Str255 text;
    // Layer types count from 0 and GetIndString from 1, so type 0 reads string 1 and type 16 reads
    // string 17.
    GetIndString(text, kTypeNames, short(layer->GetLayerType() + 1));
    DrawTextAtPen(MUtils::GetTruncatedThemeText(
        CBetterString(text), short(width - 56), truncMiddle, kThemeCurrentPortFont, kThemeStateActive));
}

void CLayerManagerPane::DrawTime(CLayer* layer)
{
    CBetterString text;
    if (showOption == kShowTime) {
        layer->GetTimeStamp()->GetTimeString(text, kTimeFormat);
    } else {
        CLayer* base = itsLayerManager ? itsLayerManager->GetTimeBaseLayer() : nullptr;
        // Relative times need a layer to count from; without one a dash is shown.
        if (base)
            layer->GetTimeStamp()->GetRelTimeString(text, *base->GetTimeStamp(), kTimeFormat);
        else
            text = "-";
    }
    DrawTextAtPen(text);
}

void CLayerManagerPane::DrawID(CLayer* layer)
{
    CBetterString text("ID = ");
    text += layer->GetLayerID();
    DrawTextAtPen(text);
}

void CLayerManagerPane::DrawThumbnail(CLayer* layer, Rect* cellRect)
{
    if (viewState != kFullRows)
        return;
    Rect square = InCell(kThumbnailRect, *cellRect);
    RGBForeColor(&kBlackColour);
    FrameRect(&square);
    // Keeps the picture or placeholder inside the one-pixel frame just drawn.
    InsetRect(&square, 1, 1);
    if (layer && !layer->IsThumbnailStale()) {
        PicHandle thumbnail = layer->GetThumbnail();
        // A thumbnail that is up to date but has no picture leaves the square empty and does not
        // wake the thread.
        if (!thumbnail)
            return;
        Rect frame;
        QDGetPictureBounds(thumbnail, &frame);
        short w = short(frame.right - frame.left), h = short(frame.bottom - frame.top);
        // The picture is centred at its own size, not scaled: 24 lines in a square of 36 leave a
        // margin of 6 above and below.
        Rect placed { short(square.top + (square.bottom - square.top - h) / 2),
            short(square.left + (square.right - square.left - w) / 2), 0, 0 };
        placed.bottom = short(placed.top + h);
        placed.right = short(placed.left + w);
        DrawPicture(thumbnail, &placed);
        return;
    }
    // Drawing a stale row is what asks for its rebuilding, so rows that are not drawn cause no
    // request from here.
    if (layer)
        WakeThumbnailThread();
    RGBForeColor(&kWhiteColour);
    PaintRect(&square);
    RGBForeColor(&kBlackColour);
    PlotIcon(square, kPlaceholderIcon);
}

void CLayerManagerPane::DrawViewMarkers(Point cell, Rect* cellRect)
{
    // Stops one line above the bottom to spare the separator that DrawCell has already drawn.
    Rect column { cellRect->top, cellRect->left, short(cellRect->bottom - 1), short(cellRect->left + 16) };
    EraseRect(&column);
    DrawOpticalPath(cell, cellRect);
    CLayer* layer = GetLayerFromCell(cell);
    if (layer && layer->IsTopLayer())
        PlotIcon(IconAt(*cellRect, 0, viewState == kFullRows ? 11 : -1), kCurrentLayerIcon);
}

void CLayerManagerPane::RefreshViewMarkers()
{
    Prepare(false);
    // The same 16 pixels that DrawViewMarkers erases, over the whole height of the list, so names
    // and thumbnails are not marked for redrawing.
    LongRect column { bounds.top, 0, bounds.bottom, 16 };
    RefreshLongRect(&column);
}

void CLayerManagerPane::DrawOpticalPath(Point cell, Rect* cellRect)
{
    CLayer* layer = GetLayerFromCell(cell);
    if (!showOpticalPath || !layer || !itsLayerManager || itsLayerManager->GetLayerPosition(layer) == 0)
        return;
    CLayer* above = itsLayerManager->GetLayerAbove(layer);
    CLayer* below = itsLayerManager->GetLayerBelow(layer);
    PenSize(2, 1);
    // With patOr just the set lines of the pattern are painted, so the path looks dashed and the
    // row's background, hilited or not, shows through the gaps.
    PenMode(patOr);
    RGBForeColor(&kPathGrey);
    PenPat(&kPathPattern);
    short x = short(cellRect->left + 7);
    short half = short(rowHeight / 2);
    MoveTo(x, cellRect->top);
    // Each row works out its piece from itself and its two neighbours. With A and B see-through
    // above an opaque C, A draws the lower half, B the full height and C the upper part with the
    // end mark. An opaque layer at the top, or beneath another opaque one, draws nothing.
    if (!above || above->IsOpaque()) {
        if (!layer->IsOpaque() && below) {
            Move(0, half);
            LineTo(x, short(cellRect->bottom - 1));
        }
    } else if (layer->IsOpaque() || !below) {
        LineTo(x, short(cellRect->top + half - 3));
        // The current layer gets no end mark, as DrawViewMarkers plots its own icon at that place
        // afterwards.
        if (!layer->IsTopLayer()) {
            PenNormal();
            RGBForeColor(&kBlackColour);
            PlotSmallIcon(Rect { short(cellRect->top + half - 5), short(cellRect->left + 3), 0, 0 }, kPathEnd);
        }
    } else {
        LineTo(x, short(cellRect->bottom - 1));
    }
    PenNormal();
    RGBForeColor(&kBlackColour);
}

void CLayerManagerPane::DrawIcons(CLayer* layer, Rect* cellRect)
{
    bool full = viewState == kFullRows;
    CDensityCalibration* calibration = layer->GetDensityCalibration();
    Rect state = full ? IconAt(*cellRect, 56, 24) : IconAt(*cellRect, 21, 0);
    // Both icons share one place, and calibration wins: a calibrated layer that is also locked
    // shows no lock.
    if (calibration && calibration->IsCalibrated())
        PlotIcon(state, kCalibratedIcon);
    else if (layer->IsLocked())
        PlotIcon(state, kLockedIcon);
    if (full) {
        // Marker layers show their colour in place of the opacity, in a swatch that also opens a
        // menu.
        if (layer->GetLayerType() == kMarkerLayer) {
            Rect swatch = InCell(kSwatchRect, *cellRect);
            RGBForeColor(&kWhiteColour);
            PaintRect(&swatch);
            RGBForeColor(&kBlackColour);
            PlotSmallIcon(Rect { swatch.top, short(swatch.left + 12), 0, 0 }, kColourArrow);
            FrameRect(&swatch);
            // A line just below the frame and shifted to the right, which gives the swatch a
            // shadow.
            MoveTo(short(swatch.left + 2), swatch.bottom);
            LineTo(swatch.right, swatch.bottom);
            Rect colour = swatch;
            InsetRect(&colour, 2, 2);
            // The colour fills 11 pixels, from left + 2 to left + 13, and leaves the rest of the
            // swatch to the arrow.
            colour.right = short(colour.left + 11);
            RGBForeColor(&layer->GetMarkerColour());
            PaintRect(&colour);
            RGBForeColor(&kBlackColour);
        } else {
            DrawOpacityText(layer, cellRect, false);
        }
        if (layer->IsTimeBaseLayer())
            PlotIcon(IconAt(*cellRect, 68, 23), kTimeBaseIcon);
    }
    // Video layers get no menu button. For the others menuButtonRect is relative to the row and in
    // long coordinates, hence the additions and casts.
    if (layer->GetLayerType() != kVideoLayer) {
        Rect button { short(cellRect->top + menuButtonRect.top), short(cellRect->left + menuButtonRect.left),
            short(cellRect->top + menuButtonRect.bottom), short(cellRect->left + menuButtonRect.right) };
        RGBForeColor(&kWhiteColour);
        PaintRect(&button);
        RGBForeColor(&kBlackColour);
        PlotSmallIcon(button, kMenuTriangle);
    }
}

void CLayerManagerPane::DrawOpacityText(CLayer* layer, Rect* cellRect, Boolean erase)
{
    Rect icon = IconAt(*cellRect, 80, 24);
    // Such a layer shows its icon without a percentage.
    if (layer->IsTransparent()) {
        PlotIcon(icon, kTransparentIcon);
        return;
    }
    PlotIcon(icon, layer->GetLayerOpacity() >= 100 ? kOpaqueIcon : kPartlyOpaqueIcon);
    Rect text { short(cellRect->top + 26), short(cellRect->left + 96), short(cellRect->top + 39),
        short(cellRect->left + 126) };
    RGBColor savedBack;
    GetBackColor(&savedBack);
    // Within DrawCell the background is already the hilite colour, so DrawIcons passes false. A
    // caller that redraws the text alone passes true, as the port's background then need not match
    // a selected row.
    if (erase && layer->IsSelected()) {
        RGBColor hilite;
        GetPortHiliteColor(GetQDGlobalsThePort(), &hilite);
        RGBBackColor(&hilite);
    }
    EraseRect(&text);
    CBetterString value;
    value += long(layer->GetLayerOpacity());
    value += "%";
    MUtils::DrawThemeText(value, CRect(text), teFlushDefault, kThemeCurrentPortFont, kThemeStateActive, false, false);
    // Puts back the colour found on entry, on which the rest of the row's drawing depends.
    RGBBackColor(&savedBack);
}

void CLayerManagerPane::FrameThumbnail(Point cell, const RGBColor& colour)
{
    Prepare(true);
    Rect square = InCell(kThumbnailRect, CellRect(cell));
    // Growing the square by 2 and using a pen of 2 puts the frame wholly outside the thumbnail's
    // own border, so HiliteThumbnail can paint it over without damaging the picture.
    InsetRect(&square, -2, -2);
    PenSize(2, 2);
    RGBForeColor(&colour);
    FrameRect(&square);
    PenNormal();
    ForeColor(blackColor);
}
