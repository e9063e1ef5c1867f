/*
 * Steps through a run of colour icons loaded together at construction. Delays arrive in
 * milliseconds but are kept in ticks, the unit of the TickCount stamp that Animate compares them
 * with. Animate and SetFrame both set the index that Draw plots, so it must stay below the number
 * of frames.
 */
#include "controls/CAnimatedIconPane.h"

#include "controls/ColourIcons.h"
#include "foundation/Failure.h"
#include "toolbox/base/Clock.h"
#include "views/RedrawPane.h"

namespace {

long MillisecondsToTicks(long milliseconds)
{
    // Integer division rounds down: 100 ms gives 6 ticks, and anything under 17 ms gives 0, which
    // makes each Animate call move on.
    return milliseconds * 60 / 1000;
}

} // namespace

CAnimatedIconPane::CAnimatedIconPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight,
    short hEncl, short vEncl, SizingOption aHSizing, SizingOption aVSizing, short firstIconID, short frameCount,
    long delayMs)
    : delay(MillisecondsToTicks(delayMs))
    , lastChange(TickCount())
    , currentFrame(0)
{
    // Animate, Draw and SetFrame need a frame to show.
    if (frameCount < 1)
        Failure(paramErr, 0);
    std::vector<short> ids;
    for (short n = 0; n < frameCount; ++n)
        ids.push_back(short(firstIconID + n));
    frames = LoadColourIcons(ids);
    IPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
}

CAnimatedIconPane::~CAnimatedIconPane()
{
    DisposeColourIcons(frames);
}

void CAnimatedIconPane::Animate()
{
    UInt32 now = TickCount();
    // The unsigned subtraction still gives the elapsed ticks after the tick count wraps round to
    // 0.
    if (long(now - lastChange) < delay)
        return;
    currentFrame = (currentFrame + 1) % frames.size();
    lastChange = now;
    RedrawPane(this);
}

void CAnimatedIconPane::SetDelay(long milliseconds)
{
    delay = MillisecondsToTicks(milliseconds);
}

long CAnimatedIconPane::GetDelay()
{
    return delay;
}

void CAnimatedIconPane::SetFrame(unsigned long index)
{
    currentFrame = std::min<unsigned long>(index, frames.size() - 1);
    Refresh();
}

void CAnimatedIconPane::Draw(const Rect*)
{
    Rect box;
    FrameToQDR(&frame, &box);
    IconTransformType transform = IsActive() && IsViewEnabled() ? kTransformNone : kTransformDisabled;
    PlotCIconHandle(&box, kAlignAbsoluteCenter, transform, frames[currentFrame]);
}
