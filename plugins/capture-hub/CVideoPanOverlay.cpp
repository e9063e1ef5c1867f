/*
 * Draws the pan guide over the panorama as two outlines. Draw intersects the image's destination
 * with the visible aperture, lets FitMap fit the camera frame's proportions into that space, and
 * scales the shown part into the result. It draws nothing without Command, a current grabber and
 * an owner, or when the frame or the space is empty.
 */
#include "CVideoPanOverlay.h"

#include "CCaptureHub.h"
#include "documents/CLayerPanorama.h"
#include "foundation/SystemChecks.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/VideoUtilities.h"
#include "toolbox/events/Events.h"
#include "views/CDrawingEnvironment.h"

namespace {

enum : short { kGuideInset = 10 };
enum : long { kRed = 205, kGreen = 341 };

} // namespace

CVideoPanOverlay::CVideoPanOverlay(CLayerPanorama* owner)
    : COverlay(owner)
{
    Show();
}

Rect CVideoPanOverlay::FitMap(const Rect& frame, Rect box)
{
    const double ratio = double(frame.right - frame.left) / double(frame.bottom - frame.top);
    Rect map = { box.top, box.left, short(box.top + (box.right - box.left) / ratio), box.right };
    Rect area = box;
    CentreVideoRects(&map, &area);
    // Full width is tried first; if the height then overflows, full height decides. A 640 x 480
    // frame in a box 400 wide and 200 high would need 300 lines, so the map becomes 266 x 200.
    if (map.top < box.top || map.bottom > box.bottom) {
        map = { box.top, box.left, box.bottom, short(box.left + ratio * (box.bottom - box.top)) };
        area = box;
        CentreVideoRects(&map, &area);
    }
    return area;
}

void CVideoPanOverlay::Draw(Rect*)
{
    CFrameGrabber* grabber = gCaptureHub ? gCaptureHub->GetCurrentGrabber() : nullptr;
    if (!(GetModifiers() & cmdKey) || !grabber || !itsOwner)
        return;
    CDrawingEnvironment saved;
    Rect frame, shown;
    grabber->GetFrameRect(&frame);
    if (EmptyRect(&frame))
        return;
    Point size;
    itsOwner->GetDocSize(&size);
    Rect layer = { 0, 0, size.v, size.h };
    Rect destination, box;
    itsOwner->GetImageDestFrame(&destination);
    LongRect aperture;
    itsOwner->GetAperture(&aperture);
    Rect visible;
    itsOwner->FrameToQDR(&aperture, &visible);
    SectRect(&destination, &visible, &box);
    InsetRect(&box, kGuideInset, kGuideInset);
    if (EmptyRect(&box))
        return;
    shown = frame;
    gCaptureHub->CalculateVideoRect(&shown, &layer);
    box = FitMap(frame, box);
    ForeColor(kRed);
    FrameRect(&box);
    const double scale = double(box.right - box.left) / double(frame.right - frame.left);
    // The part is made relative to the frame's corner before scaling: at scale 0.5, columns 160 to
    // 480 become 80 to 240, then move by box.left.
    OffsetRect(&shown, short(-frame.left), short(-frame.top));
    Rect map = { short(shown.top * scale), short(shown.left * scale), short(shown.bottom * scale),
        short(shown.right * scale) };
    OffsetRect(&map, box.left, box.top);
    // Keeps green inside red when the layer shows the whole frame.
    InsetRect(&map, 1, 1);
    ForeColor(kGreen);
    FrameRect(&map);
}
