/*
 * Lies over the panorama and takes its clicks and cursor first. Pans is the one test both DoClick
 * and AdjustCursor use; when it fails, the event goes on to the panorama. Otherwise Pan holds
 * control until the button is up, turning the mouse's distance from the start into a video offset
 * for gCaptureHub while a temporary overlay shows the guide.
 */
#include "CVideoPanPane.h"

#include "CCaptureHub.h"
#include "CVideoPanOverlay.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CThread.h"
#include "foundation/SystemChecks.h"
#include "plugin-host/CFrameGrabber.h"
#include "toolbox/events/ColorCursors.h"
#include "toolbox/events/Events.h"

namespace {

// The application's colour cursors of the hand and the closed hand.
enum : short { kHandCursor = CLayerPanorama::kHandTool, kClosedHandCursor = CLayerPanorama::kClosedHandCursor };

void UseCursor(short id)
{
    if (CCrsrHandle cursor = GetCCursor(id)) {
        SetCCursor(cursor);
        DisposeCCursor(cursor);
    }
}

Point Centre(const Rect& r)
{
    return { short(r.top + (r.bottom - r.top) / 2), short(r.left + (r.right - r.left) / 2) };
}

} // namespace

CVideoPanPane::CVideoPanPane(CLayerPanorama* panorama)
    : CPane(panorama, panorama, 1, 1, 0, 0, sizELASTIC, sizELASTIC)
    , panorama(panorama)
{
    FitToEnclosure(true, true);
    SetWantsClicks(true);
}

bool CVideoPanPane::Pans(short modifiers) const
{
    return gCaptureHub && gCaptureHub->GetCurrentGrabber() && panorama->GetCursorTool() == CLayerPanorama::kHandTool
        && (modifiers & optionKey) && gCaptureHub->IsVideoLayerVisible(panorama->GetLayerManager());
}

void CVideoPanPane::DoClick(Point hitPt, short modifiers, long when)
{
    if (Pans(modifiers)) {
        Pan(hitPt);
        return;
    }
    // The panorama expects its own QuickDraw coordinates, so the point goes through this pane's
    // frame to that of the enclosure, which is the panorama.
    LongPt inFrame;
    QDToFrame(hitPt, &inFrame);
    FrameToEncl(&inFrame);
    Point inPanorama;
    panorama->FrameToQD(&inFrame, &inPanorama);
    panorama->DoClick(inPanorama, modifiers, when);
}

void CVideoPanPane::Pan(Point start)
{
    UseCursor(kClosedHandCursor);
    CVideoPanOverlay guide(panorama);
    Rect frame, shown;
    gCaptureHub->GetCurrentGrabber()->GetFrameRect(&frame);
    Point size;
    panorama->GetDocSize(&size);
    Rect layer = { 0, 0, size.v, size.h };
    shown = frame;
    gCaptureHub->CalculateVideoRect(&shown, &layer);
    const Point frameCentre = Centre(frame), shownCentre = Centre(shown);
    panorama->MapPointToImage(&start, false);
    Point last = start;
    while (StillDown()) {
        // GetMouse reports in the current port's coordinates, and Yield below may let other code
        // change the port, so the pane prepares on each pass.
        Prepare(false);
        Point mouse;
        GetMouse(&mouse);
        panorama->MapPointToImage(&mouse, false);
        // The drag is subtracted so that the picture follows the hand. If the shown part began 20
        // to the right of the frame's centre, a drag of 30 to the right gives -10. Counting from
        // the start each time keeps errors from adding up.
        gCaptureHub->SetVideoOffset({ short(shownCentre.v - frameCentre.v - (mouse.v - start.v)),
            short(shownCentre.h - frameCentre.h - (mouse.h - start.h)) });
        CThread::Yield(0);
        if (mouse.v != last.v || mouse.h != last.h)
            guide.ForceUpdate();
        last = mouse;
    }
    Rect freshFrame = frame, freshLayer = layer;
    gCaptureHub->CalculateVideoRect(&freshFrame, &freshLayer);
    UseCursor(kHandCursor);
}

void CVideoPanPane::AdjustCursor(Point where, RgnHandle mouseRgn)
{
    if (Pans(GetModifiers()))
        UseCursor(kHandCursor);
    else
        panorama->AdjustCursor(where, mouseRgn);
}
