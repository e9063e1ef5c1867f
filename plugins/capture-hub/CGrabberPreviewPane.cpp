/*
 * Shows the grabber's live frames in a pane, either scaled to fit or at actual size with a crop
 * the user can drag. The pane subscribes through messages to the capture plug-in, and each frame
 * reaches ProviderChanged, which holds it for a single redraw. SetGWorld keeps the frame rectangle
 * and a centred crop up to date, and Draw copies the crop or the whole frame. Option-clicks switch
 * the mode and place the crop, drags move it, and the wanted part is reported back to the plug-in
 * as the requested rectangle.
 */
#include "CGrabberPreviewPane.h"

#include "CCaptureHub.h"
#include "CPreviewBroadcaster.h"
#include "CTestCard.h"
#include "foundation/CRegion.h"
#include "foundation/CThread.h"
#include "foundation/GraphicsUtilities.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugIn.h"
#include "toolbox/events/Events.h"
#include "views/CDrawingEnvironment.h"
#include "views/RedrawPane.h"

namespace {

enum : short { kDitheredCopy = 64 };
// The application's colour hand cursors, for a cursor id of -1.
enum : int { kOpenHandCursor = 0, kClosedHandCursor = 3 };

short Width(const Rect& r)
{
    return short(r.right - r.left);
}

short Height(const Rect& r)
{
    return short(r.bottom - r.top);
}

// A pane wider (higher) than the frame shows the frame's whole width (height).
void SpanFrameWhereNegative(Rect* r, const Rect& frame)
{
    if (r->left < 0) {
        r->left = frame.left;
        r->right = frame.right;
    }
    if (r->top < 0) {
        r->top = frame.top;
        r->bottom = frame.bottom;
    }
}

} // namespace

CGrabberPreviewPane::CGrabberPreviewPane()
{
    CommonInit();
}

CGrabberPreviewPane::CGrabberPreviewPane(CView* enclosure, CBureaucrat* supervisor, unsigned char, short aWidth,
    short aHeight, short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CGWorldPreviewPane(enclosure, supervisor, nullptr, kFit, kColourHandCursor, kColourHandCursor, aWidth, aHeight,
        hEncl, vEncl, hSizing, vSizing)
{
    CommonInit();
}

CGrabberPreviewPane::~CGrabberPreviewPane()
{
    // Unsubscribed first, so that no notification reaches the pane once its test card is gone.
    Message(kCaptureMsgUnsubscribePreview, this);
    delete testCard;
}

void CGrabberPreviewPane::CommonInit()
{
    CGWorldPreviewPane::CommonInit();
    noFrame = false;
    // A plug-in already found means the pane has subscribed, so a further CommonInit doesn't
    // subscribe it twice.
    if (!capturePlugIn) {
        capturePlugIn = ApplicationPlugIn(kCaptureHubSignature);
        Message(kCaptureMsgSubscribePreview, this);
    }
    if (!testCard)
        testCard = new CTestCard;
}

short CGrabberPreviewPane::Message(short message, void* data)
{
    return capturePlugIn ? capturePlugIn->CallPlugIn(message, data) : short(noErr);
}

void CGrabberPreviewPane::SetGWorld(CGWorld* image)
{
    gworld = image;
    if (!image || !capturePlugIn)
        return;
    Rect frame = {};
    Message(kCaptureMsgGetFrameRect, &frame);
    // While the frame rectangle is unchanged the present crop is kept; otherwise each new frame
    // would undo the user's drag.
    if (EqualRect(&frame, &lastFrameRect) && !EmptyRect(&sourceRect))
        return;
    lastFrameRect = frame;
    // Centres the crop: a frame from 0 to 640 in a 200-wide pane gives 220 to 420. In an 800-wide
    // pane left comes to -80, and SpanFrameWhereNegative puts the frame's own 0 to 640 in its
    // place.
    sourceRect.left = short((Width(frame) - width) / 2);
    sourceRect.top = short((Height(frame) - height) / 2);
    sourceRect.right = short(sourceRect.left + width);
    sourceRect.bottom = short(sourceRect.top + height);
    SpanFrameWhereNegative(&sourceRect, frame);
}

void CGrabberPreviewPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kPreviewFrame) {
        noFrame = false;
        SetGWorld(static_cast<CGWorld*>(info));
        RedrawPane(this);
        // The pane holds the frame for this redraw only, so a later one can't use an outdated
        // pointer. A redraw between two frames therefore just erases its area.
        SetGWorld(nullptr);
    } else if (reason == kPreviewNoFrame) {
        noFrame = true;
        RedrawPane(this);
    } else {
        CGWorldPreviewPane::ProviderChanged(provider, reason, info);
    }
}

void CGrabberPreviewPane::Draw(const Rect* area)
{
    CDrawingEnvironment environment;
    const Rect pane = { 0, 0, height, width };
    if (gworld && !noFrame && capturePlugIn) {
        Rect bounds, from, to;
        gworld->GetSize(&bounds);
        if (mode == kFit) {
            from = lastFrameRect;
            to = lastFrameRect;
            BetterScale2Rects(&to, const_cast<Rect*>(&pane));
            Message(kCaptureMsgResetRequestedRect, nullptr);
        } else {
            from = sourceRect;
            to = { 0, 0, Height(from), Width(from) };
            // Centres a crop smaller than the pane: 640 wide in an 800-wide pane moves right by
            // 80. The border this leaves is erased after the copy.
            OffsetRect(&to, short((width - Width(from)) / 2), short((height - Height(from)) / 2));
            Message(kCaptureMsgSetRequestedRect, &sourceRect);
        }
        Rect inside;
        CGWLocker locker(*gworld, false);
        if (SectRect(&from, &bounds, &inside) && EqualRect(&inside, &from)) {
            gworld->CopyToCurrent(&from, &to, kDitheredCopy, nullptr);
        } else {
            CRegion mask(bounds);
            mask &= CRegion(from);
            mask.Offset(-from.left, -from.top);
            gworld->CopyToCurrent(&from, &to, kDitheredCopy, mask);
            CRegion uncovered(pane);
            uncovered -= mask;
            EraseRgn(uncovered);
        }
        if (!EqualRect(&to, &pane)) {
            CRegion outside(pane);
            outside -= CRegion(to);
            EraseRgn(outside);
        }
        return;
    }
    if (noFrame && testCard) {
        testCard->DrawTestCard(const_cast<Rect*>(&pane));
        return;
    }
    EraseRect(area);
}

void CGrabberPreviewPane::KeepInsideFrame(Rect* r) const
{
    // Moves the rectangle without resizing it. Only one edge is corrected on each axis, so a
    // rectangle larger than the frame still reaches beyond it on the other side.
    if (r->left < lastFrameRect.left)
        OffsetRect(r, short(lastFrameRect.left - r->left), 0);
    else if (r->right > lastFrameRect.right)
        OffsetRect(r, short(lastFrameRect.right - r->right), 0);
    if (r->top < lastFrameRect.top)
        OffsetRect(r, 0, short(lastFrameRect.top - r->top));
    else if (r->bottom > lastFrameRect.bottom)
        OffsetRect(r, 0, short(lastFrameRect.bottom - r->bottom));
}

void CGrabberPreviewPane::DoClick(Point hitPt, short modifiers, long when)
{
    if (!(modifiers & optionKey)) {
        CGWorldPreviewPane::DoClick(hitPt, modifiers, when);
        return;
    }
    SetMode(mode == kFit ? kActualSize : kFit);
    if (mode != kActualSize) {
        Message(kCaptureMsgResetRequestedRect, nullptr);
        return;
    }
    const Rect& frame = lastFrameRect;
    Rect visible;
    // The pane's width and height stand for the frame's, and the clicked spot becomes the centre
    // of the crop: h 50 in a 200-wide pane over a frame from 0 to 640 gives 160, hence left 60 and
    // right 260.
    visible.top = short(frame.top + long(hitPt.v) * Height(frame) / height - height / 2);
    visible.left = short(frame.left + long(hitPt.h) * Width(frame) / width - width / 2);
    visible.bottom = short(visible.top + height);
    visible.right = short(visible.left + width);
    KeepInsideFrame(&visible);
    SpanFrameWhereNegative(&visible, frame);
    sourceRect = visible;
    Message(kCaptureMsgSetRequestedRect, &sourceRect);
}

void CGrabberPreviewPane::TrackCropDrag(Point start)
{
    ShowCursor(dragCursorID, kClosedHandCursor);
    const Rect startRect = sourceRect;
    while (StillDown()) {
        // GetMouse answers in the coordinates of the current port, which other code may have
        // changed during Yield, so the pane is prepared again on each pass.
        Prepare(true);
        Point mouse;
        GetMouse(&mouse);
        // Offset from the starting rectangle by the whole distance, so that corrections at the
        // frame's edge don't add up during the drag. Moving the mouse 10 to the right moves the
        // crop 10 to the left, which makes the picture follow the hand.
        Rect moved = startRect;
        OffsetRect(&moved, short(-(mouse.h - start.h)), short(-(mouse.v - start.v)));
        KeepInsideFrame(&moved);
        sourceRect = moved;
        Message(kCaptureMsgSetRequestedRect, &sourceRect);
        CThread::Yield(0);
    }
}

void CGrabberPreviewPane::AdjustCursor(Point where, RgnHandle mouseRgn)
{
    if (mode == kActualSize)
        ShowCursor(hoverCursorID, kOpenHandCursor);
    else
        CGWorldPreviewPane::AdjustCursor(where, mouseRgn);
}
