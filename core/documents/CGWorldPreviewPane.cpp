/*
 * Draws an off-screen image in a pane and lets the user zoom and pan it. In kFit the whole image
 * is drawn; in the other modes sourceRect holds the visible part, in image pixels, and ShownRects
 * works out where it goes in the pane once magnified. Changing the mode, the image or the drag
 * position can move sourceRect, with imageBounds as the limit it is checked against. Mode changes
 * and drags are broadcast so that dependents can follow. The mode must be set before the image,
 * because SetGWorld sizes the visible part from it.
 */
#include "documents/CGWorldPreviewPane.h"

#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/BusyCursors.h"
#include "views/C3DPaneBorder.h"
#include "views/CDrawingEnvironment.h"
#include "views/RedrawPane.h"
#include "views/Scale2Rects.h"

TCL_DEFINE_CLASS_INFO(CGWorldPreviewPane)

namespace {

constexpr long kChangeMode = 'GWPm';
constexpr long kChangeDragged = 'GWPd';
constexpr long kBorderFlags = 128;
constexpr Rect kBorderMargin { -2, -2, 2, 2 };
constexpr short kOptionKeyBit = 0x0800;
constexpr short kDitheredCopy = 64;
constexpr int kOpenHandCursor = 0;
constexpr int kClosedHandCursor = 3;

// Byte offsets into the view template. The cursor ids are signed big-endian shorts, so -1 can
// stand for kColourHandCursor; the mode is a single byte.
enum TemplateOffset : short { kTemplateHoverCursor = 22, kTemplateDragCursor = 24, kTemplateMode = 26 };

bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

} // namespace

CGWorldPreviewPane::CGWorldPreviewPane()
{
    CommonInit();
}

CGWorldPreviewPane::CGWorldPreviewPane(CView* enclosure, CBureaucrat* supervisor, CGWorld* image, short aMode,
    short hoverCursor, short dragCursor, short aWidth, short aHeight, short hEncl, short vEncl, SizingOption aHSizing,
    SizingOption aVSizing)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
{
    CommonInit();
    MakeBorder();
    hoverCursorID = hoverCursor;
    dragCursorID = dragCursor;
    // SetGWorld takes the magnification from the mode, so the mode goes first. While imageBounds
    // is still empty, a mode other than kFit collapses sourceRect to an empty rectangle, which
    // tells SetGWorld that there is no position to keep.
    SetMode(aMode);
    SetGWorld(image);
}

void CGWorldPreviewPane::CommonInit()
{
    gworld = nullptr;
    mode = kFit;
    sourceRect = Rect {};
    imageBounds = Rect {};
    hoverCursorID = kColourHandCursor;
    dragCursorID = kColourHandCursor;
    gwForeColor = RGBColor { 0, 0, 0 };
    gwBackColor = RGBColor { 0xFFFF, 0xFFFF, 0xFFFF };
    wantsClicks = true;
}

void CGWorldPreviewPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    // This resets the cursor ids and the mode, so it has to run before the template's values are
    // read.
    CommonInit();
    MakeBorder();
    hoverCursorID = toolbox::LoadSignedBE16(viewTemplate + kTemplateHoverCursor);
    dragCursorID = toolbox::LoadSignedBE16(viewTemplate + kTemplateDragCursor);
    SetMode(static_cast<UInt8>(viewTemplate[kTemplateMode]));
}

void CGWorldPreviewPane::MakeBorder()
{
    auto* border = new C3DPaneBorder(kBorderFlags);
    border->SetMargin(&kBorderMargin);
    SetBorder(border);
}

// ---- Mode and visible part -----------------------------------------------------------------------------------

short CGWorldPreviewPane::Magnification() const
{
    // The mode number is not the factor: kFourfold is 3 but magnifies by 4. Values other than
    // kDoubleSize and kFourfold, kFit included, give 1.
    return mode == kDoubleSize ? 2 : mode == kFourfold ? 4 : 1;
}

void CGWorldPreviewPane::KeepInsideImage(Rect* r) const
{
    // Each shift keeps the size of r. If r is wider than the image, the second shift pushes its
    // left side below zero, which the last step detects: with an image from 0 to 80, -10..90
    // becomes 0..100, then -20..80, and finally 0..80.
    if (r->left < imageBounds.left)
        OffsetRect(r, short(imageBounds.left - r->left), 0);
    if (r->right > imageBounds.right)
        OffsetRect(r, short(imageBounds.right - r->right), 0);
    if (r->top < imageBounds.top)
        OffsetRect(r, 0, short(imageBounds.top - r->top));
    if (r->bottom > imageBounds.bottom)
        OffsetRect(r, 0, short(imageBounds.bottom - r->bottom));
    // An image smaller than the visible area is shown whole.
    if (r->left < 0) {
        r->left = imageBounds.left;
        r->right = imageBounds.right;
    }
    if (r->top < 0) {
        r->top = imageBounds.top;
        r->bottom = imageBounds.bottom;
    }
}

void CGWorldPreviewPane::SetMode(short newMode)
{
    // kFit leaves sourceRect alone, so a later magnified mode starts from the same centre.
    if (newMode != kFit) {
        const short f = newMode == kDoubleSize ? 2 : newMode == kFourfold ? 4 : 1;
        // With a pane 100 wide and a part from 100 to 200, kDoubleSize gives centre 150, left 150
        // - 100 / 4 = 125 and right 125 + 50 = 175.
        const short centreH = short((sourceRect.left + sourceRect.right) / 2);
        const short centreV = short((sourceRect.top + sourceRect.bottom) / 2);
        sourceRect.left = short(centreH - width / (2 * f));
        sourceRect.right = short(sourceRect.left + width / f);
        sourceRect.top = short(centreV - height / (2 * f));
        sourceRect.bottom = short(sourceRect.top + height / f);
        KeepInsideImage(&sourceRect);
    }
    // Setting the current mode again neither broadcasts nor redraws, which keeps the pane and its
    // mode menu from answering each other endlessly.
    if (newMode == mode)
        return;
    // The mode is stored before the broadcast because CGWorldPreviewViewSwitcher responds by
    // calling GetMode. Listeners get a pointer to a local short, valid only during the call.
    mode = SInt8(newMode);
    short announced = newMode;
    BroadcastChange(kChangeMode, &announced);
    Refresh();
}

short CGWorldPreviewPane::GetMode() const
{
    return mode;
}

void CGWorldPreviewPane::SetSourceRect(Rect r)
{
    sourceRect = r;
    RedrawPane(this);
}

Rect CGWorldPreviewPane::GetSourceRect() const
{
    return sourceRect;
}

void CGWorldPreviewPane::SetGWorld(CGWorld* image)
{
    gworld = image;
    if (!image) {
        Refresh();
        return;
    }
    image->GetSize(&imageBounds);
    const short f = mode == kFit ? 1 : Magnification();
    Rect joined;
    UnionRect(&imageBounds, &sourceRect, &joined);
    // The union equals imageBounds when sourceRect lies inside the new image; the user's position
    // is then kept. An empty rectangle at the origin would pass that test too, hence the separate
    // check.
    if (!EmptyRect(&sourceRect) && SameRect(joined, imageBounds)) {
        Refresh();
        return;
    }
    sourceRect.left = short(((imageBounds.right - imageBounds.left) - width) / (2 * f));
    sourceRect.top = short(((imageBounds.bottom - imageBounds.top) - height) / (2 * f));
    sourceRect.right = short(sourceRect.left + width / f);
    sourceRect.bottom = short(sourceRect.top + height / f);
    // A negative start means that the image is smaller than the pane. At actual size, an image 80
    // wide in a pane 100 wide gives -10, so the part becomes 0..80 and ShownRects centres it.
    if (sourceRect.left < 0) {
        sourceRect.left = imageBounds.left;
        sourceRect.right = imageBounds.right;
    }
    if (sourceRect.top < 0) {
        sourceRect.top = imageBounds.top;
        sourceRect.bottom = imageBounds.bottom;
    }
    Refresh();
}

CGWorld* CGWorldPreviewPane::GetGWorld() const
{
    return gworld;
}

void CGWorldPreviewPane::SetGWForeColor(RGBColor colour)
{
    gwForeColor = colour;
}

void CGWorldPreviewPane::SetGWBackColor(RGBColor colour)
{
    gwBackColor = colour;
}

RGBColor CGWorldPreviewPane::GetGWForeColor() const
{
    return gwForeColor;
}

RGBColor CGWorldPreviewPane::GetGWBackColor() const
{
    return gwBackColor;
}

// ---- Mouse ---------------------------------------------------------------------------------------------------

void CGWorldPreviewPane::DoClick(Point hitPt, short modifiers, long)
{
    if (!(modifiers & kOptionKeyBit)) {
        if (mode != kFit)
            TrackCropDrag(hitPt);
        return;
    }
    // From any magnified mode an option-click goes back to kFit, not to the previous
    // magnification.
    const short newMode = mode == kFit ? kActualSize : kFit;
    if (mode == kFit && gworld && width > 0 && height > 0) {
        gworld->GetSize(&imageBounds);
        const long imageWidth = imageBounds.right - imageBounds.left;
        const long imageHeight = imageBounds.bottom - imageBounds.top;
        // The click is scaled from pane to image: at 25 in a pane 100 wide, an image 400 wide
        // gives 100, so the part is 50..150. The long operands keep the product from overflowing a
        // short, and the test above rules out division by zero.
        const short h = short(imageBounds.left + hitPt.h * imageWidth / width);
        const short v = short(imageBounds.top + hitPt.v * imageHeight / height);
        sourceRect.left = short(h - width / 2);
        sourceRect.top = short(v - height / 2);
        sourceRect.right = short(sourceRect.left + width);
        sourceRect.bottom = short(sourceRect.top + height);
        KeepInsideImage(&sourceRect);
    }
    // SetMode computes the part again from its centre, so the place chosen by the click survives.
    SetMode(newMode);
}

void CGWorldPreviewPane::ShowCursor(short id, int colourCursor) const
{
    // Here colourCursor indexes the application's colour cursors; for other ids it is ignored and
    // the cursor resource is used. If no cursor is found, the current one stays.
    if (id == kColourHandCursor) {
        if (CCrsrHandle cursor = gColourCursors[colourCursor])
            SetCCursor(cursor);
        return;
    }
    if (CursHandle cursor = GetCursor(id))
        SetCursor(*cursor);
}

void CGWorldPreviewPane::TrackCropDrag(Point start)
{
    if (!gworld)
        return;
    ShowCursor(dragCursorID, kClosedHandCursor);
    gworld->GetSize(&imageBounds);
    const short f = Magnification();
    // Each move is measured from the starting part and point, not from the last step, so the
    // remainders lost in dividing by f do not add up.
    const Rect startRect = sourceRect;
    Rect lastDrawn = sourceRect;
    while (WaitMouseUp()) {
        CView::ForceNextPrepare();
        // GetMouse answers in the coordinates of the current port, so the pane is prepared first
        // to make the point comparable with start.
        Prepare(true);
        Point mouse;
        GetMouse(&mouse);
        Rect moved = startRect;
        // The part moves against the mouse, so the image follows the hand. At fourfold, dragging
        // 10 pixels right moves the part 2 image pixels left.
        OffsetRect(&moved, short(-(mouse.h - start.h) / f), short(-(mouse.v - start.v) / f));
        if (moved.left < imageBounds.left)
            OffsetRect(&moved, short(imageBounds.left - moved.left), 0);
        else if (moved.right > imageBounds.right)
            OffsetRect(&moved, short(imageBounds.right - moved.right), 0);
        if (moved.top < imageBounds.top)
            OffsetRect(&moved, 0, short(imageBounds.top - moved.top));
        else if (moved.bottom > imageBounds.bottom)
            OffsetRect(&moved, 0, short(imageBounds.bottom - moved.bottom));
        if (SameRect(moved, lastDrawn))
            continue;
        // Draw takes the visible part from sourceRect, so it must be updated first. Drawing at
        // once, rather than through Refresh, shows the move while the button is still down.
        sourceRect = lastDrawn = moved;
        Prepare(true);
        Rect whole { 0, 0, height, width };
        Draw(&whole);
        BroadcastChange(kChangeDragged, &sourceRect);
    }
}

void CGWorldPreviewPane::AdjustCursor(Point where, RgnHandle mouseRgn)
{
    // The hand appears only where a drag would pan: with an image and outside kFit.
    if (!gworld || mode == kFit) {
        CView::AdjustCursor(where, mouseRgn);
        return;
    }
    ShowCursor(hoverCursorID, kOpenHandCursor);
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CGWorldPreviewPane::SetupThemeState()
{
    CView::SetupThemeState();
    Pattern white;
    GetQDGlobalsWhite(&white);
    // Erasing fills with the background pattern; a white one shows the plain background colour, so
    // cleared areas take gwBackColor.
    BackPat(&white);
    RGBForeColor(&gwForeColor);
    RGBBackColor(&gwBackColor);
}

// The image must exist in kFit, where it is asked for its size; Draw returns earlier without one.
void CGWorldPreviewPane::ShownRects(Rect* from, Rect* to) const
{
    const Rect pane { 0, 0, height, width };
    if (mode == kFit) {
        gworld->GetSize(from);
        *to = *from;
        BetterScale2Rects(to, &pane);
        return;
    }
    const short f = Magnification();
    *from = sourceRect;
    const short shownWidth = short((from->right - from->left) * f), shownHeight = short((from->bottom - from->top) * f);
    // Centres the magnified part. A pane 101 wide at double size shows 50 image pixels as 100,
    // leaving a strip of one pixel that Draw erases.
    to->left = short((width - shownWidth) / 2);
    to->top = short((height - shownHeight) / 2);
    to->right = short(to->left + shownWidth);
    to->bottom = short(to->top + shownHeight);
}

void CGWorldPreviewPane::Draw(const Rect* area)
{
    CDrawingEnvironment environment;
    if (!gworld) {
        EraseRect(area);
        return;
    }
    const Rect pane { 0, 0, height, width };
    Rect from, to;
    ShownRects(&from, &to);
    RGBForeColor(&gwForeColor);
    RGBBackColor(&gwBackColor);
    {
        // The inner block ends the locker's life as soon as the copy is done.
        CGWLocker locker(*gworld, false);
        gworld->CopyToCurrent(&from, &to, kDitheredCopy, nullptr);
    }
    if (SameRect(to, pane))
        return;
    toolbox::OwnedRegion outside, shown;
    if (!outside || !shown)
        return;
    RectRgn(outside.get(), &pane);
    RectRgn(shown.get(), &to);
    // Only the pane area around the image is erased, after the copy, so the image does not flicker
    // during a drag.
    DiffRgn(outside.get(), shown.get(), outside.get());
    EraseRgn(outside.get());
}
