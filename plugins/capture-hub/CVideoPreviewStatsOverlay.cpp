/*
 * Loads one colour icon for the overlay's lifetime and draws it only in the lit half of a blink.
 * Animate flips the state by the tick clock and Draw reads it, so the indicator starts dark and
 * lights once more than 30 ticks have passed.
 */
#include "CVideoPreviewStatsOverlay.h"

#include "CCaptureHub.h"
#include "documents/CLayerPanorama.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/Clock.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CDrawingEnvironment.h"

namespace {

enum : short { kIconSide = 32, kFullSize = 100 };

} // namespace

CVideoPreviewStatsOverlay::CVideoPreviewStatsOverlay(CLayerPanorama* owner)
    : COverlay(owner)
    , lastToggle(TickCount())
{
    if (!gCaptureHub)
        return;
    CPlugLoader own(gCaptureHub);
    icon = GetCIcon(short(gRB + kIcon));
    if (icon)
        HLock(Handle(icon));
}

CVideoPreviewStatsOverlay::~CVideoPreviewStatsOverlay()
{
    if (icon) {
        HUnlock(Handle(icon));
        DisposeCIcon(icon);
    }
}

void CVideoPreviewStatsOverlay::Animate()
{
    const UInt32 now = TickCount();
    // The unsigned difference stays right when the tick count wraps past zero.
    if (now - lastToggle > kBlinkTicks) {
        lastToggle = now;
        blinkOn = blinkOn ? 0 : 1;
    }
}

void CVideoPreviewStatsOverlay::Draw(Rect*)
{
    if (!blinkOn || !icon || !itsOwner)
        return;
    CDrawingEnvironment saved;
    Rect where = { 0, 0, kIconSide, kIconSide };
    const short margin = itsOwner->GetZoom() < kFullSize ? 2 : 4;
    OffsetRect(&where, margin, margin);
    PlotCIconHandle(&where, kAlignAbsoluteCenter, kTransformNone, icon);
}
